/*
 * Holds the audio library's global state and drives it one virtual frame at a time. The layers
 * open in a fixed order, library, voices, output, and an output can be created only while the last
 * is open. The speaker setting and the listener's position are stored in their objects and also
 * passed to the mixer, which keeps one copy of each. RwaRenderFrame mixes the engine's sound, adds
 * the external source, writes the result to the sink and posts a reply; RwaService clears the
 * replies and advances the streams.
 */
#include "platform/rwa/rwa_library.h"

#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_stream.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wav_sink.h"

#include "platform/kernel/kernel.h"

#include <algorithm>

namespace {

bool g_open = false;
bool g_voiceLayer = false;
bool g_outputLayer = false;
void* g_transferBuffer = nullptr;
std::size_t g_transferSize = 0;
std::uint32_t g_fileSystemValue = 0;
int g_replies = 0;
int g_framesRendered = 0;
std::int16_t g_frame[2 * kRwaFrameSamples];
bool g_groupReserved = false;
bool g_suspended = false;
RwaExternalSource g_external = nullptr;
float g_externalMix[2 * kRwaFrameSamples];

}  // namespace

bool RwaOpen() {
    g_open = true;
    return true;
}
// Each layer copies the flag of the one below it, so opening out of order returns false and leaves
// the layer closed.
bool RwaVoiceLayerOpen() { return g_voiceLayer = g_open; }
bool RwaOutputLayerOpen() { return g_outputLayer = g_voiceLayer; }
bool RwaOutputLayerClose() {
    bool was = g_outputLayer;
    g_outputLayer = false;
    return was;
}
bool RwaVoiceLayerClose() {
    bool was = g_voiceLayer;
    g_voiceLayer = false;
    return was;
}
// The file-system value, the external source and the frame count outlive a close; the transfer
// buffer is only forgotten, not freed.
void RwaClose() {
    RwaVirtualVoicesReset();
    RwaStreamsReset();
    g_open = g_voiceLayer = g_outputLayer = false;
    g_replies = 0;
    g_groupReserved = false;
    g_suspended = false;
    g_transferBuffer = nullptr;
    g_transferSize = 0;
}
bool RwaIsOpen() { return g_open; }

bool RwaOutputGetDefaultFormat(std::uint32_t deviceType, std::uint32_t format[4]) {
    if (deviceType != kRwaOutputDeviceType || !format) return false;
    format[0] = kRwaMixRate;
    format[1] = 2;
    format[2] = 16;
    format[3] = 0;
    return true;
}

RwaOutput* RwaOutputCreate(const std::uint32_t format[4]) {
    if (!g_outputLayer || !format) return nullptr;
    auto* output = new RwaOutput{};
    for (int i = 0; i < 4; ++i) output->format[i] = format[i];
    // A new output starts with speakerConfig 1, so the mixer's one shared setting is brought back
    // to match it.
    RwaMixerSetSpeakerConfig(1);
    return output;
}

void RwaOutputDestroy(RwaOutput* output) { delete output; }

bool RwaOutputSetSpeakerConfig(RwaOutput* output, int config) {
    if (!output || (config != 1 && config != 2 && config != 4)) return false;
    output->speakerConfig = config;
    RwaMixerSetSpeakerConfig(config);
    return true;
}

bool RwaOutputSetVoicePool(RwaOutput* output, int voices) {
    if (!output) return false;
    output->voicePool = voices;
    return voices == kRwaHardwareVoices;
}

RwaListener* RwaListenerCreate() { return new RwaListener{}; }
void RwaListenerAttach(RwaListener* listener, RwaOutput* output) {
    if (listener) listener->output = output;
}
void RwaListenerSetPosition(RwaListener* listener, float x, float y, float z) {
    if (!listener) return;
    listener->position[0] = x;
    listener->position[1] = y;
    listener->position[2] = z;
    listener->changed = true;
    RwaMixerSetListener(x, y, z);
}
void RwaListenerDestroy(RwaListener* listener) { delete listener; }

void RwaSetTransferBuffer(void* buffer, std::size_t size) {
    g_transferBuffer = buffer;
    g_transferSize = buffer ? size : 0;
}
std::size_t RwaTransferBufferSize() { return g_transferSize; }

void RwaIopCommand(int command, std::uint32_t value) {
    if (command == kRwaCommandFileSystem) g_fileSystemValue = value;
    // The reply is counted before the wake, so the woken thread already finds it.
    RwaPostReply();
    if (command == kRwaCommandLendVoices || command == kRwaCommandReclaimVoices)
        iWakeupThread(static_cast<int>(value));
}

bool RwaVoiceGroupReserve(int group, int voices) {
    if (group != kRwaMovieVoiceGroup || voices != kRwaMovieGroupVoices || g_groupReserved) return false;
    g_groupReserved = true;
    return true;
}
void RwaVoiceGroupRelease(int group) {
    if (group == kRwaMovieVoiceGroup) g_groupReserved = false;
}
bool RwaVoiceGroupReserved(int group) { return group == kRwaMovieVoiceGroup && g_groupReserved; }

void RwaSuspend() { g_suspended = true; }
void RwaResume() { g_suspended = false; }
bool RwaSuspended() { return g_suspended; }
void RwaSetExternalSource(RwaExternalSource source) { g_external = source; }
std::uint32_t RwaIopFileSystemValue() { return g_fileSystemValue; }
int RwaReplySemaCount() { return g_replies; }
void RwaPostReply() { ++g_replies; }

void RwaService() {
    g_replies = 0;
    RwaStreamsService();
}

void RwaRenderFrame() {
    // Suspended frames are silent instead of skipped: the sink still gets its 800 pairs, and no
    // voice or stream cursor moves because RwaMixFrame is not run.
    if (g_suspended)
        std::fill(std::begin(g_frame), std::end(g_frame), std::int16_t{0});
    else
        RwaMixFrame(g_frame, nullptr);
    if (g_external) {
        // The source adds into this buffer, so the last frame's sound must be cleared first.
        std::fill(std::begin(g_externalMix), std::end(g_externalMix), 0.0f);
        g_external(g_externalMix, kRwaFrameSamples);
        for (int i = 0; i < 2 * kRwaFrameSamples; ++i) {
            const float v = static_cast<float>(g_frame[i]) + g_externalMix[i];
            // 30000 from the engine plus 10000 from the source is held at 32767; without the clamp
            // the sum would not fit the cast.
            g_frame[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
    }
    RwaSinkWrite(g_frame, kRwaFrameSamples);
    ++g_framesRendered;
    RwaPostReply();  // the driver's reply for the frame's transfer
}
int RwaFramesRendered() { return g_framesRendered; }
