#pragma once
// Attribute packets: what level data hands a level object. A packet is a
// sequence of 4-byte aligned records {u32 size, u32 id, payload}, where size
// is the distance to the next record and 0 marks the last record. Id
// 0x80000000 opens a section named by its NUL-terminated payload (the first
// record names the object's own class), 0x40000000 carries the object's
// 16-byte InstanceId, 0x20000000 is skipped by every reader, and any other
// id is an attribute number within the current section.

#include "framework/instance_id.h"

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kAttrSectionMarker = 0x80000000u;
constexpr std::uint32_t kAttrInstanceId = 0x40000000u;
constexpr std::uint32_t kAttrSkipped = 0x20000000u;
constexpr std::uint32_t kAttrRecordHeader = 8;

// A view of a packet's bytes. Readers walk only packets that Validate has
// accepted, so every record lies inside the bytes and ends before them.
struct AttributePacket {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;

    // False, with the reason, when a record is smaller than 8 bytes, not a
    // multiple of 4, runs past the end, a section name is not terminated
    // inside its record, an id record holds fewer than 16 bytes, or the
    // bytes end before the terminating record.
    bool Validate(const char** reason) const;
    // The first id record's id; false when there is none.
    bool FindInstanceId(InstanceId* out) const;
    // The class name (the first record's payload), or none when the first
    // record is not a section marker.
    const char* ClassName() const;
};

// A cursor over the attributes of one section of a packet.
class AttributeIterator {
public:
    AttributeIterator() = default;
    AttributeIterator(const AttributePacket& packet, const char* section) { Begin(packet, section); }

    void Begin(const AttributePacket& packet, const char* section);
    bool AtEnd() const;
    void Next();

    // The current record, its attribute number, and its payload.
    const std::uint8_t* Current() const { return m_current; }
    std::uint32_t Id() const;
    const std::uint8_t* Payload() const { return m_current + kAttrRecordHeader; }
    std::uint32_t PayloadSize() const;
    // Copies the payload into out when it holds at least n bytes.
    bool Read(void* out, std::size_t n) const;
    std::uint32_t ReadU32(std::uint32_t fallback = 0) const;
    float ReadFloat(float fallback = 0.0f) const;
    // The payload as a string when it is terminated inside the record.
    const char* ReadString() const;

private:
    void Seek(bool inSection);
    std::uint32_t SizeAt(const std::uint8_t* record) const;

    const std::uint8_t* m_current = nullptr;
    const std::uint8_t* m_end = nullptr;
    const char* m_section = nullptr;
};

// Reads a placement matrix attribute (64 bytes in the engine's matrix
// layout) of section "CSystemCommands" into out, and recomputes its type
// flags; false when the payload is short.
struct RwMatrix;
struct RwFrame;
constexpr const char* kSystemCommandsSection = "CSystemCommands";
constexpr std::uint32_t kAttrPlacementMatrix = 1;
bool ReadMatrixAttribute(const AttributeIterator& it, RwMatrix* out);
// The same into a frame's modelling matrix, and the frame marked for update.
bool SetFrameMatrixFromAttribute(RwFrame* frame, const AttributeIterator& it);
