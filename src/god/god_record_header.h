#pragma once
// The 28-byte header before every database record in a stream.

#include "god/god_id.h"
#include "god/god_stream.h"

#include <cstdint>

constexpr std::uint32_t kGodRecordHeaderSize = 28;

struct GodRecordHeader {
    std::uint32_t kind = 0;     // the enclosing command record's kind; not the database's
    std::uint32_t length4 = 0;  // the record length as a few types read it
    std::uint32_t length = 0;   // header and body, nested records not included
    std::uint32_t flags = 0;
    GodID id;
    std::uint32_t fileKey = 0;  // non-zero: the record's engine data may be shared

    // This record and the records nested after it.
    std::uint32_t GroupCount() const { return (flags >> 12) & 0x1FF; }
    std::uint32_t VariantKind() const { return flags >> 27; }
    bool HasValidLength() const { return length >= kGodRecordHeaderSize; }
    std::uint32_t BodyLength() const { return HasValidLength() ? length - kGodRecordHeaderSize : 0; }
    // The body length from the word at offset 4, which some types read.
    std::uint32_t BodyLength4() const { return length4 >= kGodRecordHeaderSize ? length4 - kGodRecordHeaderSize : 0; }
};

// False when fewer than 28 bytes remain.
bool GodReadRecordHeader(GodStream& stream, GodRecordHeader* out);
