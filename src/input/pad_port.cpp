/*
 * Steps each pad state through its connection phases, reads its data and turns the bytes into
 * input values. PadsInit has to run first: it assigns the ports, opens them and gives each state
 * its control set. PadsRead then keeps the last frame's data, advances the phase or reads the pad,
 * and maps the result through the bindings. Presses and releases come from comparing two frames,
 * so it must run once per frame. The motors are driven separately, from the vibration records.
 */
#include "input/pad_port.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/pad/libpad.h"

namespace {

// A control's button mask (-1 for a stick axis) and the pad data byte of its
// pressure or axis (-1 for none).
struct PadButton {
    int mask;
    int byte;
};

// Indexed by a binding's button number. The last four entries have no mask, which sends
// ControlValue down its stick branch.
constexpr PadButton kPadButtons[kPadControlCount] = {
    {0x0800, -1}, {0x0100, -1}, {0x0010, 12}, {0x0040, 14}, {0x0080, 15},
    {0x0020, 13}, {0x1000, 10}, {0x4000, 11}, {0x8000, 9},  {0x2000, 8},
    {0x0004, 16}, {0x0001, 18}, {0x0200, -1}, {0x0008, 17}, {0x0002, 19},
    {0x0400, -1}, {-1, 6},      {-1, 7},      {-1, 4},      {-1, 5},
};

constexpr int kStickBytes = 4;  // bytes 4 to 7
constexpr int kPressureThreshold = 0;
constexpr int kAnalogMode = 1;
constexpr int kModeLock = 3;

// The console's pad ports, read by the controller input and reached by port number.
PadPort g_padPorts[kPadPortStates];

// Pad data with nothing pressed and the sticks at rest.
void ClearPadData(std::uint8_t* data) {
    std::memset(data, 0, kPadDataSize);
    // A byte of 128 gives about -0.004 in StickAxis, inside the dead zone, so a cleared stick
    // reads 0.
    std::memset(data + 4, 128, kStickBytes);
}

// A stick byte as a value in -1..1: 0 gives +1, 255 gives -1, a small
// deflection reads 0 and the rest is squared for finer aim.
float StickAxis(std::uint8_t b) {
    const float v = 1.0f - 2.0f * static_cast<float>(b) / 255.0f;
    if (v > -0.2f && v < 0.2f) return 0.0f;
    // Multiplying by the magnitude squares the value but keeps its sign: byte 64 gives 0.498 and
    // so about 0.248, byte 192 gives -0.506 and so about -0.256.
    return v * std::fabs(v);
}

}  // namespace

bool PadPort::Open() {
    if (!IsOpen()) return false;
    // A failed open marks the state closed, so that Close and SendActuators skip it and Read
    // returns 0.
    if (scePadPortOpen(port, slot, dmaBuffer) == 0) {
        port = -1;
        slot = -1;
        return false;
    }
    std::memset(actuator, 0, sizeof actuator);
    std::memset(actAlign, 0, sizeof actAlign);
    return true;
}

void PadPort::Close() {
    if (IsOpen()) scePadPortClose(port, slot);
}

