/*
 * Turns script calls into particle effects and explosion zones. Handlers copy their arguments,
 * settle the VM's stack, and only then call the installed hooks, so an early exit leaves the stack
 * right. A null hook makes its effect a no-op. Explosions don't go through the hooks: a record and
 * its matrix are filled together and passed to the collision query.
 */
#include "script/natives/effects/script_particle_natives.h"

#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "script/natives/core/script_natives.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>

namespace {

// A hook table the game installs once at start-up.
ScriptParticleServices g_services;

constexpr float kDefaultRadius = 100.0f;
constexpr float kShellBlastRadius = 1000.0f;
constexpr float kShellBlastStrength = 200.0f;
constexpr float kShockDistance = 500.0f;

RwMatrix At(float x, float y, float z) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = RwV3d{x, y, z};
    return m;
}

bool Finite(const RwV3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// This reference is writable and can change a single hook, while the setter replaces the whole
// table.
ScriptParticleServices& GetScriptParticleServices() { return g_services; }
void SetScriptParticleServices(const ScriptParticleServices& services) { g_services = services; }

// Returns false, with both outputs untouched, when the centre or strength is not finite. A bad
// radius is not refused but replaced.
bool MakeExplosionZone(int kind, float radius, float strength, const RwV3d& centre, ExplosionRecord* e,
                       RwMatrix* m) {
    if (!Finite(centre) || !std::isfinite(strength)) return false;
    // Written as a negated test so that NaN fails it too, along with zero and negative radii.
    if (!(radius > 0.0f) || !std::isfinite(radius)) radius = kDefaultRadius;
    *m = At(centre.x, centre.y, centre.z);
    *e = ExplosionRecord{};
    // Kinds 1 and 2 have their own flags; any other kind, such as the 4 used for shell blasts,
    // gets 2052.
    e->flags = kind == 1 ? 2049u : kind == 2 ? 2050u : 2052u;
    // The record points at the caller's matrix, so the matrix must live as long as the record is
    // in use.
    e->matrix = m;
    e->radiusX = e->radiusY = e->radiusZ = radius;
    e->damage = strength;
    return true;
}

void CreateExplosionZone(int kind, float radius, float strength, const RwV3d& centre) {
    ExplosionRecord e;
    RwMatrix m;
    if (MakeExplosionZone(kind, radius, strength, centre, &e, &m)) SphereQuerySections(&e);
}

void NativeSpawnParticle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto definition = static_cast<std::uint32_t>(call.Int(0));
    call.Return();
    if (!g_services.spawnParticleSystem) return;
    // An owner with an entity ends here even if it has no frame; the trigger path is only for
    // owners without an entity.
    if (GameEntity* entity = NativeOwnerEntity(owner)) {
        // An entity without a frame spawns nothing.
        if (RwFrame* frame = entity->GetRootFrame()) g_services.spawnParticleSystem(definition, RwFrameGetLTM(frame), 0, 1, 0, 0);
        return;
    }
    Trigger* trigger = NativeOwnerTrigger(owner);
    const auto& triggers = GetNativeTriggerServices();
    if (trigger && triggers.matrix)
        if (const RwMatrix* m = triggers.matrix(trigger)) g_services.spawnParticleSystem(definition, m, 0, 1, 0, 0);
}

void NativeSpawnParticleAtPosition(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto definition = static_cast<std::uint32_t>(call.Int(0));
    const RwMatrix m = At(call.Float(1), call.Float(2), call.Float(3));
    call.Return();
    if (g_services.spawnParticleSystem) g_services.spawnParticleSystem(definition, &m, 0, 1, 0, 0);
}

void NativeSpawnParticleSpawner(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto definition = static_cast<std::uint32_t>(call.Int(0));
    const int repeat = call.Int(1);
    const float chance = call.Float(2);
    const int attachPoint = call.Int(3);
    const float delay = call.Float(4);
    const float spacing = call.Float(5);
    const int attached = call.Int(6);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    // The delay is multiplied by 60, so 2.5 is passed as 150; the spacing goes over as given.
    if (entity && g_services.startSpawner)
        g_services.startSpawner(entity, definition, repeat, chance, attachPoint, delay * 60.0f, spacing, attached);
}

void NativeKillParticleSpawner(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (entity && g_services.killSpawners) g_services.killSpawners(entity);
}

void NativeDestroyParticle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && g_services.destroyEmitters) g_services.destroyEmitters(trigger);
}

void NativePlayParticleSystemAtXYZ(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int row = call.Int(0);
    const RwMatrix m = At(call.Float(1), call.Float(2), call.Float(3));
    call.Return();
    if (g_services.spawnSurfaceImpact) g_services.spawnSurfaceImpact(row, 0, &m, 0);
    // Only rows 1 to 3 go on to a blast and a shock; other rows end with the impact effect.
    if (row < 1 || row > 3) return;
    CreateExplosionZone(4, kShellBlastRadius, kShellBlastStrength, m.pos);
    GameEntity* player = LevelGlobalGet(0);
    const RwV3d* p = player ? player->GetPosition() : nullptr;
    // The blast is already made by now, so a missing player or hook drops only the shock.
    if (!p || !g_services.shockPlayer) return;
    const float dx = p->x - m.pos.x, dy = p->y - m.pos.y, dz = p->z - m.pos.z;
    // Squared distances save a root. A player off by (300, 400, 0) gives exactly 250000, which is
    // not below the limit, so there is no shock.
    if (dx * dx + dy * dy + dz * dz < kShockDistance * kShockDistance) g_services.shockPlayer(5.0f, 1.0f);
}

void NativeCreateExplosionZone(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int kind = call.Int(0);
    const float radius = call.Float(1), strength = call.Float(2);
    RwV3d centre{call.Float(3), call.Float(4), call.Float(5)};
    call.Return();
    // A centre of exactly (0, 0, 0) stands for the owner's position. Without an entity or position
    // the zone stays at the origin.
    if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f)
        if (GameEntity* entity = NativeOwnerEntity(owner))
            if (const RwV3d* p = entity->GetPosition()) centre = *p;
    CreateExplosionZone(kind, radius, strength, centre);
}
