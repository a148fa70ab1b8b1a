/*
 * Emulates a USB headset behind the lgAud calls, with a HeadsetSource as microphone and a
 * HeadsetSink as earphone. Nothing runs in the background: each read, write, start or stop works
 * out from the clock how many samples are due and catches up then. Calls pass a gate first, and
 * need the module loaded, then lgAudInit, lgAudOpen and a start call before samples move. State is
 * kept per headset, LgAudSelectHeadset chooses the one that calls act on, and g_mutex guards the
 * calls that change it.
 */
#include "platform/headset/lg_aud.h"

#include "platform/headset/headset_wav.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace {

constexpr const char* kModulePath = "TNETMODS\\LGAUD.IRX";
constexpr std::int32_t kDevice = 1;
// Bus clock cycles per sample; dividing elapsed cycles by it gives the number of whole samples
// due.
constexpr std::uint64_t kCyclesPerSample = kBusClockHz / kHeadsetRate;
constexpr int kRecordKeep = kHeadsetRate / 5;     // 200 ms unread
constexpr int kPlaybackHold = kHeadsetRate / 10;  // 100 ms queued
// The volume level that leaves samples unchanged.
constexpr int kUnity = 75;

struct Headset {
    HeadsetSource source;
    HeadsetSink sink;
    bool libraryUp = false;
    bool unplugged = false;
    // Makes one call return LGAUD_ERROR_DEVICE, then clears itself.
    bool failNext = false;
    // Bytes added once to the size that the next successful read or write reports; the samples
    // moved stay the same.
    std::int32_t overReport = 0;
    bool open = false;
    bool recording = false;
    bool playing = false;
    int micLevel = kUnity;
    int earLevel = kUnity;
    // Clock time when recording started; the samples due are counted from here.
    std::uint64_t recordStart = 0;
    std::uint64_t recordTaken = 0;  // samples read or dropped since the start
    std::uint64_t dropped = 0;
    // The earphone timeline outlives stop and close, so the sink receives silence for the gaps and
    // stays in step with the clock.
    bool timelineStarted = false;
    std::uint64_t timelineStart = 0;
    std::uint64_t timelinePlayed = 0;
    // Ring buffer of samples already scaled: the oldest is at queueHead, and new ones go in
    // queueCount places after it.
    std::int16_t queue[kPlaybackHold] = {};
    int queueHead = 0;
    int queueCount = 0;
};

constexpr int kHeadsets = 16;
std::mutex g_mutex;
int g_selected = 0;
// Depends on g_selected, so callers take the reference after locking and use it for the whole
// call.
Headset& H() {
    static Headset headsets[kHeadsets];
    return headsets[g_selected];
}

std::int16_t Scale(std::int16_t s, int level) {
    // Level 150 doubles: 1000 becomes 2000, while 30000 would become 60000 and is held at 32767.
    const long v = static_cast<long>(s) * level / kUnity;
    return static_cast<std::int16_t>(v > SHRT_MAX ? SHRT_MAX : v < SHRT_MIN ? SHRT_MIN : v);
}

