#pragma once
// One of the player's 39 weapons (one per player weapon type): clip and
// reserve, reloads whole or a round at a time, the recoil and spread model
// per stance, the shot through the projectile manager, the melee blow and
// the view-model animation events. The subclasses fire rockets, vehicle
// shells and thrown items. Every value comes from the type's definition.

#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/clump_ref.h"

#include <cstdint>

class GameEntity;
class WeaponOwner;
struct ParticleSystem;
struct RpClump;

class PlayerWeapon {
public:
    enum WeaponClass { eClassBase = 1, eClassThrown = 2, eClassRocket = 3, eClassVehicleGun = 4 };
    enum SwitchState { eSwitchNone = 0, eSwitchHolstering = 1, eSwitchHolstered = 2, eSwitchDrawing = 3 };
    enum AnimEvent {
        eEventAnimEnd = 1,
        eEventSound = 1100,
        eEventParticleLocal = 1300,
        eEventParticleWorld = 1301,
        eEventMuzzleFlash = 1302,
        eEventMelee = 1700,
        eEventThrowRelease = 1900,
        eEventRoundsIn = 2400,
        eEventShellCase = 3000,
    };
    static constexpr float kAnimBlend = 1.0f / 15.0f;

    // The class code that a weapon type gets (CreatePlayerWeapon makes an
    // object of it).
    static int ClassOfType(int type);

    PlayerWeapon();
    virtual ~PlayerWeapon();
    virtual void Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout);
    virtual int LoadModel();
    virtual void UnloadModel();
    virtual int NeedsReload();
    virtual int CanReload();
    virtual int Fire();
    virtual void PlayFireAnim();
    virtual int StartReload();
    virtual void FinishReload();
    virtual void FrameHook() {}
    // Events shorter than their data are ignored.
    virtual void HandleAnimEvent(int eventId, const std::uint8_t* data, std::uint32_t size);

    int Equip(int updateHud, int playIdle);
    void Unequip();
    void Deactivate();
    int CanFire() const;
    int CanMelee() const;
    int CanChangeStance() const;
    void StartMelee();
    void MeleeStrike();
    void SetSpreadLevel(float fraction);
    float GetSpreadFraction() const;
    void ResetRecoil(int zoomed);
    void AdvanceClock(float dt) { timeSinceShot += dt; }
    // The six stance anchors from the view model's 'ST01' .. 'PR02' points,
    // relative to its 'TOP' point.
    void CacheStanceAnchors();
    // The holder as an entity of the world, none without one.
    GameEntity* OwnerEntity() const;
    // The view model (none until its weapon asset gives one).
    RpClump* ViewModel() const { return viewModel.Get(); }
    // The matrix of an attach point of the view model; false without the
    // model or the point.
    bool ViewModelPoint(std::uint32_t tag, RwMatrix* out) const;
    // Where a muzzle flash of the tag stands: the tagged point of the view
    // model, else of the partner's, else the muzzle; turned and scaled by
    // the last shot's flash randomness.
    void MuzzleFlashMatrix(std::uint32_t tag, RwMatrix* out) const;
    // Stops the looping fire sound with its end sound.
    void EndFireSound();
    // A looping fire sound whose voice ended (taken by another sound) lets
    // its voice go; the end sound still plays when fire is let go.
    void DropEndedFireVoice();
    // The player's death sequence, one step per animation end.
    void HandleDeath();

    // How much of the recoil rotation a shot keeps and whether it leaves
    // from the muzzle matrix: t = 1 outside the obstruction band, falling
    // to 0 at its far edge. A band of no width gives 1.
    static float ObstructionT(float h, float obstructMin, float obstructMax, bool* obstructed);
    // The nearest world hit along the view within 3 x obstructMax (that
    // length + 1 when nothing, or when the test length is 0 or less).
    float ObstructionDistance(const RwMatrix& view) const;

    // --- State, in the order of the record ---
    std::int32_t atRest = 1;
    std::int32_t meleeActive = 0;
    std::int32_t reloading = 0;
    std::int32_t ready = 1;
    std::int32_t deathStep = 0;
    float spreadLevel = 0.0f;
    float recoilYaw = 0.0f, recoilPitch = 0.0f;
    float kickHistory[6] = {};
    std::int32_t recoilActive = 0;
    std::int32_t burstShots = 0;
    std::int32_t shotFired = 0;
    std::int32_t fireAnimActive = 0;
    std::int32_t fireSoundPlaying = 0;
    std::int32_t fireMode = 0;
    std::int32_t reloadInterrupted = 0;
    float drumAngle = 0.0f, drumStep = 0.0f;
    // Type 4: the view model's drum node and the node it turns on (-1 none).
    std::int32_t drumBones[2] = {-1, -1};
    std::int32_t reloadStep = 0;
    float lastKickYaw = 0.0f;
    float timeSinceShot = 10000.0f;
    std::int32_t switchState = 0;
    std::int32_t altModeOn = 0, altModeOff = 0, altMode = 0;
    std::int32_t stanceAnimPending = 0;
    RwV3d viewOffsets[kStances] = {};
    RwV3d zoomViewOffsets[kStances] = {};
    float zoomClock = 0.0f;
    ProjectileParams bulletParams;
    ProjectileParams shellParams;
    ProjectileParams throwParams;
    std::int32_t rounds = 0;
    std::int32_t reserve = 0;
    std::int32_t equipped = 0;
    std::int32_t active = 0;
    std::int32_t modelLoaded = 0;
    WeaponOwner* owner = nullptr;
    RpClump* bodyModel = nullptr;
    PlayerWeaponDef* def = nullptr;
    float flashTwistNow = 1.0f, flashScaleNow = 1.0f;
    std::int32_t weaponType = 0;
    std::int32_t weaponClass = eClassBase;
    PlayerWeapon* partner = nullptr;
    std::int32_t isSecondary = 0;
    std::int32_t flashThisShot = 0;
    std::int32_t rapidShots = 0;
    // Host bookkeeping: the last view-model animation asked for (0 none)
    // and the particles and sounds the events asked for, for the log.
    std::uint32_t lastAnim = 0;
    std::int32_t effects = 0;
    RwV3d stanceAnchors[6] = {};
    std::uintptr_t fireVoice = 0;
    ClumpRef viewModel;

