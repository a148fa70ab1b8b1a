/*
 * Reads and writes chunked binary data over files or memory blocks through one RwStream.
 * RwStreamOpen sets up the source, RwStreamRead, RwStreamWrite and RwStreamSkip move its position,
 * and RwStreamClose frees it and settles who owns the memory or file. The typed readers and chunk
 * functions are built on those calls, so limits and failures are decided there. Position counts
 * from where the stream was opened, and a readable file's length is measured from the same point
 * when seeking is available. Finding a chunk only goes forward and leaves the stream at the
 * chunk's body.
 */
#include "platform/rw/rw_stream.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"

namespace {

RwFileFunctions& Files() {
    return *RwOsGetFileInterface();
}

// Open, close and read are required of the table before a file stream is made. Seek, tell, write
// and end-of-file may be null, and are tested where they are used.
bool FileTablePresent() {
    const RwFileFunctions& f = Files();
    return f.rwfopen != nullptr && f.rwfclose != nullptr && f.rwfread != nullptr;
}

// Measures what is left from the handle's present place, not the whole file, because position
// starts at 0 there: a handle at byte 100 of 1000 gets a fileLength of 900. If seek or tell is
// missing or fails, lengthKnown stays false and the other functions do without the length.
void LearnFileLength(RwStream* stream) {
    const RwFileFunctions& f = Files();
    stream->lengthKnown = false;
    if (f.rwfseek == nullptr || f.rwftell == nullptr) {
        return;
    }
    const long here = f.rwftell(stream->file);
    if (here < 0 || f.rwfseek(stream->file, 0, SEEK_END) != 0) {
        return;
    }
    const long end = f.rwftell(stream->file);
    // Goes back to the starting place, or the first read would begin at the end.
    f.rwfseek(stream->file, here, SEEK_SET);
    if (end >= here) {
        stream->lengthKnown = true;
        stream->fileLength = static_cast<RwUInt32>(end - here);
    }
}

// Makes room for extra bytes after position. The sum is 64-bit so that it cannot wrap, and a total
// over 32 bits is refused.
bool GrowMemory(RwStream* stream, RwUInt32 extra) {
    const RwUInt64 needed = static_cast<RwUInt64>(stream->position) + extra;
    if (needed > 0xFFFFFFFFu) {
        return false;
    }
    if (needed <= stream->memoryCapacity) {
        return true;
    }
    // Doubling keeps reallocations few: with position 200 and 400 more bytes, 256 grows to 1024.
    // The cap below still covers needed, which was checked against the same limit.
    RwUInt64 capacity = stream->memoryCapacity == 0 ? 256 : stream->memoryCapacity;
    while (capacity < needed) {
        capacity *= 2;
    }
    capacity = capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : capacity;
    auto* grown = static_cast<RwUInt8*>(RwRealloc(stream->memory, static_cast<std::size_t>(capacity),
                                                  rwMEMHINTDUR_EVENT));
    // On failure the stream keeps its old pointer and capacity.
    if (grown == nullptr) {
        return false;
    }
    stream->memory = grown;
    stream->memoryCapacity = static_cast<RwUInt32>(capacity);
    return true;
}

static_assert(std::endian::native == std::endian::little, "streams are read in place");

template <typename T>
RwStream* ReadLittleEndian(RwStream* stream, T* out, RwUInt32 numBytes) {
    // A count that is not a whole number of elements is refused before anything is read. A short
    // read fails too, but by then the position has moved.
    if (numBytes % sizeof(T) != 0 || RwStreamRead(stream, out, numBytes) != numBytes) {
        return nullptr;
    }
    // The host is little-endian, so the bytes are already in place.
    return stream;
}

}  // namespace

// Version goes above the low 14 bits and build into them; higher bits of build are dropped.
// Version 0x30000 with build 5 gives 0xC0000005.
RwUInt32 RwStreamEncodeVersionStamp(RwUInt32 version, RwUInt32 build) {
    return (version << 14) | (build & 0x3FFFu);
}

