#pragma once
// What differs between the two programs, in one table: each slot is the
// form of one function that the shared code calls (it never asks which
// program runs), and the program's constants. A program's main fills it
// before the console entry: RegisterMultiPlayerVariants or
// RegisterSinglePlayerVariants. Until then every slot is empty (the shared
// code then skips the step), so a program that registers the single-player
// table links nothing of the multiplayer game, the network library or voice
// chat.

#include <cstdint>

class ControllerInput;
class PlayerEntity;
class PlayerTrigger;
struct CEventMessage;
class GameEntity;
class MovieLayer;
class NPCWeapon;
class SoldierEntity;
struct HudForm;
struct EntityPoolChoice;
struct NativeVariant;
struct SoundBankRef;
struct RwCamera;
struct RwFrame;
struct RwV3d;

struct ProgramVariants {
    const char* program = nullptr;
    // Start-up and hand-over: the IOP's start and stop, the settings record
    // at each game start (none: filled once at the program's entry).
    int (*startIop)() = nullptr;
    void (*stopIop)() = nullptr;
    void (*profileDefaults)() = nullptr;
    // Campaign flow and level end.
    void (*requestQuitAndLoadNextLevel)(int nextLevel) = nullptr;
    void (*endLevelAtTrigger)(int destination) = nullptr;
    void (*runPendingEndAction)() = nullptr;  // none: nothing pending to run
    void (*restartGameSystem)() = nullptr;
    // The frame: the pause update, the level's last load stage and the
    // meter run right before the display manager's update.
    void (*pauseUpdate)() = nullptr;
    void (*levelLoaded)() = nullptr;  // none: nothing more
    void (*frameMeter)() = nullptr;   // none: no meter
    // Movie playback: the movie front end's player (none: the stub).
    MovieLayer* movieLayer = nullptr;
    // Render variants: the menus drawn again over the texts (none: once).
    void (*renderMenusOverTexts)(RwCamera* menuCamera) = nullptr;
    // Difficulty scaling of damage (none: unscaled).
    float (*playerBulletDamageFactor)() = nullptr;
    float (*npcDamageFactor)() = nullptr;
    float (*aimDriftFactor)() = nullptr;
    // The player's death ends in (none: the dead player stays), and the
    // help message its fall shows (none: no message).
    void (*respawnLocalPlayer)() = nullptr;
    void (*deathHelpMessage)() = nullptr;
    // The network front end (none in spgame): the areas' network wirings
    // at the hooks' installation, its start and stop beside the engine's,
    // its update first in the running frame, and the flow's steps at the
    // level's load, its sections ready and its end.
    void (*installNetworkWirings)() = nullptr;
    void (*networkStart)() = nullptr;
    void (*networkStop)() = nullptr;
    void (*networkUpdate)(float frameTime) = nullptr;
    void (*levelLoading)() = nullptr;
    void (*levelReady)() = nullptr;
    void (*leaveGame)() = nullptr;
    // The restart list's first step (the session's level restart, or the
    // single-player meter's counter stopped) and its last before the fade
    // (the round's restart), and the pump between the shutdown groups.
    void (*restartListBegin)() = nullptr;
    void (*restartListEnd)() = nullptr;
    void (*shutdownPump)() = nullptr;
    // The audio update's step of the delayed aliases (none: the frame time).
    float (*delayedAliasSeconds)(int useMeasuredTime, float frameTime) = nullptr;
    // The program's constants: the level table, the highest level a saved
    // profile may hold and the maneuver pools.
    const char* const* levelNames = nullptr;  // none: the multiplayer table
    int levelCount = 0;
    int profileHighestLevel = 8;
    int maneuverPools[3] = {32, 32, 64};
    // Script natives bound to the program's own forms (none: the table's),
    // and the control sets' builder (none: the shared one).
    const NativeVariant* nativeVariants = nullptr;
    int nativeVariantCount = 0;
    void (*buildControlSets)(ControllerInput& input) = nullptr;
    // Animation: the blend-layer queue's length, whether a full one refuses
    // a push (else the oldest layer goes), and whether the prop pick-up
    // event reaches its listener from every slot of the newest layer.
    int animLayerQueue = 12;
    bool animQueueRefusesWhenFull = false;
    bool animPropEventToEverySlot = true;
    // Whether an animation update without a root-motion output (an
    // entity's other objects) still moves its frame by the root node.
    bool animRootStepWithoutOutput = false;
    // Entities: the scan's test and the prop pick-up event (none: every
    // entity joins; the flag objectives' pick-up).
    int (*entityFrameScan)(GameEntity* entity, void* camera) = nullptr;
    int (*entityPropPickUpEvent)(GameEntity* entity, const std::uint32_t* data) = nullptr;
    // The entity pools an allocation may use (none: by size alone).
    EntityPoolChoice (*entityPoolChoice)(int size, int triggerType) = nullptr;
    // After an entity's sweep its frame follows what it stands on (none: stays).
    bool (*entityFollowGround)(RwFrame* entityFrame, RwFrame* groundFrame, float* heightOut) = nullptr;
    // A fast mover's step cut short at a wall before the sweep (none: unchecked).
    bool (*entityStopAtWall)(GameEntity* entity, RwFrame* frame, const RwV3d& previous, const RwV3d& now) = nullptr;
    // The animation's time step (none: the clock's raw frame time).
    float (*entityAnimationSeconds)(GameEntity* entity, float frameTime) = nullptr;
    // The player trigger: its events' order (none: the match's, where the
    // session makes the players) and the loadout carried from the level
    // before (none: the trigger's own).
    void (*playerTriggerEvents)(PlayerTrigger* trigger, const CEventMessage& message) = nullptr;
    bool (*carriedLoadout)(PlayerTrigger* trigger) = nullptr;
    // The player: the lean with the view (none: no lean) and the nearest
    // hurt character in the cone (none: the heal search of two lists).
    void (*playerLean)(PlayerEntity* player, float frameTime) = nullptr;
    GameEntity* (*playerNearestInCone)(PlayerEntity* player, float radius) = nullptr;
    // Soldiers and their weapons: the grenade's animation event (none:
    // ignored), the weapon's firing step (none: at the holder's shot point,
    // uncounted), the empty clip's report (none: fires on), the aim blend
    // (none: the shared one), whether the shutdown stops the weapon's firing
    // and whether the movement blend eases its weights.
    int (*soldierGrenadeEvent)(SoldierEntity& soldier, const std::uint32_t* data) = nullptr;
    void (*npcFireStep)(NPCWeapon& weapon, float frameTime) = nullptr;
    bool (*npcEmptyClip)(NPCWeapon& weapon) = nullptr;
    void (*soldierFiveWayBlend)(SoldierEntity& soldier) = nullptr;
    bool soldierShutdownStopsFiring = true;
    bool soldierEasesMovementBlend = true;
    // Level objects: the sound anim-pack triggers never play ((0, 0):
    // none), the soldier budget that soldier triggers spawn by (none: a full
    // soldier pool makes room from a dead networked soldier) and the
    // sound-bank selector's ambient bank (none: not loaded).
    std::uint32_t silentAnimPackSound[2] = {0, 0};
    int (*soldierBudget)() = nullptr;
    void (*loadAmbientBank)(const SoundBankRef* ambient, int count) = nullptr;
    // The HUD's tree and displays (none: the match's), and whether the
    // objectives show their texts, count and pulse the compass.
    const HudForm* hudForm = nullptr;
    bool objectiveTexts = false;
    // The menus' open sound, raw input and controller check (none: the match's).
    bool campaignMenus = false;
    // What each loading step draws (none: nothing).
    void (*loadingTitle)(int steps) = nullptr;
};

ProgramVariants& GetProgramVariants();
void RegisterMultiPlayerVariants();
void RegisterSinglePlayerVariants();
// Hands the table's slots to the areas that call them (the game's hooks
// run it at start-up).
void ApplyProgramVariants();
