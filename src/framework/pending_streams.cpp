/*
 * Reads bytes from a file or a memory block through one stream object. RwStreamOpen allocates it;
 * RwStreamClose destroys it and, for a file, closes the handle. Reads and skips advance a position
 * counted from the open, and the word and chunk header readers go through RwStreamRead. When a
 * file's length can be learned at the open, it bounds later reads, skips and the end test.
 */
#include "framework/pending_streams.h"

#include "framework/heap_layer.h"
#include "platform/rw/rw_file_functions.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "streams are read in place");

struct RwStream {
    RwStreamType type = rwNASTREAM;
    std::uint32_t position = 0;
    RwFileHandle file = 0;
    bool lengthKnown = false;
    std::uint32_t fileLength = 0;
    const std::uint8_t* memory = nullptr;
    std::uint32_t memoryLength = 0;
};

namespace {

RwFileFunctions& Files() { return *RwOsGetFileInterface(); }

// Measures from the current offset to the end, then seeks back, so fileLength counts from the same
// zero as position. On failure lengthKnown stays false and callers rely on the file functions
// alone.
void LearnFileLength(RwStream* s) {
    RwFileFunctions& f = Files();
    if (!f.rwfseek || !f.rwftell) return;
    long here = f.rwftell(s->file);
    if (here < 0 || f.rwfseek(s->file, 0, SEEK_END) != 0) return;
    long end = f.rwftell(s->file);
    f.rwfseek(s->file, here, SEEK_SET);
    if (end >= here && end - here <= 0xFFFFFFFFl) {
        s->lengthKnown = true;
        s->fileLength = static_cast<std::uint32_t>(end - here);
    }
}

}  // namespace

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data) {
    if (access != rwSTREAMREAD || !data) return nullptr;
    void* memory = MemAllocRaw(sizeof(RwStream));
    if (!memory) return nullptr;
    auto* s = new (memory) RwStream{};
    s->type = type;
    if (type == rwSTREAMFILENAME) {
        RwFileFunctions& f = Files();
        if (f.rwfopen && f.rwfread && f.rwfclose) {
            s->file = f.rwfopen(static_cast<const char*>(data), "rb");
            if (s->file) {
                LearnFileLength(s);
                return s;
            }
        }
    } else if (type == rwSTREAMMEMORY) {
        const auto* block = static_cast<const RwMemory*>(data);
        // A null start is accepted only for an empty block.
        if (block->start || block->length == 0) {
            s->memory = block->start;
            s->memoryLength = block->length;
            return s;
        }
    }
    // An unsupported type or a failed file open ends here; placement new needs the explicit
    // destructor call before the raw free.
    s->~RwStream();
    MemFreeRaw(s);
    return nullptr;
}

bool RwStreamClose(RwStream* s, RwMemory*) {
    if (!s) return false;
    bool ok = true;
    // A memory block stays the caller's; the stream object is freed even when the file close
    // fails.
    if (s->type == rwSTREAMFILENAME) ok = Files().rwfclose(s->file) == 0;
    s->~RwStream();
    MemFreeRaw(s);
    return ok;
}

std::uint32_t RwStreamRead(RwStream* s, void* buffer, std::uint32_t length) {
    if (!s || length == 0) return 0;
    std::uint32_t got;
    if (s->type == rwSTREAMMEMORY) {
        std::uint32_t left = s->memoryLength - s->position;
        got = length < left ? length : left;
        if (got) std::memcpy(buffer, s->memory + s->position, got);
    } else {
        got = static_cast<std::uint32_t>(Files().rwfread(buffer, 1, length, s->file));
        // Capping the count keeps position at or below fileLength, so the unsigned subtractions
        // cannot wrap.
        if (s->lengthKnown && got > s->fileLength - s->position) got = s->fileLength - s->position;
    }
    s->position += got;
    return got;
}

RwStream* RwStreamSkip(RwStream* s, std::uint32_t offset) {
    if (!s) return nullptr;
    if (offset == 0) return s;
    if (s->type == rwSTREAMMEMORY) {
        // With 100 bytes and position 90, a skip of 20 fails and leaves position at 100; a file of
        // known length fails with position unchanged.
        if (offset > s->memoryLength - s->position) {
            s->position = s->memoryLength;
            return nullptr;
        }
        s->position += offset;
        return s;
    }
    if (s->lengthKnown && offset > s->fileLength - s->position) return nullptr;
    RwFileFunctions& f = Files();
    // Without a seek function, or when the offset could overflow a 32-bit long, the bytes are read
    // away instead: 600 go as 256, 256 and 88.
    if (f.rwfseek && offset <= 0x7FFFFFFFu) {
        if (f.rwfseek(s->file, static_cast<long>(offset), SEEK_CUR) != 0) return nullptr;
        s->position += offset;
        return s;
    }
    unsigned char scratch[256];
    while (offset > 0) {
        std::uint32_t step = offset < sizeof scratch ? offset : static_cast<std::uint32_t>(sizeof scratch);
        if (RwStreamRead(s, scratch, step) != step) return nullptr;
        offset -= step;
    }
    return s;
}

bool RwStreamIsAtEnd(RwStream* s) {
    if (!s) return true;
    if (s->type == rwSTREAMMEMORY) return s->position >= s->memoryLength;
    if (s->lengthKnown) return s->position >= s->fileLength;
    return Files().rwfeof && Files().rwfeof(s->file) != 0;
}

std::uint32_t RwStreamGetPosition(const RwStream* s) { return s ? s->position : 0; }

RwStream* RwStreamReadUInt32(RwStream* s, std::uint32_t* out, std::uint32_t numBytes) {
    // A short read fails but has already consumed its bytes.
    if (numBytes % 4 != 0 || RwStreamRead(s, out, numBytes) != numBytes) return nullptr;
    return s;
}

void RwStreamDecodeVersionStamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build) {
    // A stamp below 0x40000 is the version alone; 0x50007 splits into version 0x14 and build 7.
    if (stamp < 0x40000u) {
        *version = stamp;
        *build = 0;
    } else {
        *version = stamp >> 14;
        *build = stamp & 0x3FFFu;
    }
}

bool RwStreamReadChunkHeaderInfo(RwStream* s, RwChunkHeaderInfo* info) {
    std::uint32_t words[3];
    if (!RwStreamReadUInt32(s, words, sizeof words)) return false;
    info->type = words[0];
    info->length = words[1];
    RwStreamDecodeVersionStamp(words[2], &info->version, &info->buildNum);
    return true;
}
