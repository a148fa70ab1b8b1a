/*
 * Serialises command streams into byte vectors in memory. An object's records are first collected
 * in an AttributePacketWriter, whose Bytes() closes the packet; that packet is then handed to a
 * CommandStreamWriter method as payload. The command methods build their payload and pass through
 * Chunk to ChunkWithSize, which puts the header in front. Both writers append only, so the order
 * of calls is the order in the stream, and neither checks that the sequence makes sense.
 */
#include "cmdstream/command_stream_writer.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

// Shifting out the low byte first gives the same bytes on any host: 0x36003 becomes 03 60 03 00.
void CmdPut32(CmdBytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Copies the bit pattern instead of converting the number, so 1.0f goes out as 00 00 80 3F.
void CmdPutFloat(CmdBytes& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    CmdPut32(out, bits);
}

// The padding is measured on the whole of `out`, not on the string, so `out` must already be a
// multiple of 4 long for the string itself to fill whole words. From such a start, "abc" takes 4
// bytes, "abcd" 8 and an empty string 4.
void CmdPutPaddedString(CmdBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
}

// The size field counts the 8 header bytes and the padding: a 5-byte payload is padded to 8 and
// gets size 16. The real payload length is not stored. An empty payload still gives size 8, so no
// record made here can look like the terminator.
void AttributePacketWriter::Record(std::uint32_t id, const CmdBytes& payload) {
    std::size_t padded = (payload.size() + 3) & ~std::size_t{3};
    CmdPut32(m_bytes, static_cast<std::uint32_t>(8 + padded));
    CmdPut32(m_bytes, id);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    m_bytes.resize(m_bytes.size() + (padded - payload.size()), 0);
}

AttributePacketWriter& AttributePacketWriter::Section(const std::string& name) {
    CmdBytes p;
    CmdPutPaddedString(p, name);
    Record(kCmdAttrSection, p);
    return *this;
}

AttributePacketWriter& AttributePacketWriter::InstanceId(const CmdId16& id) {
    CmdBytes p;
    for (std::uint32_t w : id) CmdPut32(p, w);
    Record(kCmdAttrInstanceId, p);
    return *this;
}

AttributePacketWriter& AttributePacketWriter::Skipped(const CmdBytes& payload) {
    Record(kCmdAttrSkipped, payload);
    return *this;
}

// The number shares the id field with the section, instance id and skipped marks, so a number
// equal to one of those constants would produce that kind of record.
AttributePacketWriter& AttributePacketWriter::Attribute(std::uint32_t number, const CmdBytes& payload) {
    Record(number, payload);
    return *this;
}

AttributePacketWriter& AttributePacketWriter::U32(std::uint32_t number, std::uint32_t value) {
    CmdBytes p;
    CmdPut32(p, value);
    return Attribute(number, p);
}

AttributePacketWriter& AttributePacketWriter::Float(std::uint32_t number, float value) {
    CmdBytes p;
    CmdPutFloat(p, value);
    return Attribute(number, p);
}

AttributePacketWriter& AttributePacketWriter::String(std::uint32_t number, const std::string& text) {
    CmdBytes p;
    CmdPutPaddedString(p, text);
    return Attribute(number, p);
}

// `rows` holds three floats per row, with the position at indices 9 to 11. A fourth word completes
// each row, making 16 words; only the first row's carries the flags.
AttributePacketWriter& AttributePacketWriter::Matrix(std::uint32_t number, const std::array<float, 12>& rows,
                                                     std::uint32_t flags) {
    CmdBytes p;
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 3; ++i) CmdPutFloat(p, rows[static_cast<std::size_t>(row * 3 + i)]);
        CmdPut32(p, row == 0 ? flags : 0);
    }
    return Attribute(number, p);
}

