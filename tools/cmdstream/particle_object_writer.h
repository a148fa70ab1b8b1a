#pragma once
// The particle level objects' attributes: a particle trigger's effect
// slots and schedule, the particle editor's numbered
// definition fields (attributes 0-47) and the named particle's names.

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "particlewriter/particle_writer.h"

#include <cstdint>
#include <string>
#include <vector>

// One effect slot of a particle trigger as its attributes carry it (slot k
// at 14 + 22 k on, its switch k); the fields left at zero are not written.
struct CmdParticleSlot {
    std::uint32_t enabled = 1;
    CmdGodId definition{};  // a number record whose value names the definition
    float delay = 0.0f;   // seconds
    float offset[3] = {0.0f, 0.0f, 0.0f};
    CmdGodId soundAlias{};
    std::int32_t tintOption = 0;
    std::int32_t soundAtPlayer = 0;
    std::int32_t offsetIsAbsolute = 0;
    std::int32_t explosion = 0;
    float explosionRadius = 0.0f;  // metres (the trigger stores x 100)
    std::uint32_t explosionValue = 0;
    std::int32_t useTriggerRotation = 0;
    // Attributes 10-14 and 16-21 of the slot, written as they stand.
    std::uint32_t explosionWords[5] = {};
    std::uint32_t explosionParams[6] = {};
};

// Slot 0's schedule (attributes 5-13), written when repeat is non-zero.
struct CmdParticleSchedule {
    float repeat = 0.0f;
    std::int32_t repeatCount = -1;
    float interval[2] = {60.0f, 60.0f};  // frames
    std::int32_t firstBurst = 0;
    std::int32_t burst[2] = {1, 1};
    float spawnDelay[2] = {0.0f, 0.0f};  // frames
};

constexpr std::uint32_t kCmdParticleFirstSlotField = 14;
constexpr std::uint32_t kCmdParticleSlotFields = 22;
LevelObjectWriter& ParticleTriggerSlot(LevelObjectWriter& w, int slot, const CmdParticleSlot& s);
LevelObjectWriter& ParticleTriggerSchedule(LevelObjectWriter& w, const CmdParticleSchedule& s);

// Attribute numbers of the editor; the "unread" ones fill definition
// fields (by their offsets) that nothing reads.
enum CmdParticleEditorAttribute : std::uint32_t {
    kEditorStartEvent = 0,
    kEditorFireEvent = 1,
    kEditorUnloadEvent = 2,
    kEditorIgnored = 3,
    kEditorMeshScale = 4,
    kEditorMeshCount = 5,
    kEditorExtentX = 6,
    kEditorExtentY = 7,
    kEditorExtentZ = 8,
    kEditorRate = 9,
    kEditorUnread28 = 10,
    kEditorDuration = 11,
    kEditorLifetime = 12,
    kEditorUnread40 = 13,
    kEditorEmitterVelocityX = 14,
    kEditorEmitterVelocityY = 15,
    kEditorEmitterVelocityZ = 16,
    kEditorEmitterGravity = 17,
    kEditorAdditive = 18,
    kEditorTexture = 19,
    kEditorMeshModel = 20,
    kEditorMeshFlag = 21,
    kEditorChildName = 22,
    kEditorChildFlag = 23,
    kEditorChildRate = 24,
    kEditorSpeed = 25,
    kEditorUnread48 = 26,
    kEditorAccelerationX = 27,
    kEditorAccelerationY = 28,
    kEditorAccelerationZ = 29,
    kEditorVelocityX = 30,
    kEditorVelocityY = 31,
    kEditorVelocityZ = 32,
    kEditorRangeX = 33,
    kEditorRangeY = 34,
    kEditorRangeZ = 35,
    kEditorRotation = 36,
    kEditorStartColour = 37,
    kEditorMiddleColour = 38,
    kEditorEndColour = 39,
    kEditorStartWidth = 40,
    kEditorStartHeight = 41,
    kEditorUnread104 = 42,
    kEditorUnread108 = 43,
    kEditorEndWidth = 44,
    kEditorEndHeight = 45,
    kEditorUnread120 = 46,
    kEditorUnread124 = 47,
};
constexpr std::uint32_t kEditorLastAttribute = kEditorUnread124;

// Every field of a particle definition (in the text form's terms) as the
// editor's attributes; empty names are left out. The editor's definition
// is of the latest version, so the version is not written.
LevelObjectWriter& ParticleEditorDefinition(LevelObjectWriter& w, const particlewriter::DefinitionDesc& d);

// A "DravoParticle" at a position starting the named definitions.
LevelObjectWriter DravoParticleObject(const CmdId16& id, float x, float y, float z, const std::vector<std::string>& names);

