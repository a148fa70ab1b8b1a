#pragma once
// Stand-in for the USB headset library and its IOP module: one headset
// that records and plays 16-bit mono samples at 8000 Hz, paced by the
// clock source. Every call fails unless the IOP stand-in has loaded
// TNETMODS\LGAUD.IRX, and none moves more bytes than the module's
// "maxstream=N" argument. Recording delivers 8000 samples a second and
// keeps at most 200 ms unread (older samples are dropped and counted);
// playback takes what fits its 100 ms buffer and plays it on a timeline
// that is silent in the gaps. Levels scale the samples: 75 is unity, 0
// silence, saturating above.

#include "platform/headset/headset_sink.h"
#include "platform/headset/headset_source.h"

#include <cstdint>

constexpr int LGAUD_SUCCEEDED = 0;
constexpr int LGAUD_ERROR_NOT_READY = -1;     // the module is not loaded or the library not started
constexpr int LGAUD_ERROR_NO_DEVICE = -2;     // no headset at that index, or it was unplugged
constexpr int LGAUD_ERROR_BAD_ARGUMENT = -3;  // a record or argument the headset does not take
constexpr int LGAUD_ERROR_STATE = -4;         // not open, not recording or not playing
constexpr int LGAUD_ERROR_DEVICE = -5;        // the device failed (test control)

constexpr int LGAUD_MODE_RECORD = 1;
constexpr int LGAUD_MODE_PLAYBACK = 2;
constexpr int kLgAudDescriptionBytes = 352;

struct lgAudStreamFormat {
    std::int32_t channels;
    std::int32_t bitsPerSample;
    std::int32_t sampleRate;
    std::int32_t bufferMs;
};

struct lgAudOpenParam {
    std::int32_t mode;  // LGAUD_MODE_RECORD | LGAUD_MODE_PLAYBACK
    lgAudStreamFormat record;
    lgAudStreamFormat playback;
};

int lgAudInit(int arg1, int arg2);
int lgAudDeInit();
// Describes headset `index` into a kLgAudDescriptionBytes-byte block.
int lgAudEnumerate(int index, void* description);
int lgAudOpen(int index, const lgAudOpenParam* param, std::int32_t* device);
int lgAudClose(int device);
// The first level call (the microphone) and the second (the earphone).
int lgAudSetRecordingVolume(int device, int channel, int level);
int lgAudSetPlaybackVolume(int device, int channel, int level);
int lgAudStartRecording(int device);
int lgAudStopRecording(int device);
// *size in: bytes asked; out: bytes moved.
int lgAudRead(int device, int mode, void* buffer, std::int32_t* size);
int lgAudStartPlayback(int device);
int lgAudStopPlayback(int device);
int lgAudWrite(int device, int mode, const void* buffer, std::int32_t* size);

// --- Stand-in controls ---
// The microphone's source and the earphone's sink; with neither there is
// no headset (enumeration fails).
void LgAudSetSource(HeadsetSource source);
void LgAudSetSink(HeadsetSink sink);
// Plays the timeline up to now and closes the sink (its WAV sizes written).
void LgAudCloseSink();
const HeadsetSink& LgAudSink();
const HeadsetSource& LgAudSource();
// An unplugged headset: enumeration fails and calls on the open device fail.
void LgAudUnplug(bool unplugged);
// The next call of the library fails (LGAUD_ERROR_DEVICE).
void LgAudFailNextCall();
// The next read or write reports `extra` bytes more than it moved (a
// misbehaving library, tests).
void LgAudOverReportNext(std::int32_t extra);
// Recorded samples dropped because nobody read them within 200 ms.
std::uint64_t LgAudDroppedSamples();
// Several consoles in one test program: each has a headset of its own
// (0 to 15), and the calls and controls go to the one selected.
void LgAudSelectHeadset(int console);
// Back to the first state: every headset without source or sink, the
// library down, headset 0 selected (tests).
void LgAudReset();
