/*
 * Answers the scePad calls from PadDevice records. OpenDevice and PluggedDevice hold the shared
 * checks: library started, slot 0, port open and, for the second, controller plugged in. The mode
 * calls set flags in the record, and scePadRead chooses the form of its report from them.
 * scePadInit has to come first, then scePadPortOpen for each port; without them the calls find no
 * device.
 */
#include "platform/pad/libpad.h"

#include <cstdint>
#include <cstring>

#include "platform/pad/pad_device.h"

namespace {

bool g_started = false;

// The controller of an open port, or null.
PadDevice* OpenDevice(int port, int slot) {
    if (!g_started || slot != 0) return nullptr;
    PadDevice* d = PadDeviceAt(port);
    return (d && d->open) ? d : nullptr;
}

// The controller of an open port that is plugged in, or null.
PadDevice* PluggedDevice(int port, int slot) {
    PadDevice* d = OpenDevice(port, slot);
    return (d && d->plugged) ? d : nullptr;
}

// Accepts null, so callers can pass on what PluggedDevice returned and test for both at once.
bool IsDualShock2(const PadDevice* d) { return d && d->kind == PadKind::DualShock2; }

}  // namespace

int scePadInit(int /*mode*/) {
    g_started = true;
    return 1;
}

int scePadEnd() {
    // Ports left open would be refused by scePadPortOpen after the next scePadInit.
    for (int port = 0; port < kPadDevicePorts; ++port) {
        if (PadDevice* d = PadDeviceAt(port)) d->open = false;
    }
    g_started = false;
    return 1;
}

int scePadPortOpen(int port, int slot, void* dmaBuffer) {
    if (!g_started || slot != 0 || !dmaBuffer) return 0;
    // The buffer is checked but not kept; scePadRead fills the caller's own memory.
    if (reinterpret_cast<std::uintptr_t>(dmaBuffer) % kPadDmaBufferAlign != 0) return 0;
    PadDevice* d = PadDeviceAt(port);
    if (!d || d->open) return 0;
    d->open = true;
    return 1;
}

int scePadPortClose(int port, int slot) {
    PadDevice* d = OpenDevice(port, slot);
    if (!d) return 0;
    d->open = false;
    return 1;
}

// A port that is closed and one with no controller plugged in give the same answer.
int scePadGetState(int port, int slot) {
    return PluggedDevice(port, slot) ? scePadStateStable : scePadStateDiscon;
}

int scePadGetReqState(int port, int slot) {
    PadDevice* d = OpenDevice(port, slot);
    if (!d) return scePadReqStateFaild;
    // Each call removes the oldest queued state: with two queued, two calls return them in order
    // and the third reports complete.
    if (d->requestCount == 0) return scePadReqStateComplete;
    const int state = d->requestQueue[0];
    for (int i = 1; i < d->requestCount; ++i) d->requestQueue[i - 1] = d->requestQueue[i];
    --d->requestCount;
    return state;
}

// A DualShock 2 switched to digital answers kPadIdDigital for the current id, kPadIdDualShock2 for
// the extended id, offset 0 and a table of 2.
int scePadInfoMode(int port, int slot, int term, int /*offs*/) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!d) return 0;
    switch (term) {
        case InfoModeCurID:
            return (IsDualShock2(d) && d->analog) ? kPadIdDualShock2 : kPadIdDigital;
        case InfoModeCurExID:
            return IsDualShock2(d) ? kPadIdDualShock2 : 0;
        case InfoModeCurExOffs:
            return (IsDualShock2(d) && d->analog) ? 1 : 0;
        case InfoModeIdTable:
            return IsDualShock2(d) ? 2 : 1;
        default:
            return 0;
    }
}

int scePadSetMainMode(int port, int slot, int offs, int /*lock*/) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!IsDualShock2(d)) return 0;
    // Offset 1 is what InfoModeCurExOffs reports for analog; any other value selects digital.
    d->analog = offs == 1;
    return 1;
}

int scePadInfoAct(int port, int slot, int actno, int /*term*/) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!IsDualShock2(d)) return 0;
    // A negative number asks how many actuators there are, 2; numbers 0 and 1 exist, higher ones
    // do not.
    return actno < 0 ? 2 : (actno < 2 ? 1 : 0);
}

int scePadSetActAlign(int port, int slot, const unsigned char* data) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!IsDualShock2(d) || !data) return 0;
    std::memcpy(d->align, data, sizeof d->align);
    return 1;
}

int scePadSetActDirect(int port, int slot, const unsigned char* data) {
    if (!data) return 0;
    // Logged before the port is checked, so calls on a closed port are in the log too.
    PadActuatorLogAdd(port, slot, data);
    return OpenDevice(port, slot) ? 1 : 0;
}

int scePadInfoPressMode(int port, int slot) { return IsDualShock2(PluggedDevice(port, slot)) ? 1 : 0; }

int scePadEnterPressMode(int port, int slot) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!IsDualShock2(d)) return 0;
    d->pressureMode = true;
    return 1;
}

int scePadExitPressMode(int port, int slot) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!IsDualShock2(d)) return 0;
    d->pressureMode = false;
    return 1;
}

int scePadRead(int port, int slot, unsigned char* rdata) {
    PadDevice* d = PluggedDevice(port, slot);
    if (!d || !rdata) return 0;
    const PadDeviceInput& in = d->input;
    const bool analog = IsDualShock2(d) && d->analog;
    // In digital mode pressureMode has no effect, but it stays set and counts again once analog is
    // back.
    const bool pressure = analog && d->pressureMode;
    // The caller's rdata must have room for the longest report, 20 bytes.
    const int length = pressure ? 20 : (analog ? 8 : 4);
    // The report has 0 for a set button bit: buttons 0x0001 gives 0xFFFE, so byte 2 is 0xFF and
    // byte 3 is 0xFE.
    const std::uint16_t word = static_cast<std::uint16_t>(~in.buttons);
    rdata[0] = 0;
    // The low half counts the 16-bit words after the first two bytes: lengths 4, 8 and 20 give
    // 0x41, 0x73 and 0x79.
    rdata[1] = static_cast<unsigned char>((analog ? 0x70 : 0x40) | ((length - 2) / 2));
    rdata[2] = static_cast<unsigned char>(word >> 8);
    rdata[3] = static_cast<unsigned char>(word & 0xFF);
    if (analog) std::memcpy(rdata + 4, in.sticks, 4);
    if (pressure) std::memcpy(rdata + 8, in.pressure, kPadPressureButtons);
    return length;
}
