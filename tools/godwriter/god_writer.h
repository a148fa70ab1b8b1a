#pragma once
// Writes game object database record streams: 28-byte record headers,
// bodies word by word, and record groups with their nested records. All
// words little-endian. Header-only, so that commands use it without the
// writer library; the bodies of each record type are in god_records.h.

#include "god/god_id.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using GodBytes = std::vector<std::uint8_t>;

// The id of a '+'-separated key.
inline GodID GodKey(const std::string& key) { return GodNameToId(key.c_str()); }

inline void GodPut32(GodBytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds a body word by word.
class GodBody {
public:
    GodBody& U32(std::uint32_t value) {
        GodPut32(m_bytes, value);
        return *this;
    }
    GodBody& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    GodBody& F32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    GodBody& Id(GodID id) { return U32(id.first).U32(id.second); }
    // A reference entry: kind in the top five bits, lowBits in the rest.
    GodBody& Ref(std::uint32_t kind, GodID id, std::uint32_t lowBits = 0) {
        return U32(kind << 27 | (lowBits & 0x07FFFFFF)).Id(id);
    }
    // The characters, without a terminator.
    GodBody& Text(const std::string& text) {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    GodBody& Bytes(const GodBytes& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const GodBytes& Data() const { return m_bytes; }
    operator GodBytes() const { return m_bytes; }

private:
    GodBytes m_bytes;
};

// One record and the records nested after it.
struct GodRecordTree {
    GodID id;
    GodBytes body;
    std::vector<GodRecordTree> nested;
    std::uint32_t kind = 0;                  // word 0: the enclosing command's kind
    std::optional<std::uint32_t> length;     // word 8; default 28 + body
    std::optional<std::uint32_t> length4;    // word 4; default the same as word 8
    std::optional<std::uint32_t> groupCount; // flags bits 12 to 20; default 1 + nested
    std::uint32_t variant = 0;               // flags bits 27 to 31
    std::uint32_t fileKey = 0;

    GodRecordTree() = default;
    GodRecordTree(GodID recordId, GodBytes recordBody) : id(recordId), body(std::move(recordBody)) {}

    GodRecordTree& Nest(GodRecordTree child) {
        nested.push_back(std::move(child));
        return *this;
    }
};

constexpr std::uint32_t kGodWriterHeaderSize = 28;

inline void GodWriteHeader(GodBytes& out, std::uint32_t kind, std::uint32_t length4, std::uint32_t length,
                           std::uint32_t flags, GodID id, std::uint32_t fileKey) {
    for (std::uint32_t w : {kind, length4, length, flags, id.first, id.second, fileKey}) GodPut32(out, w);
}

// The record, its body, then each nested record in order.
inline void GodWriteRecord(const GodRecordTree& record, GodBytes& out) {
    std::uint32_t length = record.length.value_or(kGodWriterHeaderSize + static_cast<std::uint32_t>(record.body.size()));
    std::uint32_t count = record.groupCount.value_or(1 + static_cast<std::uint32_t>(record.nested.size()));
    std::uint32_t flags = (count & 0x1FF) << 12 | (record.variant & 0x1F) << 27;
    GodWriteHeader(out, record.kind, record.length4.value_or(length), length, flags, record.id, record.fileKey);
    out.insert(out.end(), record.body.begin(), record.body.end());
    for (const GodRecordTree& child : record.nested) GodWriteRecord(child, out);
}

inline GodBytes GodWriteRecords(const std::vector<GodRecordTree>& records) {
    GodBytes out;
    for (const GodRecordTree& r : records) GodWriteRecord(r, out);
    return out;
}

// A database record set of the game data command: a count, then the records.
inline GodBytes GodWriteRecordSet(const std::vector<GodRecordTree>& records) {
    GodBytes out;
    GodPut32(out, static_cast<std::uint32_t>(records.size()));
    for (const GodRecordTree& r : records) GodWriteRecord(r, out);
    return out;
}

