#pragma once
// The controllers behind the pad library stand-in: two ports (0 and 1, slot
// 0) each holding a DualShock 2 or a digital pad that can be plugged in or
// out. Their input comes from a schedule of changes (the pad script) keyed
// by the stand-in's frame number; every actuator block the game sends is
// recorded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPadDevicePorts = 2;
constexpr int kPadPressureButtons = 12;

// Button bits as the pad reports them (active high here; the pad data
// carries them inverted).
enum PadButtonBit : std::uint16_t {
    ePadBitL2 = 0x0001,
    ePadBitR2 = 0x0002,
    ePadBitL1 = 0x0004,
    ePadBitR1 = 0x0008,
    ePadBitTriangle = 0x0010,
    ePadBitCircle = 0x0020,
    ePadBitCross = 0x0040,
    ePadBitSquare = 0x0080,
    ePadBitSelect = 0x0100,
    ePadBitL3 = 0x0200,
    ePadBitR3 = 0x0400,
    ePadBitStart = 0x0800,
    ePadBitUp = 0x1000,
    ePadBitRight = 0x2000,
    ePadBitDown = 0x4000,
    ePadBitLeft = 0x8000,
};

// What a controller's hand holds: pressed buttons, their pressures in the
// pad data order (right, left, up, down, triangle, circle, cross, square,
// L1, R1, L2, R2) and the sticks in the pad data order (right X, right Y,
// left X, left Y), 128 at rest.
struct PadDeviceInput {
    std::uint16_t buttons = 0;
    std::uint8_t pressure[kPadPressureButtons] = {};
    std::uint8_t sticks[4] = {128, 128, 128, 128};
};

// Where a button's pressure sits in PadDeviceInput::pressure; -1 for the
// buttons without one (start, select, L3, R3).
int PadPressureIndex(std::uint16_t buttonBit);
// Presses a button with a pressure (kept only by buttons that have one).
void PadDeviceInputPress(PadDeviceInput* input, std::uint16_t buttonBit, std::uint8_t pressure = 255);

enum class PadKind { DualShock2, Digital };

// One change of the schedule: from this frame on the port holds this input,
// or is unplugged. A change tied to a cue counts its frame from the frame in
// which the program showed the cue's text, and waits until it has.
struct PadDeviceChange {
    std::uint32_t frame = 0;
    int port = 0;
    bool unplugged = false;
    PadDeviceInput input;
    int cue = -1;  // index into the schedule's cues; -1: the frame is the run's own
};

struct PadActuatorRecord {
    std::uint32_t frame;
    int port;
    int slot;
    std::uint8_t bytes[6];
};

// One emulated controller and its library-side port state.
struct PadDevice {
    bool plugged = true;
    PadKind kind = PadKind::DualShock2;
    PadDeviceInput input;
    bool open = false;
    bool analog = false;
    bool pressureMode = false;
    std::uint8_t align[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint8_t lastSmall = 0;
    std::uint8_t lastLarge = 0;
    int requestQueue[8] = {};
    int requestCount = 0;
};

// Back to the start: both controllers plugged DualShock 2 pads at rest in
// digital mode, ports closed, library not started, frame 0, no schedule,
// empty actuator record.
void PadStandInReset();

// The stand-in's frame number: the loop advances it once per frame.
void PadStandInNextFrame();
std::uint32_t PadStandInFrame();

// Replaces the schedule (stably sorted by frame); changes at or before the
// current frame take effect at the next library call. The cues are texts
// the program is to show, awaited in their order: the first from the
// start, each later one once the one before it was seen. A change tied to
// a cue that is never seen never takes effect.
void PadStandInSetSchedule(std::vector<PadDeviceChange> changes, std::vector<std::string> cues = {});

// Text the program shows (its diagnostic lines, for the screen a player
// reads): the awaited cue is seen when it stands in the text. Any thread.
void PadStandInSee(const char* text);
// The cue awaited now ("" when none is), for a run that ends waiting.
std::string PadStandInAwaitedCue();
// Whether a schedule was given and all of it has been played: every cue
// seen and every change taken by a library call.
bool PadStandInPlayedAll();

// Direct control for tests.
void PadStandInSetKind(int port, PadKind kind);
void PadStandInPlug(int port, bool plugged);
void PadStandInSetInput(int port, const PadDeviceInput& input);
// The next request-state queries of the port answer these states in turn
// (then "complete" again).
void PadStandInQueueRequestState(int port, int state);

// The controller on a port (0 or 1) with the schedule applied up to now;
// null for any other port.
PadDevice* PadDeviceAt(int port);

// Every actuator block sent, oldest first; the record keeps the newest
// kPadActuatorLogCapacity blocks.
constexpr std::size_t kPadActuatorLogCapacity = 4096;
void PadActuatorLogAdd(int port, int slot, const std::uint8_t bytes[6]);
std::size_t PadActuatorLogSize();
std::uint64_t PadActuatorLogTotal();
const PadActuatorRecord& PadActuatorLogAt(std::size_t index);
void PadActuatorLogClear();

// Receives a line each time the motors of a port change (the --log file).
void PadStandInSetLogSink(void (*sink)(const char* line));
