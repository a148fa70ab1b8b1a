/*
 * Keeps the per-port input values and vibration requests and shapes what game code reads. Reset
 * has to run first; after that each Update clears the values and lets PadsRead fill them, and the
 * getters apply masks, the dead zone and button rounding at the moment of reading. Vibration takes
 * the other direction: SetVibration and AddVibration only store a request, which UpdateVibration
 * passes on to the pads.
 */
#include "input/controller_input.h"

#include <algorithm>
#include <cmath>

#include "core/settings_record.h"
#include "input/control_set.h"
#include "input/input_services.h"
#include "input/pad_port.h"

// The one controller input, read by name by every area that takes input.
ControllerInput g_controllerInput;
// Read by name by the shell's pages; set by the controller input's update.
std::int32_t PadPresent = 0;

namespace {

// Returned for a refused request; it has the same number as the motor cap but is a status, not a
// level.
constexpr int kVibrationBlocked = 255;
constexpr int kMotorMax = 255;

bool StickInput(int input) {
    return input == ePE_FORWARD || input == ePE_TURN || input == ePE_STRAFE || input == ePE_LOOKUP;
}

// Inputs that keep a button's pressure rather than reading 0 or 1.
bool PressureInput(int input) {
    return input == ePE_USEEQUIPMENT || input == ePE_LEFT_REPEAT || input == ePE_RIGHT_REPEAT ||
           input == ePE_UP_REPEAT || input == ePE_DOWN_REPEAT;
}

}  // namespace

// The range of a dead zone of 0 from the start: a stick read before the set-up
// divides by a full range, never by 0.
ControllerInput::ControllerInput() : m_ports{}, m_started(false), m_deadZone(0.0f), m_range(255.0f) {}

// Does nothing when already started, so a Shutdown is needed before the inputs and control sets
// are built afresh.
void ControllerInput::Reset() {
    if (m_started) return;
    for (ControllerPort& port : m_ports) {
        for (int i = 0; i < kGameInputCount; ++i) {
            port.inputs[i] = InputRecord{RemapTableEntry(i).input, 0.0f, 0, 0};
        }
        port.vibration = VibrationRecord{};
    }
    PadsInit();
    m_deadZone = 0.0f;
    m_range = 255.0f;
    m_started = true;
    // Runs last because BuildControlSets sets the dead zone; the defaults above would otherwise
    // wipe it out.
    RunControlSetBuilder(*this);
}

void ControllerInput::Shutdown() {
    if (!m_started) return;
    PadsShutdown();
    m_started = false;
}

bool ControllerInput::Update() {
    if (!m_started) return false;
    for (ControllerPort& port : m_ports) {
        // Only the value is cleared. The flags stay, so a masked input remains masked from frame
        // to frame until SetInputFlags changes it.
        for (InputRecord& record : port.inputs) record.value = 0.0f;
    }
    PadPresent = PadsRead(m_ports) ? 1 : 0;
    return true;
}

void ControllerInput::UpdateVibration() { PadsUpdateActuators(m_ports, 1.0f); }

// The single bounds check behind the getters and SetInputFlags; null means the port or input
// number is out of range.
const InputRecord* ControllerInput::Record(int port, int input) const {
    if (port < 0 || port >= kControllerPorts || input < 0 || input >= kGameInputCount) return nullptr;
    return &m_ports[port].inputs[input];
}

float ControllerInput::GetInput(int port, int input) const {
    if (InputGameBlocked() || InputPausePageOpen() || InputOverlayPageOpen()) return 0.0f;
    return GetInputRaw(port, input);
}

float ControllerInput::GetInputIgnoringPause(int port, int input) const {
    if (InputPausePageOpen()) return 0.0f;
    return GetInputRaw(port, input);
}

