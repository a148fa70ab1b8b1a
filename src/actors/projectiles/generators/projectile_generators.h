#pragma once
// Projectile generators: scripted guns without a character (a machine-gun
// nest, an anti-tank gun, a mortar, a battery). Each is made from its
// ProjectileGeneratorTrigger by the level script, switched on and off by
// it, picks a target, walks its fire onto it in stages and bursts, and
// spawns projectiles. A generator may ride a parent entity, turn a turret
// entity toward its target and keep a gunner at the turret. The direct-fire
// type shoots along the line to its aim point; the arc-fire type lobs
// shells on a ballistic arc.
//
// Generators live in a pool of 40 and are reached by 32-bit handles
// (serial << 16 | slot), so a destroyed generator's handle stays stale
// until the serial comes round again.

#include "actors/projectiles/projectile_params.h"
#include "core/fixed_pool.h"
#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "render/particle_systems.h"
#include "world/entity/entity_handle.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class GameEntity;
class ProjectileGeneratorTrigger;
class SplinePath;

class ProjectileGenerator {
public:
    static constexpr int kPoolEntries = 40;
    static constexpr int kConsoleSize = 528;
    static constexpr std::int32_t kUnlimitedStageShots = 0x7ffffff;
    static constexpr int kEffects = 3;

    enum State : std::int32_t { eOff = 0, eSwitchedOn = 1, eFiring = 2 };
    enum TargetState : std::int32_t { eAcquire = 0, eScriptEntity = 1, ePoint = 2, ePath = 3 };
    // How a parent or turret gives a frame: none, its own frame, or an
    // attach point of its model.
    enum AttachMode : std::int32_t { eAttachNone = 0, eAttachFrame = 1, eAttachPoint = 2 };

    // By the trigger's type (0 direct-fire, 1 arc-fire): the new generator's
    // handle, 0 for another type or a full pool.
    static std::uint32_t Create(ProjectileGeneratorTrigger* trigger);
    // The generator of a live handle, or none.
    static ProjectileGenerator* FromHandle(std::uint32_t handle);
    static void Destroy(ProjectileGenerator* generator);
    // The active list, newest first.
    static ProjectileGenerator* First();
    ProjectileGenerator* Next() const { return m_next; }

    virtual ~ProjectileGenerator();
    virtual void Setup(ProjectileGeneratorTrigger* trigger);
    virtual void Shutdown();
    virtual void ConfigureParams(ProjectileGeneratorTrigger* trigger) = 0;
    virtual void Update(float dt);
    virtual void SetLineOfSightCheck(int) {}
    virtual int IsArcFire() const { return 0; }
    virtual int CanFire(const RwV3d&) { return 1; }
    virtual int Fire() = 0;

    // --- What the script asks ---
    void Manipulate(int on);
    void ForcedFire();
    void TargetDefault();
    void TargetPoint(const RwV3d& point, float radius);
    // False when the name is no named point that is loaded.
    bool TargetNamedPoint(GodID point, float radius);
    int TargetEntity(GameEntity* entity);
    void EnableFiringStages(int on);
    void SetParent(GameEntity* entity, int attachValue);
    // The named spline (the trigger's own for the name (-1, -1)); the path
    // starts again at its beginning.
    void SetSplinePath(GodID name);
    void StopLoopSound();

    // --- Steps (public for their tests) ---
    void SelectStage();
    void AdvanceStage();
    // Logs a change of stage.
    void SetStage(int stage, std::int32_t shots);
    GameEntity* AcquireTarget();
    int AimedShot(float radius);
    int DirectShot();
    RwV3d GetMuzzle() const;
    void StartLoopSound();
    // The unit launch direction from the muzzle to the aim point (straight
    // up without gravity or distance): false when out of reach or the speed
    // is not a positive number.
    static bool SolveArc(const RwV3d& from, const RwV3d& to, float speed, float gravity, int highArc,
                         RwV3d* direction);
    void TurretPlacement(GameEntity* turret);
    void GunnerPlacement(GameEntity* gunner);
    void StartMuzzleEffects(const RwMatrix& at);
    void PostToTrigger(const char* name, const std::uint32_t* args, int count);
    ProjectileGeneratorTrigger* Trigger() const;
    GameEntity* Shooter() const;
    GameEntity* Parent() const { return EntityFromHandle(&m_parentHandle); }
    GameEntity* Turret() const { return EntityFromHandle(&m_turretHandle); }
    GameEntity* Gunner() const { return EntityFromHandle(&m_gunnerHandle); }
    GameEntity* Target() const { return EntityFromHandle(&m_targetHandle); }
    // The turret's and the gunner's hit points in one word.
    std::uint32_t PackedHitPoints() const;

