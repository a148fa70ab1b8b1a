#include "game/game_hooks.h"

#include "actors/actor_records.h"
#include "actors/game_input_block.h"
#include "ai/path_graph_node.h"
#include "audio/audio_fade_states.h"
#include "audio/sound_alias_player.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/module_lists.h"
#include "god/god_named_object.h"
#include "god/sound_alias_player.h"
#include "input/input_services.h"
#include "levelobjects/level_object_catalogue.h"
#include "levelobjects/script_test_trigger.h"
#include "levelobjects/trigger_services.h"
#include "script/god_script_file.h"
#include "script/pobject.h"
#include "script/script_image.h"
#include "script/script_resource_handler.h"
#include "script/tavimessman.h"
#include "shell/display_manager.h"
#include "shell/hud_messages.h"
#include "ui/ingame_page_stack.h"
#include "world/anim_banks.h"
#include "world/anim_records.h"
#include "world/bank_memory.h"
#include "world/clump_banks.h"
#include "world/entity_anim_services.h"
#include "world/entity_handle.h"
#include "world/entity_services.h"
#include "world/level_globals.h"
#include "world/model_records.h"
#include "world/weapon_banks.h"
#include "world/zones.h"

#include <cstdlib>

namespace {

bool PausePageOpen() {
    const cIngamePageStack* stack = cIngamePageStack::get();
    return stack && stack->isPauseOpen();
}

bool OverlayPageOpen() {
    const cIngamePageStack* stack = cIngamePageStack::get();
    return stack && stack->isOverlayOpen();
}

void ShowSubtitle(const char* text) {
    HudShowMessage(text, kHudMessageSubtitle);
    HudSetSubtitleScrollTime(0.0f);
}

const RwV3d* EntityPlace(std::uint32_t handle) {
    GameEntity* entity = EntityFromHandleValue(handle);
    return entity ? EntityWorldPosition(entity) : nullptr;
}

const RwV3d* EntityFacing(std::uint32_t handle) {
    GameEntity* entity = EntityFromHandleValue(handle);
    return entity ? EntityWorldAt(entity) : nullptr;
}

}  // namespace

void InstallGameHooks() {
    FrameworkHooks framework;
    framework.loadingStep = [](int kind) { DisplayManager::Get().LoadingStep(kind); };
    framework.startList = StartList;
    framework.shutdownList = ShutdownList;
    framework.slowMotionSound = AudioSlowMotion;
    framework.clearLevelPlayers = ClearLevelGlobals;
    framework.animBankParseIntoSlot = AnimBankParseGameData;
    framework.readZones = [](RwStream* stream) { ZonesRead(&LevelZones, stream); };
    framework.collisionWorldAdded = [](RpWorld* world) { ZonesAssignToSectors(&LevelZones, world); };
    framework.collisionWorldRemoved = [](RpWorld* world) { ZonesClearFromSectors(&LevelZones, world); };
    framework.readClumpBank = ClumpBanks::Read;
    framework.readWeaponBank = WeaponBanks::Read;
    framework.bankMemoryBytes = BankMemoryBytes;
    framework.setBankMemory = SetBankMemory;
    framework.defaultClumpBank = [] { return ClumpBanks::DefaultClumpBank; };
    framework.setDefaultClumpBank = [](int bank) { ClumpBanks::DefaultClumpBank = bank; };
    SetFrameworkHooks(framework);

    InputServices input;
    input.gameInputBlocked = [] { return GameInputBlock != 0; };
    input.pausePageOpen = PausePageOpen;
    input.overlayPageOpen = OverlayPageOpen;
    input.gamePaused = GamePaused;
    input.gameTime = [] { return GameTime; };
    input.frameTime = [] { return FrameTime; };
    input.frameCount = [] { return FrameCount; };
    input.cameraPosition = LevelCameraPosition;
    SetInputServices(input);

    SetSoundAliasPlayer(&GetAudioSoundAliasPlayer());
    SetSubtitleHook(ShowSubtitle);
    SetSoundPausedQuery(GamePaused);

    GodNamedPlaceResolvers places;
    places.entityPosition = EntityPlace;
    places.entityDirection = EntityFacing;
    places.pathNodePosition = [](const void* node) -> const RwV3d* {
        return &static_cast<const PathGraphNode*>(node)->position;
    };
    places.pathNodeDirection = [](const void* node, RwV3d* out) {
        return PathGraphNodeDirection(static_cast<const PathGraphNode*>(node), out);
    };
    SetGodNamedPlaceResolvers(places);

    // The loader's broadcasts and the entities' messages go to the scripts,
    // in the current pass, at the back.
    GetLoaderServices().postMessage = [](const char* name) {
        tavimessman::PostMessage(name, nullptr, nullptr, nullptr, nullptr, 0, true, false);
    };
    EntityServices entities = GetEntityServices();
    entities.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
        tavimessman::PostMessage(name, target, nullptr, nullptr, args, count, true, false);
    };
    entities.updatePerformance = [](PObject* player, float dt) { player->UpdatePerformance(dt); };
    SetEntityServices(entities);
    InstallTriggerServices();
    EntityAnimServices animation = GetEntityAnimServices();
    animation.findScriptMessageIndexById = FindScriptMessageIndexById;
    animation.scriptMessageArgCount = [](int index) {
        const ScriptMessageDef* def = GetScriptMessageDef(index);
        return def ? static_cast<int>(def->argCount) : 0;
    };
    animation.postMessageByIndex = [](int index, AIObject* target, Trigger* trigger, const std::uint32_t* args,
                                      int count) {
        tavimessman::PostMessageByIndex(index, target, trigger, nullptr, args, count, true, false);
    };
    SetEntityAnimServices(animation);

    AnimRegisterGodRecords();
    ModelRegisterGodRecords();
    ActorsRegisterGodRecords();
    ScriptRegisterGodRecords();
    RegisterScriptTestTrigger();
    // A class without the room its host object needs would overrun the
    // instance block: that build must not run.
    if (!RegisterLevelObjectClasses()) std::abort();
    // The script's resource handler registers itself; naming it keeps it
    // in the program.
    (void)ScriptResourceHandler();
}
