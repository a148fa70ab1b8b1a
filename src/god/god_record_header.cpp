/*
 * Decodes a record header from seven little-endian words in stream order. All bytes are read
 * first, so a short read leaves the output unchanged.
 */
#include "god/god_record_header.h"

bool GodReadRecordHeader(GodStream& stream, GodRecordHeader* out) {
    unsigned char b[kGodRecordHeaderSize];
    if (!stream.ReadExact(b, sizeof b)) return false;
    out->kind = GodLoadU32(b);
    out->length4 = GodLoadU32(b + 4);
    out->length = GodLoadU32(b + 8);
    out->flags = GodLoadU32(b + 12);
    out->id.first = GodLoadU32(b + 16);
    out->id.second = GodLoadU32(b + 20);
    out->fileKey = GodLoadU32(b + 24);
    return true;
}
