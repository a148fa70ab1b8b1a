/*
 * Drives a USB headset through the lgAud library, with m_state recording how far the bring-up has
 * come. Starting goes from module to library to enumeration to open device, and stopping closes
 * the device before the library. read, write and the calls that set levels or start a stream test
 * the bits they need; when some are missing they climb back through open, which enumerates again
 * if no device is known. markFailed clears the device bits and so causes that climb at the next
 * call.
 */
#include "voice/voice_headset.h"

#include "platform/headset/lg_aud.h"
#include "tnet/net_modules.h"

#include <cstdio>

namespace {

constexpr const char* kModule = "LGAUD.IRX";

// What the library moved, cut to what was asked and to whole samples: a
// library that reports more never moves a ring position past its end.
std::int32_t Moved(std::int32_t reported, std::int32_t asked) {
    // A sample is two bytes, so an odd count loses its last byte: 333 reported of 320 asked gives
    // 320, 7 gives 6, and a negative count gives 0.
    std::int32_t n = reported < 0 ? 0 : reported;
    if (n > asked) n = asked;
    return n & ~1;
}

}  // namespace

int cVoiceHeadset::ModuleArguments(std::int32_t largestTransfer, char (&out)[32]) {
    // The prefix takes 10 characters and the longest 32-bit number 11, so the text fits in 32
    // bytes. A transfer of 1600 makes 14 characters and a returned length of 15.
    const int n = std::snprintf(out, sizeof out, "maxstream=%d", static_cast<int>(largestTransfer));
    return n < 0 ? 0 : n + 1;  // the text and its terminating zero
}

void cVoiceHeadset::start() {
    // The module and library bits must be set before open, because open never sets them itself and
    // kUsable requires both.
    loadModule();
    initLibrary();
    enumerate();
    open();
}

void cVoiceHeadset::stop() {
    // close acts only while kUsable holds, and that includes the library bit, so it has to run
    // before shutdownLibrary clears it.
    close();
    shutdownLibrary();
}

void cVoiceHeadset::loadModule() {
    char args[32];
    const int length = ModuleArguments(m_largestTransfer, args);
    // The module folder is the network modules' ("\TNETMODS\").
    NetLoadModule(kModule, length, args);
    m_state |= kModuleLoaded;
}

void cVoiceHeadset::initLibrary() {
    if (m_state & kLibraryStarted) return;
    lgAudInit(m_startArg1, m_startArg2);
    m_state |= kLibraryStarted;
}

void cVoiceHeadset::shutdownLibrary() {
    if (!(m_state & kLibraryStarted)) return;
    lgAudDeInit();
    m_state &= ~kLibraryStarted;
}

void cVoiceHeadset::enumerate() {
    std::uint8_t description[kLgAudDescriptionBytes];
    if (lgAudEnumerate(0, description) != LGAUD_SUCCEEDED) {
        markFailed();
        return;
    }
    m_state |= kDeviceFound;
}

void cVoiceHeadset::open() {
    if (!(m_state & kDeviceFound)) enumerate();
    if (!(m_state & kDeviceFound)) return;
    lgAudOpenParam param{};
    param.mode = LGAUD_MODE_RECORD | LGAUD_MODE_PLAYBACK;
    param.record = lgAudStreamFormat{1, 16, m_sampleRate, m_recordBuffer};
    param.playback = lgAudStreamFormat{1, 16, m_sampleRate, m_playbackBuffer};
    if (lgAudOpen(0, &param, &m_device) != LGAUD_SUCCEEDED) {
        markFailed();
        return;
    }
    // The bit is set before the levels are applied: both setters call open when kUsable is
    // incomplete, and would come back here without it.
    m_state |= kDeviceOpen;
    setMicGain();
    setSpeakerVolume();
}

void cVoiceHeadset::setMicGain() {
    if (!has(kUsable)) open();
    if (!has(kUsable)) return;
    if (lgAudSetRecordingVolume(m_device, 0, m_levelA) != LGAUD_SUCCEEDED) markFailed();
}

void cVoiceHeadset::setSpeakerVolume() {
    if (!has(kUsable)) open();
    if (!has(kUsable)) return;
    if (lgAudSetPlaybackVolume(m_device, 0, m_levelB) != LGAUD_SUCCEEDED) markFailed();
}

void cVoiceHeadset::startRecording() {
    if (!has(kUsable)) open();
    if (!has(kUsable)) return;
    if (lgAudStartRecording(m_device) != LGAUD_SUCCEEDED) {
        markFailed();
        return;
    }
    m_state |= kRecording;
}

std::int32_t cVoiceHeadset::read(void* buffer, std::int32_t size) {
    if (!has(kUsable | kRecording)) startRecording();
    if (!has(kUsable | kRecording) || size <= 0) return 0;
    // Carries the requested size into the library and the transferred size out of it.
    std::int32_t moved = size;
    if (lgAudRead(m_device, LGAUD_MODE_RECORD, buffer, &moved) != LGAUD_SUCCEEDED) {
        markFailed();
        return 0;
    }
    return Moved(moved, size);
}

void cVoiceHeadset::stopRecording() {
    if (!has(kUsable | kRecording)) return;
    lgAudStopRecording(m_device);
    m_state &= ~kRecording;
}

void cVoiceHeadset::startPlayback() {
    if (!has(kUsable)) open();
    if (!has(kUsable)) return;
    if (lgAudStartPlayback(m_device) != LGAUD_SUCCEEDED) {
        markFailed();
        return;
    }
    m_state |= kPlaying;
}

std::int32_t cVoiceHeadset::write(const void* buffer, std::int32_t size) {
    if (!has(kUsable | kPlaying)) startPlayback();
    if (!has(kUsable | kPlaying) || size <= 0) return 0;
    std::int32_t moved = size;
    if (lgAudWrite(m_device, LGAUD_MODE_PLAYBACK, buffer, &moved) != LGAUD_SUCCEEDED) {
        markFailed();
        return 0;
    }
    return Moved(moved, size);
}

void cVoiceHeadset::stopPlayback() {
    if (!has(kUsable | kPlaying) || (m_state & kPlaybackStopped)) return;
    if (lgAudStopPlayback(m_device) != LGAUD_SUCCEEDED) {
        markFailed();
        return;
    }
    m_state |= kPlaybackStopped;
}

void cVoiceHeadset::close() {
    if (!has(kUsable)) return;
    if (lgAudClose(m_device) != LGAUD_SUCCEEDED) return;
    m_device = -1;
    m_state &= ~kDeviceOpen;
}

// The module and library bits stay set, so recovery resumes at the enumeration.
void cVoiceHeadset::markFailed() {
    m_device = -1;
    m_state &= ~(kDeviceFound | kDeviceOpen | kRecording | kPlaying | kPlaybackStopped);
}
