/*
 * Confines the parsing of one chunk to its declared payload. The constructor turns the length into
 * an absolute end position, and the checks compare the stream's own position with it, so bytes
 * consumed directly on the stream count too. Entering a child consumes its header and hands back
 * its length but does not narrow the bound: later reads are still held to the outer chunk's end.
 * Failures return false without rewinding the stream.
 */
#include "platform/rw/rw_chunk_reader.h"

#include <cstring>

#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_stream.h"

RwChunkReader::RwChunkReader(RwStream* stream, RwUInt32 length, const char* what)
    : m_stream(stream), m_what(what) {
    // Summed in 64 bits so that a huge length saturates instead of wrapping: position 0x100 plus
    // length 0xFFFFFFFF ends at 0xFFFFFFFF, not at 0xFF.
    const RwUInt64 end = static_cast<RwUInt64>(RwStreamGetPosition(stream)) + length;
    m_end = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<RwUInt32>(end);
}

RwUInt32 RwChunkReader::Remaining() const {
    const RwUInt32 position = RwStreamGetPosition(m_stream);
    // Gives 0 once the stream has passed the end, where the plain subtraction would wrap to a huge
    // count.
    return position < m_end ? m_end - position : 0;
}

bool RwChunkReader::Fail(const char* reason) {
    RwLogError("%s chunk: %s", m_what, reason);
    return false;
}

bool RwChunkReader::Read(void* out, RwUInt32 size) {
    if (size > Remaining()) {
        return Fail("data runs past the end of the chunk");
    }
    if (RwStreamRead(m_stream, out, size) != size) {
        return Fail("stream ends inside the chunk");
    }
    return true;
}

bool RwChunkReader::Skip(RwUInt32 size) {
    if (size > Remaining()) {
        return Fail("skip runs past the end of the chunk");
    }
    if (RwStreamSkip(m_stream, size) == nullptr) {
        return Fail("stream ends inside the chunk");
    }
    return true;
}

bool RwChunkReader::Fits(RwUInt32 count, RwUInt32 size) const {
    // Widened before multiplying: 0x40000000 elements of 4 bytes would come to 0 in 32 bits and
    // seem to fit.
    return static_cast<RwUInt64>(count) * size <= Remaining();
}

bool RwChunkReader::ReadArray(void* out, RwUInt32 count, RwUInt32 size) {
    if (!Fits(count, size)) {
        return Fail("array runs past the end of the chunk");
    }
    // The product cannot overflow here, because Fits has bounded it by a 32-bit remainder.
    return count == 0 || Read(out, count * size);
}

bool RwChunkReader::Enter(RwUInt32 type, RwUInt32* length) {
    RwUInt32 found = 0;
    if (!EnterAny(&found, length)) {
        return false;
    }
    if (found != type) {
        RwLogError("%s chunk: found chunk 0x%X where 0x%X belongs", m_what, found, type);
        return false;
    }
    return true;
}

bool RwChunkReader::EnterAny(RwUInt32* type, RwUInt32* length) {
    // A chunk header takes 12 bytes.
    if (Remaining() < 12) {
        return Fail("child chunk missing");
    }
    RwChunkHeaderInfo header{};
    if (!RwStreamReadChunkHeaderInfo(m_stream, &header)) {
        return Fail("stream ends inside the chunk");
    }
    // Measured after the header is consumed: with 20 bytes left before it, the child may claim at
    // most 8.
    if (header.length > Remaining()) {
        RwLogError("%s chunk: child chunk 0x%X of %u bytes overruns it (%u left)", m_what, header.type,
                   header.length, Remaining());
        return false;
    }
    if (!RwStreamVersionSupported(header.version)) {
        RwLogError("%s chunk: child chunk 0x%X has unsupported version 0x%X", m_what, header.type, header.version);
        return false;
    }
    *type = header.type;
    *length = header.length;
    return true;
}

bool RwChunkReader::ReadStruct(void* out, RwUInt32 size) {
    RwUInt32 length = 0;
    if (!Enter(rwID_STRUCT, &length)) {
        return false;
    }
    if (length < size) {
        RwLogError("%s chunk: struct of %u bytes, %u needed", m_what, length, size);
        return false;
    }
    return Read(out, size) && Skip(length - size);
}

bool RwChunkReader::ReadString(char* out, std::size_t size) {
    RwUInt32 length = 0;
    if (!Enter(rwID_STRING, &length)) {
        return false;
    }
    // Needs size to be at least 1, or size - 1 wraps. With size 8 and a 20-byte string, 7 are kept
    // and 13 skipped.
    const RwUInt32 keep = length < size - 1 ? length : static_cast<RwUInt32>(size - 1);
    if (!Read(out, keep)) {
        return false;
    }
    out[keep] = '\0';
    return Skip(length - keep);
}

bool RwChunkReader::ReadExtension(const RwPluginRegistry& registry, void* object) {
    if (Remaining() < 12) {
        return Fail("extension chunk missing");
    }
    if (!registry.ReadExtension(m_stream, object, Remaining())) {
        return false;
    }
    // The registry reads from the stream itself, so the bound is checked again afterwards.
    if (RwStreamGetPosition(m_stream) > m_end) {
        return Fail("extension runs past the end of the chunk");
    }
    return true;
}

bool RwChunkReader::SkipExtension() {
    RwUInt32 length = 0;
    return Enter(rwID_EXTENSION, &length) && Skip(length);
}

bool RwChunkReader::Finish() {
    if (RwStreamGetPosition(m_stream) > m_end) {
        return Fail("read past the end of the chunk");
    }
    return Skip(Remaining());
}
