#pragma once
// The natives that start particle effects at the script's entity or trigger
// or at a point, play an impact row there, and set off explosion zones.

#include "script/objects/handle_table.h"

#include <cstdint>

class GameEntity;
class Trigger;
struct ExplosionRecord;
struct RwMatrix;
struct RwV3d;
struct ScriptNativeRecord;

// The effects' side of these natives, installed by the game; a service
// left out does nothing.
struct ScriptParticleServices {
    // A particle system by definition id (kind, jitter, tint option, priority).
    void (*spawnParticleSystem)(std::uint32_t definition, const RwMatrix* matrix, int kind, int jitter, int tint,
                                int priority) = nullptr;
    // The effects of an impact row for a surface key (1 when the row has it).
    int (*spawnSurfaceImpact)(int row, int surface, const RwMatrix* matrix, int priority) = nullptr;
    // A spawner on the entity's attach point (index 0-99 or a tag): the
    // definition every delay frames, repeat times (-1 endless), a due spawn
    // skipped by the chance, a trail every spacing units, or one attached
    // system; and every spawner of the entity stopped.
    void (*startSpawner)(GameEntity* entity, std::uint32_t definition, int repeat, float chance, int attachPoint,
                         float delayFrames, float spacing, int attached) = nullptr;
    void (*killSpawners)(GameEntity* entity) = nullptr;
    // Every effect a particle trigger made is removed.
    void (*destroyEmitters)(Trigger* trigger) = nullptr;
    // The local player shaken by a blast (strength, seconds).
    void (*shockPlayer)(float strength, float seconds) = nullptr;
};

ScriptParticleServices& GetScriptParticleServices();
void SetScriptParticleServices(const ScriptParticleServices& services);

// An explosion zone: kind 1 is type 2049, 2 is 2050, any other 2052; a
// radius of 0 or less, or not finite, is 100. A centre or strength that is
// not finite sets off nothing. The record goes through the sections'
// sphere query.
void CreateExplosionZone(int kind, float radius, float strength, const RwV3d& centre);
// The record it sends, at the matrix it fills; false when nothing is set off.
bool MakeExplosionZone(int kind, float radius, float strength, const RwV3d& centre, ExplosionRecord* out,
                       RwMatrix* matrix);

void NativeSpawnParticle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSpawnParticleAtPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSpawnParticleSpawner(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeKillParticleSpawner(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDestroyParticle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayParticleSystemAtXYZ(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCreateExplosionZone(ObjectHandle owner, const ScriptNativeRecord* record);
