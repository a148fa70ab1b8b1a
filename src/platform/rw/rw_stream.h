#pragma once
// Byte streams over files (through the file-function table, so through the
// pack) and over memory, with the engine's chunk framing: every chunk starts
// with a 12-byte header {type, payload size, version stamp}, little-endian.

#include "platform/rw/rw_file_functions.h"
#include "platform/rw/rw_types.h"

enum RwStreamType : RwInt32 {
    rwNASTREAM = 0,
    rwSTREAMFILE = 1,      // data: RwFileHandle* of an open file (left open at close)
    rwSTREAMFILENAME = 2,  // data: const char* name, opened and closed by the stream
    rwSTREAMMEMORY = 3,    // data: const RwMemory* to read; null (or ignored) to write
};

enum RwStreamAccessType : RwInt32 {
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3,
};

struct RwMemory {
    RwUInt8* start;
    RwUInt32 length;
};

// Chunk types the engine's readers know.
enum RwCorePluginID : RwUInt32 {
    rwID_NAOBJECT = 0x00,
    rwID_STRUCT = 0x01,
    rwID_STRING = 0x02,
    rwID_EXTENSION = 0x03,
    rwID_CAMERA = 0x05,
    rwID_TEXTURE = 0x06,
    rwID_MATERIAL = 0x07,
    rwID_MATLIST = 0x08,
    rwID_ATOMICSECT = 0x09,
    rwID_PLANESECT = 0x0A,
    rwID_WORLD = 0x0B,
    rwID_SPLINE = 0x0C,
    rwID_MATRIX = 0x0D,
    rwID_FRAMELIST = 0x0E,
    rwID_GEOMETRY = 0x0F,
    rwID_CLUMP = 0x10,
    rwID_LIGHT = 0x12,
    rwID_ATOMIC = 0x14,
    rwID_TEXTURENATIVE = 0x15,
    rwID_TEXDICTIONARY = 0x16,
    rwID_GEOMETRYLIST = 0x1A,
    rwID_ANIMANIMATION = 0x1B,
    rwID_PITEXDICTIONARY = 0x23,
    rwID_UVANIMDICT = 0x2B,
};

struct RwChunkHeaderInfo {
    RwUInt32 type;
    RwUInt32 length;
    RwUInt32 version;
    RwUInt32 buildNum;
};

struct RwStream {
    RwStreamType type;
    RwStreamAccessType access;
    RwUInt32 position;  // bytes read, written or skipped since the open
    // File streams.
    RwFileHandle file;
    bool ownsFile;
    bool lengthKnown;
    RwUInt32 fileLength;
    // Memory streams.
    RwUInt8* memory;
    RwUInt32 memoryLength;
    RwUInt32 memoryCapacity;
};

// Version stamps: versions 0x34000..0x3FFFF may stand as they are; otherwise
// the stamp holds the version in bits 14..31 and a build number in bits 0..13.
RwUInt32 RwStreamEncodeVersionStamp(RwUInt32 version, RwUInt32 build);
void RwStreamDecodeVersionStamp(RwUInt32 stamp, RwUInt32* version, RwUInt32* build);
constexpr RwUInt32 rwLIBRARYBUILDNUMBER = 0x0001;

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data);
// For a memory stream opened to write, memoryOut (when given) receives the
// written bytes, which the caller frees with RwFree; otherwise they are freed.
bool RwStreamClose(RwStream* stream, RwMemory* memoryOut);

RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length);
RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length);
// Fails when the stream holds fewer bytes.
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset);
bool RwStreamIsAtEnd(RwStream* stream);
RwUInt32 RwStreamGetPosition(const RwStream* stream);
// False when the stream is known to hold fewer than `bytes` from now (a
// memory stream, or a file whose length the table could tell); a reader
// asks before it takes memory for what a size word claims.
bool RwStreamHolds(const RwStream* stream, RwUInt64 bytes);

// Little-endian arrays: numBytes is the byte count (a multiple of the element
// size); null when the stream holds fewer bytes.
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* out, RwUInt32 numBytes);
RwStream* RwStreamReadUInt32(RwStream* stream, RwUInt32* out, RwUInt32 numBytes);
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* out, RwUInt32 numBytes);
RwStream* RwStreamReadUInt16(RwStream* stream, RwUInt16* out, RwUInt32 numBytes);
RwStream* RwStreamReadReal(RwStream* stream, RwReal* out, RwUInt32 numBytes);
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* in, RwUInt32 numBytes);
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* in, RwUInt32 numBytes);

bool RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info);
bool RwStreamReadChunkHeader(RwStream* stream, RwUInt32* type, RwUInt32* length, RwUInt32* version,
                             RwUInt32* buildNum);
// Reads headers, skipping other chunks whole, until one of the type comes;
// the stream then stands at its payload. False at the end of the stream.
bool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut);
// Writes a header stamped with the current version.
RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length);

// True when a version lies in the range the readers accept.
bool RwStreamVersionSupported(RwUInt32 version);
