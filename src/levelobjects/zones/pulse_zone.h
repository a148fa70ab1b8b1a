#pragma once
// One area of the level that acts on the entities inside it at a fixed
// rhythm: every interval it pulses, and the pulse damages its members
// (mode 0), runs a barrage (mode 1: the incoming-shell warning, then three
// seconds later an impact and blast at a random point of the area), marks
// the players inside so that touching the ground kills them (mode 2), or
// only counts down (mode 3). It keeps up to 16 members, which its trigger
// hands it as they enter and leave. The manager (PulseZones) owns it.

#include "platform/rw/rw_matrix.h"
#include "render/particle_systems.h"
#include "world/entity/entity_handle.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class GameEntity;
class PulseZoneTrigger;
struct HitRecord;

// What the zones ask of the actors above this area: the local player's
// share of a damage pulse and its death report (the networked player's),
// the blast's shock, and the lethal-ground mark of a player.
struct PulseZoneServices {
    // Applies the hit while the player has health; 1 when it left none.
    int (*applyLocalHit)(GameEntity* player, const HitRecord* hit) = nullptr;
    // Tells the session that a pulse of that damage killed the local player.
    void (*reportLocalDeathByBullet)(float damage) = nullptr;
    void (*shockLocalPlayer)(GameEntity* player, float strength, float shakeSize) = nullptr;
    void (*markGroundLethal)(GameEntity* player, int lethal) = nullptr;
};

void SetPulseZoneServices(const PulseZoneServices& services);
const PulseZoneServices& GetPulseZoneServices();

// The barrage's sounds: the incoming shell near (below 10000 from the
// player) and far, and the impact.
constexpr std::uint32_t kPulseWarningAlias = 0x72a6fbe6;
constexpr std::uint32_t kPulseWarningNear = 0xbcf6b65a;
constexpr std::uint32_t kPulseWarningFar = 0xbcf6b659;
constexpr std::uint32_t kPulseStrikeAlias = 0xb01b4798;
constexpr std::uint32_t kPulseStrikeSound = 0xf75296a0;
constexpr float kPulseWarningNearDistance = 10000.0f;
constexpr float kPulseStrikeDelay = 180.0f;
constexpr float kPulseStrikeRadius = 1000.0f;
constexpr float kPulseStrikeDamage = 200.0f;
constexpr std::uint32_t kPulseStrikeFlags = 0x804;
constexpr int kPulseStrikeImpactRow = 2;

class PulseZone {
public:
    using PulseHandler = void (*)(PulseZone* zone, std::int32_t u1, std::int32_t u2);
    using LeaveHandler = void (*)(PulseZone* zone, GameEntity* entity);

    static constexpr int kMembers = 16;
    static constexpr int kModes = 4;

    PulseZone() = default;
    // Lets go of the effect (which keeps running) and of the trigger.
    ~PulseZone();
    PulseZone(const PulseZone&) = delete;
    PulseZone& operator=(const PulseZone&) = delete;

    void Init(PulseZoneTrigger* trigger);
    void Shutdown();
    void Setup(PulseZoneTrigger* trigger);
    // One tick; 0 once the pulses are used up (the manager then destroys it).
    int Update(float frameTime);

    void SetMode(int mode, std::int32_t u1, std::int32_t u2);
    void SetLeaveHandler(int mode);
    void SetHandler(PulseHandler handler, std::int32_t u1, std::int32_t u2);
    // Stops the effect it has (unless it already ended by itself) and takes
    // the given one, which may be none.
    static void Manipulate(PulseZone* zone, ParticleSystem* effect);

    void AddEntity(GameEntity* entity);
    void RemoveEntity(GameEntity* entity);

    // The pulse actions.
    static void DamagePulse(PulseZone* zone, std::int32_t damage, std::int32_t unused);
    static void ArtilleryWarning(PulseZone* zone, std::int32_t u1, std::int32_t u2);
    static void ArtilleryStrike(PulseZone* zone, std::int32_t strength, std::int32_t radius);
    static void MarkPlayers(PulseZone* zone, std::int32_t u1, std::int32_t u2);
    static void UnmarkPlayer(PulseZone* zone, GameEntity* entity);

    PulseZoneTrigger* Trigger() const;
    GameEntity* Member(int place) const { return EntityFromHandle(&members[place]); }
    int MemberCount() const;
    const RwV3d& Position() const { return matrix.pos; }
    ParticleSystem* Effect() const { return effect.system; }

    // --- State, in order ---
    EntityHandle members[kMembers] = {};
    PulseZone* next = nullptr;
    std::int32_t active = 0;
    float timer = 0.0f;
    TriggerRef trigger;
    RwMatrix matrix{};
    std::uint32_t id = 0;
    PulseHandler pulseHandler = nullptr;
    LeaveHandler leaveHandler = nullptr;
    std::int32_t mode = 0;
    std::int32_t userData1 = 0;
    std::int32_t userData2 = 0;
    std::int32_t pulsesLeft = 0;
    // The particle system's handle empties when the system ends by itself.
    ParticleHandle effect;

private:
    int Pulse();
    bool AnyMember() const;
    GameEntity* FirstMember() const;
};
