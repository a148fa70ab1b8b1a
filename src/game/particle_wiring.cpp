/*
 * Connects the particle systems, spawners and decals to the framework, renderer, animation, entity
 * and script layers, and gives triggered particles their sound and blast functions. The lambdas
 * mostly adapt argument order and types between a caller's hook and the particle call behind it.
 * Existing tables are copied, changed and set back so that entries from other wiring survive, but
 * the triggered-particle table is built from its defaults and replaces what was set before. A
 * followed system runs in two steps: it is spawned, then bound to its owner through
 * followAttachPoint.
 */
#include "game/particle_wiring.h"

#include "actors/projectile_params.h"
#include "framework/framework_hooks.h"
#include "platform/rw/rw_matrix.h"
#include "render/decals.h"
#include "render/particle_definitions.h"
#include "render/particle_spawners.h"
#include "render/particle_surface_events.h"
#include "render/particle_systems.h"
#include "render/renderer_hooks.h"
#include "render/triggered_particles.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/particle_trigger.h"
#include "script/natives/script_particle_natives.h"
#include "world/animation/entity_anim_services.h"
#include "world/animation/entity_animation.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTriggeredBlastQuery = 2052;

// A system that follows an attach point: the owner's point moves its
// emitter each update; once the owner or its point is gone the system ends.
int FollowOwnersAttachPoint(ParticleSystem* system, float) {
    // The callback's result is handed back as the update's result. A system with no callback
    // returns 1 and so ends.
    return system->follow ? system->follow(system->owner, system->callbackWord, &system->emitter) : 1;
}

}  // namespace

