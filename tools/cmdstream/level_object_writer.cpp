/*
 * Turns typed values into payload bytes and files them under numbered attributes of one packet.
 * The typed calls end in Own, In or Trigger, which pick the section through Enter before adding
 * the attribute; the placement and spline calls do the same for the system section. m_section
 * remembers the section opened last, so neighbouring calls for one section share a single opening,
 * and attributes are handed to the packet in call order.
 */
#include "cmdstream/level_object_writer.h"

namespace {

constexpr const char* kTriggerSection = "Trigger";
constexpr const char* kSystemSection = "CSystemCommands";

void PutId(CmdBytes& out, const CmdGodId& id) {
    CmdPut32(out, id[0]);
    CmdPut32(out, id[1]);
}

}  // namespace

CmdBytes GodIdPayload(const CmdGodId& id) {
    CmdBytes out;
    PutId(out, id);
    return out;
}

CmdBytes MessageListPayload(const std::vector<CmdMessageEntry>& entries, std::int64_t countField) {
    CmdBytes out;
    // A negative countField means the real size. Zero or more is written as given and leaves the
    // entries alone: 5 with two entries writes a count of 5 followed by just those two.
    CmdPut32(out, countField >= 0 ? static_cast<std::uint32_t>(countField) : static_cast<std::uint32_t>(entries.size()));
    for (const CmdMessageEntry& e : entries) {
        PutId(out, e.message);
        CmdPut32(out, static_cast<std::uint32_t>(e.parameter));
    }
    return out;
}

CmdBytes FilterListPayload(const std::vector<CmdFilterEntry>& entries, std::int64_t countField) {
    CmdBytes out;
    // The same count rule as in MessageListPayload; each entry here is two ids, so four words.
    CmdPut32(out, countField >= 0 ? static_cast<std::uint32_t>(countField) : static_cast<std::uint32_t>(entries.size()));
    for (const CmdFilterEntry& e : entries) {
        PutId(out, e.category);
        PutId(out, e.value);
    }
    return out;
}

CmdBytes SoundBankListPayload(const std::vector<CmdSoundBankEntry>& entries, const std::vector<CmdGodId>& loops) {
    CmdBytes out;
    CmdPut32(out, static_cast<std::uint32_t>(entries.size()));
    for (const CmdSoundBankEntry& e : entries) {
        PutId(out, e.id);
        // Sixteen zero bytes bring the entry to its 32: 8 for the id, 16 here, 4 for the slot and
        // 4 for the bank.
        out.insert(out.end(), 16, 0);
        CmdPut32(out, static_cast<std::uint32_t>(e.slot));
        CmdPut32(out, e.bank);  // the bank number, then two unread bytes
    }
    // No count precedes the loop ids; the one at the front covers the entries alone.
    for (const CmdGodId& loop : loops) PutId(out, loop);
    return out;
}

// m_section starts as the class name because the body opens that section at once. The first Own
// call then adds to it instead of opening it a second time.
LevelObjectWriter::LevelObjectWriter(const std::string& className, const CmdId16& instance)
    : m_className(className), m_section(className) {
    m_packet.Section(className).InstanceId(instance);
}

void LevelObjectWriter::Enter(const std::string& section) {
    // Only the latest section is remembered, so the calls Own, Trigger, Own open the class section
    // twice. Grouping calls by section avoids that.
    if (section == m_section) return;
    m_packet.Section(section);
    m_section = section;
}

LevelObjectWriter& LevelObjectWriter::In(const std::string& section, std::uint32_t number, const CmdBytes& payload) {
    Enter(section);
    m_packet.Attribute(number, payload);
    return *this;
}
LevelObjectWriter& LevelObjectWriter::InU32(const std::string& section, std::uint32_t number, std::uint32_t value) {
    CmdBytes b;
    CmdPut32(b, value);
    return In(section, number, b);
}
LevelObjectWriter& LevelObjectWriter::InFloat(const std::string& section, std::uint32_t number, float value) {
    CmdBytes b;
    CmdPutFloat(b, value);
    return In(section, number, b);
}

