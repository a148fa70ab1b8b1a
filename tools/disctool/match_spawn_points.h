#pragma once
// The spawn points a match of up to sixteen players needs on the demo level
// (`disctool demo --net-avatars --match-points`), beside the avatars' own
// two: fourteen more deathmatch points spread over the three sections'
// floors, and seven more for each team at the same places. Each faces the
// middle section; the two points the two-console matches stand on stay
// where they are.

#include "cmdstream/command_stream_writer.h"

constexpr int kMatchExtraDeathmatchPoints = 14;

void AddMatchSpawnPoints(CommandStreamWriter& w);
