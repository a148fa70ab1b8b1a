/*
 * Serialises lists of entries into one byte payload, either with each entry's matrices inline or
 * with entries linked by offsets to blocks placed after them. WriteVisibilityTable reserves zeroed
 * space in a growing buffer, keeps the byte position, and fills a field in once its value is
 * known. Offsets stored in the payload count from its first byte, so 0 can stand for "none". The
 * same positions go into the caller's layout, which lets a field be found again without parsing.
 */
#include "rwwriter/visibility_writer.h"

#include <cmath>
#include <cstring>

namespace rwwriter {

namespace {

// The setters write into bytes that Reserve has already added and do not grow the buffer.
// Positions are handed round as offsets because a later Reserve may reallocate the vector and
// leave a pointer into it dangling.
class Buffer {
public:
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::uint32_t Reserve(std::uint32_t bytes) {
        const std::uint32_t at = Size();
        // The new bytes are zero, so fields and padding that nobody writes read as 0.
        m_bytes.resize(m_bytes.size() + bytes, 0);
        return at;
    }
    // Rounds the size up to a multiple of 16: 20 becomes (20 + 15) & ~15 = 32, and 32 stays 32.
    void Align16() { m_bytes.resize((m_bytes.size() + 15) & ~std::size_t{15}, 0); }
    void U32(std::uint32_t at, std::uint32_t v) { std::memcpy(&m_bytes[at], &v, 4); }
    void U16(std::uint32_t at, std::uint16_t v) { std::memcpy(&m_bytes[at], &v, 2); }
    void F32(std::uint32_t at, float v) { std::memcpy(&m_bytes[at], &v, 4); }
    void Raw(std::uint32_t at, const void* data, std::size_t size) { std::memcpy(&m_bytes[at], data, size); }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Fills the 64-byte entry except the words at 52 and 60, which the long form sets itself and the
// short form leaves zero.
void WriteEntryHeader(Buffer& out, std::uint32_t at, const VisibilityEntryDesc& entry, std::uint32_t count) {
    out.U32(at + 0, entry.cloneId);
    out.U32(at + 4, count);
    for (int i = 0; i < 4; ++i) out.F32(at + 8 + 4 * i, entry.ambient[i]);
    for (int i = 0; i < 4; ++i) out.F32(at + 24 + 4 * i, entry.lightColour[i]);
    for (int i = 0; i < 3; ++i) out.F32(at + 40 + 4 * i, entry.lightDirection[i]);
    out.U16(at + 56, static_cast<std::uint16_t>(entry.mode));
}

// Copies the matrices as they lie in memory, 64 bytes each; the caller must have reserved 64 *
// matrices.size() bytes at this position.
void WriteMatrices(Buffer& out, std::uint32_t at, const std::vector<RwMatrix>& matrices) {
    for (std::size_t i = 0; i < matrices.size(); ++i) out.Raw(at + static_cast<std::uint32_t>(64 * i), &matrices[i], 64);
}

// An instance block of lit records: header {n, 0, 0, 0}, then per instance
// the matrix (class word 0, inside) and the light direction in its axes.
void WriteInstanceBlock(Buffer& out, std::uint32_t at, const VisibilityEntryDesc& entry,
                        const std::vector<RwMatrix>& instances) {
    out.U32(at, static_cast<std::uint32_t>(instances.size()));
    const float* l = entry.lightDirection;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        // A record is 80 bytes: 64 of matrix, 12 of direction and 4 left zero. Behind the 16-byte
        // header, instance 2 starts at at + 16 + 160 = at + 176.
        const std::uint32_t r = at + 16 + static_cast<std::uint32_t>(80 * i);
        RwMatrix m = instances[i];
        m.pad3 = 0;
        out.Raw(r, &m, 64);
        // The dot product with each axis expresses the light direction in the instance's axes, but
        // a scaled axis scales its component too. With all axes scaled by 2, (0, -1, 0) becomes
        // (0, -2, 0), and dividing by the length 2 restores (0, -1, 0).
        float local[3] = {m.right.x * l[0] + m.right.y * l[1] + m.right.z * l[2],
                          m.up.x * l[0] + m.up.y * l[1] + m.up.z * l[2],
                          m.at.x * l[0] + m.at.y * l[1] + m.at.z * l[2]};
        const float length = std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
        for (int k = 0; k < 3; ++k) out.F32(r + 64 + 4 * k, length > 0.0f ? local[k] / length : 0.0f);
    }
}

// Appends a 16-byte head with the item count, then the items, and returns the head's offset.
// Console chain items are only reserved as zeroed blocks; 3888 is 243 * 16, so what follows stays
// aligned.
std::uint32_t WriteItemList(Buffer& out, std::uint32_t version, const VisibilityEntryDesc& entry,
                            VisibilityEntryLayout& layout) {
    const std::uint32_t list = out.Reserve(16);
    out.U32(list, static_cast<std::uint32_t>(entry.items.size()));
    // 0 means no earlier item. A real item cannot lie at 0, since the list head is in front of it.
    std::uint32_t previous = 0;
    for (const VisibilityItemDesc& item : entry.items) {
        if (version == kVisibilityDmaChains) {
            layout.items.push_back(out.Reserve(kVisibilityDmaChainBytes));
            continue;
        }
        // Size of the instance block in 16-byte units: one for its header and five per 80-byte
        // record. Two instances give n = 11 and a reservation of 32 + 176 = 208 bytes.
        const std::uint32_t n = 1 + 5 * static_cast<std::uint32_t>(item.instances.size());
        const std::uint32_t at = out.Reserve(32 + 16 * n);
        WriteInstanceBlock(out, at + 32, entry, item.instances);
        const std::uint32_t sphere = out.Reserve(16);
        out.F32(sphere, item.sphere.center.x);
        out.F32(sphere + 4, item.sphere.center.y);
        out.F32(sphere + 8, item.sphere.center.z);
        out.F32(sphere + 12, item.sphere.radius);
        out.U32(at + 4, sphere);
        out.U16(at + 16, static_cast<std::uint16_t>(n));
        // Links the earlier item to this one; the last item's link stays 0.
        if (previous != 0) out.U32(previous + 8, at);
        previous = at;
        layout.items.push_back(at);
    }
    return list;
}

}  // namespace

RwMatrix InstanceMatrix(const RwV3d& position, const RwV3d& scale) {
    RwMatrix m{};
    m.right = {scale.x, 0, 0};
    m.up = {0, scale.y, 0};
    m.at = {0, 0, scale.z};
    m.pos = position;
    // Only a scale of exactly 1 on all three axes keeps them unit length, so any other scale
    // leaves the type flags 0.
    m.flags = scale.x == 1 && scale.y == 1 && scale.z == 1 ? static_cast<RwUInt32>(rwMATRIXTYPEORTHONORMAL) : 0u;
    return m;
}

std::vector<std::uint8_t> WriteVisibilityTable(const VisibilityTableDesc& table, VisibilityLayout* layout) {
    VisibilityLayout local;
    // Without a caller's layout a local one takes its place, so the code below can record
    // positions unconditionally.
    VisibilityLayout& where = layout != nullptr ? *layout : local;
    where = VisibilityLayout{};
    Buffer out;
    // The long form stores the version in front of the count. A version up to 65536 selects the
    // short form and is not written at all.
    const bool longForm = table.version > 65536;
    const auto n = static_cast<std::uint32_t>(table.lists.size());
    if (longForm) {
        out.U32(out.Reserve(4), table.version);
    }
    where.countOffset = out.Reserve(4);
    out.U32(where.countOffset, n);
    where.listTableOffset = out.Reserve(4 * n);
    out.Align16();
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::vector<VisibilityEntryDesc>& entries = table.lists[k];
        const std::uint32_t listOffset = out.Size();
        out.U32(where.listTableOffset + 4 * k, listOffset);
        where.listOffsets.push_back(listOffset);
        where.entries.emplace_back();
        std::vector<VisibilityEntryLayout>& placed = where.entries.back();
        // Short form: an entry's matrices follow it directly, so its size comes from its count,
        // for example 64 + 2 * 64 = 192 bytes for two matrices.
        if (!longForm) {
            for (const VisibilityEntryDesc& entry : entries) {
                const auto count = static_cast<std::uint32_t>(entry.matrices.size());
                const std::uint32_t at = out.Reserve(kVisibilityEntryBytes + 64 * count);
                WriteEntryHeader(out, at, entry, count);
                WriteMatrices(out, at + kVisibilityEntryBytes, entry.matrices);
                placed.push_back(VisibilityEntryLayout{at, 0, {}});
            }
            out.Reserve(kVisibilityEntryBytes);  // the end of the list
            continue;
        }
        // All entries of the list are reserved before their data, one more than asked for, so that
        // the link to the next entry is known when an entry is written. The extra one stays zero
        // and ends the list.
        for (std::size_t e = 0; e <= entries.size(); ++e) {
            placed.push_back(VisibilityEntryLayout{out.Reserve(kVisibilityEntryBytes), 0, {}});
        }
        const std::uint32_t terminator = placed.back().offset;
        placed.pop_back();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const VisibilityEntryDesc& entry = entries[e];
            VisibilityEntryLayout& slot = placed[e];
            std::uint32_t count = 0;
            if (entry.mode == 0) {
                count = static_cast<std::uint32_t>(entry.matrices.size());
                // An entry without matrices keeps a data offset of 0.
                if (count > 0) {
                    slot.dataOffset = out.Reserve(64 * count);
                    WriteMatrices(out, slot.dataOffset, entry.matrices);
                }
            } else if (!entry.items.empty()) {
                slot.dataOffset = WriteItemList(out, table.version, entry, slot);
                // For a lit entry the count is the number of instances over all its items, not the
                // number of items.
                for (const VisibilityItemDesc& item : entry.items) count += static_cast<std::uint32_t>(item.instances.size());
            }
            WriteEntryHeader(out, slot.offset, entry, count);
            out.U32(slot.offset + 52, slot.dataOffset);
            // The last entry links to the zeroed terminator. An empty list consists of the
            // terminator alone, and its list offset points there.
            out.U32(slot.offset + 60, e + 1 < entries.size() ? placed[e + 1].offset : terminator);
        }
    }
    return out.Take();
}

}  // namespace rwwriter
