/*
 * Checks and walks packets of size-prefixed records, and reads typed values out of them. Validate
 * has to accept a packet first, because the other readers follow its record sizes and names with
 * few checks of their own. An AttributeIterator then visits the attributes of one named section:
 * Begin and Next move it through Seek, and the Read methods copy from the record it stands on.
 */
#include "framework/attribute_packet.h"

#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"

#include <cstring>

namespace {

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool AttributePacket::Validate(const char** reason) const {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    std::uint32_t at = 0;
    for (;;) {
        // at never passes size, since each accepted record fits in the bytes left, so size - at
        // does not wrap.
        if (size - at < 4 || at > size) return fail("the packet ends before its last record");
        std::uint32_t recordSize = Load32(data + at);
        if (recordSize == 0) return true;
        // Together with the check against the end below, this makes the id readable; it also makes
        // at advance on every pass, so the loop ends.
        if (recordSize < kAttrRecordHeader) return fail("a record is smaller than its 8-byte header");
        if (recordSize % 4 != 0) return fail("a record size is not a multiple of 4");
        if (recordSize > size - at) return fail("a record runs past the end of the packet");
        std::uint32_t id = Load32(data + at + 4);
        const std::uint8_t* payload = data + at + kAttrRecordHeader;
        std::uint32_t payloadSize = recordSize - kAttrRecordHeader;
        if (id == kAttrSectionMarker && !std::memchr(payload, 0, payloadSize))
            return fail("a section name is not terminated inside its record");
        if (id == kAttrInstanceId && payloadSize < sizeof(InstanceId))
            return fail("an id record holds fewer than 16 bytes");
        // In a 20-byte packet with one 16-byte record, at moves to 16, and the last 4 bytes must
        // hold the terminating 0.
        at += recordSize;
    }
}

bool AttributePacket::FindInstanceId(InstanceId* out) const {
    // A terminator in the last 4 bytes ends the loop through this condition: at 16 of 20 bytes, 16
    // + 8 exceeds the size.
    for (std::uint32_t at = 0; at + kAttrRecordHeader <= size;) {
        std::uint32_t recordSize = Load32(data + at);
        if (recordSize == 0) return false;
        if (Load32(data + at + 4) == kAttrInstanceId) {
            std::memcpy(out->words, data + at + kAttrRecordHeader, sizeof out->words);
            return true;
        }
        at += recordSize;
    }
    return false;
}

const char* AttributePacket::ClassName() const {
    if (size < kAttrRecordHeader || Load32(data) < kAttrRecordHeader) return nullptr;
    if (Load32(data + 4) != kAttrSectionMarker) return nullptr;
    return reinterpret_cast<const char*>(data + kAttrRecordHeader);
}

// A default-constructed iterator has both pointers null, so it counts as being at its end too.
std::uint32_t AttributeIterator::SizeAt(const std::uint8_t* record) const {
    // Past the bytes counts as the end (a validated packet never gets there).
    if (m_end - record < static_cast<std::ptrdiff_t>(kAttrRecordHeader)) return 0;
    return Load32(record);
}

void AttributeIterator::Begin(const AttributePacket& packet, const char* section) {
    m_current = packet.data;
    m_end = packet.data + packet.size;
    // Only the pointer is kept, so the section name must outlive the iterator, as must the
    // packet's bytes.
    m_section = section;
    Seek(false);
}

// Stops at the next attribute of the section, or at the end. inSection says whether the walk
// starts inside the section: Begin passes false, Next passes true. Each marker decides anew, so a
// section that appears twice is read as one: over A, 5, B, 1, A, 7 a cursor for A visits 5 and
// then 7.
void AttributeIterator::Seek(bool inSection) {
    while (std::uint32_t recordSize = SizeAt(m_current)) {
        std::uint32_t id = Load32(m_current + 4);
        if (id == kAttrSectionMarker) {
            inSection = m_section && std::strcmp(reinterpret_cast<const char*>(Payload()), m_section) == 0;
        } else if (id != kAttrInstanceId && id != kAttrSkipped && inSection) {
            return;
        }
        m_current += recordSize;
    }
}

bool AttributeIterator::AtEnd() const { return SizeAt(m_current) == 0; }

void AttributeIterator::Next() {
    if (AtEnd()) return;
    m_current += SizeAt(m_current);
    Seek(true);
}

// An attribute may itself be numbered 0, so AtEnd is the test for the end.
std::uint32_t AttributeIterator::Id() const { return AtEnd() ? 0 : Load32(m_current + 4); }

std::uint32_t AttributeIterator::PayloadSize() const { return AtEnd() ? 0 : SizeAt(m_current) - kAttrRecordHeader; }

bool AttributeIterator::Read(void* out, std::size_t n) const {
    if (AtEnd() || PayloadSize() < n) return false;
    std::memcpy(out, Payload(), n);
    return true;
}

std::uint32_t AttributeIterator::ReadU32(std::uint32_t fallback) const {
    std::uint32_t v;
    return Read(&v, sizeof v) ? v : fallback;
}

float AttributeIterator::ReadFloat(float fallback) const {
    float v;
    return Read(&v, sizeof v) ? v : fallback;
}

const char* AttributeIterator::ReadString() const {
    if (AtEnd() || !std::memchr(Payload(), 0, PayloadSize())) return nullptr;
    return reinterpret_cast<const char*>(Payload());
}

// Neither the id nor the section is checked here; the caller has to place the iterator on a matrix
// record first.
bool ReadMatrixAttribute(const AttributeIterator& it, RwMatrix* out) {
    static_assert(sizeof(RwMatrix) == 64);
    if (!it.Read(out, sizeof(RwMatrix))) return false;
    RwMatrixOptimize(out, nullptr);
    return true;
}

bool SetFrameMatrixFromAttribute(RwFrame* frame, const AttributeIterator& it) {
    RwMatrix m;
    // The matrix is read into a local first, so a short payload leaves the frame as it was.
    if (!frame || !ReadMatrixAttribute(it, &m)) return false;
    *RwFrameGetMatrix(frame) = m;
    RwFrameUpdateObjects(frame);
    return true;
}
