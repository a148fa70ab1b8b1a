#include "platform/pad/pad_device.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

struct StandIn {
    PadDevice devices[kPadDevicePorts];
    std::uint32_t frame = 0;
    std::vector<PadDeviceChange> schedule;
    std::size_t nextChange = 0;
    PadActuatorRecord log[kPadActuatorLogCapacity] = {};
    std::uint64_t logTotal = 0;
    void (*sink)(const char*) = nullptr;
};

StandIn g_pad;

void ApplySchedule() {
    while (g_pad.nextChange < g_pad.schedule.size() &&
           g_pad.schedule[g_pad.nextChange].frame <= g_pad.frame) {
        const PadDeviceChange& c = g_pad.schedule[g_pad.nextChange++];
        if (c.unplugged) {
            PadStandInPlug(c.port, false);
        } else {
            PadStandInPlug(c.port, true);
            g_pad.devices[c.port].input = c.input;
        }
    }
}

bool ValidPort(int port) { return port >= 0 && port < kPadDevicePorts; }

}  // namespace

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
    input->buttons |= buttonBit;
    const int index = PadPressureIndex(buttonBit);
    if (index >= 0) input->pressure[index] = pressure;
}

void PadStandInReset() {
    for (PadDevice& d : g_pad.devices) d = PadDevice{};
    g_pad.frame = 0;
    g_pad.schedule.clear();
    g_pad.nextChange = 0;
    g_pad.logTotal = 0;
}

void PadStandInNextFrame() { ++g_pad.frame; }

std::uint32_t PadStandInFrame() { return g_pad.frame; }

void PadStandInSetSchedule(std::vector<PadDeviceChange> changes) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const PadDeviceChange& a, const PadDeviceChange& b) { return a.frame < b.frame; });
    g_pad.schedule = std::move(changes);
    g_pad.nextChange = 0;
}

void PadStandInSetKind(int port, PadKind kind) {
    if (!ValidPort(port)) return;
    g_pad.devices[port].kind = kind;
}

void PadStandInPlug(int port, bool plugged) {
    if (!ValidPort(port)) return;
    PadDevice& d = g_pad.devices[port];
    if (d.plugged == plugged) return;
    d.plugged = plugged;
    // A controller comes back powered up afresh: digital mode, no pressure
    // mode, no actuators set up.
    d.analog = false;
    d.pressureMode = false;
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
    if (d.requestCount < static_cast<int>(std::size(d.requestQueue))) d.requestQueue[d.requestCount++] = state;
}

PadDevice* PadDeviceAt(int port) {
    if (!ValidPort(port)) return nullptr;
    ApplySchedule();
    return &g_pad.devices[port];
}

void PadActuatorLogAdd(int port, int slot, const std::uint8_t bytes[6]) {
    PadActuatorRecord& r = g_pad.log[g_pad.logTotal % kPadActuatorLogCapacity];
    r.frame = g_pad.frame;
    r.port = port;
    r.slot = slot;
    std::copy(bytes, bytes + 6, r.bytes);
    ++g_pad.logTotal;

    if (!ValidPort(port)) return;
    PadDevice& d = g_pad.devices[port];
    std::uint8_t small = 0;
    std::uint8_t large = 0;
    for (int i = 0; i < 6; ++i) {
        if (d.align[i] == 0) small = bytes[i];
        if (d.align[i] == 1) large = bytes[i];
    }
    if (small == d.lastSmall && large == d.lastLarge) return;
    d.lastSmall = small;
    d.lastLarge = large;
    if (g_pad.sink) {
        char line[96];
        std::snprintf(line, sizeof line, "pad: frame %u port %d motors small %u large %u",
                      static_cast<unsigned>(g_pad.frame), port, static_cast<unsigned>(small),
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
    const std::uint64_t first = g_pad.logTotal - PadActuatorLogSize();
    return g_pad.log[(first + index) % kPadActuatorLogCapacity];
}

void PadActuatorLogClear() { g_pad.logTotal = 0; }

void PadStandInSetLogSink(void (*sink)(const char* line)) { g_pad.sink = sink; }