    std::uintptr_t m_loopVoice = 0;
    std::int32_t m_state = eOff;
    TriggerRef m_trigger;
    EntityHandle m_targetHandle = 0;
    std::uint32_t m_forcedFire = 0;
    std::uint32_t m_active = 0;
    std::uint32_t m_stagesEnabled = 0;
    std::int32_t m_stage = 3;
    std::int32_t m_targetState = eAcquire;
    std::int32_t m_stageShots = 0;
    std::int32_t m_burstShots = 0;
    float m_timer = 0.0f;
    std::uint32_t m_newAim = 1;
    std::int32_t m_clipShots = 0;
    RwV3d m_targetPoint{0.0f, 0.0f, 0.0f};
    float m_pointRadius = 0.0f;
    RwMatrix m_matrix{};
    RwV3d m_aim{0.0f, 0.0f, 0.0f};
    RwV3d m_previousAim{0.0f, 0.0f, 0.0f};
    float m_heightOffset = 0.0f;
    float m_pathParam = 0.0f;
    float m_pathSpeed = 0.0f;
    SplinePath* m_path = nullptr;
    std::int32_t m_userValue = 0;
    EntityHandle m_parentHandle = 0;
    EntityHandle m_turretHandle = 0;
    EntityHandle m_gunnerHandle = 0;
    std::int32_t m_attachIndex = 0;
    std::int32_t m_parentAttachMode = eAttachNone;
    std::int32_t m_turretMuzzleMode = eAttachNone;
    std::int32_t m_turretGunnerMode = eAttachNone;
    std::int32_t m_turretAimMode = eAttachNone;
    ProjectileGenerator* m_next = nullptr;
    std::uint32_t m_handle = 0;
    ParticleHandle m_effects[kEffects];
    RwV3d m_turretAim{0.0f, 0.0f, 0.0f};
    float m_turnRate = 0.0f;
    float m_turretSettleTime = 0.0f;
    float m_turretSettle = 0.0f;
    std::uint32_t m_hitPauseEnabled = 0;
    float m_hitPause = 0.0f;
    std::uint32_t m_hitPauseRange = 0;
    std::uint32_t m_watchedHitPoints = 0;

protected:
    ProjectileGenerator();
    // Spread of the direct aim (stage 3), the trigger's angles scaled by
    // the difficulty.
    void AddSpread(RwMatrix* m) const;
    // The projectile the generator fires now.
    virtual const ProjectileParams* ShotParams() const = 0;

private:
    void Bind();
    bool HandlesAlive() const;
    friend void ProjectileGeneratorsUpdate(float frameTime);
};

class DirectFireGenerator final : public ProjectileGenerator {
public:
    void ConfigureParams(ProjectileGeneratorTrigger* trigger) override;
    void SetLineOfSightCheck(int on) override { m_lineOfSightCheck = on ? 1u : 0u; }
    int CanFire(const RwV3d& point) override;
    int Fire() override;

    // The bullet block (kind 0) and the heavy block (a shell or grenade)
    // for a trigger that names a model.
    ProjectileParams m_bullet;
    ProjectileParams m_heavy;
    std::uint32_t m_lineOfSightCheck = 0;

protected:
    const ProjectileParams* ShotParams() const override;
};

class ArcFireGenerator final : public ProjectileGenerator {
public:
    void ConfigureParams(ProjectileGeneratorTrigger* trigger) override;
    int IsArcFire() const override { return 1; }
    int Fire() override;

    ProjectileParams m_params;

protected:
    const ProjectileParams* ShotParams() const override { return &m_params; }
};

// The module's hooks: the start list creates the pool and clears the
// handles; a restart and the level's end destroy every generator (the end
// also the pool); the frame tick runs the active list.
void ProjectileGeneratorsInit();
void ProjectileGeneratorsLevelStart();
void ProjectileGeneratorsLevelEnd();
void ProjectileGeneratorsUpdate(float frameTime);
const FixedPool& ProjectileGeneratorPool();
// The fixed firing-loop alias of sound choice 2.
GodID ProjectileGeneratorFixedLoopAlias();
