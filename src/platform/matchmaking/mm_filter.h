#pragma once
// The session filter the matchmaking service takes: a strict grammar
// (formats.md, "Session filter"). It starts "gamever='V'" and each clause
// after it is " and " with one of: KEY = 'N' (KEY one of FRIENDLY_FIRE,
// TEAM_BALANCING, gamevariant, gametype, MAP_INDEX, maxplayers), numplayers
// >= 'N', hostname like 'P%', numplayers != maxplayers; each clause at
// most once. N is 1 to 3 digits, V 1 to 15 of letters, digits, '_', '.',
// '-', P up to 15 of letters, digits, space, '_', '-'. Any other text is
// refused.

#include "platform/matchmaking/mm_wire.h"

struct sMmFilter {
    char gamever[16] = {};
    // Indexed by clause: FRIENDLY_FIRE, TEAM_BALANCING, gamevariant,
    // gametype, MAP_INDEX, maxplayers, numplayers (at least); -1 none.
    int values[7] = {-1, -1, -1, -1, -1, -1, -1};
    bool hasPrefix = false;
    char prefix[16] = {};
    bool notFull = false;
};

bool MmParseFilter(const char* text, sMmFilter& out);
// The session's keys fit the filter.
bool MmFilterMatches(const sMmFilter& filter, const sMmMessage& session);