void RwStreamDecodeVersionStamp(RwUInt32 stamp, RwUInt32* version, RwUInt32* build) {
    // A stamp below 0x40000 is taken as a bare version without a build: 0x310 stays 0x310. An
    // encoded stamp reaches that bound from version 16 up, so smaller versions do not survive the
    // round trip.
    if (stamp < 0x40000u) {
        *version = stamp;
        *build = 0;
    } else {
        *version = stamp >> 14;
        *build = stamp & 0x3FFFu;
    }
}

// Both ends are included. The chunk readers pass versions on without applying this range, so it is
// for their caller to ask.
bool RwStreamVersionSupported(RwUInt32 version) {
    return version >= rwLIBRARYOLDESTVERSION && version <= rwLIBRARYCURRENTVERSION;
}

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data) {
    if (access == rwNASTREAMACCESS) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RwStream), rwMEMHINTDUR_FUNCTION);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* stream = new (memory) RwStream{};
    stream->type = type;
    stream->access = access;
    // What data points to depends on type: a name, a handle or an RwMemory. Refused cases break
    // out to the shared free at the end.
    switch (type) {
        case rwSTREAMFILENAME: {
            const char* name = static_cast<const char*>(data);
            if (name == nullptr || !FileTablePresent()) {
                break;
            }
            const char* mode = access == rwSTREAMREAD ? "rb" : access == rwSTREAMWRITE ? "wb" : "ab";
            stream->file = Files().rwfopen(name, mode);
            if (stream->file == 0) {
                break;
            }
            // Marks the file for RwStreamClose to close. A handle passed in by the caller is never
            // marked and stays open.
            stream->ownsFile = true;
            if (access == rwSTREAMREAD) {
                LearnFileLength(stream);
            }
            return stream;
        }
        case rwSTREAMFILE: {
            const auto* handle = static_cast<const RwFileHandle*>(data);
            if (handle == nullptr || *handle == 0 || !FileTablePresent()) {
                break;
            }
            stream->file = *handle;
            if (access == rwSTREAMREAD) {
                LearnFileLength(stream);
            }
            return stream;
        }
        case rwSTREAMMEMORY: {
            if (access == rwSTREAMREAD) {
                const auto* block = static_cast<const RwMemory*>(data);
                // A null start is accepted for an empty block only.
                if (block == nullptr || (block->start == nullptr && block->length != 0)) {
                    break;
                }
                // The block is borrowed: it must outlive the stream, and closing a read stream
                // does not free it.
                stream->memory = block->start;
                stream->memoryLength = block->length;
            }
            // For writing and appending data is ignored; the stream starts empty and the first
            // write allocates.
            return stream;
        }
        case rwNASTREAM:
            break;
    }
    RwFree(stream);
    return nullptr;
}

// The stream is freed even when closing the file fails, so it must not be used after a false
// result either.
bool RwStreamClose(RwStream* stream, RwMemory* memoryOut) {
    if (stream == nullptr) {
        return false;
    }
    bool ok = true;
    if (stream->type == rwSTREAMFILENAME && stream->ownsFile) {
        ok = Files().rwfclose(stream->file) == 0;
    } else if (stream->type == rwSTREAMMEMORY && stream->access != rwSTREAMREAD) {
        if (memoryOut != nullptr) {
            // Ownership of the written block passes to the caller. Its start is null if nothing
            // was written.
            memoryOut->start = stream->memory;
            memoryOut->length = stream->memoryLength;
        } else {
            RwFree(stream->memory);
        }
    }
    stream->~RwStream();
    RwFree(stream);
    return ok;
}

