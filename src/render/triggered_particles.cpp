/*
 * Fires particle effects, sounds and explosions tied to triggers, either once after a delay or in
 * repeated random bursts. Records added on their own go on the active list, which
 * UpdateTriggeredParticles walks; followers hang from a leader and start when one of its scheduled
 * firings comes due. Bursts go through a schedule shared by all repeating records.
 * TriggeredParticlesInit must create the two pools before a record is added, and
 * TriggeredParticlesLevelEnd destroys them. The engine is reached through g_services, where a hook
 * may be null and is tested before use.
 */
#include "render/triggered_particles.h"

#include "core/fixed_pool.h"
#include "platform/rw/rp_random.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <new>

namespace {

// Holds a plain pointer to its record, so RemoveTriggeredParticle has to unschedule a record's
// entries before freeing it.
struct ScheduledParticle {
    TriggeredParticle* record;
    float delay;  // frames
    ScheduledParticle* next;
    ScheduledParticle* previous;
};

FixedPool g_records;
FixedPool g_scheduled;
TriggeredParticle* g_active = nullptr;
ScheduledParticle* g_schedule = nullptr;
TriggeredParticleServices g_services;

// r in [0, 1): a 31-bit draw times 2^-31.
float Random01() { return static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

// Frees the node, so a caller must read what it needs from it first.
void Unschedule(ScheduledParticle* s) {
    if (s->previous) s->previous->next = s->next;
    else g_schedule = s->next;
    if (s->next) s->next->previous = s->previous;
    g_scheduled.Free(s);
}

// Adds at the front, so of several due entries the newest fires first. With the pool exhausted the
// firing is dropped silently.
void Schedule(TriggeredParticle* record, float delay) {
    void* memory = g_scheduled.Alloc();
    if (!memory) return;
    auto* s = new (memory) ScheduledParticle{record, delay, g_schedule, nullptr};
    if (g_schedule) g_schedule->previous = s;
    g_schedule = s;
}

const RwV3d* PlayerPosition() {
    GameEntity* player = LevelGlobalGet(0);
    return player ? player->GetPosition() : nullptr;
}

void PlaySound(TriggeredParticle* r, const RwV3d& at) {
    // Both halves of the alias must be nonzero for a sound to play.
    if (r->soundAlias.first == 0 || r->soundAlias.second == 0 || !g_services.playSound) return;
    const RwV3d* player = r->soundAtPlayer ? PlayerPosition() : nullptr;
    // Falls back to the effect's own position when there is no player.
    const RwV3d* where = player ? player : &at;
    r->voice = g_services.playSound(r->soundAlias, where);
    if (r->voice && g_services.setVoicePosition) g_services.setVoicePosition(r->voice, where);
}

void SetOffExplosion(const TriggeredParticle* r, const RwV3d& at) {
    if (!r->explosion || !g_services.explode) return;
    // The hit's first value is its strength; the other eleven ride along.
    float values[11];
    std::copy(std::begin(r->explosionValues), std::end(r->explosionValues), values);
    std::copy(std::begin(r->explosionParams), std::end(r->explosionParams), values + 5);
    g_services.explode(&at, r->explosionRadius, r->explosionValue, values);
}

void StartSystem(TriggeredParticle* r, const RwMatrix& at) {
    ParticleHandle::Set(&r->system, SpawnParticleSystem(r->definition, &at, 0, 0, r->tintOption > 0, 0));
}

void FollowVoice(TriggeredParticle* r) {
    if (!r->fired || !r->voice) return;
    if (g_services.voicePlaying && g_services.voicePlaying(r->voice)) {
        if (r->soundAtPlayer && g_services.setVoicePosition)
            if (const RwV3d* p = PlayerPosition()) g_services.setVoicePosition(r->voice, p);
        return;
    }
    // Reached when the sound has ended or no hook can tell. Clearing the voice is what lets
    // UpdateOneShot remove the record.
    r->voice = 0;
}

// A due firing of leader L: its chain at a random point of L's trigger.
void FireScheduled(TriggeredParticle* leader) {
    Trigger* trigger = leader->trigger.Get();
    const RwMatrix* tm = trigger && g_services.triggerMatrix ? g_services.triggerMatrix(trigger) : nullptr;
    RwV3d point{0.0f, 0.0f, 0.0f};
    // The caller has already taken the entry off the schedule, so a firing that stops here is
    // lost, not retried.
    if (!tm || !g_services.randomPointInTrigger || !g_services.randomPointInTrigger(trigger, &point)) return;
    RwMatrix random = *tm;
    random.pos = point;
    for (TriggeredParticle* m = leader; m; m = m->nextFollower) {
        // The trigger's position is dropped here because the random matrix supplies the place;
        // otherwise it would be added twice.
        const RwMatrix local = BuildTriggeredEffectMatrix(m, true);
        RwMatrix effect;
        RwMatrixMultiply(&effect, &local, &random);
        StartSystem(m, effect);
        // Sound and explosion come from the leader's settings, once for each member of the chain
        // and at that member's position.
        PlaySound(leader, effect.pos);
        SetOffExplosion(leader, effect.pos);
    }
}

void UpdateRepeating(TriggeredParticle* r, float frameTime) {
    // A limit of -1 means no limit. repeatsDone counts bursts, not single firings.
    const bool limited = r->repeatLimit != -1 && r->repeatsDone >= r->repeatLimit;
    if (!limited) {
        // A nonzero pendingCount skips the wait, so a record created with a count fires its first
        // burst on its first update, with exactly that many firings. It is then cleared, and later
        // bursts use the interval and the random range.
        if (r->framesToNextRepeat > 0.0f && r->pendingCount == 0) {
            r->framesToNextRepeat -= frameTime;
        } else {
            r->fired = 1;
            std::int64_t n = r->pendingCount;
            if (n == 0) {
                // The bounds in either order, in 64 bits: no modulo by 0.
                const std::int64_t lo = std::min<std::int64_t>(r->countMin, r->countMax);
                const std::int64_t hi = std::max<std::int64_t>(r->countMin, r->countMax);
                // Both bounds are included: 2 and 5 give 2 + r % 4, which is 2 to 5.
                n = lo + static_cast<std::int64_t>(RpRandom()) % (hi - lo + 1);
            }
            for (std::int64_t i = 0; i < n; ++i) {
                // The rest of the burst is dropped when the pool is full, yet the burst still
                // counts as a repeat.
                if (g_scheduled.IsExhausted()) break;
                Schedule(r, r->firingDelayMin + (r->firingDelayMax - r->firingDelayMin) * Random01());
            }
            ++r->repeatsDone;
            r->pendingCount = 0;
            r->framesToNextRepeat = r->intervalMin + (r->intervalMax - r->intervalMin) * Random01();
        }
        // Every repeating record runs the whole schedule's delays.
        for (ScheduledParticle* s = g_schedule; s; s = s->next) s->delay -= frameTime;
        // Searches again from the head after each firing, because Unschedule changes the list.
        for (;;) {
            ScheduledParticle* due = g_schedule;
            while (due && due->delay > 0.0f) due = due->next;
            if (!due) break;
            // Read before Unschedule returns the node to the pool.
            TriggeredParticle* leader = due->record;
            Unschedule(due);
            FireScheduled(leader);
        }
    }
    FollowVoice(r);
}

void UpdateOneShot(TriggeredParticle* r, float frameTime) {
    if (!r->fired) {
        // The update that uses up the delay returns as well: a delay of 2 at frameTime 1 is
        // counted down in two updates and fires in the third.
        if (r->delay > 0.0f) {
            r->delay -= frameTime;
            return;
        }
        r->fired = 1;
        const RwMatrix at = BuildTriggeredEffectMatrix(r, false);
        StartSystem(r, at);
        PlaySound(r, at.pos);
        SetOffExplosion(r, at.pos);
        return;
    }
    FollowVoice(r);
    // The record lives until both its system and its voice are gone. This frees r, so nothing may
    // touch it afterwards.
    if (!r->system.system && !r->voice) RemoveTriggeredParticle(r);
}

}  // namespace

TriggeredParticleServices& GetTriggeredParticleServices() { return g_services; }
void SetTriggeredParticleServices(const TriggeredParticleServices& services) { g_services = services; }

void TriggeredParticlesInit() {
    g_records.Create(kTriggeredParticles, sizeof(TriggeredParticle), "m_triggeredParticles", 4, false);
    g_scheduled.Create(kTriggeredParticles, sizeof(ScheduledParticle), "m_scheduledParticles", 4, false);
    g_active = nullptr;
    g_schedule = nullptr;
}

void TriggeredParticlesLevelStart() { RemoveAllTriggeredParticles(); }

void TriggeredParticlesLevelEnd() {
    // Records go first, since removing them still returns memory to the pools destroyed below.
    RemoveAllTriggeredParticles();
    g_records.Destroy(false);
    g_scheduled.Destroy(false);
}

// The new record is in no list yet; AddTriggeredParticle or AddScheduledParticle links it. Returns
// null when the pool is full.
TriggeredParticle* CreateTriggeredParticle(Trigger* trigger, int slot, const TriggeredParticleParams& t) {
    void* memory = g_records.Alloc();
    if (!memory) return nullptr;
    auto* r = new (memory) TriggeredParticle();
    r->definition = t.definition;
    r->slot = slot;
    // Converted to frames: 1.5 becomes 90. The interval and firing delay ranges are copied
    // unscaled, though the same frameTime counts them down.
    r->delay = t.delay * 60.0f;
    r->offset = t.offset;
    r->soundAtPlayer = t.soundAtPlayer;
    r->useTriggerRotation = t.useTriggerRotation;
    r->offsetIsAbsolute = t.offsetIsAbsolute;
    r->soundAlias = t.soundAlias;
    r->explosion = t.explosion;
    r->explosionRadius = t.explosionRadius;
    r->explosionValue = t.explosionValue;
    std::copy(std::begin(t.explosionValues), std::end(t.explosionValues), r->explosionValues);
    std::copy(std::begin(t.explosionParams), std::end(t.explosionParams), r->explosionParams);
    r->repeating = t.repeating;
    r->repeatLimit = t.repeatLimit;
    r->intervalMin = t.intervalRange[0];
    r->intervalMax = t.intervalRange[1];
    r->framesToNextRepeat = r->intervalMin + (r->intervalMax - r->intervalMin) * Random01();
    r->pendingCount = t.count;
    r->countMin = t.countRange[0];
    r->countMax = t.countRange[1];
    r->firingDelayMin = t.firingDelayRange[0];
    r->firingDelayMax = t.firingDelayRange[1];
    r->tintOption = t.tintOption;
    r->trigger.Set(trigger);
    return r;
}

TriggeredParticle* AddTriggeredParticle(Trigger* trigger, int slot, const TriggeredParticleParams& params) {
    TriggeredParticle* r = CreateTriggeredParticle(trigger, slot, params);
    if (!r) return nullptr;
    r->next = g_active;
    if (g_active) g_active->previous = r;
    g_active = r;
    return r;
}

TriggeredParticle* AddScheduledParticle(TriggeredParticle* leader, Trigger* trigger, int slot,
                                        const TriggeredParticleParams& params) {
    if (!leader) return nullptr;
    TriggeredParticle* r = CreateTriggeredParticle(trigger, slot, params);
    if (!r) return nullptr;
    r->previousFollower = leader;
    // Goes in directly behind the leader, so followers added as A then B are walked as leader, B,
    // A. They stay off the active list and get no update of their own.
    r->nextFollower = leader->nextFollower;
    if (leader->nextFollower) leader->nextFollower->previousFollower = r;
    leader->nextFollower = r;
    return r;
}

// Removes r and everything behind it in the chain: taking A out of leader, A, B also removes B and
// leaves the leader alone.
void RemoveTriggeredParticle(TriggeredParticle* r) {
    while (r) {
        if (ParticleSystem* s = r->system.system) StopParticleSystem(s);
        ParticleHandle::Release(&r->system);
        // The hook needs the trigger, so it is called before the handle is cleared.
        if (Trigger* t = r->trigger.Get())
            if (g_services.forgetEmitter) g_services.forgetEmitter(t, r);
        r->trigger.Clear();
        // A follower has no previous and is not the head, so it skips the unlinking, which would
        // otherwise overwrite g_active.
        const bool listed = r->previous || g_active == r;
        if (listed) {
            if (r->previous) r->previous->next = r->next;
            else g_active = r->next;
            if (r->next) r->next->previous = r->previous;
        }
        for (ScheduledParticle* s = g_schedule; s;) {
            ScheduledParticle* next = s->next;
            if (s->record == r) Unschedule(s);
            s = next;
        }
        // The chain's earlier member forgets this one.
        if (r->previousFollower) r->previousFollower->nextFollower = nullptr;
        TriggeredParticle* follower = r->nextFollower;
        // r is about to be freed, and the next pass would write through this pointer.
        if (follower) follower->previousFollower = nullptr;
        // Called by hand because the record was built with placement new in pool memory.
        r->~TriggeredParticle();
        g_records.Free(r);
        r = follower;
    }
}

void RemoveAllTriggeredParticles() {
    while (g_active) RemoveTriggeredParticle(g_active);
    while (g_schedule) Unschedule(g_schedule);
}

// With a trigger at (10, 0, 0), no rotation and offset (0, 2, 0), the result is at (10, 2, 0), or
// at (0, 2, 0) when the position is dropped or the offset is absolute. An absolute offset still
// keeps the rotation.
RwMatrix BuildTriggeredEffectMatrix(const TriggeredParticle* r, bool dropPosition) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    if (Trigger* t = r->trigger.Get()) {
        const RwMatrix* tm = g_services.triggerMatrix ? g_services.triggerMatrix(t) : nullptr;
        if (tm) {
            if (r->useTriggerRotation) m = *tm;
            else m.pos = tm->pos;
        }
        if (dropPosition) m.pos = RwV3d{0.0f, 0.0f, 0.0f};
    }
    if (r->offsetIsAbsolute) {
        m.pos = r->offset;
    } else {
        RwV3d p;
        RwV3dTransformPoint(&p, &r->offset, &m);
        m.pos = p;
    }
    return m;
}

void UpdateTriggeredParticles(float frameTime) {
    // Without a player nothing advances, neither delays nor voices.
    if (!LevelGlobalGet(0)) return;
    for (TriggeredParticle* r = g_active; r;) {
        // Read first because UpdateOneShot may free r.
        TriggeredParticle* next = r->next;
        if (r->repeating) UpdateRepeating(r, frameTime);
        else UpdateOneShot(r, frameTime);
        r = next;
    }
}

TriggeredParticle* ActiveTriggeredParticles() { return g_active; }

// Includes followers, which a walk along the active list does not meet.
int TriggeredParticleCount() { return g_records.InUseCount(); }

int ScheduledParticleCount() { return g_scheduled.InUseCount(); }
