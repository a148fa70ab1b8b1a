#pragma once
// Which key, mouse button or game controller input drives which part of the
// console pad. A map is read from a small text of our own, one binding a
// line:
//     key W           lstick-up
//     mouse left      r2
//     mouse motion    rstick
//     pad a           cross
//     pad righttrigger r2
//     pad leftx       lstick-x
//     key Escape      quit
// Keys go by SDL's key names (quoted when they hold a space), controller
// buttons and axes by SDL's game controller names. A '#' starts a comment.

#include <cstdint>
#include <string>
#include <vector>

enum class KeyMapSource { Key, MouseButton, MouseMotion, PadButton, PadAxis };

enum class KeyMapTargetKind {
    Button,     // a pad button (bit)
    StickHalf,  // one direction of a stick: full deflection while held
    StickAxis,  // a whole stick axis (controller axes)
    Stick,      // both axes of a stick (mouse motion)
    Quit,       // a player's quit
};

struct KeyMapBinding {
    KeyMapSource source = KeyMapSource::Key;
    int code = 0;  // scancode, mouse button, controller button or axis
    KeyMapTargetKind kind = KeyMapTargetKind::Button;
    std::uint16_t button = 0;  // Button
    int stickByte = 0;         // StickHalf/StickAxis/Stick: 0 right X, 1 right Y, 2 left X, 3 left Y
    int direction = 0;         // StickHalf: -1 or +1
};

struct KeyMap {
    std::vector<KeyMapBinding> bindings;
};

// The map players get without --keys (also the table of docs/platform.md).
const char* KeyMapDefaultText();

// Reads a map; false with "line N: TEXT: REASON" in error for the first bad
// line, or a map without a quit binding. Nothing is kept of a refused map.
bool KeyMapParse(const std::string& text, KeyMap& out, std::string& error);
bool KeyMapLoad(const std::string& path, KeyMap& out, std::string& error);