void InstallParticleWiring() {
    FrameworkHooks framework = GetFrameworkHooks();
    framework.readParticleDefinitions = [](const std::uint8_t* bytes, std::uint32_t size) {
        ReadParticleDefinitions(bytes, size);
    };
    framework.readParticleTexDictionary = ReadParticleTexDictionary;
    framework.reportOwedParticleLoadPart = ReportOwedParticleLoadPart;
    framework.bindParticleSurfaceEvents = ParticleSurfaceEventsBind;
    SetFrameworkHooks(framework);

    RendererHooks renderer = GetRendererHooks();
    renderer.renderParticles = [](int sorted, int passBit) {
        RenderParticles(sorted, static_cast<std::uint32_t>(passBit));
    };
    renderer.renderDecals = DecalsRender;
    SetRendererHooks(renderer);

    EntityAnimServices anim = GetEntityAnimServices();
    anim.spawnParticleSystem = [](const RwMatrix* matrix, std::uint32_t definition) -> void* {
        // The hook takes the matrix first, the spawn call the definition first. The system travels
        // as an untyped pointer, which followAttachPoint casts back.
        return SpawnParticleSystem(definition, matrix, 0, 0, 0, 0);
    };
    // The pointer must be a live ParticleSystem, such as spawnParticleSystem returns, because the
    // cast checks nothing. The tag is kept in callbackWord and reaches the callback with the
    // owner's handle at each update.
    anim.followAttachPoint = [](void* system, EntityHandle owner, ParticleFollowCallback follow, std::uint32_t tag) {
        auto* s = static_cast<ParticleSystem*>(system);
        s->owner = owner;
        s->callbackWord = tag;
        s->follow = follow;
        s->updateCallback = FollowOwnersAttachPoint;
    };
    SetEntityAnimServices(anim);

    EntityServices entity = GetEntityServices();
    // Callers give only a point, so the system is placed there with no rotation.
    entity.spawnParticles = [](std::uint32_t definition, const RwV3d* position) {
        RwMatrix at;
        RwMatrixSetIdentity(&at);
        at.pos = *position;
        SpawnParticleSystem(definition, &at, 0, 0, 0, 0);
    };
    entity.killParticleSpawners = [](GameEntity* owner) { ParticleSpawnersKillOwner(owner); };
    entity.attachParticleSpawner = [](GameEntity* owner, std::uint32_t definition, int attachPoint, int count,
                                      int delay) {
        // The count comes before the attach point here, the reverse of the hook's order. Both are
        // ints, so the compiler would not notice a swap.
        ParticleSpawnerOnEntity(owner, definition, count, attachPoint, static_cast<float>(delay), 0);
    };
    SetEntityServices(entity);

    ScriptParticleServices script = GetScriptParticleServices();
    script.spawnParticleSystem = [](std::uint32_t definition, const RwMatrix* matrix, int kind, int jitter, int tint,
                                    int priority) { SpawnParticleSystem(definition, matrix, kind, jitter, tint, priority); };
    script.spawnSurfaceImpact = SpawnSurfaceImpact;
    script.startSpawner = [](GameEntity* owner, std::uint32_t definition, int repeat, float chance, int attachPoint,
                             float delayFrames, float spacing, int attached) {
        // Spacing and chance are not arguments of the spawner call, so they are set on the spawner
        // it returns.
        ParticleSpawner* s = ParticleSpawnerOnEntity(owner, definition, repeat, attachPoint, delayFrames, attached);
        s->spacing = spacing;
        s->SetChance(chance);
    };
    script.killSpawners = [](GameEntity* owner) { ParticleSpawnersKillOwner(owner); };
    script.destroyEmitters = ParticleTrigger::DestroyEmitters;
    SetScriptParticleServices(script);

    TriggeredParticleServices triggered;
    triggered.triggerMatrix = [](Trigger* trigger) -> const RwMatrix* { return &trigger->Matrix(); };
    triggered.randomPointInTrigger = [](Trigger* trigger, RwV3d* out) { return trigger->RandomPointInVolume(out); };
    triggered.forgetEmitter = ParticleTrigger::ForgetEmitter;
    triggered.playSound = [](GodID alias, const RwV3d* position) -> std::uintptr_t {
        LevelSound& sound = GetLevelSound();
        // With no voice the caller gets 0, not -1, so it can test the result as a plain yes or no.
        const std::uintptr_t voice = sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, nullptr, 8, position, 0, 0);
        // A stream gives no voice to follow.
        return static_cast<std::intptr_t>(voice) == -1 ? 0 : voice;
    };
    triggered.voicePlaying = [](std::uintptr_t voice) { return GetLevelSound().IsVoicePlaying(voice); };
    triggered.setVoicePosition = [](std::uintptr_t voice, const RwV3d* p) {
        // A null position leaves the voice where it was.
        if (p) GetLevelSound().SetVoicePosition(voice, *p);
    };
    // The script-set blast is built as two linked records: the explosion itself and the projectile
    // parameters it carries. With radius 5 and value 80, the record gets 5 on its three axes and
    // damage 80, and the parameters get blast radius 5 with both damages at 80. The caller must
    // supply eleven further values.
    triggered.explode = [](const RwV3d* centre, float radius, float value, const float values[11]) {
        // The hit a blast hands what it reaches: a shell's parameters.
        ProjectileParams hit;
        hit.damage = hit.blastDamage = value;
        hit.blastRadius = radius;
        std::copy(values, values + 11, hit.explosionValues);
        RwMatrix at;
        RwMatrixSetIdentity(&at);
        at.pos = *centre;
        ExplosionRecord blast;
        blast.flags = kTriggeredBlastQuery;
        // The matrix and parameters are locals, so whoever receives the blast may use these
        // pointers only during the call.
        blast.matrix = &at;
        blast.radiusX = blast.radiusY = blast.radiusZ = radius;
        blast.damage = value;
        blast.params = &hit;
        SphereQuerySections(&blast);
        // The player in slot 0 is told directly once the query has run, with no distance test at
        // this point.
        if (GameEntity* player = LevelGlobalGet(0)) player->OnHitByExplosion(&blast);
    };
    SetTriggeredParticleServices(triggered);
}
