#pragma once
// Where the headset stand-in's microphone hears from: nothing, samples in
// memory (tests), a WAV file read at open, or a FIFO of raw little-endian
// 16-bit samples read without blocking. Past the end it hears silence.

#include <cstdint>
#include <string>
#include <vector>

class HeadsetSource {
public:
    enum Kind { eNone, eMemory, eWavFile, eFifo };

    HeadsetSource() = default;
    ~HeadsetSource();
    HeadsetSource(HeadsetSource&& other) noexcept;
    HeadsetSource& operator=(HeadsetSource&& other) noexcept;
    HeadsetSource(const HeadsetSource&) = delete;
    HeadsetSource& operator=(const HeadsetSource&) = delete;

    static HeadsetSource Memory(std::vector<std::int16_t> samples);
    // A WAV file (16-bit mono 8000 Hz) or a FIFO; false with a reason.
    static bool OpenFile(const std::string& path, HeadsetSource& out, std::string& error);

    // Fills n samples: what the source holds, then silence.
    void pull(std::int16_t* out, int n);
    Kind kind() const { return m_kind; }
    bool present() const { return m_kind != eNone; }
    // Samples taken from the source so far (not counting silence).
    std::uint64_t heard() const { return m_heard; }

private:
    void release();

    Kind m_kind = eNone;
    std::vector<std::int16_t> m_samples;
    std::size_t m_next = 0;
    int m_fd = -1;
    int m_oddByte = -1;  // a sample's low byte read without its high byte
    std::uint64_t m_heard = 0;
};