// The bytes one call may move: the module's maxstream, without one no cap.
int MaxStream(const std::string& args) {
    // The number starts 10 characters on, just after the equals sign: "maxstream=640" gives 640.
    // Text that is not a number reads as 0, and then reads and writes move no samples.
    const std::size_t at = args.find("maxstream=");
    if (at == std::string::npos) return INT_MAX;
    const long v = std::strtol(args.c_str() + at + 10, nullptr, 10);
    return v < 0 ? 0 : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Common gate: the module, the library, the test's failing call.
int Gate(Headset& h, bool needLibrary, int* maxStream = nullptr) {
    std::string args;
    if (!IopModuleLoaded(kModulePath, &args)) return LGAUD_ERROR_NOT_READY;
    if (maxStream) *maxStream = MaxStream(args);
    if (needLibrary && !h.libraryUp) return LGAUD_ERROR_NOT_READY;
    // Tested last, so a requested failure is not used up by a call that the module or library
    // check already turned away.
    if (h.failNext) {
        h.failNext = false;
        return LGAUD_ERROR_DEVICE;
    }
    return LGAUD_SUCCEEDED;
}

// Adds the device checks to Gate. An unplugged headset is reported before a wrong state, so
// callers see LGAUD_ERROR_NO_DEVICE even though unplugging also closed the device.
int DeviceGate(Headset& h, int device, int* maxStream = nullptr) {
    const int rc = Gate(h, true, maxStream);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (h.unplugged) return LGAUD_ERROR_NO_DEVICE;
    if (!h.open || device != kDevice) return LGAUD_ERROR_STATE;
    return LGAUD_SUCCEEDED;
}

// Plays the earphone's timeline up to now: queued samples, then silence.
void PlayTimeline(Headset& h) {
    if (!h.timelineStarted) return;
    // Counted from the timeline's start rather than the last call, so rounding does not build up
    // between calls. With 1000 due, 700 played and 200 queued, the loop writes 200 queued samples
    // and 100 of silence, in blocks of 256 and 44.
    const std::uint64_t due = (ClockSourceNow() - h.timelineStart) / kCyclesPerSample;
    std::int16_t chunk[256];
    while (h.timelinePlayed < due) {
        const std::uint64_t left = due - h.timelinePlayed;
        const int n = left < 256 ? static_cast<int>(left) : 256;
        for (int i = 0; i < n; ++i) {
            if (h.queueCount > 0) {
                chunk[i] = h.queue[h.queueHead];
                h.queueHead = (h.queueHead + 1) % kPlaybackHold;
                --h.queueCount;
            } else {
                chunk[i] = 0;
            }
        }
        h.sink.write(chunk, n);
        h.timelinePlayed += static_cast<std::uint64_t>(n);
    }
}

// Samples already due are played before the queue is emptied; those not yet due are lost. The
// volume levels and the timeline are kept for the next open.
void CloseDevice(Headset& h) {
    PlayTimeline(h);
    h.open = false;
    h.recording = false;
    h.playing = false;
    h.queueCount = 0;
}

bool FormatTaken(const lgAudStreamFormat& f, int bufferMs) {
    return f.channels == 1 && f.bitsPerSample == 16 && f.sampleRate == kHeadsetRate && f.bufferMs == bufferMs;
}

}  // namespace

int lgAudInit(int, int) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    // The library need not be up for this call, and a second init succeeds without changing
    // anything.
    const int rc = Gate(h, false);
    if (rc != LGAUD_SUCCEEDED) return rc;
    h.libraryUp = true;
    return LGAUD_SUCCEEDED;
}

int lgAudDeInit() {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = Gate(h, true);
    if (rc != LGAUD_SUCCEEDED) return rc;
    CloseDevice(h);
    h.libraryUp = false;
    return LGAUD_SUCCEEDED;
}

int lgAudEnumerate(int index, void* description) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = Gate(h, true);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (!description) return LGAUD_ERROR_BAD_ARGUMENT;
    // A headset exists only at index 0, and only while it is plugged in and has a source or a
    // sink.
    if (index != 0 || h.unplugged || (!h.source.present() && !h.sink.present())) return LGAUD_ERROR_NO_DEVICE;
    // The caller's buffer must hold kLgAudDescriptionBytes, as the whole of it is cleared.
    std::memset(description, 0, kLgAudDescriptionBytes);
    std::strcpy(static_cast<char*>(description), "USB headset stand-in");
    return LGAUD_SUCCEEDED;
}