// Adds no padding and leaves `sizeField` as given, so an odd-sized payload shifts every later
// record off its 4-byte boundary.
AttributePacketWriter& AttributePacketWriter::Raw(std::uint32_t sizeField, std::uint32_t id,
                                                  const CmdBytes& payload) {
    CmdPut32(m_bytes, sizeField);
    CmdPut32(m_bytes, id);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

// The terminator, a zero size and a zero id, goes onto a copy, so more records can be added
// afterwards and Bytes() called again.
CmdBytes AttributePacketWriter::Bytes() const {
    CmdBytes out = m_bytes;
    CmdPut32(out, 0);
    CmdPut32(out, 0);
    return out;
}

// Unlike packet strings, these are not padded, so the words after them can fall on any offset.
// With all four strings empty the block is 36 bytes.
CmdBytes EncodeResourceHeader(const ResourceHeaderSpec& h) {
    CmdBytes out;
    auto text = [&](const std::string& s) {
        if (s.empty()) {
            CmdPut32(out, 0);
            return;
        }
        CmdPut32(out, static_cast<std::uint32_t>(s.size() + 1));
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    };
    text(h.name);
    for (std::uint32_t w : h.id) CmdPut32(out, w);
    text(h.type);
    text(h.file);
    text(h.path);
    CmdPut32(out, h.keep);
    return out;
}

// The size field covers neither the 12-byte header nor any check against `payload`, which is
// appended whole whatever the field says.
CommandStreamWriter& CommandStreamWriter::ChunkWithSize(std::uint32_t id, std::uint32_t sizeField,
                                                        const CmdBytes& payload) {
    CmdPut32(m_bytes, id);
    CmdPut32(m_bytes, sizeField);
    CmdPut32(m_bytes, kCmdStreamVersionStamp);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

CommandStreamWriter& CommandStreamWriter::Chunk(std::uint32_t id, const CmdBytes& payload) {
    return ChunkWithSize(id, static_cast<std::uint32_t>(payload.size()), payload);
}

namespace {
CmdBytes Flagged(bool persistent, const CmdBytes& packet) {
    // Sized at once: growing an empty vector here trips a false g++ 12 warning.
    CmdBytes p(4 + packet.size());
    // The flag is a 32-bit little-endian word; its other three bytes are already zero from the
    // vector's construction.
    p[0] = persistent ? 1 : 0;
    std::copy(packet.begin(), packet.end(), p.begin() + 4);
    return p;
}
// One 24-byte id record and the 8-byte terminator, 32 bytes in all.
CmdBytes IdPacket(const CmdId16& id) { return AttributePacketWriter().InstanceId(id).Bytes(); }
}  // namespace

CommandStreamWriter& CommandStreamWriter::Reset() { return Chunk(1792, {}); }
// `packet` must already end with its terminator, as Bytes() returns it; none is added here.
CommandStreamWriter& CommandStreamWriter::CreateInstance(bool persistent, const CmdBytes& packet) {
    return Chunk(1796, Flagged(persistent, packet));
}
CommandStreamWriter& CommandStreamWriter::CreateInstanceB(bool persistent, const CmdBytes& packet) {
    return Chunk(1819, Flagged(persistent, packet));
}
CommandStreamWriter& CommandStreamWriter::SetAttributes(const CmdBytes& packet) { return Chunk(1797, packet); }
CommandStreamWriter& CommandStreamWriter::FrozenMode() { return Chunk(1798, {}); }
CommandStreamWriter& CommandStreamWriter::RunningMode() { return Chunk(1799, {}); }
CommandStreamWriter& CommandStreamWriter::StartSystem() { return Chunk(1803, {}); }
CommandStreamWriter& CommandStreamWriter::StopSystem() { return Chunk(1804, {}); }
CommandStreamWriter& CommandStreamWriter::DeleteInstance(const CmdId16& id) { return Chunk(1805, IdPacket(id)); }
CommandStreamWriter& CommandStreamWriter::DeleteAllInstances() { return Chunk(1806, {}); }

// The id is four bare words here, not a packet as in DeleteInstance.
CommandStreamWriter& CommandStreamWriter::UnloadResource(const CmdId16& id) {
    CmdBytes p;
    for (std::uint32_t w : id) CmdPut32(p, w);
    return Chunk(1807, p);
}

// The name is not padded: "abcd" makes a 5-byte payload, and the next chunk then starts off a
// 4-byte boundary.
CommandStreamWriter& CommandStreamWriter::SendEvent(const std::string& name) {
    CmdBytes p(name.begin(), name.end());
    p.push_back(0);
    return Chunk(1810, p);
}

CommandStreamWriter& CommandStreamWriter::LoadResource(const ResourceHeaderSpec& header) {
    return Chunk(1813, EncodeResourceHeader(header));
}

CommandStreamWriter& CommandStreamWriter::LoadResourceStreamed(const ResourceHeaderSpec& header, const CmdBytes& data,
                                                               std::uint32_t padding) {
    CmdBytes h = EncodeResourceHeader(header);
    CmdBytes p;
    CmdPut32(p, static_cast<std::uint32_t>(h.size()));
    p.insert(p.end(), h.begin(), h.end());
    CmdPut32(p, static_cast<std::uint32_t>(data.size()));
    p.insert(p.end(), data.begin(), data.end());
    // The padding is counted in the chunk size but not in the data length: 10 bytes of data with
    // padding 6 are still announced as 10.
    p.resize(p.size() + padding, 0);
    return Chunk(1814, p);
}

CommandStreamWriter& CommandStreamWriter::GameData(const CmdBytes& payload) { return Chunk(1817, payload); }

CommandStreamWriter& CommandStreamWriter::IgnoredPair(std::uint32_t a, std::uint32_t b) {
    CmdBytes p;
    CmdPut32(p, a);
    CmdPut32(p, b);
    return Chunk(1818, p);
}

// The leading count and each entry fill whole words, which keeps the string padding right: one
// entry "abcd" takes 4 + 8 + 4 = 16 bytes.
CommandStreamWriter& CommandStreamWriter::Preallocate(const std::vector<PreallocEntry>& entries) {
    CmdBytes p;
    CmdPut32(p, static_cast<std::uint32_t>(entries.size()));
    for (const PreallocEntry& e : entries) {
        CmdPutPaddedString(p, e.className);
        CmdPut32(p, e.count);
    }
    return Chunk(1820, p);
}

CommandStreamWriter& CommandStreamWriter::ClearLevel() { return Chunk(1821, {}); }
CommandStreamWriter& CommandStreamWriter::Discard(const CmdBytes& payload) { return Chunk(2047, payload); }
CommandStreamWriter& CommandStreamWriter::Raw(const CmdBytes& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// `error` is set only on failure. An existing file is emptied on opening, so a failed write can
// leave a partial one.
bool CommandStreamWriter::WriteFile(const std::string& path, std::string& error) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = m_bytes.empty() || std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    // fclose comes first in the condition so the file is closed even after a short write, and a
    // failure to flush buffered bytes also counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write all of " + path;
    return ok;
}