protected:
    // Steps 1, 3 and 4 of every shot: 0 too early or an empty click.
    int BeginShot(bool emptyClickTest);
    bool PlayAnim(std::uint32_t key, float blend);
    // One step of a round-at-a-time reload; false when the animation the
    // step starts is missing, so that nothing will end it.
    bool StepSingleReload();
    // The steps until one waits for its animation or the reload is done.
    void RunSingleReload();
    int Stance() const;
    bool Zoomed() const;
    std::uint32_t TeamBit() const;
    void ShowAmmo();
    void ViewMatrix(RwMatrix* out) const;
    // The muzzle point's matrix (the view model's 'FIRE'); the view without
    // a view model.
    void FireMatrix(RwMatrix* out) const;
    void FillBlastParams(ProjectileParams* p, int kind) const;
    void AnimEnded();
    // Effects: an alias played at the player through its voices, a global
    // sound of the level by its attribute number, a particle system.
    std::uintptr_t PlayAtPlayer(GodID alias, const RwV3d* at = nullptr) const;
    void PlayGlobalSound(int attribute, const RwV3d* at, GameEntity* source) const;
    ParticleSystem* SpawnEffect(std::uint32_t particle, const RwMatrix& at);
    // A secondary weapon's flash and smoke at its shot; with follow they
    // keep to the view model's muzzle.
    void SpawnSecondaryFlashes(const RwMatrix& at, bool follow);
    // The effects of the view-model events 1100, 1300, 1301, 1302, 3000.
    void EventEffect(int eventId, const std::uint8_t* data, std::uint32_t size);
    // The shakes of a shot: the level camera's shaker presets and the
    // player's camera entity.
    void ShakeForShot() const;
};

// The throw report to the other players (the game installs it).
// The flight of a thrown weapon of the definition: kind 5, 6 or 2 by the
// two kind words, the alternative throw's bounce when alt.
ProjectileParams ThrownProjectileParams(const PlayerWeaponDef& def, bool alt, int kindA, int kindB);

struct PlayerThrowReport {
    RwV3d start;
    RwV3d velocity;
    std::int32_t normalThrow;
    std::int32_t weaponType;
};
struct PlayerWeaponServices {
    void (*reportThrow)(const PlayerThrowReport& report) = nullptr;
    // The fade-out after the death sequence is over: the local player comes
    // back through the multiplayer session.
    void (*respawnLocalPlayer)() = nullptr;
    // The fall's step of the death sequence: the program's help message for
    // a failed level (none: no message).
    void (*deathHelpMessage)() = nullptr;
};
PlayerWeaponServices& GetPlayerWeaponServices();
