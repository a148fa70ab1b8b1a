/*
 * Holds the five tables that map pad controls to game inputs and answers lookups in both
 * directions for a port. The constant binding rows are copied into the mutable g_controlSets by
 * BuildControlSets, or by a replacement builder installed beforehand. RunControlSetBuilder chooses
 * between the two when ControllerInput::Reset calls it. Lookups go through the control set the pad
 * port currently points to, and until a builder has run the records hold no inputs.
 */
#include "input/control_set.h"

#include "input/controller_input.h"
#include "input/pad_port.h"

namespace {

constexpr float kStandardDeadZone = 0.16f;

// Every set holds one record per control, in control order, then the end;
// BuildControlSets gives them their inputs.
constexpr ControlSet EmptyControlSet() {
    // Value initialisation leaves count and invert at 0. The loop runs one past the last control
    // so that record 20 becomes the end marker on which the walks over a set stop.
    ControlSet set{};
    for (int b = 0; b <= kPadControlCount; ++b) {
        set.records[b].button = b < kPadControlCount ? static_cast<std::uint32_t>(b) : kBindingEnd;
        for (std::int32_t& input : set.records[b].inputs) input = -1;
    }
    return set;
}

// The console's five control sets, shared by both pad ports and the remap pages.
ControlSet g_controlSets[kControlSetCount] = {EmptyControlSet(), EmptyControlSet(), EmptyControlSet(),
                                              EmptyControlSet(), EmptyControlSet()};

// One row of a set's bindings: the inputs of one control, -1 for none.
struct Binding {
    int inputs[kBindingInputs];
    // Needed because slots not named in Bind are zero-filled, and 0 is a valid input number rather
    // than an empty slot. Only the first count slots may be read.
    int count;
};

// Also serves to leave slot 0 empty while filling later ones: Bind(N, ePE_CYCLEEQUIPMENT,
// ePE_MENUSAVE) has a count of 3, and ControlSetInputOfButton then reports -1 for that button.
constexpr int N = -1;

// The inputs of one control, in order.
template <typename... Inputs>
constexpr Binding Bind(Inputs... inputs) {
    // The count comes from the argument list, so it cannot drift from the row. More than
    // kBindingInputs arguments fail to compile.
    return Binding{{static_cast<int>(inputs)...}, static_cast<int>(sizeof...(inputs))};
}

// By control number (rows) for each set (columns of the table).
constexpr Binding kBindings[kControlSetCount][kPadControlCount] = {
    {
        Bind(ePE_PAUSE),
        Bind(ePE_QUIT, ePE_SHOWHUD, ePE_POPUP),
        Bind(ePE_MENUCANCEL, ePE_POSTUREUP, ePE_JUMP),
        Bind(ePE_MENUSELECT, ePE_ACTION, ePE_ACTION_RELEASE),
        Bind(ePE_RELOAD, ePE_MENUSAVE),
        Bind(ePE_POSTUREDOWN, ePE_OPTIONS),
        Bind(ePE_UP, ePE_HEALTH),
        Bind(ePE_DOWN),
        Bind(ePE_LEFT, ePE_CYCLEEQUIPMENT, ePE_LEANLEFT),
        Bind(ePE_RIGHT, ePE_CYCLEWEAPON, ePE_LEANRIGHT),
        Bind(ePE_AIMMODE, ePE_SHOULDERLEFT),
        Bind(ePE_USEEQUIPMENT),
        Bind(N),
        Bind(ePE_FIRE, ePE_SHOULDERRIGHT),
        Bind(ePE_ALTFIRE, ePE_FIRE_TANK_MG),
        Bind(ePE_RECENTER_VIEW),
        Bind(ePE_STRAFE),
        Bind(ePE_FORWARD),
        Bind(ePE_TURN),
        Bind(ePE_LOOKUP),
    },
    {
        Bind(ePE_PAUSE),
        Bind(ePE_QUIT, ePE_SHOWHUD, ePE_POPUP),
        Bind(ePE_MENUCANCEL, ePE_HEALTH),
        Bind(ePE_MENUSELECT, ePE_ACTION, ePE_ACTION_RELEASE),
        Bind(ePE_CYCLEEQUIPMENT, ePE_LEANLEFT, ePE_MENUSAVE),
        Bind(ePE_CYCLEWEAPON, ePE_LEANRIGHT, ePE_OPTIONS),
        Bind(ePE_UP, ePE_POSTUREUP, ePE_JUMP),
        Bind(ePE_DOWN, ePE_POSTUREDOWN),
        Bind(ePE_LEFT),
        Bind(ePE_RIGHT, ePE_RELOAD),
        Bind(ePE_FIRE, ePE_SHOULDERLEFT),
        Bind(ePE_ALTFIRE, ePE_FIRE_TANK_MG),
        Bind(ePE_RECENTER_VIEW),
        Bind(ePE_AIMMODE, ePE_SHOULDERRIGHT),
        Bind(ePE_USEEQUIPMENT),
        Bind(N),
        Bind(ePE_TURN),
        Bind(ePE_LOOKUP),
        Bind(ePE_STRAFE),
        Bind(ePE_FORWARD),
    },
    {
        Bind(ePE_PAUSE),
        Bind(ePE_QUIT, ePE_SHOWHUD, ePE_POPUP),
        Bind(ePE_MENUCANCEL, ePE_POSTUREUP, ePE_JUMP),
        Bind(ePE_MENUSELECT, ePE_ACTION, ePE_ACTION_RELEASE),
        Bind(ePE_RELOAD, ePE_MENUSAVE),
        Bind(ePE_POSTUREDOWN, ePE_OPTIONS),
        Bind(ePE_UP, ePE_HEALTH),
        Bind(ePE_DOWN),
        Bind(ePE_LEFT, ePE_CYCLEEQUIPMENT),
        Bind(ePE_RIGHT, ePE_CYCLEWEAPON),
        Bind(ePE_AIMMODE, ePE_SHOULDERLEFT),
        Bind(ePE_USEEQUIPMENT, ePE_LEANLEFT),
        Bind(N),
        Bind(ePE_FIRE, ePE_SHOULDERRIGHT),
        Bind(ePE_ALTFIRE, ePE_LEANRIGHT, ePE_FIRE_TANK_MG),
        Bind(ePE_RECENTER_VIEW),
        Bind(ePE_TURN),
        Bind(ePE_FORWARD),
        Bind(ePE_STRAFE),
        Bind(ePE_LOOKUP),
    },
    {
        Bind(ePE_PAUSE),
        Bind(ePE_QUIT, ePE_SHOWHUD, ePE_POPUP),
        Bind(ePE_MENUCANCEL, ePE_POSTUREUP, ePE_JUMP),
        Bind(ePE_MENUSELECT, ePE_CYCLEWEAPON),
        Bind(N, ePE_CYCLEEQUIPMENT, ePE_MENUSAVE),
        Bind(ePE_POSTUREDOWN, ePE_OPTIONS),
        Bind(ePE_UP),
        Bind(ePE_HEALTH, ePE_DOWN),
        Bind(ePE_LEFT, ePE_RECENTER_VIEW),
        Bind(ePE_RIGHT),
        Bind(ePE_ALTFIRE, ePE_FIRE_TANK_MG, ePE_LEANLEFT, ePE_SHOULDERLEFT),
        Bind(ePE_AIMMODE),
        Bind(ePE_RELOAD),
        Bind(ePE_USEEQUIPMENT, ePE_LEANRIGHT, ePE_SHOULDERRIGHT),
        Bind(ePE_FIRE),
        Bind(ePE_ACTION, ePE_ACTION_RELEASE),
        Bind(ePE_STRAFE),
        Bind(ePE_FORWARD),
        Bind(ePE_TURN),
        Bind(ePE_LOOKUP),
    },
    {
        Bind(ePE_PAUSE),
        Bind(ePE_QUIT, ePE_SHOWHUD, ePE_POPUP),
        Bind(ePE_MENUCANCEL, ePE_POSTUREUP, ePE_JUMP),
        Bind(ePE_MENUSELECT, ePE_POSTUREDOWN),
        Bind(ePE_ACTION, ePE_ACTION_RELEASE, ePE_MENUSAVE),
        Bind(ePE_HEALTH, ePE_OPTIONS),
        Bind(ePE_UP),
        Bind(ePE_DOWN),
        Bind(ePE_LEFT, ePE_CYCLEEQUIPMENT, ePE_LEANLEFT),
        Bind(ePE_RIGHT, ePE_CYCLEWEAPON, ePE_LEANRIGHT),
        Bind(ePE_AIMMODE, ePE_SHOULDERLEFT),
        Bind(ePE_RELOAD),
        Bind(ePE_RECENTER_VIEW),
        Bind(ePE_FIRE, ePE_SHOULDERRIGHT),
        Bind(ePE_ALTFIRE, ePE_FIRE_TANK_MG),
        Bind(ePE_USEEQUIPMENT),
        Bind(ePE_STRAFE),
        Bind(ePE_FORWARD),
        Bind(ePE_TURN),
        Bind(ePE_LOOKUP),
    },
};

// The stick axis whose Y binding carries the view's up and down, negated.
constexpr PadControl kInvertedAxis[kControlSetCount] = {ePadRightStickY, ePadLeftStickY, ePadRightStickY,
                                                        ePadRightStickY, ePadRightStickY};

// Null when the port has no state or no control set assigned; both lookups below turn that into
// -1.
const ControlSet* PortControlSet(int port) {
    const PadPort* state = GetPadPort(port);
    return state ? state->controlSet : nullptr;
}


}  // namespace

