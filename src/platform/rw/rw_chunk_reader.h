#pragma once
// Bounded reading of one chunk's payload: every read, every child chunk and
// every count is checked against the bytes the chunk has left, and each
// failure logs one line naming the chunk.

#include <cstddef>

#include "platform/rw/rw_types.h"

class RwPluginRegistry;
struct RwStream;

class RwChunkReader {
public:
    // The stream stands at the payload of a chunk of the given length.
    RwChunkReader(RwStream* stream, RwUInt32 length, const char* what);

    RwUInt32 Remaining() const;
    RwStream* Stream() const { return m_stream; }
    const char* What() const { return m_what; }

    // Raw bytes of the payload.
    bool Read(void* out, RwUInt32 size);
    bool Skip(RwUInt32 size);
    // size bytes for each of count elements, with the product checked.
    bool ReadArray(void* out, RwUInt32 count, RwUInt32 size);
    // True when count elements of size bytes fit in what is left.
    bool Fits(RwUInt32 count, RwUInt32 size) const;

    // The next chunk must be of this type and fit; its version must be one the
    // readers accept. The stream is left at its payload.
    bool Enter(RwUInt32 type, RwUInt32* length);
    // The same for a chunk of any type, which is returned.
    bool EnterAny(RwUInt32* type, RwUInt32* length);
    // A struct chunk whose first size bytes are read into out (the rest is
    // skipped); a shorter struct fails.
    bool ReadStruct(void* out, RwUInt32 size);
    // A string chunk: at most size - 1 characters are kept, NUL-terminated.
    bool ReadString(char* out, std::size_t size);
    // The extension chunk, read by the class's plug-ins.
    bool ReadExtension(const RwPluginRegistry& registry, void* object);
    bool SkipExtension();

    // Fails when the stream went past the chunk; otherwise skips what is left.
    bool Finish();
    // Logs a malformed-data line for this chunk and returns false.
    bool Fail(const char* reason);

private:
    RwStream* m_stream;
    RwUInt32 m_end;
    const char* m_what;
};
