#pragma once
// The handlers of the pulse-zone natives, installed by the game from the
// level objects (the zones and their triggers live there). A handler left
// out does nothing.

struct PulseZoneNativeServices {
    // The zone of the trigger in a proximity slot: command 0 on with a
    // fresh effect, 1 off; and its two user values.
    void (*manipulate)(int slot, int command) = nullptr;
    void (*setUserData)(int slot, int first, int second) = nullptr;
};

void SetPulseZoneNativeServices(const PulseZoneNativeServices& services);
const PulseZoneNativeServices& GetPulseZoneNativeServices();
