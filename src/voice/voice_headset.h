#pragma once
// Voice chat's wrapper of the USB headset library: brings the device up as
// far as each operation needs (module, library, enumeration, open, levels,
// recording or playing), and forgets the device on any library error, so
// the next operation starts over from the enumeration.

#include <cstdint>

class cVoiceHeadset {
public:
    enum : int {
        kModuleLoaded = 0x01,
        kLibraryStarted = 0x02,
        kDeviceFound = 0x04,
        kDeviceOpen = 0x08,
        kRecording = 0x10,
        kPlaying = 0x20,
        kPlaybackStopped = 0x40,
    };
    static constexpr int kUsable = kModuleLoaded | kLibraryStarted | kDeviceFound | kDeviceOpen;

    cVoiceHeadset() = default;
    virtual ~cVoiceHeadset() = default;
    cVoiceHeadset(const cVoiceHeadset&) = delete;
    cVoiceHeadset& operator=(const cVoiceHeadset&) = delete;

    void start();
    void stop();
    void loadModule();
    void initLibrary();
    void shutdownLibrary();
    void enumerate();
    void open();
    void setMicGain();
    void setSpeakerVolume();
    void startRecording();
    // Bytes read into buffer, never more than size and whole samples only.
    std::int32_t read(void* buffer, std::int32_t size);
    void stopRecording();
    void startPlayback();
    // Bytes the headset accepted, never more than size and whole samples only.
    std::int32_t write(const void* buffer, std::int32_t size);
    void stopPlayback();
    void close();
    void markFailed();

    int state() const { return m_state; }
    std::int32_t device() const { return m_device; }
    std::uint8_t levelA() const { return m_levelA; }
    std::uint8_t levelB() const { return m_levelB; }
    void setLevelA(std::uint8_t level) { m_levelA = level; }
    void setLevelB(std::uint8_t level) { m_levelB = level; }
    // The module's argument block as loadModule passes it (tests).
    static int ModuleArguments(std::int32_t largestTransfer, char (&out)[32]);

private:
    bool has(int bits) const { return (m_state & bits) == bits; }

    std::int32_t m_device = -1;
    std::int32_t m_largestTransfer = 1600;
    std::int32_t m_startArg1 = 0;
    std::int32_t m_startArg2 = 0;
    int m_state = 0;
    std::uint16_t m_sampleRate = 8000;
    std::uint16_t m_recordBuffer = 200;
    std::uint16_t m_playbackBuffer = 100;
    std::uint8_t m_levelA = 75;
    std::uint8_t m_levelB = 75;
};
