#pragma once
// The engine's byte streams as the framework reads them: file streams through
// the file-function table (so through the pack) and memory streams, with the
// 12-byte chunk header {type, payload size, version stamp}. The engine
// stand-in is bringing the full stream module with these same names and
// forms; until it lands, this read-only subset stands in for it.

#include <cstdint>

struct RwStream;

enum RwStreamType : std::int32_t {
    rwNASTREAM = 0,
    rwSTREAMFILE = 1,
    rwSTREAMFILENAME = 2,  // data: const char* name, opened and closed by the stream
    rwSTREAMMEMORY = 3,    // data: const RwMemory* to read
};

enum RwStreamAccessType : std::int32_t {
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3,
};

struct RwMemory {
    std::uint8_t* start;
    std::uint32_t length;
};

struct RwChunkHeaderInfo {
    std::uint32_t type;
    std::uint32_t length;
    std::uint32_t version;
    std::uint32_t buildNum;
};

// Read access only; none when the file cannot be opened.
RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data);
bool RwStreamClose(RwStream* stream, RwMemory* memoryOut);
// The number of bytes read (fewer at the end of the stream).
std::uint32_t RwStreamRead(RwStream* stream, void* buffer, std::uint32_t length);
// Fails when the stream holds fewer bytes.
RwStream* RwStreamSkip(RwStream* stream, std::uint32_t offset);
bool RwStreamIsAtEnd(RwStream* stream);
// Bytes read or skipped since the open.
std::uint32_t RwStreamGetPosition(const RwStream* stream);
// Little-endian words; none when the stream holds fewer bytes.
RwStream* RwStreamReadUInt32(RwStream* stream, std::uint32_t* out, std::uint32_t numBytes);
// False when the stream holds fewer than 12 bytes.
bool RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info);
void RwStreamDecodeVersionStamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build);
