#pragma once
// The animation side of every entity (GameEntity::PlayAnim, UpdateAnimation,
// OnAnimationEvent, MeleeStrike and the spline speed, in
// entity_animation.cpp): the event ids the base class handles and the
// follow callback that event 1302 gives a particle system.

#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

enum EntityAnimEvent : int {
    eEntityEventPerformanceDone = 1,
    eEntityEventSound = 1100,
    eEntityEventParticlesAtOffset = 1300,
    eEntityEventParticlesAtPoint = 1301,
    eEntityEventParticlesAtAttachPoint = 1302,
    eEntityEventMessageToTrigger = 1400,
    eEntityEventMessageToEntity = 1401,
    eEntityEventPlayActionType0 = 1500,
    eEntityEventCollidable = 1600,
    eEntityEventMeleeStrike = 1700,
    eEntityEventPosture = 2100,
    eEntityEventPropPickUp = 2200,
    eEntityEventPropDrop = 2201,
    eEntityEventHeadTrack = 2300,
    eEntityEventPlayActionType1 = 2800,
};

constexpr float kAnimEventSearchRadius = 300.0f;
constexpr float kMeleeRadius = 200.0f;
constexpr float kMeleeDrop = 50.0f;
constexpr float kMeleeConeMargin = 0.61086524f;  // 35 degrees
// The global warning sound of a surface-indexed sound without a surface.
constexpr std::uint32_t kSurfaceWarningAlias[2] = {0x9FAFD39B, 0xAB43C2E3};

// Writes the world matrix of attach point `tag` of the owner's render clump
// into the particle system's matrix: 1 when the owner resolves (the matrix
// stays as it was when the point is not found), 0 otherwise.
int ParticleFollowAttachPoint(EntityHandle owner, std::uint32_t tag, RwMatrix* systemMatrix);
