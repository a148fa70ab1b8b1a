#pragma once
// The online game name and the secret key of the matchmaking service. They
// are a setting of the deployment, never part of the source tree: both the
// game and the service read them from the environment (MM_GAME_NAME,
// MM_SECRET_KEY) or from the file MM_KEY_FILE names (lines "game NAME" and
// "key KEY"; formats.md). The key is never logged, printed or stored.

#include <cstddef>

struct sMmIdentity {
    char gameName[33] = {};  // 1 to 32 of letters, digits, '_'
    char secretKey[13] = {};  // 1 to 12 printable characters, no space
    bool valid = false;
};

// False, with why (which never holds the key), when neither gives both.
bool MmReadIdentity(sMmIdentity& out, char* why, std::size_t whyBytes);
// The checks both sources pass.
bool MmIsGameName(const char* text);
bool MmIsSecretKey(const char* text);
// Reads the identity file's text (for the file and its fuzz harness).
bool MmParseIdentityText(const char* text, std::size_t length, sMmIdentity& out);
void MmForgetIdentity(sMmIdentity& identity);
