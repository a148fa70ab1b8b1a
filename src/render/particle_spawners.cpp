/*
 * Repeats particle effects on moving owners. ParticleSpawnerOnEntity and ParticleSpawnerStart take
 * a slot from a fixed array, run Setup and then SetAttachPoint, which makes the slot busy by
 * giving it a non-zero ownerKind. ParticleSpawnersUpdate counts the timers of busy slots down, and
 * a due slot builds a matrix from its owner and passes it to SpawnParticleSystem. A slot falls
 * free when its repeats run out, its owner is lost or ParticleSpawnersKillOwner ends it.
 */
#include "render/particle_spawners.h"

#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/attach_points.h"
#include "world/collision/shot_record.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

ParticleSpawner g_spawners[kParticleSpawners];

constexpr int kMaxTrailSteps = 1000;

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// At the position, looking along the direction, world y the up reference.
void LookAlong(RwMatrix* m, const RwV3d& position, const RwV3d& velocity) {
    RwMatrixSetIdentity(m);
    const float speed = Length(velocity);
    RwV3d at{velocity.x / speed, velocity.y / speed, velocity.z / speed};
    // Has no length when the direction is vertical, so world x stands in below; for at (0, 0, 1)
    // it is (1, 0, 0).
    RwV3d right{at.z, 0.0f, -at.x};  // (0, 1, 0) x at
    float r = Length(right);
    if (r < 1e-6f) right = RwV3d{1.0f, 0.0f, 0.0f}, r = 1.0f;
    right = RwV3d{right.x / r, right.y / r, right.z / r};
    m->right = right;
    m->up = RwV3d{at.y * right.z - at.z * right.y, at.z * right.x - at.x * right.z, at.x * right.y - at.y * right.x};
    m->at = at;
    m->pos = position;
}

bool ProjectileMatrix(const ShotSource* object, RwMatrix* out) {
    if (!object) return false;
    const RwV3d* v = object->ShotVelocity();
    const RwV3d* p = object->ShotPosition();
    if (!v || !p || !(Length(*v) > 0.0f)) return false;
    LookAlong(out, *p, *v);
    return true;
}

// The entity's attach point (or its frame when the point is missing); false
// without model and frame.
bool EntityMatrix(GameEntity* entity, std::uint32_t tag, RwMatrix* out) {
    RpClump* clump = entity->m_renderClump.Get();
    if (clump && tag && AttachPointGetMatrix(clump, out, tag, 0)) return true;
    RwFrame* frame = entity->GetRootFrame();
    if (!frame) return false;
    *out = *RwFrameGetLTM(frame);
    return true;
}

}  // namespace

std::uint32_t ParticleAttachTag(std::int32_t v) {
    if (v == -1) return 0;
    // 37 gives 'P', 'T', 'a' + 3 and '0' + 7, that is "PTd7".
    if (v >= 0 && v <= 99) {
        return (std::uint32_t{'P'} << 24) | (std::uint32_t{'T'} << 16) |
               (static_cast<std::uint32_t>('a' + v / 10) << 8) | static_cast<std::uint32_t>('0' + v % 10);
    }
    return static_cast<std::uint32_t>(v);
}

void ParticleSpawner::Reset() {
    // The handle is a link in its system's handle list, so it is taken out before the assignment
    // overwrites it.
    ParticleHandle::Release(&system);
    *this = ParticleSpawner{};
}

void ParticleSpawner::Setup(std::uint32_t definitionId, std::int32_t repeats, std::int32_t attach, float delayFrames) {
    Reset();
    definition = definitionId;
    delay = delayFrames;
    attached = attach;
    // An attached spawner starts at 0 and spawns once, going to -1. Otherwise 3 means three
    // spawns, while 0 and 1 both mean one, because the count is lowered after the spawn.
    repeatsLeft = attach ? 0 : repeats == -1 ? kEndlessRepeats : repeats;
    firstSpawn = 1;
    skipChance = 255;
    ownerObject = nullptr;
}

