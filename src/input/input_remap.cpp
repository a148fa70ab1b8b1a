/*
 * Owns the table that gives each game input its mapping mode and name. Reads and writes go by
 * input number as the row index, so the rows must stay in the order of those numbers. The modes
 * can be changed while running and hold for all ports, and nothing here restores the initial ones.
 */
#include "input/input_remap.h"

namespace {

// The one remap table, shared by both ports and the options page.
RemapEntry g_remap[kGameInputCount] = {
    {ePE_FORWARD, 1, "ePE_FORWARD"},
    {ePE_TURN, 1, "ePE_TURN"},
    {ePE_STRAFE, 1, "ePE_STRAFE"},
    {ePE_FIRE, 1, "ePE_FIRE"},
    {ePE_JUMP, 0, "ePE_JUMP"},
    {ePE_LOOKUP, 1, "ePE_LOOKUP"},
    {ePE_AIMMODE, 1, "ePE_AIMMODE"},
    {ePE_RELOAD, 0, "ePE_RELOAD"},
    {ePE_POSTURE, 0, "ePE_POSTURE"},
    {ePE_POSTUREUP, 0, "ePE_POSTUREUP"},
    {ePE_POSTUREDOWN, 0, "ePE_POSTUREDOWN"},
    {ePE_PAUSE, 0, "ePE_PAUSE"},
    {ePE_ALTFIRE, 1, "ePE_ALTFIRE"},
    {ePE_CYCLEWEAPON, 0, "ePE_CYCLEWEAPON"},
    {ePE_CYCLEEQUIPMENT, 0, "ePE_CYCLEEQUIPMENT"},
    {ePE_ACTION, 0, "ePE_ACTION"},
    {ePE_USEEQUIPMENT, 0, "ePE_USEEQUIPMENT"},
    {ePE_QUIT, 0, "ePE_QUIT"},
    {ePE_RECENTER_VIEW, 0, "ePE_RECENTER_VIEW"},
    {ePE_UP, 0, "ePE_UP"},
    {ePE_DOWN, 0, "ePE_DOWN"},
    {ePE_LEFT, 0, "ePE_LEFT"},
    {ePE_RIGHT, 0, "ePE_RIGHT"},
    {ePE_MENUSELECT, 0, "ePE_MENUSELECT"},
    {ePE_MENUCANCEL, 0, "ePE_MENUCANCEL"},
    {ePE_MENUSAVE, 0, "ePE_MENUSAVE"},
    {ePE_SCREENCAPTURE, 0, "ePE_SCREENCAPTURE"},
    {ePE_RUNSPEEDCHEAT, 0, "ePE_RUNSPEEDCHEAT"},
    {ePE_LEAN, 1, "ePE_LEAN"},
    {ePE_LEANLEFT, 1, "ePE_LEANLEFT"},
    {ePE_LEANRIGHT, 1, "ePE_LEANRIGHT"},
    {ePE_LEFT_REPEAT, 1, "ePE_LEFT_REPEAT"},
    {ePE_RIGHT_REPEAT, 1, "ePE_RIGHT_REPEAT"},
    {ePE_UP_REPEAT, 1, "ePE_UP_REPEAT"},
    {ePE_DOWN_REPEAT, 1, "ePE_DOWN_REPEAT"},
    {ePE_SHOULDERLEFT, 0, "ePE_SHOULDERLEFT"},
    {ePE_SHOULDERRIGHT, 0, "ePE_SHOULDERRIGHT"},
    {ePE_ACTION_RELEASE, 2, "ePE_ACTION_RELEASE"},
    {ePE_POPUP, 1, "ePE_POPUP"},
    {ePE_OPTIONS, 0, "ePE_OPTIONS"},
    {ePE_HEALTH, 0, "ePE_HEALTH"},
    {ePE_SHOWHUD, 0, "ePE_SHOWHUD"},
    {ePE_FIRE_TANK_MG, 1, "ePE_FIRE_TANK_MG"},
    {ePE_INSPECTOR_MENU_SELECT, 0, "ePE_INSPECTOR_MENU_SELECT"},
};

bool ValidInput(int input) { return input >= 0 && input < kGameInputCount; }

}  // namespace

// An invalid number yields row 0, so the reference can always be used, but a caller cannot tell
// the fallback from a real request for input 0.
const RemapEntry& RemapTableEntry(int input) { return g_remap[ValidInput(input) ? input : 0]; }

void SetInputMapping(int input, int mode) {
    // The range is checked while mode is still signed, since -1 would become a huge number once
    // cast. Invalid requests leave the table as it was.
    if (!ValidInput(input) || mode < 0 || mode > 2) return;
    g_remap[input].mode = static_cast<std::uint32_t>(mode);
}

// Unlike RemapTableEntry, this reports an invalid input, with -1, which no stored mode from 0 to 2
// can equal.
int GetInputMapping(int input) { return ValidInput(input) ? static_cast<int>(g_remap[input].mode) : -1; }