// The pointer leads into the shared table, so a change made through it affects every port that
// uses the set.
ControlSet* GetControlSet(int n) {
    if (n < 0 || n >= kControlSetCount) n = 0;
    return &g_controlSets[n];
}

bool ControlSetAddInput(BindingRecord* record, int input, bool replace) {
    if (replace) {
        record->inputs[0] = input;
        // Clears the leftovers of a longer binding, since ControlSetButtonOfInput searches all
        // slots and ignores count.
        for (int i = 1; i < kBindingInputs; ++i) record->inputs[i] = -1;
        record->count = 1;
        return true;
    }
    // A full record is left untouched, so count never grows past the array through this function.
    if (record->count >= kBindingInputs) return false;
    record->inputs[record->count++] = input;
    return true;
}

// Overwrites whatever bindings the sets held, including any made through GetControlSet, and can be
// run repeatedly with the same result.
void BuildControlSets(ControllerInput& input) {
    input.SetDeadZone(kStandardDeadZone);
    for (int s = 0; s < kControlSetCount; ++s) {
        for (BindingRecord* r = g_controlSets[s].records; r->button != kBindingEnd; ++r) {
            // Keeps the table index below in range if a record carries a button number that is not
            // a control.
            if (r->button >= kPadControlCount) continue;
            const Binding& b = kBindings[s][r->button];
            // The first input replaces and the rest append, so running the builder again does not
            // pile inputs up. Control 1 of set 0 ends with ePE_QUIT, ePE_SHOWHUD and ePE_POPUP in
            // slots 0 to 2, a count of 3 and -1 in the other two.
            ControlSetAddInput(r, b.inputs[0], true);
            for (int i = 1; i < b.count; ++i) ControlSetAddInput(r, b.inputs[i], false);
            // In set 1 ePE_LOOKUP sits on the left stick, so ePadLeftStickY is inverted there; the
            // other four sets invert ePadRightStickY. Writing 0 elsewhere clears an earlier
            // inversion.
            r->invert = (r->button == static_cast<std::uint32_t>(kInvertedAxis[s])) ? 1 : 0;
        }
    }
}

