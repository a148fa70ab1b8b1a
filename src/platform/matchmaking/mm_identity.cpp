/*
 * Obtains the game name and secret key and checks their form before handing them out.
 * MmReadIdentity takes the environment pair when both variables are set, and otherwise reads the
 * key file and gives its text to MmParseIdentityText. Both routes use the same two checks, whose
 * length limits fit the arrays of sMmIdentity, so MmCopyText never cuts a value short. Only a
 * result with valid set is usable.
 */
#include "platform/matchmaking/mm_identity.h"

#include "platform/matchmaking/mm_kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kMaxFileBytes = 1024;

void Why(char* why, std::size_t bytes, const char* text) {
    if (why && bytes) MmCopyText(why, bytes, text);
}

}  // namespace

bool MmIsGameName(const char* text) {
    if (!text || !*text || std::strlen(text) > 32) return false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool MmIsSecretKey(const char* text) {
    if (!text || !*text || std::strlen(text) > 12) return false;
    for (const char* p = text; *p; ++p) {
        // Bytes above 127 fail whether char is signed or not: they are either negative or greater
        // than '~'.
        if (*p <= ' ' || *p > '~') return false;
    }
    return true;
}

bool MmParseIdentityText(const char* text, std::size_t length, sMmIdentity& out) {
    sMmIdentity id;
    bool haveGame = false;
    bool haveKey = false;
    std::size_t at = 0;
    while (at < length) {
        std::size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        std::size_t lineEnd = end;
        if (lineEnd > at && text[lineEnd - 1] == '\r') --lineEnd;
        char line[64] = {};
        std::size_t n = lineEnd - at;
        // A line of 64 bytes or more, even a comment, fails the whole text; a shorter one keeps a
        // zero terminator in the buffer.
        if (n >= sizeof line) return false;
        std::memcpy(line, text + at, n);
        // An embedded zero would end the string functions early and hide the rest of the line from
        // the checks.
        if (std::memchr(line, 0, n)) return false;
        at = end + 1;
        if (n == 0 || line[0] == '#') continue;
        // A second game or key line fails its condition and reaches the refusing branch, as does
        // any unknown line.
        if (std::strncmp(line, "game ", 5) == 0 && !haveGame && MmIsGameName(line + 5)) {
            MmCopyText(id.gameName, sizeof id.gameName, line + 5);
            haveGame = true;
        } else if (std::strncmp(line, "key ", 4) == 0 && !haveKey && MmIsSecretKey(line + 4)) {
            MmCopyText(id.secretKey, sizeof id.secretKey, line + 4);
            haveKey = true;
        } else {
            std::memset(line, 0, sizeof line);
            MmForgetIdentity(id);
            return false;
        }
        std::memset(line, 0, sizeof line);
    }
    if (!haveGame || !haveKey) {
        MmForgetIdentity(id);
        return false;
    }
    id.valid = true;
    // out is assigned only once both values are present, then the local copy of the key is
    // cleared.
    out = id;
    MmForgetIdentity(id);
    return true;
}

bool MmReadIdentity(sMmIdentity& out, char* why, std::size_t whyBytes) {
    out = sMmIdentity{};
    const char* game = std::getenv("MM_GAME_NAME");
    const char* key = std::getenv("MM_SECRET_KEY");
    // With only one of the two set, the file is used. With both set but malformed, the call fails
    // without trying the file.
    if (game && key) {
        if (!MmIsGameName(game) || !MmIsSecretKey(key)) {
            Why(why, whyBytes, "MM_GAME_NAME or MM_SECRET_KEY is not of the allowed form");
            return false;
        }
        MmCopyText(out.gameName, sizeof out.gameName, game);
        MmCopyText(out.secretKey, sizeof out.secretKey, key);
        out.valid = true;
        return true;
    }
    const char* path = std::getenv("MM_KEY_FILE");
    if (!path || !*path) {
        Why(why, whyBytes, "no MM_GAME_NAME and MM_SECRET_KEY, and no MM_KEY_FILE");
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        Why(why, whyBytes, "MM_KEY_FILE cannot be read");
        return false;
    }
    char text[kMaxFileBytes + 1] = {};
    // The buffer holds one byte more than the limit, so a read of 1025 bytes shows that the file
    // is too long.
    std::size_t n = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    bool ok = n <= kMaxFileBytes && MmParseIdentityText(text, n, out);
    std::memset(text, 0, sizeof text);
    if (!ok) Why(why, whyBytes, "MM_KEY_FILE is not two lines \"game NAME\" and \"key KEY\"");
    return ok;
}

void MmForgetIdentity(sMmIdentity& identity) {
    // Writing through a volatile pointer keeps the compiler from dropping the clearing as a dead
    // store when the object is about to go away. The game name is left in place.
    volatile char* p = identity.secretKey;
    for (std::size_t i = 0; i < sizeof identity.secretKey; ++i) p[i] = 0;
    identity.valid = false;
}
