#pragma once
// What is left of a record's body as an engine stream, for the records that
// hand their bytes to the engine's readers: the bytes are read into memory
// first, so that no chunk search of the engine runs past the body.

#include "god/god_stream.h"
#include "platform/rw/rw_stream.h"

#include <cstdint>
#include <vector>

class GodRwBody {
public:
    GodRwBody() = default;
    ~GodRwBody();
    GodRwBody(const GodRwBody&) = delete;
    GodRwBody& operator=(const GodRwBody&) = delete;

    // Reads the rest of the body; false when the engine stream cannot be made.
    bool Open(GodStream& body);
    RwStream* Stream() const { return m_stream; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
    RwMemory m_memory{};
    RwStream* m_stream = nullptr;
};
