/*
 * Emulates two controllers: a timed list of input changes is played into them, and the actuator
 * blocks sent back are recorded. All state sits in one global, g_pad. Advancing the frame number
 * changes no controller by itself; PadDeviceAt applies the changes that have fallen due before it
 * hands out a device. Changes tied to a cue wait apart until PadStandInSee finds the cue's text,
 * then join the schedule with frames counted from that moment.
 */
#include "platform/pad/pad_device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace {

struct StandIn {
    PadDevice devices[kPadDevicePorts];
    std::atomic<std::uint32_t> frame{0};
    // The schedule and the cues: the program may show text from any thread.
    std::mutex mutex;
    std::vector<PadDeviceChange> schedule;
    // Entries before this index have been applied; those from it on are pending and stay sorted by
    // frame.
    std::size_t nextChange = 0;
    std::vector<std::string> cues;
    std::size_t nextCue = 0;
    std::vector<PadDeviceChange> waiting;  // tied to cues not seen yet
    // A ring: block number n lies at n % kPadActuatorLogCapacity, and logTotal also counts blocks
    // already overwritten.
    PadActuatorRecord log[kPadActuatorLogCapacity] = {};
    std::uint64_t logTotal = 0;
    void (*sink)(const char*) = nullptr;
};

StandIn g_pad;

// Takes all changes due by now, so frames without a library call lose nothing. With changes for
// one port at frames 10 and 12 and the first call in frame 15, both are taken in order and the
// port ends with the input of frame 12.
void ApplySchedule() {
    // Held across the calls to PadStandInPlug below, so that function must not lock this mutex
    // itself.
    std::lock_guard<std::mutex> lock(g_pad.mutex);
    const std::uint32_t now = g_pad.frame.load(std::memory_order_relaxed);
    while (g_pad.nextChange < g_pad.schedule.size() && g_pad.schedule[g_pad.nextChange].frame <= now) {
        const PadDeviceChange& c = g_pad.schedule[g_pad.nextChange++];
        if (c.unplugged) {
            PadStandInPlug(c.port, false);
        } else {
            // Plug before input: a port that was out gets its modes reset, while one already
            // plugged in keeps them and only its input changes.
            PadStandInPlug(c.port, true);
            g_pad.devices[c.port].input = c.input;
        }
    }
}

bool ValidPort(int port) { return port >= 0 && port < kPadDevicePorts; }

bool ByFrame(const PadDeviceChange& a, const PadDeviceChange& b) { return a.frame < b.frame; }

// The awaited cue was seen in frame `at`: its changes join the schedule's
// pending part, counted from there.
void CueSeen(std::uint32_t at) {
    // The mutex must already be held here, as PadStandInSee does.
    const int cue = static_cast<int>(g_pad.nextCue++);
    auto& waiting = g_pad.waiting;
    const auto moved = std::stable_partition(waiting.begin(), waiting.end(),
                                             [cue](const PadDeviceChange& c) { return c.cue != cue; });
    constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
    for (auto it = moved; it != waiting.end(); ++it) {
        PadDeviceChange c = *it;
        // A sum that would overflow stays at the last frame instead of wrapping round to an early
        // one. A cue seen in frame 100 turns a change at +20 into frame 120.
        c.frame = c.frame > kLast - at ? kLast : at + c.frame;
        c.cue = -1;
        g_pad.schedule.push_back(c);
    }
    waiting.erase(moved, waiting.end());
    // Only the pending part is sorted; moving an entry across nextChange would replay or skip a
    // change. On equal frames, changes already pending stay ahead of the new ones.
    const auto pending = g_pad.schedule.begin() + static_cast<std::ptrdiff_t>(g_pad.nextChange);
    std::stable_sort(pending, g_pad.schedule.end(), ByFrame);
}

}  // namespace

// Takes a single bit: up gives 2, while two bits combined match no entry and give -1.
int PadPressureIndex(std::uint16_t buttonBit) {
    static constexpr std::uint16_t kOrder[kPadPressureButtons] = {
        ePadBitRight, ePadBitLeft, ePadBitUp,     ePadBitDown, ePadBitTriangle, ePadBitCircle,
        ePadBitCross, ePadBitSquare, ePadBitL1, ePadBitR1,   ePadBitL2,       ePadBitR2};
    for (int i = 0; i < kPadPressureButtons; ++i) {
        if (kOrder[i] == buttonBit) return i;
    }
    return -1;
}

void PadDeviceInputPress(PadDeviceInput* input, std::uint16_t buttonBit, std::uint8_t pressure) {
    // The button counts as pressed even with pressure 0.
    input->buttons |= buttonBit;
    const int index = PadPressureIndex(buttonBit);
    if (index >= 0) input->pressure[index] = pressure;
}

// The log sink is left in place.
void PadStandInReset() {
    for (PadDevice& d : g_pad.devices) d = PadDevice{};
    g_pad.frame = 0;
    PadStandInSetSchedule({});
    g_pad.logTotal = 0;
}

void PadStandInNextFrame() { g_pad.frame.fetch_add(1, std::memory_order_relaxed); }

std::uint32_t PadStandInFrame() { return g_pad.frame.load(std::memory_order_relaxed); }

