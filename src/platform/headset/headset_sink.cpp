/*
 * Takes 16-bit samples and passes them to memory, a WAV file or a FIFO, counting what was written
 * and what was dropped. OpenFile picks the FIFO or WAV form from what is at the path, and write
 * dispatches on the kind. The object owns its FILE or descriptor; close, the destructor and move
 * assignment release it. A WAV file starts with a header for zero samples, which writeSizes later
 * overwrites with the current size.
 */
#include "platform/headset/headset_sink.h"

#include "platform/headset/headset_wav.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

HeadsetSink::~HeadsetSink() { close(); }

// The default member values make this an empty sink first, so the assignment has nothing to close.
HeadsetSink::HeadsetSink(HeadsetSink&& o) noexcept { *this = std::move(o); }

HeadsetSink& HeadsetSink::operator=(HeadsetSink&& o) noexcept {
    if (this == &o) return *this;
    // Finishes the file this sink held before its handle is replaced.
    close();
    m_kind = std::exchange(o.m_kind, eNone);
    m_samples = std::move(o.m_samples);
    m_file = std::exchange(o.m_file, nullptr);
    m_fd = std::exchange(o.m_fd, -1);
    m_written = std::exchange(o.m_written, 0);
    m_dropped = std::exchange(o.m_dropped, 0);
    m_sizesAt = std::exchange(o.m_sizesAt, 0);
    return *this;
}

HeadsetSink HeadsetSink::Memory() {
    HeadsetSink s;
    s.m_kind = eMemory;
    return s;
}

bool HeadsetSink::OpenFile(const std::string& path, HeadsetSink& out, std::string& error) {
    struct stat st {};
    // A FIFO must be told apart first, since fopen for writing would block until a reader came.
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Without a reader yet the open fails; the stand-in does not wait.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno) + " (a FIFO needs its reader first)";
            return false;
        }
        out = HeadsetSink{};
        out.m_kind = eFifo;
        out.m_fd = fd;
        return true;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t h[kHeadsetWavHeaderBytes];
    // Reserves the header's 44 bytes; HeadsetWavParse reads a data length of 0 as everything up to
    // the end of the file.
    HeadsetWavHeader(h, 0);
    if (std::fwrite(h, 1, sizeof h, f) != sizeof h) {
        std::fclose(f);
        error = path + ": cannot be written";
        return false;
    }
    out = HeadsetSink{};
    out.m_kind = eWavFile;
    out.m_file = f;
    return true;
}

void HeadsetSink::write(const std::int16_t* samples, int n) {
    if (n <= 0 || !samples) return;
    switch (m_kind) {
    case eNone:
        return;
    case eMemory:
        m_samples.insert(m_samples.end(), samples, samples + n);
        break;
    case eWavFile: {
        // Samples are split into bytes low first, whatever the host's byte order, 256 samples at a
        // time.
        std::uint8_t bytes[512];
        for (int i = 0; i < n;) {
            int k = 0;
            for (; k < 256 && i < n; ++k, ++i) {
                const auto v = static_cast<std::uint16_t>(samples[i]);
                bytes[2 * k] = static_cast<std::uint8_t>(v);
                bytes[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            std::fwrite(bytes, 1, static_cast<std::size_t>(2 * k), m_file);
        }
        break;
    }
    case eFifo: {
        std::uint8_t bytes[512];
        for (int i = 0; i < n;) {
            int k = 0;
            for (; k < 256 && i + k < n; ++k) {
                const auto v = static_cast<std::uint16_t>(samples[i + k]);
                bytes[2 * k] = static_cast<std::uint8_t>(v);
                bytes[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            const ssize_t w = ::write(m_fd, bytes, static_cast<std::size_t>(2 * k));
            // A pipe takes whole writes of this size or nothing.
            if (w != 2 * k) {
                // i moves only after a successful write, so this counts the failed block and all
                // after it: with n = 600 and the second block refused, 256 are written and 344
                // dropped.
                m_dropped += static_cast<std::uint64_t>(n - i);
                return;
            }
            i += k;
            m_written += static_cast<std::uint64_t>(k);
        }
        // The blocks were counted as they went, so the shared count below must not run.
        return;
    }
    }
    m_written += static_cast<std::uint64_t>(n);
    if (m_kind == eWavFile && m_written - m_sizesAt >= static_cast<std::uint64_t>(kHeadsetRate)) writeSizes();
}

void HeadsetSink::writeSizes() {
    m_sizesAt = m_written;
    std::uint8_t h[kHeadsetWavHeaderBytes];
    HeadsetWavHeader(h, static_cast<std::uint32_t>(m_written * 2));
    // The position is put back afterwards; otherwise the next samples would overwrite the start of
    // the file.
    const long end = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, m_file);
    std::fseek(m_file, end, SEEK_SET);
    std::fflush(m_file);
}

void HeadsetSink::close() {
    if (m_file) {
        writeSizes();
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // A memory sink stays usable after close, and its samples can still be read.
    m_kind = m_kind == eMemory ? eMemory : eNone;
}
