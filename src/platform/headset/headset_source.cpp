/*
 * Supplies microphone samples from memory, a decoded WAV file or a FIFO. OpenFile loads a WAV file
 * whole and turns it into a memory source with another kind, while a FIFO stays open and is read
 * as pull asks for samples. pull fills the whole buffer whatever the source has, and m_heard
 * counts only real samples. The object owns the descriptor and closes it on release.
 */
#include "platform/headset/headset_source.h"

#include "platform/headset/headset_wav.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

HeadsetSource::~HeadsetSource() { release(); }

// Starts from the default empty state, so the release inside the assignment finds no descriptor.
HeadsetSource::HeadsetSource(HeadsetSource&& o) noexcept { *this = std::move(o); }

HeadsetSource& HeadsetSource::operator=(HeadsetSource&& o) noexcept {
    if (this == &o) return *this;
    release();
    m_kind = std::exchange(o.m_kind, eNone);
    m_samples = std::move(o.m_samples);
    m_next = std::exchange(o.m_next, 0);
    m_fd = std::exchange(o.m_fd, -1);
    m_oddByte = std::exchange(o.m_oddByte, -1);
    m_heard = std::exchange(o.m_heard, 0);
    return *this;
}

void HeadsetSource::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_kind = eNone;
}

HeadsetSource HeadsetSource::Memory(std::vector<std::int16_t> samples) {
    HeadsetSource s;
    s.m_kind = eMemory;
    s.m_samples = std::move(samples);
    return s;
}

bool HeadsetSource::OpenFile(const std::string& path, HeadsetSource& out, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISFIFO(st.st_mode)) {
        // Opening a FIFO to read without blocking succeeds even when no writer is there yet.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        out = HeadsetSource{};
        out.m_kind = eFifo;
        out.m_fd = fd;
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    HeadsetWavData wav;
    std::string why;
    if (!HeadsetWavParse(bytes.data(), bytes.size(), wav, why)) {
        error = path + ": " + why;
        return false;
    }
    // The parser gives an even byte count that lies within the file, so each sample has both its
    // bytes.
    std::vector<std::int16_t> samples(wav.bytes / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint8_t* p = bytes.data() + wav.offset + 2 * i;
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    }
    out = Memory(std::move(samples));
    out.m_kind = eWavFile;
    return true;
}

void HeadsetSource::pull(std::int16_t* out, int n) {
    int got = 0;
    if (m_kind == eMemory || m_kind == eWavFile) {
        for (; got < n && m_next < m_samples.size(); ++got) out[got] = m_samples[m_next++];
    } else if (m_kind == eFifo && n > 0) {
        std::uint8_t bytes[4096];
        while (got < n) {
            // A low byte kept from the last read already pays for half a sample. With 2 samples
            // wanted and one byte kept, 3 bytes are asked for: the first completes sample 0, the
            // others make sample 1. Reads therefore never give more than n samples.
            const int want = (n - got) * 2 - (m_oddByte >= 0 ? 1 : 0);
            const ssize_t r = ::read(m_fd, bytes, static_cast<std::size_t>(want < 4096 ? want : 4096));
            // No writer (0) and nothing waiting (-1) both end the loop; the next pull tries again.
            if (r <= 0) break;
            for (ssize_t i = 0; i < r; ++i) {
                if (m_oddByte < 0) {
                    // The low byte outlives this call when the read ends on it, which keeps later
                    // samples aligned.
                    m_oddByte = bytes[i];
                    continue;
                }
                out[got++] = static_cast<std::int16_t>(static_cast<std::uint16_t>(m_oddByte | bytes[i] << 8));
                m_oddByte = -1;
            }
        }
    }
    m_heard += static_cast<std::uint64_t>(got);
    for (; got < n; ++got) out[got] = 0;
}
