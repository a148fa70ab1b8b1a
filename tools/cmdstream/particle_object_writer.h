#pragma once
// The particle level objects' attributes: a particle trigger's 140-byte
// effect slot (its attributes 0-4), and the particle editor's numbered
// definition fields (attributes 0-47).

#include "cmdstream/command_stream_writer.h"

#include <cstdint>

struct CmdParticleSlot {
    std::int16_t enabled = 1;
    std::int16_t useTriggerRotation = 0;
    std::uint32_t definition = 0;
    float delay = 0.0f;  // seconds
    float offset[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t soundAlias[2] = {0, 0};
    std::int16_t soundAtPlayer = 0;
    std::int16_t offsetIsAbsolute = 0;
    std::int32_t explosion = 0;
    float explosionRadius = 0.0f;
    float explosionValue = 0.0f;
    float explosionValues[5] = {};
    float slotParams[6] = {};  // as the slot holds them
    std::int32_t repeating = 0;
    std::int32_t repeatLimit = -1;
    float intervalRange[2] = {60.0f, 60.0f};  // frames
    std::int32_t count = 0;
    std::int32_t countRange[2] = {1, 1};
    float firingDelayRange[2] = {0.0f, 0.0f};  // frames
    std::int32_t tintOption = 0;
};

constexpr std::uint32_t kCmdParticleSlotBytes = 140;
// The slot's payload; the 8 bytes after its fields are zero.
CmdBytes ParticleSlotPayload(const CmdParticleSlot& slot);

// Attribute numbers of the editor.
enum CmdParticleEditorAttribute : std::uint32_t {
    kEditorStartEvent = 0,
    kEditorFireEvent = 1,
    kEditorUnloadEvent = 2,
    kEditorMeshScale = 4,
    kEditorMeshCount = 5,
    kEditorExtentX = 6,
    kEditorRate = 9,
    kEditorDuration = 11,
    kEditorLifetime = 12,
    kEditorEmitterVelocityX = 14,
    kEditorEmitterGravity = 17,
    kEditorAdditive = 18,
    kEditorTexture = 19,
    kEditorMeshModel = 20,
    kEditorMeshFlag = 21,
    kEditorChildName = 22,
    kEditorChildFlag = 23,
    kEditorChildRate = 24,
    kEditorSpeed = 25,
    kEditorAccelerationX = 27,
    kEditorVelocityX = 30,
    kEditorRangeX = 33,
    kEditorRotation = 36,
    kEditorStartColour = 37,
    kEditorMiddleColour = 38,
    kEditorEndColour = 39,
    kEditorStartWidth = 40,
    kEditorStartHeight = 41,
    kEditorEndWidth = 44,
    kEditorEndHeight = 45,
};