void ParticleSpawner::SetAttachPoint(const void* owner, std::int32_t indexOrTag, std::int32_t kind) {
    attachTag = ParticleAttachTag(indexOrTag);
    ownerKind = kind;
    firstSpawn = 1;
    // An entity is held by handle, so its loss shows up as a null lookup. A projectile is held by
    // a bare pointer that Update reads through, so it must be passed to ParticleSpawnersKillOwner
    // before it is destroyed.
    if (kind == 1) ownerEntity = owner ? static_cast<const GameEntity*>(owner)->GetHandle() : 0;
    else if (kind == 2) ownerObject = static_cast<const ShotSource*>(owner);
}

void ParticleSpawner::SetChance(float x) {
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    skipChance = static_cast<std::uint8_t>(x * 255.0f);
}

// Ends the attached system but leaves unattached ones to play out. Most other fields keep their
// values until the next Setup resets them.
void ParticleSpawner::Stop() {
    if (attached && system.system && (system.system->flags & kParticleLive)) StopParticleSystem(system.system);
    ownerObject = nullptr;
    ownerKind = 0;
}

void ParticleSpawner::Update(const RwV3d* finalPosition, float frameTime) {
    // Follow: the attached system sits at the owner.
    if (attached && system.system && (system.system->flags & kParticleLive)) {
        RwMatrix m;
        if (ownerKind == 1) {
            GameEntity* entity = EntityFromHandleValue(ownerEntity);
            // Following asks for a clump and a non-zero tag; without them the system stays where
            // it was last put.
            if (entity && entity->m_renderClump.Get() && attachTag && EntityMatrix(entity, attachTag, &m))
                system.system->emitter = m;
        } else if (ownerKind == 2 && ProjectileMatrix(ownerObject, &m)) {
            system.system->emitter = m;
        }
    }
    timer -= frameTime;
    if (timer > 0.0f) return;
    if (repeatsLeft < 0) return;
    // Below 255 the value is the number of draws out of 256 that skip: 127 skips on 0 to 126. A
    // skipped spawn uses up no repeat and waits another full delay.
    if (skipChance != 255 && (RpRandom() & 0xFF) < skipChance) {
        timer = delay;
        return;
    }
    if (definition == 0) {
        Stop();
        return;
    }
    RwMatrix at;
    if (ownerKind == 1) {
        GameEntity* entity = EntityFromHandleValue(ownerEntity);
        if (!entity || (entity->StateFlags() & eEntityDestroyPending)) {
            Stop();
            return;
        }
        if (!EntityMatrix(entity, attachTag, &at)) {
            // Without model and frame: free, its system left as it is.
            ownerKind = 0;
            return;
        }
    } else if (ownerKind == 2) {
        if (!ProjectileMatrix(ownerObject, &at)) {
            Stop();
            return;
        }
    } else {
        Stop();
        return;
    }
    if (finalPosition) at.pos = *finalPosition;
    // Fills the path since the last spawn. With a spacing of 10 and 35 travelled, systems go at
    // 10, 20 and 30, and the regular spawn below covers 35. The first spawn has no last position
    // to start from.
    if (spacing > 0.0f && !firstSpawn) {
        const RwV3d d{at.pos.x - lastPosition[0], at.pos.y - lastPosition[1], at.pos.z - lastPosition[2]};
        float e = Length(d);
        // A jump this long ends the spawner instead of drawing a trail across it.
        if (e > 1000.0f * spacing) {
            Stop();
            return;
        }
        if (e > spacing) {
            const RwV3d step{d.x / e * spacing, d.y / e * spacing, d.z / e * spacing};
            RwMatrix trail = at;
            trail.pos = RwV3d{lastPosition[0], lastPosition[1], lastPosition[2]};
            for (int steps = 0; e > spacing; ++steps) {
                if (steps == kMaxTrailSteps) {
                    Stop();
                    return;
                }
                trail.pos.x += step.x;
                trail.pos.y += step.y;
                trail.pos.z += step.z;
                SpawnParticleSystem(definition, &trail, 0, 1, 0, 0);
                e -= spacing;
            }
        }
    }
    ParticleHandle::Set(&system, SpawnParticleSystem(definition, &at, 0, 1, 0, 0));
    lastPosition[0] = at.pos.x;
    lastPosition[1] = at.pos.y;
    lastPosition[2] = at.pos.z;
    firstSpawn = 0;
    // An attached spawner keeps its slot and handle so it can go on following; a spent unattached
    // one frees its slot here.
    if (--repeatsLeft <= 0) {
        if (attached) return;
        ownerObject = nullptr;
        ownerEntity = 0;
        ownerKind = 0;
        ParticleHandle::Release(&system);
        return;
    }
    timer = delay;
}

