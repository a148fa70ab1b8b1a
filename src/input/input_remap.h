#pragma once
// The 44 game inputs and the remap table that gives each its trigger mode.

#include <cstdint>

enum PadEvent : int {
    ePE_FORWARD = 0,
    ePE_TURN,
    ePE_STRAFE,
    ePE_FIRE,
    ePE_JUMP,
    ePE_LOOKUP,
    ePE_AIMMODE,
    ePE_RELOAD,
    ePE_POSTURE,
    ePE_POSTUREUP,
    ePE_POSTUREDOWN,
    ePE_PAUSE,
    ePE_ALTFIRE,
    ePE_CYCLEWEAPON,
    ePE_CYCLEEQUIPMENT,
    ePE_ACTION,
    ePE_USEEQUIPMENT,
    ePE_QUIT,
    ePE_RECENTER_VIEW,
    ePE_UP,
    ePE_DOWN,
    ePE_LEFT,
    ePE_RIGHT,
    ePE_MENUSELECT,
    ePE_MENUCANCEL,
    ePE_MENUSAVE,
    ePE_SCREENCAPTURE,
    ePE_RUNSPEEDCHEAT,
    ePE_LEAN,
    ePE_LEANLEFT,
    ePE_LEANRIGHT,
    ePE_LEFT_REPEAT,
    ePE_RIGHT_REPEAT,
    ePE_UP_REPEAT,
    ePE_DOWN_REPEAT,
    ePE_SHOULDERLEFT,
    ePE_SHOULDERRIGHT,
    ePE_ACTION_RELEASE,
    ePE_POPUP,
    ePE_OPTIONS,
    ePE_HEALTH,
    ePE_SHOWHUD,
    ePE_FIRE_TANK_MG,
    ePE_INSPECTOR_MENU_SELECT,
};

constexpr int kGameInputCount = 44;

// How a control drives an input.
enum TriggerMode : std::uint32_t {
    eTriggerPressed = 0,   // the frame the control goes down
    eTriggerHeld = 1,      // while it is down (this frame and the last)
    eTriggerReleased = 2,  // the frame it is let go
};

struct RemapEntry {
    std::uint32_t input;
    std::uint32_t mode;
    const char* name;
};

// The one remap table; entry i is input i.
const RemapEntry& RemapTableEntry(int input);

// Changes an input's trigger mode (inputs 0-43, modes 0-2; anything else
// changes nothing).
void SetInputMapping(int input, int mode);
// An input's trigger mode, -1 for an input out of range.
int GetInputMapping(int input);
