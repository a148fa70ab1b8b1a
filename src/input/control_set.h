#pragma once
// Control sets: which pad button or stick drives which game inputs. Five
// fixed sets exist; the player's profile picks one.

#include <cstdint>

class ControllerInput;

// Pad controls by the number control sets use.
enum PadControl : int {
    ePadStart = 0,
    ePadSelect,
    ePadTriangle,
    ePadCross,
    ePadSquare,
    ePadCircle,
    ePadUp,
    ePadDown,
    ePadLeft,
    ePadRight,
    ePadL1,
    ePadL2,
    ePadL3,
    ePadR1,
    ePadR2,
    ePadR3,
    ePadLeftStickX,
    ePadLeftStickY,
    ePadRightStickX,
    ePadRightStickY,
};

constexpr int kPadControlCount = 20;
constexpr int kBindingInputs = 5;
constexpr int kControlSetCount = 5;

struct BindingRecord {
    std::uint32_t button;  // PadControl; 0xFFFFFFFF ends a set
    std::uint32_t count;
    std::int32_t inputs[kBindingInputs];  // game inputs, -1 for none
    std::uint32_t invert;  // negate the control's value
};
static_assert(sizeof(BindingRecord) == 32);

constexpr std::uint32_t kBindingEnd = 0xFFFFFFFFu;

struct ControlSet {
    BindingRecord records[kPadControlCount + 1];
};

// Control set n; a number outside 0-4 (from settings or saves) gives set 0.
ControlSet* GetControlSet(int n);

// With replace the record's inputs become just this one; otherwise the
// input is appended, and false is returned when the record already holds 5.
bool ControlSetAddInput(BindingRecord* record, int input, bool replace);

// Sets the dead zone to 0.16 and rewrites the five sets to their bindings.
void BuildControlSets(ControllerInput& input);

// The program's own form of BuildControlSets, run where the controller
// input builds its sets (none: BuildControlSets).
using ControlSetBuilder = void (*)(ControllerInput& input);
void SetControlSetBuilder(ControlSetBuilder builder);
void RunControlSetBuilder(ControllerInput& input);

// The first input of the first record of that button in the port's control
// set; -1 when there is none.
int ControlSetInputOfButton(int button, int port);
// The button of the first record holding the input in the port's control
// set; -1 when none.
int ControlSetButtonOfInput(int input, int port);
