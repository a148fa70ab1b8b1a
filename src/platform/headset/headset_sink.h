#pragma once
// Where the headset stand-in's earphone plays into: nothing, memory
// (tests), a WAV file (16-bit mono 8000 Hz) whose sizes are written at
// close and at most once a second while it grows, or a FIFO of raw
// little-endian samples written without blocking (what does not fit is
// dropped).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class HeadsetSink {
public:
    enum Kind { eNone, eMemory, eWavFile, eFifo };

    HeadsetSink() = default;
    ~HeadsetSink();
    HeadsetSink(HeadsetSink&& other) noexcept;
    HeadsetSink& operator=(HeadsetSink&& other) noexcept;
    HeadsetSink(const HeadsetSink&) = delete;
    HeadsetSink& operator=(const HeadsetSink&) = delete;

    static HeadsetSink Memory();
    // An existing FIFO, else a WAV file made (or replaced) there.
    static bool OpenFile(const std::string& path, HeadsetSink& out, std::string& error);

    void write(const std::int16_t* samples, int n);
    // Writes the WAV sizes and closes the file.
    void close();
    Kind kind() const { return m_kind; }
    bool present() const { return m_kind != eNone; }
    const std::vector<std::int16_t>& samples() const { return m_samples; }
    std::uint64_t written() const { return m_written; }
    std::uint64_t dropped() const { return m_dropped; }

private:
    void writeSizes();

    Kind m_kind = eNone;
    std::vector<std::int16_t> m_samples;
    std::FILE* m_file = nullptr;
    int m_fd = -1;
    std::uint64_t m_written = 0;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_sizesAt = 0;  // samples written when the sizes were last written
};
