#include "game/game_hooks.h"

#include "actors/game_input_block.h"
#include "ai/path_graph_node.h"
#include "audio/audio_fade_states.h"
#include "audio/sound_alias_player.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/run_state.h"
#include "game/module_lists.h"
#include "god/god_named_object.h"
#include "god/sound_alias_player.h"
#include "input/input_services.h"
#include "script/god_script_file.h"
#include "script/script_resource_handler.h"
#include "shell/display_manager.h"
#include "shell/hud_messages.h"
#include "ui/ingame_page_stack.h"
#include "world/anim_records.h"
#include "world/entity_handle.h"
#include "world/level_globals.h"
#include "world/zones.h"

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
    framework.readZones = [](RwStream* stream) { ZonesRead(&LevelZones, stream); };
    framework.collisionWorldAdded = [](RpWorld* world) { ZonesAssignToSectors(&LevelZones, world); };
    framework.collisionWorldRemoved = [](RpWorld* world) { ZonesClearFromSectors(&LevelZones, world); };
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

    AnimRegisterGodRecords();
    ScriptRegisterGodRecords();
    // The script's resource handler registers itself; naming it keeps it in
    // the program.
    (void)ScriptResourceHandler();
}