int PadPort::Read() {
    if (!IsOpen()) return 0;
    // ControlValue needs last frame's buttons and bytes, so they are saved before the clear. The
    // data then stays neutral unless the reading phase fills it; a button held when the pad is
    // unplugged therefore shows up as released.
    prevButtons = buttons;
    std::memcpy(prevData, data, kPadDataSize);
    buttons = 0;
    ClearPadData(data);

    const int state = scePadGetState(port, slot);
    if (state == scePadStateDiscon) {
        connected = 0;
        // A controller plugged back in starts in digital mode without
        // pressures: the whole set-up has to run again.
        analogLocked = 0;
        pressureMode = 0;
    }
    // While disconnected, each read starts again at the find phase, which then runs even if the
    // port is not yet stable.
    const bool anyState = connected == 0;
    if (anyState) phase = ePadPhaseFind;
    const bool stable = state == scePadStateStable || state == scePadStateFindCTP1;

    switch (phase) {
        case ePadPhaseFind: {
            if (!stable && !anyState) break;
            int id = scePadInfoMode(port, slot, InfoModeCurID, 0);
            // With no id yet, the phase stays put and the next read asks again.
            if (id == 0) break;
            connected = 1;
            const int extended = scePadInfoMode(port, slot, InfoModeCurExID, 0);
            if (extended >= 1) id = extended;
            if (id == kPadIdDigital) {
                phase = ePadPhaseCheckMode;
            } else if (id == kPadIdDualShock2) {
                // After PadsRestartConnection the analog lock is still on record, so such a pad
                // goes straight to its motors.
                phase = analogLocked ? ePadPhaseSetActuators : ePadPhaseCheckMode;
            } else {
                phase = ePadPhaseRead;
            }
            break;
        }
        case ePadPhaseCheckMode:
            if (stable) {
                // Without an extended id the analog, motor and pressure steps are all skipped and
                // reading starts on the next frame.
                phase = scePadInfoMode(port, slot, InfoModeCurExID, 0) == 0 ? ePadPhaseRead
                                                                             : ePadPhaseSetAnalog;
            }
            break;
        case ePadPhaseSetAnalog:
            if (state != scePadStateStable) break;
            // A request that is not accepted leaves the phase as it is, to be tried again next
            // frame. An accepted one is polled at once through the fallthrough.
            if (scePadSetMainMode(port, slot, kAnalogMode, kModeLock) != 1) break;
            analogLocked = 1;
            phase = ePadPhaseWaitAnalog;
            [[fallthrough]];
        case ePadPhaseWaitAnalog: {
            const int request = scePadGetReqState(port, slot);
            if (request == scePadReqStateFaild) {
                phase = ePadPhaseSetAnalog;
            } else if (request == scePadReqStateComplete) {
                phase = ePadPhaseSetActuators;
            }
            break;
        }
        case ePadPhaseSetActuators: {
            scePadInfoAct(port, slot, -1, 0);
            // Actuator byte 0 drives the small motor and byte 1 the other, the order in which
            // UpdateActuators fills them; 0xFF marks the remaining bytes as unused.
            static constexpr std::uint8_t kAlign[6] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
            std::memcpy(actAlign, kAlign, sizeof actAlign);
            if (scePadSetActAlign(port, slot, actAlign) != 0) {
                scePadGetReqState(port, slot);
                phase = ePadPhaseWaitActuators;
            }
            break;
        }
        case ePadPhaseWaitActuators:
            // A failure steps back to the set-up, a completion one phase on:
            // both may happen in one frame.
            if (scePadGetReqState(port, slot) == scePadReqStateFaild) --phase;
            if (scePadGetReqState(port, slot) == scePadReqStateComplete) ++phase;
            break;
        case ePadPhaseCheckPressure:
            // A pad without pressure support skips the switch-on; while pressureMode is 0, a
            // button that is down counts as a full 1.0.
            if (scePadInfoPressMode(port, slot) == 0) {
                phase = ePadPhaseRead;
                break;
            }
            phase = ePadPhaseSetPressure;
            [[fallthrough]];
        case ePadPhaseSetPressure:
            if (scePadEnterPressMode(port, slot) == 1) {
                scePadGetReqState(port, slot);
                phase = ePadPhaseWaitPressure;
            } else {
                phase = ePadPhaseCheckPressure;
            }
            break;
        case ePadPhaseWaitPressure:
            // Here too the phase numbers must stay adjacent: 77 goes back to 76 or on to 78.
            if (scePadGetReqState(port, slot) == scePadReqStateFaild) --phase;
            pressureMode = 1;
            if (scePadGetReqState(port, slot) == scePadReqStateComplete) ++phase;
            break;
        case ePadPhasePressureDone:
            phase = ePadPhaseRead;
            break;
        default:
            if (!stable) break;
            if (scePadRead(port, slot, data) > 0) {
                // The pad reports a pressed button as a 0 bit, with byte 2 as the high half. Bytes
                // 0xF7 and 0xFF make 0xF7FF, and the XOR turns that into 0x0800.
                buttons = ((static_cast<std::uint32_t>(data[2]) << 8) | data[3]) ^ 0xFFFFu;
            } else {
                // A failed read gives a neutral frame and goes back to finding the controller,
                // without clearing the connected flag.
                buttons = 0;
                std::memset(data + 4, 128, kStickBytes);
                phase = ePadPhaseFind;
            }
            break;
    }
    return connected;
}