namespace {
// The program's builder, set at its start-up.
ControlSetBuilder g_builder = nullptr;
}  // namespace

// Has to be called before ControllerInput::Reset, which runs the builder once per start. Passing
// null brings BuildControlSets back.
void SetControlSetBuilder(ControlSetBuilder builder) { g_builder = builder; }

void RunControlSetBuilder(ControllerInput& input) { (g_builder ? g_builder : BuildControlSets)(input); }

int ControlSetInputOfButton(int button, int port) {
    const ControlSet* set = PortControlSet(port);
    if (!set) return -1;
    for (const BindingRecord* r = set->records; r->button != kBindingEnd; ++r) {
        // Only slot 0 counts as the button's input, so the further inputs of the same button are
        // not reported here.
        if (static_cast<int>(r->button) == button) return r->inputs[0];
    }
    return -1;
}

int ControlSetButtonOfInput(int input, int port) {
    const ControlSet* set = PortControlSet(port);
    // Empty slots hold -1, so a negative input would otherwise match the first of them and return
    // an unrelated button.
    if (!set || input < 0) return -1;
    for (const BindingRecord* r = set->records; r->button != kBindingEnd; ++r) {
        // All slots are searched here, not just the first. ePE_RELOAD gives ePadSquare in set 0 as
        // built by BuildControlSets, but ePadL3 in set 3.
        for (int slot : r->inputs) {
            if (slot == input) return static_cast<int>(r->button);
        }
    }
    return -1;
}
