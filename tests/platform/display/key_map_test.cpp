// Key maps: what a line binds, and the lines refused with their reason.

#include "platform/display/key_map.h"
#include "platform/pad/pad_device.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

// The bindings have no promised order, so the whole list is searched and each flag stays set once
// its binding is seen.
TEST(KeyMap, TheDefaultMapReadsAndBindsMovementFireAndQuit) {
    KeyMap map;
    std::string error;
    ASSERT_TRUE(KeyMapParse(KeyMapDefaultText(), map, error)) << error;
    bool w = false, fire = false, quit = false, look = false;
    for (const KeyMapBinding& b : map.bindings) {
        // Up is the negative direction: the stick byte falls from 128 towards 0.
        w = w || (b.source == KeyMapSource::Key && b.code == SDL_SCANCODE_W &&
                  b.kind == KeyMapTargetKind::StickHalf && b.stickByte == 3 && b.direction == -1);
        fire = fire || (b.source == KeyMapSource::MouseButton && b.code == SDL_BUTTON_LEFT &&
                        b.kind == KeyMapTargetKind::Button && b.button == ePadBitR1);
        look = look || (b.source == KeyMapSource::MouseMotion && b.kind == KeyMapTargetKind::Stick && b.stickByte == 0);
        quit = quit || b.kind == KeyMapTargetKind::Quit;
    }
    EXPECT_TRUE(w && fire && look && quit);
}

TEST(KeyMap, LinesAreReadOrRefusedWithTheLineAndTheReason) {
    struct Case {
        const char* text;
        bool good;
        const char* said;  // part of the error of a refused map
    } cases[] = {
        {"key F10 quit\n", true, ""},
        {"# only a comment\n\n  key F10   quit   # and one after\n", true, ""},
        {"key \"Left Shift\" l3\nkey F10 quit\n", true, ""},
        {"pad lefttrigger l2\npad leftx lstick-x\npad guide quit\n", true, ""},
        {"mouse motion lstick\nmouse x2 quit\r\n", true, ""},
        {"key W lstick-up\n", false, "no input is bound to quit"},
        {"", false, "no input is bound to quit"},
        {"key F10 quit\nkey Wibble cross\n", false, "line 2: key Wibble cross: no key is called 'Wibble'"},
        {"key F10 quit\npad paddle9 cross\n", false, "line 2: pad paddle9 cross: no game controller button or axis"},
        {"key F10 quit\nmouse thumb cross\n", false, "no mouse button is called 'thumb'"},
        {"key F10 quit\nkey W jump\n", false, "line 2: key W jump: the pad has no 'jump'"},
        {"key F10 quit\njoystick 1 cross\n", false, "an input is 'key NAME', 'mouse NAME' or 'pad NAME'"},
        {"key W cross\nkey F10 quit\nkey W circle\n", false, "line 3: key W circle: this input is mapped already, on line 1"},
        {"key F10 quit\nkey W\n", false, "line 2: key W: a binding is an input"},
        {"key F10 quit\nkey \"Left Shift l3\n", false, "a quote that is not closed"},
        {"key F10 quit\nkey W lstick-x\n", false, "a stick axis is driven by a controller axis"},
        {"key F10 quit\nkey W rstick\n", false, "a whole stick is driven by the mouse's motion only"},
        {"key F10 quit\nmouse motion cross\n", false, "the mouse's motion drives a whole stick"},
    };
    for (const Case& c : cases) {
        KeyMap map;
        map.bindings.push_back(KeyMapBinding{});  // a refused map leaves what was there
        std::string error;
        EXPECT_EQ(KeyMapParse(c.text, map, error), c.good) << c.text << error;
        // An accepted map has no error text to compare, and its bindings are not counted, so the
        // checks below are for refused maps only.
        if (c.good) continue;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.text << "\n" << error;
        // Many refused maps have a good first line, such as F10 for quit. A parser that stored
        // bindings as it read them would leave two here, and one that cleared the map first would
        // leave none.
        EXPECT_EQ(map.bindings.size(), 1u) << "nothing of a refused map is kept: " << c.text;
    }
}

// The path must appear in the error, so that a user can tell which file was looked for.
TEST(KeyMap, AFileThatIsNotThereIsNamed) {
    KeyMap map;
    std::string error;
    EXPECT_FALSE(KeyMapLoad("/nonexistent/keys.txt", map, error));
    EXPECT_NE(error.find("/nonexistent/keys.txt"), std::string::npos);
}

}  // namespace