// Returns the control's value if the trigger mode's condition holds, otherwise 0. The button
// number indexes the table unchecked here, so MapInputs first skips numbers at or past
// kPadControlCount.
float PadPort::ControlValue(const BindingRecord& record, std::uint32_t mode) const {
    const PadButton& control = kPadButtons[record.button];
    if (control.mask >= 0) {
        const bool now = (buttons & static_cast<std::uint32_t>(control.mask)) != 0;
        const bool before = (prevButtons & static_cast<std::uint32_t>(control.mask)) != 0;
        bool holds = false;
        switch (mode) {
            case eTriggerPressed: holds = now && !before; break;
            case eTriggerHeld: holds = now && before; break;
            // A release returns a flat 1.0 before the pressure lookup, because this frame's
            // pressure byte belongs to a button that is already up.
            case eTriggerReleased: return (before && !now) ? 1.0f : 0.0f;
            default: return 0.0f;
        }
        if (!holds) return 0.0f;
        if (pressureMode && control.byte >= 0) {
            const int pressure = data[control.byte];
            // A pressure byte of 51 gives 0.2 and 255 gives 1.0.
            return pressure < kPressureThreshold ? 0.0f : static_cast<float>(pressure) / 255.0f;
        }
        return 1.0f;
    }
    float a = StickAxis(data[control.byte]);
    float b = StickAxis(prevData[control.byte]);
    if (record.invert) {
        a = -a;
        b = -b;
    }
    // For a stick, the dead zone plays the part of the button being up. A release returns last
    // frame's deflection, since this frame's is 0.
    switch (mode) {
        case eTriggerPressed: return b == 0.0f ? a : 0.0f;
        case eTriggerHeld: return b != 0.0f ? a : 0.0f;
        case eTriggerReleased: return (a == 0.0f && b != 0.0f) ? b : 0.0f;
        default: return 0.0f;
    }
}

// Inputs that no record binds keep their old values. Where two records bind the same input, the
// later one overwrites the earlier, even with 0.
void PadPort::MapInputs(InputRecord* inputs) const {
    if (!controlSet) return;
    // The list must end with a kBindingEnd record, as nothing else stops the walk.
    for (const BindingRecord* r = controlSet->records; r->button != kBindingEnd; ++r) {
        if (r->button >= kPadControlCount) continue;
        const int count = static_cast<int>(std::min<std::uint32_t>(r->count, kBindingInputs));
        for (int i = 0; i < count; ++i) {
            const int input = r->inputs[i];
            if (input < 0 || input >= kGameInputCount) continue;
            inputs[input].value = ControlValue(*r, RemapTableEntry(input).mode);
            inputs[input].releaseValue = static_cast<std::int32_t>(ControlValue(*r, eTriggerReleased));
        }
    }
}

void PadPort::SendActuators() {
    if (IsOpen()) scePadSetActDirect(port, slot, actuator);
}

// A pending record is sent once, with the motors zeroed first, and its countdown starts on the
// next call. Time runs at half the step, so with a step of 1 a timeLeft of 30 lasts 60 calls
// before the motors are stopped.
void PadPort::UpdateActuators(VibrationRecord* vibration, float step) {
    if (vibration->sendPending) {
        vibration->sendPending = 0;
        std::memset(actuator, 0, sizeof actuator);
        SendActuators();
        // Only the low byte goes out: 255 is the highest level, and 256 would be sent as 0.
        actuator[0] = static_cast<std::uint8_t>(vibration->smallMotor & 0xFF);
        actuator[1] = static_cast<std::uint8_t>(vibration->level & 0xFF);
        SendActuators();
        return;
    }
    if (vibration->timeLeft == 0.0f) return;
    vibration->timeLeft -= step * 0.5f;
    if (vibration->timeLeft <= 0.0f) {
        std::memset(actuator, 0, sizeof actuator);
        SendActuators();
        vibration->timeLeft = 0.0f;
        vibration->smallMotor = 0;
        vibration->level = 0;
    }
}

PadPort* GetPadPort(int i) { return (i >= 0 && i < kPadPortStates) ? &g_padPorts[i] : nullptr; }

void PadsInit() {
    for (int i = 0; i < kPadPortStates; ++i) {
        PadPort& p = g_padPorts[i];
        p = PadPort{};
        p.index = i;
        ClearPadData(p.data);
        ClearPadData(p.prevData);
    }
    // Ports are assigned before the loop that opens them, because Open refuses a state still at
    // -1. The library must also be initialised before a port is opened.
    g_padPorts[0].port = 0;
    g_padPorts[0].slot = 0;
    g_padPorts[1].port = 1;
    g_padPorts[1].slot = 0;
    scePadInit(0);
    for (PadPort& p : g_padPorts) {
        p.controlSet = GetControlSet(0);
        p.Open();
    }
}

int PadsShutdown() {
    for (PadPort& p : g_padPorts) p.Close();
    return scePadEnd();
}

// Closed states are mapped too and write neutral values, so ports needs kPadPortStates entries.
bool PadsRead(ControllerPort* ports) {
    for (int i = 0; i < kPadPortStates; ++i) {
        g_padPorts[i].Read();
        g_padPorts[i].MapInputs(ports[i].inputs);
    }
    return g_padPorts[0].connected != 0;
}

void PadsUpdateActuators(ControllerPort* ports, float step) {
    for (int i = 0; i < kPadPortStates; ++i) g_padPorts[i].UpdateActuators(&ports[i].vibration, step);
}

void PadsRestartConnection() {
    for (PadPort& p : g_padPorts) p.phase = ePadPhaseFind;
}