// Returns the bytes obtained, which may be fewer than asked; 0 also stands for a null stream or
// one not open for reading.
RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length) {
    if (stream == nullptr || stream->access != rwSTREAMREAD || length == 0) {
        return 0;
    }
    RwUInt32 got = 0;
    if (stream->type == rwSTREAMMEMORY) {
        // Cannot wrap, as reads and skips never take position past memoryLength.
        const RwUInt32 left = stream->memoryLength - stream->position;
        got = length < left ? length : left;
        // A stream over an empty block has no memory to copy from.
        if (got != 0) {
            std::memcpy(buffer, stream->memory + stream->position, got);
        }
    } else {
        got = static_cast<RwUInt32>(Files().rwfread(buffer, 1, length, stream->file));
        // Holds the stream to the length measured at opening, even if the file has grown since.
        // This keeps position at or below fileLength, which the subtractions here and in
        // RwStreamSkip rely on.
        if (stream->lengthKnown && got > stream->fileLength - stream->position) {
            got = stream->fileLength - stream->position;
        }
    }
    stream->position += got;
    return got;
}

RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length) {
    if (stream == nullptr || stream->access == rwSTREAMREAD) {
        return nullptr;
    }
    // An empty write succeeds before buffer is looked at.
    if (length == 0) {
        return stream;
    }
    if (stream->type == rwSTREAMMEMORY) {
        if (!GrowMemory(stream, length)) {
            return nullptr;
        }
        std::memcpy(stream->memory + stream->position, buffer, length);
        stream->position += length;
        if (stream->position > stream->memoryLength) {
            stream->memoryLength = stream->position;
        }
        return stream;
    }
    // A partial write counts as failure and leaves position where it was.
    if (Files().rwfwrite == nullptr || Files().rwfwrite(buffer, 1, length, stream->file) != length) {
        return nullptr;
    }
    stream->position += length;
    return stream;
}

RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset) {
    if (stream == nullptr || stream->access != rwSTREAMREAD) {
        return nullptr;
    }
    if (offset == 0) {
        return stream;
    }
    if (stream->type == rwSTREAMMEMORY) {
        // Skipping past the end of memory fails but moves to the end, whereas a file of known
        // length is left where it stands.
        if (offset > stream->memoryLength - stream->position) {
            stream->position = stream->memoryLength;
            return nullptr;
        }
        stream->position += offset;
        return stream;
    }
    // Checked before seeking, since a file seek beyond the end can succeed.
    if (stream->lengthKnown && offset > stream->fileLength - stream->position) {
        return nullptr;
    }
    // The limit keeps the offset within a 32-bit long; larger ones are read away below.
    if (Files().rwfseek != nullptr && offset <= 0x7FFFFFFFu) {
        if (Files().rwfseek(stream->file, static_cast<long>(offset), SEEK_CUR) != 0) {
            return nullptr;
        }
        stream->position += offset;
        return stream;
    }
    // No seek: read the bytes away.
    RwUInt8 scratch[256];
    RwUInt32 left = offset;
    while (left > 0) {
        const RwUInt32 step = left < sizeof scratch ? left : static_cast<RwUInt32>(sizeof scratch);
        // RwStreamRead advances position itself, so nothing is added here. An offset of 600 takes
        // steps of 256, 256 and 88.
        if (RwStreamRead(stream, scratch, step) != step) {
            return nullptr;
        }
        left -= step;
    }
    return stream;
}

// A null stream and a memory stream being written count as at the end.
bool RwStreamIsAtEnd(RwStream* stream) {
    if (stream == nullptr) {
        return true;
    }
    if (stream->type == rwSTREAMMEMORY) {
        return stream->access != rwSTREAMREAD || stream->position >= stream->memoryLength;
    }
    if (stream->lengthKnown) {
        return stream->position >= stream->fileLength;
    }
    // Without a known length the file function decides. The standard feof turns true only after a
    // read has run into the end, so a reader must still check its reads.
    return Files().rwfeof != nullptr && Files().rwfeof(stream->file) != 0;
}

RwUInt32 RwStreamGetPosition(const RwStream* stream) {
    return stream != nullptr ? stream->position : 0;
}

