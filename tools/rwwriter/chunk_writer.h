#pragma once
// Byte-level writer of the engine's chunk streams: nested chunks with the
// 12-byte header {type, payload size, version stamp}, little-endian fields.

#include <cstdint>
#include <string>
#include <vector>

namespace rwwriter {

// Version the writers stamp unless told otherwise.
constexpr std::uint32_t kLibraryVersion = 0x36003;
constexpr std::uint32_t kBuildNumber = 1;

// Stamp form: version in bits 14..31, build number in bits 0..13.
constexpr std::uint32_t VersionStamp(std::uint32_t version, std::uint32_t build) {
    return (version << 14) | (build & 0x3FFFu);
}

class ChunkWriter {
public:
    // Opens a chunk; its size is filled in when it is closed.
    void Begin(std::uint32_t type);
    void End();
    // Stamp given to chunks opened from now on (a raw stamp word).
    void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }

    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v);
    void F32(float v);
    void Bytes(const void* data, std::size_t size);
    // Exactly size bytes: the text, cut or padded with NULs.
    void FixedText(const std::string& text, std::size_t size);
    // A string chunk (type 2): the text with a NUL, padded to four bytes.
    void StringChunk(const std::string& text);
    // An empty extension chunk, or one holding the given plug-in chunks.
    void EmptyExtension();

    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_open;
    std::uint32_t m_stamp = VersionStamp(kLibraryVersion, kBuildNumber);
};

}  // namespace rwwriter
