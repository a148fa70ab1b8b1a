/*
 * Turns the text of a session filter into an sMmFilter and tests session messages against it.
 * MmParseFilter moves one pointer through the text, and each piece must be consumed in full or the
 * whole parse fails. MmFilterMatches then looks up the same keys in a session and stops at the
 * first clause that does not hold. Both walk kIntKeys, so one index means the same clause while
 * parsing, in values and while matching.
 */
#include "platform/matchmaking/mm_filter.h"

#include <cstring>

namespace {

// The order must stay that of sMmFilter::values, whose last slot, kMinPlayers, is a minimum and
// not an equality.
constexpr const char* kIntKeys[6] = {"FRIENDLY_FIRE", "TEAM_BALANCING", "gamevariant", "gametype", "MAP_INDEX",
                                     "maxplayers"};
constexpr int kMinPlayers = 6;

// On a mismatch p stays where it was, so the caller can try the next alternative from the same
// place.
bool Eat(const char*& p, const char* word) {
    std::size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

bool IsVersionChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

bool IsPrefixChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-';
}

bool Number(const char*& p, int& out) {
    if (!Eat(p, "'")) return false;
    int value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        // Three digits cap the value at 999, so it can't overflow or equal the -1 that marks an
        // absent clause.
        if (++digits > 3) return false;
        value = value * 10 + (*p++ - '0');
    }
    if (!digits || !Eat(p, "'")) return false;
    out = value;
    return true;
}

// Leading digits of a text; 0 without any.
int Leading(const char* text) {
    int value = 0;
    // Stopping after nine digits keeps the largest result, 999999999, inside an int.
    for (int i = 0; text && text[i] >= '0' && text[i] <= '9' && i < 9; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MmParseFilter(const char* text, sMmFilter& out) {
    if (!text || std::strlen(text) >= kMmFilterBytes) return false;
    sMmFilter f;
    const char* p = text;
    if (!Eat(p, "gamever='")) return false;
    int n = 0;
    while (IsVersionChar(*p)) {
        // Fifteen characters leave the last byte of the zeroed array as the terminator.
        if (n >= 15) return false;
        f.gamever[n++] = *p++;
    }
    if (!n || !Eat(p, "'")) return false;
    while (*p) {
        if (!Eat(p, " and ")) return false;
        bool matched = false;
        for (int k = 0; k < 6 && !matched; ++k) {
            // The trial runs on a copy, so a key that matches without its " = " leaves p at the
            // start of the clause.
            const char* q = p;
            if (Eat(q, kIntKeys[k]) && Eat(q, " = ")) {
                // A slot that is no longer -1 means the clause came twice, which fails the parse.
                if (f.values[k] != -1 || !Number(q, f.values[k])) return false;
                p = q;
                matched = true;
            }
        }
        if (matched) continue;
        if (Eat(p, "numplayers >= ")) {
            if (f.values[kMinPlayers] != -1 || !Number(p, f.values[kMinPlayers])) return false;
        } else if (Eat(p, "numplayers != maxplayers")) {
            if (f.notFull) return false;
            f.notFull = true;
        } else if (Eat(p, "hostname like '")) {
            if (f.hasPrefix) return false;
            int m = 0;
            while (IsPrefixChar(*p)) {
                if (m >= 15) return false;
                f.prefix[m++] = *p++;
            }
            if (!Eat(p, "%'")) return false;
            f.hasPrefix = true;
        } else {
            return false;
        }
    }
    // out is written only here, so a refused text leaves the caller's filter as it was.
    out = f;
    return true;
}

bool MmFilterMatches(const sMmFilter& f, const sMmMessage& session) {
    const char* gamever = MmFindValue(session, "gamever");
    if (!gamever || std::strcmp(gamever, f.gamever) != 0) return false;
    for (int k = 0; k < 6; ++k) {
        // A missing key reads as 0: "gametype = '0'" also matches a session without gametype,
        // while '3' does not.
        if (f.values[k] != -1 && Leading(MmFindValue(session, kIntKeys[k])) != f.values[k]) return false;
    }
    int players = Leading(MmFindValue(session, "numplayers"));
    if (f.values[kMinPlayers] != -1 && players < f.values[kMinPlayers]) return false;
    if (f.notFull && players == Leading(MmFindValue(session, "maxplayers"))) return false;
    if (f.hasPrefix) {
        const char* name = MmFindValue(session, "hostname");
        if (!name) return false;
        for (int i = 0; f.prefix[i]; ++i) {
            // A name shorter than the prefix fails at its terminator, before anything past it is
            // read.
            if (Lower(name[i]) != Lower(f.prefix[i])) return false;
        }
    }
    return true;
}