int lgAudOpen(int index, const lgAudOpenParam* param, std::int32_t* device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = Gate(h, true);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (index != 0 || h.unplugged || (!h.source.present() && !h.sink.present())) return LGAUD_ERROR_NO_DEVICE;
    // Only both directions together are accepted, with buffers of 200 ms for recording and 100 ms
    // for playback, the same spans as kRecordKeep and kPlaybackHold.
    if (!param || !device || param->mode != (LGAUD_MODE_RECORD | LGAUD_MODE_PLAYBACK) ||
        !FormatTaken(param->record, 200) || !FormatTaken(param->playback, 100))
        return LGAUD_ERROR_BAD_ARGUMENT;
    // One open at a time; the handle is the constant kDevice.
    if (h.open) return LGAUD_ERROR_STATE;
    h.open = true;
    *device = kDevice;
    return LGAUD_SUCCEEDED;
}

int lgAudClose(int device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    CloseDevice(h);
    return LGAUD_SUCCEEDED;
}

int lgAudSetRecordingVolume(int device, int channel, int level) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (channel != 0 || level < 0 || level > 255) return LGAUD_ERROR_BAD_ARGUMENT;
    // Applied when samples are read, so it also affects samples that were due before the change.
    h.micLevel = level;
    return LGAUD_SUCCEEDED;
}

int lgAudSetPlaybackVolume(int device, int channel, int level) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (channel != 0 || level < 0 || level > 255) return LGAUD_ERROR_BAD_ARGUMENT;
    // Applied when samples are queued, so those already waiting keep their old level.
    h.earLevel = level;
    return LGAUD_SUCCEEDED;
}

int lgAudStartRecording(int device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    // Starting again while recording changes nothing; after a stop it counts afresh, and the time
    // in between is not owed.
    if (!h.recording) {
        h.recording = true;
        h.recordStart = ClockSourceNow();
        h.recordTaken = 0;
    }
    return LGAUD_SUCCEEDED;
}

int lgAudStopRecording(int device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    h.recording = false;
    return LGAUD_SUCCEEDED;
}

int lgAudRead(int device, int mode, void* buffer, std::int32_t* size) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    int maxStream = 0;
    const int rc = DeviceGate(h, device, &maxStream);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (mode != LGAUD_MODE_RECORD || !buffer || !size || *size < 0) return LGAUD_ERROR_BAD_ARGUMENT;
    if (!h.recording) return LGAUD_ERROR_STATE;
    // Samples due since the start, whether or not they were read.
    const std::uint64_t due = (ClockSourceNow() - h.recordStart) / kCyclesPerSample;
    std::int16_t scratch[256];
    // What nobody read within 200 ms has gone by.
    while (due - h.recordTaken > static_cast<std::uint64_t>(kRecordKeep)) {
        // With 5000 due and 3000 taken, 2000 wait, so 400 are dropped in blocks of 256 and 144.
        // They are pulled from the source too, which keeps its position in step with the clock.
        const std::uint64_t over = due - h.recordTaken - kRecordKeep;
        const int n = over < 256 ? static_cast<int>(over) : 256;
        h.source.pull(scratch, n);
        h.recordTaken += static_cast<std::uint64_t>(n);
        h.dropped += static_cast<std::uint64_t>(n);
    }
    // Takes the smallest of the caller's size, the module's cap and the samples due. An odd byte
    // is ignored: 641 bytes ask for 320 samples. Zero samples is still a success, with no waiting.
    std::uint64_t n = static_cast<std::uint64_t>(*size < maxStream ? *size : maxStream) / 2;
    if (n > due - h.recordTaken) n = due - h.recordTaken;
    auto* out = static_cast<std::int16_t*>(buffer);
    h.source.pull(out, static_cast<int>(n));
    for (std::uint64_t i = 0; i < n; ++i) out[i] = Scale(out[i], h.micLevel);
    h.recordTaken += n;
    *size = static_cast<std::int32_t>(n * 2) + std::exchange(h.overReport, 0);
    return LGAUD_SUCCEEDED;
}

int lgAudStartPlayback(int device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    // Only the first start sets the origin. A later one keeps it, and the call below fills the
    // time since with silence before new samples can be queued.
    if (!h.timelineStarted) {
        h.timelineStarted = true;
        h.timelineStart = ClockSourceNow();
        h.timelinePlayed = 0;
    }
    PlayTimeline(h);
    h.playing = true;
    return LGAUD_SUCCEEDED;
}

