#pragma once
// Writing system command streams (GLOBAL.DFF, LEVEL.DFF, GODDATA.DFF) on
// the host: chunks {u32 command id, u32 payload size, u32 version stamp,
// payload}, little-endian, one after another with no file header; and the
// attribute packets and resource header blocks inside them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using CmdBytes = std::vector<std::uint8_t>;
using CmdId16 = std::array<std::uint32_t, 4>;

// The version stamp the writer puts in every chunk header (library version
// 0x36003, build 1).
constexpr std::uint32_t kCmdStreamVersionStamp = (0x36003u << 14) | 1u;

// An attribute packet, record by record. Every record is padded to a
// multiple of 4 bytes; Bytes() ends the packet with its terminating record.
class AttributePacketWriter {
public:
    // Opens a section (the first one names the object's class).
    AttributePacketWriter& Section(const std::string& name);
    AttributePacketWriter& InstanceId(const CmdId16& id);
    // A record that every reader skips.
    AttributePacketWriter& Skipped(const CmdBytes& payload);
    AttributePacketWriter& Attribute(std::uint32_t number, const CmdBytes& payload);
    AttributePacketWriter& U32(std::uint32_t number, std::uint32_t value);
    AttributePacketWriter& Float(std::uint32_t number, float value);
    AttributePacketWriter& String(std::uint32_t number, const std::string& text);
    // A 64-byte matrix {right, flags, up, pad, at, pad, pos, pad}.
    AttributePacketWriter& Matrix(std::uint32_t number, const std::array<float, 12>& rows, std::uint32_t flags);
    // A record with any id and size field, for malformed fixtures.
    AttributePacketWriter& Raw(std::uint32_t sizeField, std::uint32_t id, const CmdBytes& payload);

    CmdBytes Bytes() const;
    // The records without the terminator.
    const CmdBytes& Records() const { return m_bytes; }

private:
    void Record(std::uint32_t id, const CmdBytes& payload);
    CmdBytes m_bytes;
};

constexpr std::uint32_t kCmdAttrSection = 0x80000000u;
constexpr std::uint32_t kCmdAttrInstanceId = 0x40000000u;
constexpr std::uint32_t kCmdAttrSkipped = 0x20000000u;

// A resource header block of commands 1813 and 1814. Each string is
// written with its terminating NUL and its length counts it; an empty
// string is written with length 0.
struct ResourceHeaderSpec {
    std::string name;
    CmdId16 id{};
    std::string type;
    std::string file;
    std::string path;
    std::uint32_t keep = 0;
};
CmdBytes EncodeResourceHeader(const ResourceHeaderSpec& header);

struct PreallocEntry {
    std::string className;
    std::uint32_t count;
};

class CommandStreamWriter {
public:
    // Any chunk: the building block of the commands below.
    CommandStreamWriter& Chunk(std::uint32_t id, const CmdBytes& payload);
    // A chunk whose size field says something else than its payload's size.
    CommandStreamWriter& ChunkWithSize(std::uint32_t id, std::uint32_t sizeField, const CmdBytes& payload);

    CommandStreamWriter& Reset();                                                  // 1792
    CommandStreamWriter& CreateInstance(bool persistent, const CmdBytes& packet);  // 1796
    CommandStreamWriter& CreateInstanceB(bool persistent, const CmdBytes& packet); // 1819
    CommandStreamWriter& SetAttributes(const CmdBytes& packet);                   // 1797
    CommandStreamWriter& FrozenMode();                                             // 1798
    CommandStreamWriter& RunningMode();                                            // 1799
    CommandStreamWriter& StartSystem();                                            // 1803
    CommandStreamWriter& StopSystem();                                             // 1804
    CommandStreamWriter& DeleteInstance(const CmdId16& id);                        // 1805
    CommandStreamWriter& DeleteAllInstances();                                     // 1806
    CommandStreamWriter& UnloadResource(const CmdId16& id);                        // 1807
    CommandStreamWriter& SendEvent(const std::string& name);                       // 1810
    CommandStreamWriter& LoadResource(const ResourceHeaderSpec& header);           // 1813
    // 1814; `padding` zero bytes follow the data inside the payload.
    CommandStreamWriter& LoadResourceStreamed(const ResourceHeaderSpec& header, const CmdBytes& data,
                                              std::uint32_t padding = 0);
    CommandStreamWriter& GameData(const CmdBytes& payload);                        // 1817
    CommandStreamWriter& IgnoredPair(std::uint32_t a, std::uint32_t b);            // 1818
    CommandStreamWriter& Preallocate(const std::vector<PreallocEntry>& entries);   // 1820
    CommandStreamWriter& ClearLevel();                                             // 1821
    CommandStreamWriter& Discard(const CmdBytes& payload);                         // 2047
    // Bytes outside any chunk: the nested records that follow a game data
    // record's chunk.
    CommandStreamWriter& Raw(const CmdBytes& bytes);

    const CmdBytes& Bytes() const { return m_bytes; }
    // False with a message when the file cannot be written.
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    CmdBytes m_bytes;
};

// Little-endian helpers shared by the writers.
void CmdPut32(CmdBytes& out, std::uint32_t value);
void CmdPutFloat(CmdBytes& out, float value);
// The string, its NUL, and zero bytes up to a multiple of 4.
void CmdPutPaddedString(CmdBytes& out, const std::string& text);
