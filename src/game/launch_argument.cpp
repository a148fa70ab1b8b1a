/*
 * Unpacks a launch string into the settings record by position: characters 0 to 7 each hold one
 * setting and the name follows from 8. A short string or a refused number leaves the matching
 * field as it was, so the record should hold its defaults beforehand.
 */
#include "game/launch_argument.h"

#include <cstring>

namespace {

// The character at a position, or none past the end of the string.
bool CharAt(const char* text, std::size_t length, std::size_t i, signed char& out) {
    if (i >= length) return false;
    out = static_cast<signed char>(text[i]);
    return true;
}

void Number(const char* text, std::size_t length, std::size_t i, std::uint32_t& field, bool (*valid)(int)) {
    signed char c;
    if (!CharAt(text, length, i, c)) return;
    // Values are stored as printable characters counted from the space: '$' is 36 and gives 4.
    // Bytes above 127 turn negative and are refused by the range checks.
    int value = c - 32;
    if (valid(value)) field = static_cast<std::uint32_t>(value);
}

void Flag(const char* text, std::size_t length, std::size_t i, std::uint32_t& field) {
    signed char c;
    if (CharAt(text, length, i, c)) field = c != ' ' ? 1 : 0;
}

}  // namespace

void DecodeLaunchArgument(const char* text, SettingsRecord& r) {
    if (!text) return;
    std::size_t length = std::strlen(text);
    // The name: from position 8 up to the terminator, bounded by its field.
    if (length >= 8) {
        // A string of exactly 8 characters clears the name; longer names are cut to leave room for
        // the terminator.
        std::size_t n = length - 8;
        if (n >= kPlayerNameCapacity) n = kPlayerNameCapacity - 1;
        std::memcpy(r.playerName, text + 8, n);
        r.playerName[n] = '\0';
    }
    Number(text, length, 0, r.language, [](int v) { return v >= 0 && v <= 14; });
    Number(text, length, 1, r.speakerMode, [](int v) { return v == 1 || v == 2 || v == 4; });
    Number(text, length, 2, r.turnSpeed, [](int v) { return v >= 0 && v <= 2; });
    Number(text, length, 3, r.controlSet, [](int v) { return v >= 0 && v <= 4; });
    Flag(text, length, 4, r.vibration);
    Flag(text, length, 5, r.invertLook);
    Flag(text, length, 6, r.aimAssist);
    Flag(text, length, 7, r.friendlyFireBlock);
}