int lgAudStopPlayback(int device) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    const int rc = DeviceGate(h, device);
    if (rc != LGAUD_SUCCEEDED) return rc;
    // Must come before the queue is emptied, or samples already due would turn into silence.
    PlayTimeline(h);
    h.playing = false;
    h.queueCount = 0;
    return LGAUD_SUCCEEDED;
}

int lgAudWrite(int device, int mode, const void* buffer, std::int32_t* size) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    int maxStream = 0;
    const int rc = DeviceGate(h, device, &maxStream);
    if (rc != LGAUD_SUCCEEDED) return rc;
    if (mode != LGAUD_MODE_PLAYBACK || !buffer || !size || *size < 0) return LGAUD_ERROR_BAD_ARGUMENT;
    if (!h.playing) return LGAUD_ERROR_STATE;
    // Catching up first frees the places of samples that have been played.
    PlayTimeline(h);
    int n = (*size < maxStream ? *size : maxStream) / 2;
    // Takes what fits and does not wait: with 700 queued, an offer of 200 samples has 100 accepted
    // and 200 bytes reported. The caller has to offer the rest again.
    if (n > kPlaybackHold - h.queueCount) n = kPlaybackHold - h.queueCount;
    const auto* in = static_cast<const std::int16_t*>(buffer);
    for (int i = 0; i < n; ++i) {
        h.queue[(h.queueHead + h.queueCount) % kPlaybackHold] = Scale(in[i], h.earLevel);
        ++h.queueCount;
    }
    *size = n * 2 + std::exchange(h.overReport, 0);
    return LGAUD_SUCCEEDED;
}

// Replaces the microphone without touching the recording clock; a FIFO held by the old source is
// closed.
void LgAudSetSource(HeadsetSource source) {
    std::lock_guard<std::mutex> l(g_mutex);
    H().source = std::move(source);
}

void LgAudSetSink(HeadsetSink sink) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    h.sink = std::move(sink);
    // The new sink's first sample belongs to the next lgAudStartPlayback; until then nothing is
    // written to it.
    h.timelineStarted = false;
}

void LgAudCloseSink() {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    // Due samples must reach the sink before it closes. The queue is left as it is.
    PlayTimeline(h);
    h.sink.close();
    h.timelineStarted = false;
}

// Refers into the static headset array, so the reference stays with this headset when another is
// selected.
const HeadsetSink& LgAudSink() { return H().sink; }
const HeadsetSource& LgAudSource() { return H().source; }

void LgAudUnplug(bool unplugged) {
    std::lock_guard<std::mutex> l(g_mutex);
    Headset& h = H();
    h.unplugged = unplugged;
    // Plugging in again does not reopen the device; the program must call lgAudOpen once more.
    if (unplugged) CloseDevice(h);
}

void LgAudFailNextCall() {
    std::lock_guard<std::mutex> l(g_mutex);
    H().failNext = true;
}

void LgAudOverReportNext(std::int32_t extra) {
    std::lock_guard<std::mutex> l(g_mutex);
    // A later call replaces the amount rather than adding to it.
    H().overReport = extra;
}

std::uint64_t LgAudDroppedSamples() {
    std::lock_guard<std::mutex> l(g_mutex);
    return H().dropped;
}

void LgAudSelectHeadset(int console) {
    std::lock_guard<std::mutex> l(g_mutex);
    // A number outside 0 to 15 leaves the selection as it was. The other headsets keep their
    // state, but their timelines catch up only when they are selected and called again.
    if (console >= 0 && console < kHeadsets) g_selected = console;
}

void LgAudReset() {
    std::lock_guard<std::mutex> l(g_mutex);
    // H() reads g_selected, so the loop uses it as its index and restores 0 afterwards. Assigning
    // a fresh Headset closes the old source and sink, which also writes a WAV file's final sizes.
    for (g_selected = 0; g_selected < kHeadsets; ++g_selected) H() = Headset{};
    g_selected = 0;
}
