/*
 * Runs an area that acts on the entities inside it in timed pulses. Init ties the zone to its
 * trigger, and Setup picks the pulse and leave handlers from the trigger's mode. From then on
 * Update counts the timer down, drops members that are gone and lets Pulse call the current
 * handler. The barrage is a pair of handlers that install each other and set the timer themselves.
 * Members are held as handles, so a place whose entity no longer resolves reads as empty.
 */
#include "levelobjects/zones/pulse_zone.h"

#include "core/host_log.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/zones/pulse_zone_trigger.h"
#include "render/particle_surface_events.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

namespace {

// A hook table the game installs once at start-up.
PulseZoneServices g_services;

// Dead (0x200) or on its way out (0x1).
constexpr std::uint32_t kGoneFlags = eEntityDead | eEntityDestroyPending;

bool Gone(const GameEntity* e) { return (e->StateFlags() & kGoneFlags) != 0; }

// An entity without a position counts as 0 away, so it passes as near in the distance tests below.
float DistanceTo(GameEntity* e, const RwV3d& p) {
    const RwV3d* at = e->GetPosition();
    if (!at) return 0.0f;
    const RwV3d d{at->x - p.x, at->y - p.y, at->z - p.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Indexed by mode, so the order is fixed. A null entry means the pulse does nothing but count.
constexpr PulseZone::PulseHandler kPulseTable[PulseZone::kModes] = {
    PulseZone::DamagePulse, PulseZone::ArtilleryWarning, PulseZone::MarkPlayers, nullptr};
constexpr PulseZone::LeaveHandler kLeaveTable[PulseZone::kModes] = {nullptr, nullptr, PulseZone::UnmarkPlayer,
                                                                     nullptr};

// Keeps a mode from level data inside the tables: -1 becomes 0 and 7 becomes 3.
int ClampMode(int mode) { return std::clamp(mode, 0, PulseZone::kModes - 1); }

}  // namespace

void SetPulseZoneServices(const PulseZoneServices& services) { g_services = services; }
const PulseZoneServices& GetPulseZoneServices() { return g_services; }

PulseZone::~PulseZone() { ParticleHandle::Release(&effect); }

void PulseZone::Init(PulseZoneTrigger* owner) {
    next = nullptr;
    trigger.Set(owner);
    // A copy of the placement: the pulse actions work from it, not from the trigger's current
    // matrix.
    if (owner)
        matrix = owner->Matrix();
    else
        RwMatrixSetIdentity(&matrix);
    id = 0;
    ParticleHandle::Release(&effect);
    // A zero timer makes the first Update pulse at once.
    timer = 0.0f;
    pulseHandler = nullptr;
    leaveHandler = nullptr;
    active = 1;
    // Empties the places without calling the leave handler.
    for (EntityHandle& h : members) h = 0;
    Setup(owner);
}

void PulseZone::Setup(PulseZoneTrigger* owner) {
    if (!owner) return;
    pulsesLeft = owner->pulseCount;
    SetMode(owner->mode, owner->userData1, owner->userData2);
    SetLeaveHandler(owner->mode);
}

void PulseZone::Shutdown() { trigger.Clear(); }

PulseZoneTrigger* PulseZone::Trigger() const { return static_cast<PulseZoneTrigger*>(trigger.Get()); }

// Sets the pulse side alone; a change of mode needs SetLeaveHandler as well, as Setup does.
void PulseZone::SetMode(int newMode, std::int32_t u1, std::int32_t u2) {
    userData1 = u1;
    userData2 = u2;
    mode = ClampMode(newMode);
    pulseHandler = kPulseTable[mode];
}

void PulseZone::SetLeaveHandler(int newMode) { leaveHandler = kLeaveTable[ClampMode(newMode)]; }

// Leaves mode untouched, so the barrage can switch handlers and still be in mode 1.
void PulseZone::SetHandler(PulseHandler handler, std::int32_t u1, std::int32_t u2) {
    pulseHandler = handler;
    userData1 = u1;
    userData2 = u2;
}

void PulseZone::Manipulate(PulseZone* zone, ParticleSystem* newEffect) {
    if (!zone) return;
    // The handle is empty when the old system ended by itself.
    if (ParticleSystem* old = zone->effect.system) StopParticleSystem(old);
    ParticleHandle::Set(&zone->effect, newEffect);
}

// --- Members ---

void PulseZone::AddEntity(GameEntity* entity) {
    PulseZoneTrigger* owner = Trigger();
    if (!entity || !owner) return;
    // A filter of 0 admits everyone, the player filter tests one bit, and any other value must
    // equal the entity's side bits exactly.
    if (const std::int32_t f = owner->sideFilter; f != 0) {
        if (f == PulseZoneTrigger::kFilterPlayers) {
            if ((entity->KindWord() & eKindPlayer) == 0) return;
        } else if (static_cast<std::int32_t>(entity->KindWord() & eKindSideMask) != f) {
            return;
        }
    }
    // Checks all places before filling one. Leaving makes holes, so with place 0 free and the
    // entity in place 3, a single pass would store it twice.
    for (int i = 0; i < kMembers; ++i)
        if (Member(i) == entity) return;
    // Takes the first empty place; when all 16 are in use the entity is not added.
    for (int i = 0; i < kMembers; ++i) {
        if (Member(i)) continue;
        StoreEntityHandle(&members[i], entity);
        return;
    }
}

void PulseZone::RemoveEntity(GameEntity* entity) {
    if (!entity) return;
    for (int i = 0; i < kMembers; ++i) {
        if (Member(i) != entity) continue;
        // Runs before the place is cleared, and just for entities that were members: one the
        // filter refused gets no leave call.
        if (leaveHandler) leaveHandler(this, entity);
        members[i] = 0;
    }
}

int PulseZone::MemberCount() const {
    int n = 0;
    for (int i = 0; i < kMembers; ++i) n += Member(i) != nullptr;
    return n;
}

bool PulseZone::AnyMember() const { return FirstMember() != nullptr; }

GameEntity* PulseZone::FirstMember() const {
    for (int i = 0; i < kMembers; ++i)
        if (GameEntity* e = Member(i)) return e;
    return nullptr;
}

// --- The rhythm ---

int PulseZone::Update(float frameTime) {
    PulseZoneTrigger* owner = Trigger();
    if (!owner) return 0;
    // The call that brings the timer to zero still returns here. With a timer of 2 and a frame
    // time of 1, two calls count down and the third pulses.
    if (timer > 0.0f) {
        timer -= frameTime;
        return 1;
    }
    // Dead or departing members are dropped here without the leave handler.
    for (EntityHandle& h : members)
        if (GameEntity* e = EntityFromHandle(&h); e && Gone(e)) h = 0;
    // Must come before Pulse, because a handler may set its own delay; the other way round, the
    // interval would overwrite the barrage's 180.
    timer = owner->interval;
    return Pulse();
}

int PulseZone::Pulse() {
    // A count of 3 gives three pulses, returning 1, 1 and 0, so the last one still acts. A
    // negative count is left alone and pulses without end; a count of 0 pulses once.
    if (pulsesLeft > 0) --pulsesLeft;
    if (pulseHandler) pulseHandler(this, userData1, userData2);
    return pulsesLeft != 0;
}

// --- Pulse actions ---

void PulseZone::DamagePulse(PulseZone* zone, std::int32_t damage, std::int32_t) {
    HitRecord hit;
    hit.melee = 2;
    // Points into the zone, so each member is hit from the zone's own position.
    hit.hitPoint = &zone->matrix.pos;
    hit.hitMatrix = &zone->matrix;
    hit.hitBox = 0;
    hit.damage = hit.damage2 = static_cast<float>(damage);
    GameEntity* local = LevelGlobalGet(0);
    int struck = 0;
    for (int i = 0; i < kMembers; ++i) {
        GameEntity* e = zone->Member(i);
        if (!e || Gone(e)) continue;
        ++struck;
        // The local player takes the pulse once: through the networked
        // player's hit when there is one, else as anyone does.
        if (e == local && g_services.applyLocalHit) {
            // The death report goes out only when the hit left the player no health.
            if (g_services.applyLocalHit(e, &hit) && g_services.reportLocalDeathByBullet)
                g_services.reportLocalDeathByBullet(hit.damage);
            continue;
        }
        e->OnHitByBullet(&hit);
    }
    if (struck) HostLog("pulse zone %#x: damage %d to %d\n", zone->id, damage, struck);
}

// First half of the barrage. Its two values are passed on untouched and become the strike's
// strength and radius. Pulse has already counted this pulse, so waiting for a member uses up
// pulses, and a warning with its strike costs two.
void PulseZone::ArtilleryWarning(PulseZone* zone, std::int32_t u1, std::int32_t u2) {
    // Nobody inside: the warning waits for the next pulse.
    if (!zone->AnyMember()) return;
    // Replaces the interval Update has just set, so the next pulse, now the strike, follows after
    // this delay.
    zone->timer = kPulseStrikeDelay;
    zone->SetHandler(ArtilleryStrike, u1, u2);
    GameEntity* player = LevelGlobalGet(0);
    if (!player) {
        HostLog("pulse zone %#x: barrage warning\n", zone->id);
        return;
    }
    const float d = DistanceTo(player, zone->Position());
    // Exactly 10000 away already counts as far.
    const bool near = d < kPulseWarningNearDistance;
    const GodID alias{kPulseWarningAlias, near ? kPulseWarningNear : kPulseWarningFar};
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, nullptr, 0, &zone->matrix.pos, 0, 0);
    HostLog("pulse zone %#x: barrage warning, incoming %s (%.0f away)\n", zone->id, near ? "near" : "far", d);
}

void PulseZone::ArtilleryStrike(PulseZone* zone, std::int32_t strength, std::int32_t radius) {
    PulseZoneTrigger* owner = zone->Trigger();
    if (owner) zone->timer = owner->interval;
    // Switched back before the early return, so a strike that finds nobody inside still leads to a
    // new warning.
    zone->SetHandler(ArtilleryWarning, strength, radius);
    GameEntity* target = zone->FirstMember();
    if (!target || !owner) return;
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), GodID{kPulseStrikeAlias, kPulseStrikeSound}, nullptr, 0,
                         &zone->matrix.pos, 0, 0);

    RwV3d p = zone->Position();
    // The strike lands at a random point; the target supplies just the height for the ground
    // search.
    owner->RandomPointInVolume(&p);
    const RwV3d* at = target->GetPosition();
    // Searches from above the target: at a height of 200 the search starts at 700. If no ground is
    // found, the blast stays at that raised height.
    p.y = (at ? at->y : zone->Position().y) + 500.0f;
    GroundHeightResult ground;
    if (FindGroundHeight(&p, &ground, 100.0f) != kNoGroundHeight) p.y = ground.point.y;

    RwMatrix impact;
    RwMatrixSetIdentity(&impact);
    impact.pos = p;
    SpawnSurfaceImpact(kPulseStrikeImpactRow, 0, &impact, 0);

    ExplosionRecord blast;
    blast.flags = kPulseStrikeFlags;
    // Points to a local matrix, so the record must not outlive this call.
    blast.matrix = &impact;
    blast.radiusX = blast.radiusY = blast.radiusZ = kPulseStrikeRadius;
    blast.damage = kPulseStrikeDamage;
    SphereQuerySections(&blast);
    HostLog("pulse zone %#x: barrage strike at %.0f,%.0f,%.0f\n", zone->id, p.x, p.y, p.z);

    GameEntity* player = LevelGlobalGet(0);
    // This radius comes from the level data and is separate from the blast's 1000: with 3000, a
    // player 2500 away is shocked though outside the blast. The player need not be a member.
    if (player && DistanceTo(player, p) < static_cast<float>(radius) && g_services.shockLocalPlayer)
        g_services.shockLocalPlayer(player, static_cast<float>(strength), 1.0f);
}

// Repeats the mark on every pulse, so a player who enters between two pulses is marked at the next
// one.
void PulseZone::MarkPlayers(PulseZone* zone, std::int32_t, std::int32_t) {
    for (int i = 0; i < kMembers; ++i) {
        GameEntity* e = zone->Member(i);
        if (e && e->AsPlayerEntity() && g_services.markGroundLethal) g_services.markGroundLethal(e, 1);
    }
}

// Undoes MarkPlayers; RemoveEntity calls it through the leave handler.
void PulseZone::UnmarkPlayer(PulseZone*, GameEntity* entity) {
    if (entity && entity->AsPlayerEntity() && g_services.markGroundLethal) g_services.markGroundLethal(entity, 0);
}
