#pragma once
// Reading a compiled script block as it lies (the script image, the script
// blobs): little-endian fields at byte offsets, and a verdict that keeps
// the first fault found. The reader does not check its reads; callers
// check with Holds first.

#include <cstdint>
#include <cstring>

class ScriptBlockReader {
public:
    ScriptBlockReader(const unsigned char* bytes, std::uint32_t size) : m_bytes(bytes), m_size(size) {}

    std::uint32_t U32(std::uint64_t at) const { return Load<std::uint32_t>(at); }
    std::int32_t S32(std::uint64_t at) const { return static_cast<std::int32_t>(U32(at)); }
    std::uint16_t U16(std::uint64_t at) const { return Load<std::uint16_t>(at); }
    std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint8_t U8(std::uint64_t at) const { return m_bytes[at]; }
    bool Holds(std::uint64_t at, std::uint64_t length) const { return at <= m_size && length <= m_size - at; }
    // A NUL-terminated name inside the block, or null.
    const char* Name(std::uint64_t at) const;
    const unsigned char* At(std::uint64_t at) const { return m_bytes + at; }
    std::uint32_t size() const { return m_size; }

private:
    template <typename T>
    T Load(std::uint64_t at) const {
        T v;
        std::memcpy(&v, m_bytes + at, sizeof v);
        return v;
    }

    const unsigned char* m_bytes;
    std::uint32_t m_size;
};

// Collects the first fault found; later faults are dropped, so a caller
// may go on checking and stop at the next ok().
class ScriptBlockVerdict {
public:
    bool ok() const { return m_text[0] == '\0'; }
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* text() const { return m_text; }

private:
    char m_text[160] = "";
};
