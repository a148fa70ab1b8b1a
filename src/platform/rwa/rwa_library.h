#pragma once
// The audio library: open and close, the output with its format and
// speaker property, the listener, the hardware voice pool, the transfer
// buffer, driver commands and the reply semaphore that the service drains.

#include <cstddef>
#include <cstdint>

struct RwaOutput {
    std::uint32_t format[4];  // rate, channels, bits, spare
    int speakerConfig = 1;
    int voicePool = 0;
};

struct RwaListener {
    float position[3] = {0.0f, 0.0f, 0.0f};
    bool changed = false;
    RwaOutput* output = nullptr;
};

constexpr int kRwaCommandFileSystem = 48;
// The driver's commands that hand its voices to a movie player and take
// them back; the value is the caller's thread, which the answer wakes.
constexpr int kRwaCommandLendVoices = 72;
constexpr int kRwaCommandReclaimVoices = 74;
// Voice group 1: the hardware voices a movie player may take for itself.
constexpr int kRwaMovieVoiceGroup = 1;
constexpr int kRwaMovieGroupVoices = 12;
constexpr std::uint32_t kRwaOutputDeviceType = 0x50533249;  // the console output

bool RwaOpen();
bool RwaVoiceLayerOpen();
bool RwaOutputLayerOpen();
bool RwaOutputLayerClose();
bool RwaVoiceLayerClose();
// Also ends a suspension and a reservation.
void RwaClose();
bool RwaIsOpen();

// The console output device's default format: 48000 Hz, 2 channels,
// 16 bits, 0.
bool RwaOutputGetDefaultFormat(std::uint32_t deviceType, std::uint32_t format[4]);
RwaOutput* RwaOutputCreate(const std::uint32_t format[4]);
void RwaOutputDestroy(RwaOutput* output);
// 1 stereo, 2 mono, 4 (mixed as stereo); other values are refused.
bool RwaOutputSetSpeakerConfig(RwaOutput* output, int config);
// Hands the output its hardware voices; true for exactly 36.
bool RwaOutputSetVoicePool(RwaOutput* output, int voices);

RwaListener* RwaListenerCreate();
void RwaListenerAttach(RwaListener* listener, RwaOutput* output);
void RwaListenerSetPosition(RwaListener* listener, float x, float y, float z);
void RwaListenerDestroy(RwaListener* listener);

// The transfer buffer, or none (null and 0).
void RwaSetTransferBuffer(void* buffer, std::size_t size);
std::size_t RwaTransferBufferSize();

// A driver command; answered at once with a reply on the semaphore (72 and
// 74 also wake the thread whose id is the value).
void RwaIopCommand(int command, std::uint32_t value);
// Reserves a group's voices for exclusive use (group 1: 12 voices); false
// for another group or count, or one already reserved. The engine's own
// voices then sound on the rest.
bool RwaVoiceGroupReserve(int group, int voices);
void RwaVoiceGroupRelease(int group);
bool RwaVoiceGroupReserved(int group);
// While suspended the engine mixes nothing (its voices and streams keep
// their places); what a movie player plays still reaches the sink.
void RwaSuspend();
void RwaResume();
bool RwaSuspended();
// Another player's sound (a movie's), mixed into every frame after the
// engine's: it adds samples interleaved pairs into accum. None removes it.
using RwaExternalSource = void (*)(float* accum, int samples);
void RwaSetExternalSource(RwaExternalSource source);
std::uint32_t RwaIopFileSystemValue();
int RwaReplySemaCount();
void RwaPostReply();
// Drains the replies and moves the streams to their next statuses.
void RwaService();
// Mixes one virtual frame into the sink.
void RwaRenderFrame();
int RwaFramesRendered();
