#pragma once
// Attribute packets of level objects as the level's command streams carry
// them: the object's own class section (which opens the packet), the
// "Trigger" section that every trigger class reads after its bases, and the
// "CSystemCommands" placement section (a placement matrix, or the resource
// id of a spline path's curve). Message lists, filter lists and sound bank
// lists are written in the payload layouts the classes read.

#include "cmdstream/command_stream_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using CmdGodId = std::array<std::uint32_t, 2>;

struct CmdMessageEntry {
    CmdGodId message;
    std::int32_t parameter = 0;
};
// {u32 count, count x {GodID, s32}}; `countField` replaces the count when
// it is not -1 (for malformed fixtures).
CmdBytes MessageListPayload(const std::vector<CmdMessageEntry>& entries, std::int64_t countField = -1);

struct CmdFilterEntry {
    CmdGodId category;
    CmdGodId value;
};
// {u32 count, count x {GodID category, GodID value}}.
CmdBytes FilterListPayload(const std::vector<CmdFilterEntry>& entries, std::int64_t countField = -1);

struct CmdSoundBankEntry {
    CmdGodId id;
    std::int32_t slot = 0;  // 99: an ambient bank
    std::uint16_t bank = 0;
};
// {u32 count, count x 32-byte entries}, then (when loops are given) the
// three level loop alias ids.
CmdBytes SoundBankListPayload(const std::vector<CmdSoundBankEntry>& entries, const std::vector<CmdGodId>& loops = {});

CmdBytes GodIdPayload(const CmdGodId& id);

class LevelObjectWriter {
public:
    LevelObjectWriter(const std::string& className, const CmdId16& instance);

    // The object's own section.
    LevelObjectWriter& Own(std::uint32_t number, const CmdBytes& payload);
    LevelObjectWriter& OwnU32(std::uint32_t number, std::uint32_t value);
    LevelObjectWriter& OwnFloat(std::uint32_t number, float value);
    LevelObjectWriter& OwnId(std::uint32_t number, const CmdGodId& id);
    LevelObjectWriter& OwnVec3(std::uint32_t number, float x, float y, float z);
    LevelObjectWriter& OwnString(std::uint32_t number, const std::string& text);

    // A base class's section (after the object's own first one).
    LevelObjectWriter& In(const std::string& section, std::uint32_t number, const CmdBytes& payload);
    LevelObjectWriter& InU32(const std::string& section, std::uint32_t number, std::uint32_t value);
    LevelObjectWriter& InFloat(const std::string& section, std::uint32_t number, float value);

    // The "Trigger" section.
    LevelObjectWriter& Trigger(std::uint32_t number, const CmdBytes& payload);
    LevelObjectWriter& TriggerU32(std::uint32_t number, std::uint32_t value);
    LevelObjectWriter& TriggerFloat(std::uint32_t number, float value);
    LevelObjectWriter& TriggerId(std::uint32_t number, const CmdGodId& id);
    // Volume: shape 0 sphere, 1 cylinder, 2 box, and its three sizes.
    LevelObjectWriter& Volume(std::uint32_t shape, float a, float b, float c);
    // Message list slot 0-6 (attribute 18 + slot).
    LevelObjectWriter& MessageList(int slot, const std::vector<CmdMessageEntry>& entries);
    LevelObjectWriter& FilterList(const std::vector<CmdFilterEntry>& entries);

    // The "CSystemCommands" section: a placement (right, up, at, position
    // rows) or an identity placement at a point; a spline resource id.
    LevelObjectWriter& Placement(const std::array<float, 12>& rows);
    LevelObjectWriter& At(float x, float y, float z);
    LevelObjectWriter& SplineResource(const CmdId16& resource);

    CmdBytes Bytes() const { return m_packet.Bytes(); }

private:
    void Enter(const std::string& section);

    std::string m_className;
    std::string m_section;
    AttributePacketWriter m_packet;
};