float ControllerInput::GetInputRaw(int port, int input) const {
    const InputRecord* record = Record(port, input);
    if (!record || (record->flags & kInputMasked)) return 0.0f;
    const float v = record->value;
    if (StickInput(input)) {
        // A dead zone of the whole travel (range 0) leaves nothing to read.
        if (std::fabs(v) <= m_deadZone || !(m_range > 0.0f)) return 0.0f;
        // Subtracting the dead zone avoids a jump at its edge, and the division restores full
        // travel. With 0.16 the range is 214.2, so 0.58 becomes 0.42 * 255 / 214.2 = 0.5, and 1.0
        // stays 1.0.
        return (v > 0.0f ? v - m_deadZone : v + m_deadZone) * 255.0f / m_range;
    }
    if (PressureInput(input)) return v;
    // Any partial press of an ordinary button counts as a full one, so 0.3 reads as 1. Zero and
    // values of magnitude 1 or more pass through unchanged.
    if (v > 0.0f && v < 1.0f) return 1.0f;
    if (v < 0.0f && v > -1.0f) return -1.0f;
    return v;
}

std::int32_t ControllerInput::GetInputRawValue(int port, int input) const {
    const InputRecord* record = Record(port, input);
    if (!record || (record->flags & kInputMasked)) return 0;
    return record->releaseValue;
}

void ControllerInput::SetInputFlags(int port, int input, std::uint8_t flags) {
    // Replaces the whole flags byte, so a caller that wants to keep other bits must include them.
    if (Record(port, input)) m_ports[port].inputs[input].flags = flags;
}

int ControllerInput::InputOfButton(int button, int port) const { return ControlSetInputOfButton(button, port); }

int ControllerInput::ButtonOfInput(int input, int port) const { return ControlSetButtonOfInput(input, port); }

void ControllerInput::SetDeadZone(float x) {
    m_deadZone = x;
    // Has to change together with m_deadZone, since GetInputRaw uses both. A zone of 0.16 leaves
    // 255 - 40.8 = 214.2.
    m_range = 255.0f - 255.0f * x;
}

bool ControllerInput::VibrationBlocked() const {
    const SettingsRecord* settings = GetSettingsRecord();
    // Without a settings record vibration is allowed, and only a pause blocks it.
    if (settings && settings->vibration == 0) return true;
    return InputGamePaused();
}

int ControllerInput::SetVibration(int port, int small, int level, int time) {
    if (port < 0 || port >= kControllerPorts || VibrationBlocked()) return kVibrationBlocked;
    VibrationRecord& v = m_ports[port].vibration;
    v.sendPending = 1;
    v.smallMotor = small;
    // Capped before narrowing: a long time must not wrap to a negative one,
    // nor a negative level send its low byte as a strong vibration.
    v.level = static_cast<std::int16_t>(std::clamp(level, 0, kMotorMax));
    // Only the upper end is capped here; a negative time is stored as given.
    v.timeLeft = static_cast<float>(std::min(time, kMotorMax));
    return 0;
}

int ControllerInput::AddVibration(int port, int small, int levelStep, int timeStep) {
    if (port < 0 || port >= kControllerPorts || VibrationBlocked()) return kVibrationBlocked;
    VibrationRecord& v = m_ports[port].vibration;
    v.sendPending = 1;
    if (v.smallMotor == 0) v.smallMotor = small;
    // Adds to the running vibration, so 200 plus 100 stops at 255. Only the low byte of the step
    // is used, so callers must keep it within 0 to 255.
    v.level = static_cast<std::int16_t>(std::min<int>(v.level + (levelStep & 0xFF), kMotorMax));
    v.timeLeft = std::min(v.timeLeft + static_cast<float>(static_cast<std::int16_t>(timeStep)),
                          static_cast<float>(kMotorMax));
    return 0;
}

void ControllerInput::ResetVibration(int port, bool stopOnly) {
    if (port < 0 || port >= kControllerPorts) return;
    VibrationRecord& v = m_ports[port].vibration;
    const VibrationRecord saved = v;
    v = VibrationRecord{};
    v.sendPending = 1;
    // Sends the zeroed request at once, without waiting for the next UpdateVibration. There is no
    // check for a pause or the vibration setting, so motors can be stopped even when new requests
    // are refused.
    PadsUpdateActuators(m_ports, 1.0f);
    if (!stopOnly) {
        v = saved;
        v.sendPending = 1;
    }
}

void ControllerInput::ResetAllVibration(bool stopOnly) {
    for (int port = 0; port < kControllerPorts; ++port) ResetVibration(port, stopOnly);
}
