#pragma once
// The game's view of the controllers: 44 game inputs per port, each with a
// value every frame, and a vibration request per port. Game code asks for
// an input (ePE_FIRE on port 0); the port's control set decides which pad
// button or stick drives it.

#include <cstdint>

#include "input/input_remap.h"

constexpr int kControllerPorts = 4;

struct InputRecord {
    std::uint32_t id;
    float value;           // rewritten every frame
    std::uint8_t flags;    // bit 0 masks the input: it then reads 0
    std::int32_t releaseValue;  // 1 or -1 on the frame the control was let go
};

constexpr std::uint8_t kInputMasked = 0x01;

struct VibrationRecord {
    std::int32_t smallMotor;  // its low byte is sent
    std::int16_t level;       // large motor, 0 to 255
    float timeLeft;           // 0 to 255; counts down by half the update step
    std::int32_t sendPending;
};

struct ControllerPort {
    InputRecord inputs[kGameInputCount];
    VibrationRecord vibration;
};

class ControllerInput {
public:
    ControllerInput();

    // Starts the pads and builds the control sets (once per start).
    void Reset();
    void Shutdown();
    // Once per frame, before game code: clears every value and reads the
    // pads. False (and nothing touched) before Reset.
    bool Update();
    // Once per frame: the actuator update of all four ports with step 1.
    void UpdateVibration();

    // The value game code reads: 0 while game input is blocked or the
    // in-game pause page or an overlay page is open.
    float GetInput(int port, int input) const;
    // 0 only while the in-game pause page is open.
    float GetInputIgnoringPause(int port, int input) const;
    // The shaped value, never blocked.
    float GetInputRaw(int port, int input) const;
    // The release value; 0 when masked.
    std::int32_t GetInputRawValue(int port, int input) const;
    void SetInputFlags(int port, int input, std::uint8_t flags);

    int InputOfButton(int button, int port) const;
    int ButtonOfInput(int input, int port) const;

    void SetDeadZone(float x);
    float DeadZone() const { return m_deadZone; }

    // Vibration: each returns 255 and stores nothing while the profile has
    // vibration off or the game is paused, otherwise 0.
    int SetVibration(int port, int small, int level, int time);
    int AddVibration(int port, int small, int levelStep, int timeStep);
    // Stops the port's motors for one update; unless stopOnly, the same
    // vibration resumes at the next update.
    void ResetVibration(int port, bool stopOnly);
    void ResetAllVibration(bool stopOnly);

    bool Started() const { return m_started; }
    const ControllerPort& Port(int port) const { return m_ports[port]; }
    ControllerPort* Ports() { return m_ports; }

private:
    bool VibrationBlocked() const;
    const InputRecord* Record(int port, int input) const;

    ControllerPort m_ports[kControllerPorts];
    bool m_started;
    float m_deadZone;
    float m_range;
};

// The one controller-input object of the system.
extern ControllerInput g_controllerInput;

// 1 while the first pad is connected (read by the HUD, menus and pages).
extern std::int32_t PadPresent;