// Lets a loader check a size before allocating for it. The argument is 64-bit so that a count
// times an element size need not wrap on the way in.
bool RwStreamHolds(const RwStream* stream, RwUInt64 bytes) {
    if (stream == nullptr) {
        return bytes == 0;
    }
    if (stream->type == rwSTREAMMEMORY) {
        return bytes <= static_cast<RwUInt64>(stream->memoryLength - stream->position);
    }
    if (stream->lengthKnown) {
        const RwUInt32 left = stream->fileLength > stream->position ? stream->fileLength - stream->position : 0;
        return bytes <= left;
    }
    // With an unknown length this cannot rule the size out, so true is no promise that the read
    // will succeed.
    return true;
}

// In this and the other typed readers numBytes counts bytes, not elements: three values take 12,
// and 10 is refused.
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* out, RwUInt32 numBytes) {
    return ReadLittleEndian(stream, out, numBytes);
}
RwStream* RwStreamReadUInt32(RwStream* stream, RwUInt32* out, RwUInt32 numBytes) {
    return ReadLittleEndian(stream, out, numBytes);
}
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* out, RwUInt32 numBytes) {
    return ReadLittleEndian(stream, out, numBytes);
}
RwStream* RwStreamReadUInt16(RwStream* stream, RwUInt16* out, RwUInt32 numBytes) {
    return ReadLittleEndian(stream, out, numBytes);
}
RwStream* RwStreamReadReal(RwStream* stream, RwReal* out, RwUInt32 numBytes) {
    return ReadLittleEndian(stream, out, numBytes);
}

// Host order is already the stream's order, so the values are written as they lie in memory.
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* in, RwUInt32 numBytes) {
    return RwStreamWrite(stream, in, numBytes);
}
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* in, RwUInt32 numBytes) {
    return RwStreamWrite(stream, in, numBytes);
}

// Reads the 12 bytes of type, length and version stamp. On failure info is left untouched.
bool RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info) {
    RwUInt32 words[3];
    if (RwStreamReadUInt32(stream, words, sizeof words) == nullptr) {
        return false;
    }
    info->type = words[0];
    info->length = words[1];
    RwStreamDecodeVersionStamp(words[2], &info->version, &info->buildNum);
    return true;
}

// Null outputs are skipped, and none is written unless the whole header was read.
bool RwStreamReadChunkHeader(RwStream* stream, RwUInt32* type, RwUInt32* length, RwUInt32* version,
                             RwUInt32* buildNum) {
    RwChunkHeaderInfo info{};
    if (!RwStreamReadChunkHeaderInfo(stream, &info)) {
        return false;
    }
    if (type != nullptr) *type = info.type;
    if (length != nullptr) *length = info.length;
    if (version != nullptr) *version = info.version;
    if (buildNum != nullptr) *buildNum = info.buildNum;
    return true;
}

// Walks chunks on one level without looking inside them: a chunk of length 40 that does not match
// moves the stream on by 52 bytes with its header. After a failure the chunks passed over are
// behind the stream and cannot be searched again.
bool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut) {
    RwChunkHeaderInfo info{};
    while (RwStreamReadChunkHeaderInfo(stream, &info)) {
        if (info.type == type) {
            if (lengthOut != nullptr) *lengthOut = info.length;
            if (versionOut != nullptr) *versionOut = info.version;
            return true;
        }
        if (RwStreamSkip(stream, info.length) == nullptr) {
            return false;
        }
    }
    return false;
}

// Length is that of the body, without these 12 bytes. It must be known beforehand, as nothing here
// goes back to fill it in.
RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length) {
    const RwUInt32 words[3] = {type, length,
                               RwStreamEncodeVersionStamp(rwLIBRARYCURRENTVERSION, rwLIBRARYBUILDNUMBER)};
    return RwStreamWrite(stream, words, sizeof words);
}
