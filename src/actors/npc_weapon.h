#pragma once
// The weapon in the hands of a computer-controlled character: it refers to
// an NPC weapon definition by index, owns a copy of the weapon model,
// counts rounds, keeps the firing state and the burst counts, walks its
// vertical aim onto the target while firing, scatters shots by the holder's
// spread scaled by difficulty, solves the launch of thrown grenades, and
// hands every shot to the projectile manager. The holder drives it.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"
#include "render/particle_systems.h"
#include "world/entity/clump_ref.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
class GodAsset;
class Projectile;
struct NPCWeaponDef;
struct RwaVirtualVoice;
namespace AUDIO {
using Voice = ::RwaVirtualVoice;
}

// The throw parameters every weapon shares, written by ThrowGrenadeAt.
struct NPCThrowParams {
    std::int32_t minAngle = 0;
    std::int32_t maxAngle = 0;
    float maxDistance = 0.0f;
    float yawJitter = 0.0f;
    float fuse = 0.0f;  // frames; negative keeps the definition's
};
NPCThrowParams& GetNPCThrowParams();

// What the throw solver gives: the elevation of the target, the pitch
// taken and the launch speed.
struct ThrowSolution {
    float elevation = 0.0f;
    int pitch = 0;
    float speed = 0.0f;
};
// With the horizontal distance e (after the limit), the height difference
// h, the drawn angle and gravity g (negative down): the pitch and speed.
ThrowSolution SolveThrow(float e, float h, int drawnAngle, float g);

// Where a muzzle particle system of a held weapon stands: the 'FIRE' point
// of the weapon (found through the holder's handle) whose muzzle slot holds
// the system. False once the holder or the weapon is gone, or the system
// is not one of its muzzles'.
bool FollowMuzzleParticle(EntityHandle holder, const ParticleSystem* system, RwMatrix* out);

class NPCWeapon {
public:
    NPCWeapon();
    ~NPCWeapon();
    NPCWeapon(const NPCWeapon&) = delete;
    NPCWeapon& operator=(const NPCWeapon&) = delete;

    // Only an empty weapon equips; a missing or wrong weapon data asset
    // leaves it empty.
    void Equip(GameEntity* holder, int defIndex);
    void Unequip();
    void AddModelToWorld();
    int StopFiring();
    void SetReady(int on, const std::uint32_t* particles);
    int UpdateFiring(float frameTime);
    // One shot at the point, or at the aim point without one; -1 when empty.
    int Fire(const RwV3d* target);
    int ThrowGrenadeAt(const RwV3d* target, int minAngle, int maxAngle, float maxDistance, float yawJitter,
                       float fuse);
    void UpdateBursts(int announce);
    const NPCWeaponDef* Reload();
    void ResetShotTimer(int immediate);
    void GetAimPoint(RwV3d* out);
    bool GetMuzzlePosition(RwV3d* out);
    // The muzzle's world matrix: the model's orientation at the muzzle.
    bool GetMuzzleMatrix(RwMatrix* out);
    void UpdateFireSound();
    // Points the slot's handle at the system, which from then on follows
    // the muzzle each update.
    void AttachMuzzleParticle(int slot, ParticleSystem* system);

    float GetMinMediumRange() const;
    float GetMinLongRange() const;
    float GetTooCloseForComfortRange() const;
    float GetStandMeleeRange() const;
    float GetLungeMeleeRange() const;
    float GetRunMeleeRange() const;
    float GetDamageValue() const;
    float GetSecondDamageValue() const;
    int IsBoltActionRifle() const;
    int GetWeaponGroupType() const;
    int GetAnimClass() const;
    int GetHoldClass() const;

    const NPCWeaponDef* Def() const;
    GameEntity* Holder() const;
    // The last shot's projectile (none when the pool was full).
    Projectile* LastProjectile() const { return m_lastProjectile; }

    std::int32_t inWorld = 0;
    std::int32_t defIndex = -1;
    std::int32_t equipped = 0;
    GodAsset* weaponData = nullptr;
    ClumpRef model;
    std::int32_t rounds = 0;
    std::int32_t unlimitedAmmo = 0;
    RwMatrix holdMatrix{};
    std::uint32_t spawnFlags = 0;
    EntityHandle owner = 0;
    std::int32_t fireRequested = 0;
    std::int32_t shotsLeft = 0;
    std::int32_t burstsLeft = 0;
    float shotTimer = 0.0f;
    std::int32_t firing = 0;
    std::uint32_t muzzleParticles[3] = {};
    std::int32_t holdFire = 0;
    std::int32_t aimAtTarget = 0;
    float aimSettleTimer = 0.0f;
    float aimOffset = 0.0f;
    AUDIO::Voice* fireVoice = nullptr;
    std::int32_t shotMarker = 0;
    std::int32_t holderValue = 0;
    RwV3d muzzleOffset{0.0f, 0.0f, 0.0f};
    std::int32_t fireAtNoTarget = 0;
    float aimOffsetFloor = 0.0f;
    std::int32_t hasShotLocation = 0;
    RwV3d shotLocation{0.0f, 0.0f, 0.0f};
    ParticleHandle muzzleHandles[3];

private:
    void StopMuzzleParticles();
    // The model's 'FIRE' point in model space, or the definition's offset.
    bool MuzzleLocal(RwV3d* out, bool* hasFirePoint);
    const RwMatrix* ModelMatrix() const;

    Projectile* m_lastProjectile = nullptr;
};