void PadStandInSetSchedule(std::vector<PadDeviceChange> changes, std::vector<std::string> cues) {
    std::lock_guard<std::mutex> lock(g_pad.mutex);
    // Changes with a cue go to the back and from there to the waiting list. Both partition and
    // sort are stable, so changes of the same frame keep the order they were given in.
    const auto tied = std::stable_partition(changes.begin(), changes.end(),
                                            [](const PadDeviceChange& c) { return c.cue < 0; });
    g_pad.waiting.assign(tied, changes.end());
    changes.erase(tied, changes.end());
    std::stable_sort(changes.begin(), changes.end(), ByFrame);
    g_pad.schedule = std::move(changes);
    g_pad.nextChange = 0;
    g_pad.cues = std::move(cues);
    g_pad.nextCue = 0;
}

void PadStandInSee(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_pad.mutex);
    // One text satisfies at most one cue, even if the next cue stands in it too; that one needs
    // another call.
    if (g_pad.nextCue >= g_pad.cues.size() || !std::strstr(text, g_pad.cues[g_pad.nextCue].c_str())) return;
    CueSeen(g_pad.frame.load(std::memory_order_relaxed));
}

std::string PadStandInAwaitedCue() {
    std::lock_guard<std::mutex> lock(g_pad.mutex);
    return g_pad.nextCue < g_pad.cues.size() ? g_pad.cues[g_pad.nextCue] : std::string();
}

bool PadStandInPlayedAll() {
    std::lock_guard<std::mutex> lock(g_pad.mutex);
    // Without this an empty schedule, as after a reset, would count as played.
    const bool given = !g_pad.schedule.empty() || !g_pad.cues.empty() || !g_pad.waiting.empty();
    return given && g_pad.nextCue >= g_pad.cues.size() && g_pad.waiting.empty() &&
           g_pad.nextChange >= g_pad.schedule.size();
}

void PadStandInSetKind(int port, PadKind kind) {
    if (!ValidPort(port)) return;
    g_pad.devices[port].kind = kind;
}

void PadStandInPlug(int port, bool plugged) {
    if (!ValidPort(port)) return;
    PadDevice& d = g_pad.devices[port];
    // Plugging in a controller that is already in must not reset its modes.
    if (d.plugged == plugged) return;
    d.plugged = plugged;
    // A controller comes back powered up afresh: digital mode, no pressure
    // mode, no actuators set up.
    d.analog = false;
    d.pressureMode = false;
    // 0xFF assigns a byte to neither motor.
    std::fill(std::begin(d.align), std::end(d.align), 0xFF);
    if (!plugged) d.input = PadDeviceInput{};
}

void PadStandInSetInput(int port, const PadDeviceInput& input) {
    if (!ValidPort(port)) return;
    g_pad.devices[port].input = input;
}

void PadStandInQueueRequestState(int port, int state) {
    if (!ValidPort(port)) return;
    PadDevice& d = g_pad.devices[port];
    // The queue holds 8 states; further ones are dropped.
    if (d.requestCount < static_cast<int>(std::size(d.requestQueue))) d.requestQueue[d.requestCount++] = state;
}

PadDevice* PadDeviceAt(int port) {
    if (!ValidPort(port)) return nullptr;
    // A call for either port applies the due changes of both.
    ApplySchedule();
    return &g_pad.devices[port];
}

void PadActuatorLogAdd(int port, int slot, const std::uint8_t bytes[6]) {
    PadActuatorRecord& r = g_pad.log[g_pad.logTotal % kPadActuatorLogCapacity];
    r.frame = PadStandInFrame();
    r.port = port;
    r.slot = slot;
    std::copy(bytes, bytes + 6, r.bytes);
    ++g_pad.logTotal;

    if (!ValidPort(port)) return;
    PadDevice& d = g_pad.devices[port];
    std::uint8_t small = 0;
    std::uint8_t large = 0;
    for (int i = 0; i < 6; ++i) {
        // align says which motor each byte drives: 0 the small one, 1 the large one. With align
        // starting 0, 1 and the rest 0xFF, bytes starting 1, 200 give small 1 and large 200. A
        // motor with no byte assigned reads as 0.
        if (d.align[i] == 0) small = bytes[i];
        if (d.align[i] == 1) large = bytes[i];
    }
    // The block is already recorded; only the line to the sink is left out when neither motor
    // changed.
    if (small == d.lastSmall && large == d.lastLarge) return;
    d.lastSmall = small;
    d.lastLarge = large;
    if (g_pad.sink) {
        char line[96];
        std::snprintf(line, sizeof line, "pad: frame %u port %d motors small %u large %u",
                      static_cast<unsigned>(PadStandInFrame()), port, static_cast<unsigned>(small),
                      static_cast<unsigned>(large));
        g_pad.sink(line);
    }
}

std::size_t PadActuatorLogSize() {
    return static_cast<std::size_t>(std::min<std::uint64_t>(g_pad.logTotal, kPadActuatorLogCapacity));
}

std::uint64_t PadActuatorLogTotal() { return g_pad.logTotal; }

const PadActuatorRecord& PadActuatorLogAt(std::size_t index) {
    static const PadActuatorRecord kNone{};
    if (index >= PadActuatorLogSize()) return kNone;
    // The oldest block still kept. After 5000 blocks the size is 4096 and first is 904, the slot
    // the next block would overwrite.
    const std::uint64_t first = g_pad.logTotal - PadActuatorLogSize();
    return g_pad.log[(first + index) % kPadActuatorLogCapacity];
}

// The old records stay in memory, but PadActuatorLogAt no longer reaches them because the size is
// now 0.
void PadActuatorLogClear() { g_pad.logTotal = 0; }

void PadStandInSetLogSink(void (*sink)(const char* line)) { g_pad.sink = sink; }