LevelObjectWriter& LevelObjectWriter::Own(std::uint32_t number, const CmdBytes& payload) {
    // m_className keeps its value from construction, so this finds the object's own section even
    // after In or Trigger has moved away.
    Enter(m_className);
    m_packet.Attribute(number, payload);
    return *this;
}
LevelObjectWriter& LevelObjectWriter::OwnU32(std::uint32_t number, std::uint32_t value) {
    CmdBytes b;
    CmdPut32(b, value);
    return Own(number, b);
}
LevelObjectWriter& LevelObjectWriter::OwnFloat(std::uint32_t number, float value) {
    CmdBytes b;
    CmdPutFloat(b, value);
    return Own(number, b);
}
LevelObjectWriter& LevelObjectWriter::OwnId(std::uint32_t number, const CmdGodId& id) { return Own(number, GodIdPayload(id)); }
LevelObjectWriter& LevelObjectWriter::OwnVec3(std::uint32_t number, float x, float y, float z) {
    CmdBytes b;
    CmdPutFloat(b, x);
    CmdPutFloat(b, y);
    CmdPutFloat(b, z);
    return Own(number, b);
}
LevelObjectWriter& LevelObjectWriter::OwnString(std::uint32_t number, const std::string& text) {
    CmdBytes b;
    CmdPutPaddedString(b, text);
    return Own(number, b);
}

LevelObjectWriter& LevelObjectWriter::Trigger(std::uint32_t number, const CmdBytes& payload) {
    Enter(kTriggerSection);
    m_packet.Attribute(number, payload);
    return *this;
}
LevelObjectWriter& LevelObjectWriter::TriggerU32(std::uint32_t number, std::uint32_t value) {
    CmdBytes b;
    CmdPut32(b, value);
    return Trigger(number, b);
}
LevelObjectWriter& LevelObjectWriter::TriggerFloat(std::uint32_t number, float value) {
    CmdBytes b;
    CmdPutFloat(b, value);
    return Trigger(number, b);
}
LevelObjectWriter& LevelObjectWriter::TriggerId(std::uint32_t number, const CmdGodId& id) {
    return Trigger(number, GodIdPayload(id));
}
LevelObjectWriter& LevelObjectWriter::Volume(std::uint32_t shape, float a, float b, float c) {
    // All three sizes are written whatever the shape, so callers pass zeros for those a shape does
    // not need: a sphere of radius 300 is Volume(0, 300, 0, 0).
    return TriggerU32(1, shape).TriggerFloat(2, a).TriggerFloat(3, b).TriggerFloat(4, c);
}
LevelObjectWriter& LevelObjectWriter::MessageList(int slot, const std::vector<CmdMessageEntry>& entries) {
    // Slot 0 becomes attribute 18 and slot 6 attribute 24. The caller keeps the slot in that
    // range; it is not checked here.
    return Trigger(18 + static_cast<std::uint32_t>(slot), MessageListPayload(entries));
}
LevelObjectWriter& LevelObjectWriter::FilterList(const std::vector<CmdFilterEntry>& entries) {
    return Trigger(15, FilterListPayload(entries));
}

LevelObjectWriter& LevelObjectWriter::Placement(const std::array<float, 12>& rows) {
    Enter(kSystemSection);
    m_packet.Matrix(1, rows, 0);
    return *this;
}
LevelObjectWriter& LevelObjectWriter::At(float x, float y, float z) {
    // The first nine values are the unit axes, so the object is neither turned nor scaled.
    return Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z});
}
LevelObjectWriter& LevelObjectWriter::SplineResource(const CmdId16& resource) {
    Enter(kSystemSection);
    CmdBytes b;
    for (std::uint32_t w : resource) CmdPut32(b, w);
    m_packet.Attribute(0, b);
    return *this;
}