// A slot counts as taken once SetAttachPoint has set its kind, so finish setting one up before
// asking for another. It comes back with old values still in it, which Setup clears.
ParticleSpawner* ParticleSpawnerAlloc() {
    for (ParticleSpawner& s : g_spawners)
        if (s.ownerKind == 0) return &s;
    ParticleSpawner& first = g_spawners[0];
    first.Update(nullptr, FrameTime);
    first.Stop();
    return &first;
}

ParticleSpawner* ParticleSpawnerAt(int i) { return i >= 0 && i < kParticleSpawners ? &g_spawners[i] : nullptr; }

int ParticleSpawnersInUse() {
    int n = 0;
    for (const ParticleSpawner& s : g_spawners) n += s.ownerKind != 0;
    return n;
}

void ParticleSpawnersInit() {
    for (ParticleSpawner& s : g_spawners) s.Reset();
}

void ParticleSpawnersLevelStart() { ParticleSpawnersInit(); }
void ParticleSpawnersLevelEnd() { ParticleSpawnersInit(); }

void ParticleSpawnersUpdate(float frameTime) {
    for (ParticleSpawner& s : g_spawners)
        if (s.ownerKind != 0) s.Update(nullptr, frameTime);
}

void ParticleSpawnersKillOwner(const void* owner, const RwV3d* finalPosition) {
    // A null owner would match a slot whose entity handle no longer resolves.
    if (!owner) return;
    for (ParticleSpawner& s : g_spawners) {
        if (s.ownerKind == 0) continue;
        const bool mine = s.ownerKind == 1 ? EntityFromHandleValue(s.ownerEntity) == owner
                                           : static_cast<const void*>(s.ownerObject) == owner;
        if (!mine) continue;
        // Spawns nothing unless the slot's timer has run out by now.
        s.Update(finalPosition, FrameTime);
        s.Stop();
    }
}

// Converting to ShotSource first gives the same address that ownerObject holds, even where a
// derived object stores that base at an offset.
void ParticleSpawnersKillOwner(const ShotSource* owner, const RwV3d* finalPosition) {
    ParticleSpawnersKillOwner(static_cast<const void*>(owner), finalPosition);
}

void ParticleSpawnerStart(const ShotSource* owner, int ownerKind, std::uint32_t particle, int repeat, float delay,
                          std::uint32_t attach, float value) {
    ParticleSpawner* s = ParticleSpawnerAlloc();
    s->Setup(particle, repeat, 0, delay);
    s->SetAttachPoint(owner, static_cast<std::int32_t>(attach), ownerKind);
    // Set after Setup, which resets it to 0.
    s->spacing = value;
}

ParticleSpawner* ParticleSpawnerOnEntity(GameEntity* entity, std::uint32_t particle, std::int32_t repeats,
                                         std::int32_t attachPoint, float delayFrames, std::int32_t attached) {
    if (!entity) return nullptr;
    ParticleSpawner* s = ParticleSpawnerAlloc();
    s->Setup(particle, repeats, attached, delayFrames);
    s->SetAttachPoint(entity, attachPoint, 1);
    return s;
}
