#pragma once
// Entity lighting: the ambient light and the four directional slot lights
// of the entity pass, coloured by the level's defaults or by the light zones
// an entity stands in, and published to the atomic's pipeline class: one
// light packet for the game's entity pipeline, the VU1 light block for the
// world-style pipelines, nothing for the engine's default ones.
// The light packet: the ambient colour (zero without an ambient light), the
// four slot colours and the four slot directions (the at-axis of each light
// frame's LTM).

#include <cstdint>

#include "platform/rw/rw_types.h"

class GameEntity;
struct RpAtomic;
struct RpClump;

// The last light set-up made: 0 none; 1/2 default pipelines lit/lights off;
// 3/4 entity pipeline; 5/6 world-style pipelines.
struct EntityLightState {
    int kind = 0;
    GameEntity* entity = nullptr;
};
EntityLightState& GetEntityLightState();
void ResetEntityLightState();

enum PipelineClass : int { ePipelineDefault = 0, ePipelineEntity = 1, ePipelineWorldStyle = 2 };
// By the pipeline's plug-in data word: 0x5000b and 0x50001 the entity
// class, 0x52005 and 0x52008 the world-style class, the rest (and an atomic
// without a pipeline) the default class.
PipelineClass AtomicPipelineClass(const RpAtomic* atomic);


// Sets up the entity lights for the atomic; the entity (none: the atomic's
// owner) and the position (none: the entity's own) choose the zone lights.
void RenderEntityAtomic(RpAtomic* atomic, GameEntity* entity, const RwV3d* position);
// Draws every render-flagged atomic of the clump at once; keepBones 0 makes
// the entity pipeline upload the skin matrices again.
void RenderClumpAtomics(RpClump* clump, int keepBones);
