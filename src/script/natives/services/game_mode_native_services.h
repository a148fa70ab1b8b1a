#pragma once
// What the multiplayer game-mode natives ask of the networked game, which
// lives above the natives: the game type, the bomb sites and flag bases,
// and the end of the Search and Destroy objectives. The game installs
// them; left out, the game type is 0 and the others go nowhere.

#include "platform/rw/rw_types.h"
#include "script/natives/core/script_natives.h"

class GameEntity;
class Trigger;

struct GameModeNativeServices {
    // The bit value of the current game type (1 Deathmatch, 2 Team
    // Deathmatch, 4 Capture The Flag, 8 Search And Destroy, 16 Supremacy).
    int (*gameType)() = nullptr;
    // The Search and Destroy objectives are complete: the round may end.
    void (*sdObjectivesComplete)() = nullptr;
    // The local soldier (the owner entity) stands at the site or base
    // trigger (none: no trigger) or has left it.
    void (*setBombSiteInProximity)(GameEntity* owner, Trigger* site, bool near) = nullptr;
    void (*setFlagBaseInProximity)(GameEntity* owner, Trigger* base, bool near) = nullptr;
    // The owner trigger declares the bomb site of a slot.
    void (*declareBombSite)(int site, Trigger* trigger) = nullptr;
    // The bomb (the owner object) lies planted at the site with a fuse.
    void (*declareBombPlanted)(ObjectHandle bomb, int site, float fuse) = nullptr;
    // The entity the trigger made (the bomb) moves to the position.
    void (*moveSpawnedEntity)(Trigger* trigger, const RwV3d& at) = nullptr;
    // The owner entity, a dropped flag, has timed out.
    void (*flagRenderTimeOut)(GameEntity* owner) = nullptr;
};

void SetGameModeNativeServices(const GameModeNativeServices& services);
const GameModeNativeServices& GetGameModeNativeServices();

// "GetGameType": the game type's bit value.
void NativeGetGameType(ObjectHandle owner, const ScriptNativeRecord* record);
// "SDObjectivesComplete".
void NativeSDObjectivesComplete(ObjectHandle owner, const ScriptNativeRecord* record);
// "SetBombSiteInProximity" (trigger slot, near) and
// "SetCaptureFlagBaseInProximity": a slot of -1 or above 1999 is no trigger.
void NativeSetBombSiteInProximity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCaptureFlagBaseInProximity(ObjectHandle owner, const ScriptNativeRecord* record);
// "CreateBomb" (x, y, z): moves the owner trigger's spawned entity there.
void NativeCreateBomb(ObjectHandle owner, const ScriptNativeRecord* record);
// "DeclareBombSite" (site) and "DeclareBombPlanted" (site, fuse).
void NativeDeclareBombSite(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDeclareBombPlanted(ObjectHandle owner, const ScriptNativeRecord* record);
// "FlagRenderTimeOut".
void NativeFlagRenderTimeOut(ObjectHandle owner, const ScriptNativeRecord* record);
