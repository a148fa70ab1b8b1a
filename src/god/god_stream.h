#pragma once
// What the database's record readers read from: a forward-only byte stream
// that never reads past its end. Readers get short reads instead of faults.

#include "god/god_id.h"

#include <cstddef>
#include <cstdint>

class GodStream {
public:
    // Copies up to size bytes; fewer at the end of the stream.
    virtual std::size_t Read(void* out, std::size_t size) = 0;
    // Moves on by up to size bytes; answers how far it moved.
    virtual std::size_t Skip(std::size_t size) = 0;
    virtual std::size_t Position() const = 0;
    virtual std::size_t Remaining() const = 0;

    // All of size bytes, or false (what could be read is consumed).
    bool ReadExact(void* out, std::size_t size) { return Read(out, size) == size; }
    bool SkipExact(std::size_t size) { return Skip(size) == size; }
    // Little-endian words.
    bool ReadU32(std::uint32_t* out);
    bool ReadI32(std::int32_t* out);
    bool ReadId(GodID* out);

protected:
    GodStream() = default;
    ~GodStream() = default;
    GodStream(const GodStream&) = default;
    GodStream& operator=(const GodStream&) = default;
};

// Little-endian words from bytes.
std::uint32_t GodLoadU32(const unsigned char* p);
