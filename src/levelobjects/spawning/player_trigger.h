#pragma once
// The level object that carries every setting of the player: body model,
// controller port, collision size, eye heights, speeds and damping, turn
// and look speeds, view bob, field of view, hit points, fall heights, the
// weapon loadout with start counts, aim-assist tuning and a spline to ride
// at start. The player entity keeps it as its creating trigger and reads
// these members every frame. The player itself lies above this area: the
// game installs the hooks that create, set up and steer it.

#include "framework/cevent.h"
#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
class PlayerTrigger;
class SplinePath;

constexpr int kPlayerWeaponTypes = 39;
constexpr int kPlayerTriggerType = 1;

struct PlayerTriggerServices {
    // Makes the player of the trigger (construction and initialisation);
    // none when it cannot be had.
    GameEntity* (*createPlayer)(PlayerTrigger* trigger) = nullptr;
    // The setup once the level's objects exist.
    void (*setupPlayer)(GameEntity* player) = nullptr;
    // Copies the trigger's player settings into the player.
    void (*applySettings)(PlayerTrigger* trigger, GameEntity* player) = nullptr;
    // The player rides the spline to the end point.
    void (*startSplinePath)(GameEntity* player, SplinePath* spline, const RwV3d* end) = nullptr;
    // The weapon bank of a player weapon type's definition (-1 none).
    int (*weaponBank)(int weaponType) = nullptr;
    // The weapon asset of a player weapon type's definition; false when the
    // type has no definition.
    bool (*weaponAsset)(int weaponType, GodID* asset) = nullptr;
    // Stores the bank number of the type's weapon asset in its definition.
    void (*setWeaponBank)(int weaponType, int bank) = nullptr;
};
PlayerTriggerServices& GetPlayerTriggerServices();

// The program's own forms of the trigger (none: the shared ones).
struct PlayerTriggerVariants {
    // The framework events after the base trigger's: the player's creation,
    // setup and restarts in the program's order.
    void (*handleEvents)(PlayerTrigger* trigger, const CEventMessage& message) = nullptr;
    // The loadout's table form: may fill the trigger's loadout from what the
    // level before handed on instead (true when it did).
    bool (*carriedLoadout)(PlayerTrigger* trigger) = nullptr;
};
PlayerTriggerVariants& GetPlayerTriggerVariants();

class PlayerTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "PlayerTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x3A0;

    PlayerTrigger();
    ~PlayerTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return kPlayerTriggerType; }

    // The trigger of the entity when it is a player trigger, else none.
    static PlayerTrigger* Of(Trigger* trigger);

    // The seven words of the tracer style of the player trigger; none for
    // another trigger.
    static const std::uint32_t* TracerStyleOf(const Trigger* trigger);

    void ApplySettingsToPlayer();
    void ApplyTurnSpeedOption();
    void PlacePlayer();
    // Marks the type as carried and asks for its weapon asset in full
    // (models and bank), into the carried slot given (-1 none).
    void GiveWeapon(int type, int slot = -1);
    void BindWeaponDefs();
    void LoadDeathAnims();
    void RebuildLoadout();
    GameEntity* Player() const;
    // Makes the player of the trigger (none yet) and files it in its
    // level-global slot with the trigger's settings; false when none could
    // be had.
    bool CreatePlayer();
    void DestroyPlayer();
    // The ride asked for before the player was made, started now.
    void StartPendingRide();
    // The trigger's own links: the two system starts and the restart's game
    // start; a handled start is unlinked.
    enum OwnEvent { eOwnStartSystem, eOwnDravoStartSystem, eOwnRestartStartGame, eOwnEventCount };
    bool IsOwnEvent(OwnEvent event, const CEventMessage& message) const;
    void UnlinkOwnEvent(OwnEvent event);
    bool OwnEventLinked(OwnEvent event) const { return m_linked[event]; }

    // Module start hook: clears the level's death-animations-loaded flag.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static bool DeathAnimsLoaded();

    // --- Settings (public: the player reads them every frame) ---
    std::int32_t m_playerIndex = -1;
    std::int32_t m_padPort = 0;
    std::int32_t m_controlSet = 0;
    GodID m_modelId;
    float m_collisionHeight = 100.5f;
    float m_stepHeight = 52.6f;
    float m_collisionRadius = 90.0f;
    float m_gravityStep = -5.0f;
    RwV3d m_boundsOffset{0.0f, 0.0f, 0.0f};
    float m_fovTan = 0.0f;
    float m_viewConeCosH = 0.0f;
    float m_viewConeCosV = 0.0f;
    std::int32_t m_maxHitPoints = 100;
    float m_hitSlowTime = 0.0f;
    float m_hitSlowForwardTime = 0.0f;
    std::int32_t m_carried[2] = {-1, -1};
    std::uint8_t m_inLoadout[kPlayerWeaponTypes] = {};
    std::int32_t m_startWeapon = 0;
    std::int32_t m_freeFlight = 0;
    float m_eyeHeights[3] = {120.0f, 55.0f, 0.0f};
    float m_headBoneHeight = 24.0f;
    float m_pitchRate = 1.0f;
    float m_pitchRateBase = 0.0f;
    float m_deadZone = 0.0f;
    float m_value17 = 0.1f;
    float m_forwardSpeed[3] = {2.0f, 2.0f, 2.0f};
    float m_airForwardSpeed = 2.0f;
    float m_backwardSpeed[3] = {2.0f, 2.0f, 2.0f};
    float m_airBackwardSpeed = 2.0f;
    RwV3d m_groundDampingA{-0.5f, 0.0f, -0.5f};
    RwV3d m_airDampingA{-0.5f, 0.0f, -0.5f};
    RwV3d m_groundDampingB{-0.5f, -0.5f, -0.5f};
    RwV3d m_airDampingB{-0.5f, -0.5f, -0.5f};
    float m_turnRate = 2.0f;
    float m_airTurnRate = 2.0f;
    float m_turnRateBase = 2.0f;
    float m_turnFactorLow = 1.0f;
    float m_turnFactorHigh = 1.0f;
    float m_assistTurnMax = 0.0f;
    float m_assistTurnMaxBase = 0.0f;
    std::int32_t m_value61 = 7;
    float m_jumpSpeed = 0.75f;
    float m_value64 = 0.5f;
    float m_crouchJumpSpeed = 0.6f;
    float m_strafeSpeed[3] = {2.0f, 2.0f, 2.0f};
    float m_airStrafeSpeed = 2.0f;
    float m_assistStrength[2] = {0.0f, 0.0f};
    float m_assistStrengthBase[2] = {0.0f, 0.0f};
    float m_bobAmpMinV = 0.5f;
    float m_assistStrength3 = 0.0f;
    float m_assistStrength3Base = 0.0f;
    float m_bobAmpMaxV = 3.0f;
    float m_bobAmpMinH = 0.5f;
    float m_bobAmpMaxH = 3.0f;
    float m_bobRateMinV = 0.1f;
    float m_bobRateMaxV = 0.4f;
    float m_bobRateMinH = 0.1f;
    float m_bobRateMaxH = 0.4f;
    float m_lookSpringK = 0.155f;
    float m_lookSpringDamping = 0.43f;
    float m_lookSpring2K = 0.155f;
    float m_lookSpring2Damping = 0.43f;
    float m_safeFallHeight = 300.0f;
    float m_deadlyFallHeight = 1000.0f;
    GodID m_playerObjectId;
    GodID m_deathModelId{0x66970600u, 0x5621b158u};
    std::int32_t m_carryOver = 0;
    std::int32_t m_savedCarried[2] = {-1, -1};
    std::int32_t m_savedStart = -1;
    std::int32_t m_savedCounts[kPlayerWeaponTypes];
    std::int32_t m_loadoutPending = 0;
    // A third carried weapon type (-1 none), its bank in weapon-bank slot 2.
    std::int32_t m_thirdWeapon = -1;
    // The game's start has set the player up.
    std::int32_t m_started = 0;
    // Words 0, 2, 13, 15, 17 and 31 are integers kept as their bits.
    std::uint32_t m_aimTuning[32];
    std::int32_t m_startCounts[kPlayerWeaponTypes];
    // colour, colour2 (integers), then five floats kept as their bits.
    std::uint32_t m_tracerStyle[7] = {};
    GodID m_splineId;
    RwV3d m_splineEnd{0.0f, 0.0f, 0.0f};
    // A ride asked for before the player was made: it starts when the
    // player is.
    std::int32_t m_ridePending = 0;
    GodID m_cameraClassId;
    GodID m_cameraTaskId;
    GodID m_cameraObjectId;
    std::int32_t m_weaponDefsBound = 0;
    EntityHandle m_player = 0;
    // The bank each carried slot was loaded with by the last rebuild; -1 none.
    std::int32_t m_slotBanks[2] = {-1, -1};
    float AimTuning(int word) const;
    std::int32_t AimTuningInt(int word) const { return static_cast<std::int32_t>(m_aimTuning[word]); }

private:
    void ReadLoadout(const std::uint8_t* payload, std::uint32_t size);
    void ReadAttribute(std::uint32_t id, const std::uint8_t* payload, std::uint32_t size);
    void SetFieldOfView(float degrees);
    void RequestLoadoutAssets();
    // Makes the player when there is none, sets it up and places it.
    void StartPlayer();
    // Starts the ride to m_splineEnd on m_splineId for the player; false
    // when the path or the player is not there.
    bool StartRide(GameEntity* player);

    // iMsgStartSystem, iMsgDravoStartSystem, iMsgDravoRestartStartGame.
    CEvent m_events[eOwnEventCount];
    bool m_linked[eOwnEventCount] = {};
};
