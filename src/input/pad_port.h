#pragma once
// The four pad port states: each runs the connection sequence of its
// controller (find it, lock analog mode, set up the two motors, switch on
// pressure sensitivity), then reads it once per frame and turns the pad
// data into game inputs through its control set. States 0 and 1 use pad
// ports 0 and 1; states 2 and 3 stay closed.

#include <cstdint>

#include "input/control_set.h"
#include "input/controller_input.h"

constexpr int kPadPortStates = 4;
constexpr int kPadDataSize = 32;

// Connection phases.
enum PadPhase : int {
    ePadPhaseFind = 0,
    ePadPhaseCheckMode = 40,
    ePadPhaseSetAnalog = 41,
    ePadPhaseWaitAnalog = 42,
    ePadPhaseSetActuators = 70,
    ePadPhaseWaitActuators = 71,
    ePadPhaseCheckPressure = 72,
    ePadPhaseSetPressure = 76,
    ePadPhaseWaitPressure = 77,
    ePadPhasePressureDone = 78,
    ePadPhaseRead = 99,
};

struct PadPort {
    int index = 0;
    int port = -1;  // -1, -1 when closed
    int slot = -1;
    int phase = ePadPhaseFind;
    int connected = 0;
    int analogLocked = 0;
    std::uint32_t prevButtons = 0;
    std::uint8_t prevData[kPadDataSize] = {};
    std::uint32_t buttons = 0;  // active high
    std::uint8_t data[kPadDataSize] = {};
    alignas(64) std::uint8_t dmaBuffer[256] = {};
    std::uint8_t actuator[6] = {};
    std::uint8_t actAlign[6] = {};
    int pressureMode = 0;
    const ControlSet* controlSet = nullptr;

    bool Open();
    void Close();
    // Reads the pad; returns the connected flag (0 for a closed state).
    int Read();
    // Writes the value and release value of every input the control set
    // binds.
    void MapInputs(InputRecord* inputs) const;
    void UpdateActuators(VibrationRecord* vibration, float step);

    bool IsOpen() const { return port >= 0 && slot >= 0; }

private:
    float ControlValue(const BindingRecord& record, std::uint32_t mode) const;
    void SendActuators();
};

// State i (0 to 3), or null.
PadPort* GetPadPort(int i);

void PadsInit();
int PadsShutdown();
// Reads every state into the matching port's inputs; true when state 0 is
// connected.
bool PadsRead(ControllerPort* ports);
void PadsUpdateActuators(ControllerPort* ports, float step);
// Every controller runs its connection sequence again.
void PadsRestartConnection();
