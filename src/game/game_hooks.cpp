/*
 * Fills the hook and service tables through which the lower layers call up into the game's areas.
 * Tables that the area wirings also extend, such as the entity, animation and script-native
 * services, are read, added to and stored back; the framework, input, named-place and spline
 * tables are built afresh and replace what was there. InstallGameHooks runs the general steps,
 * then the record types, then the areas' wirings, with the program's variants last. The stored
 * functions run later and look up handles, singletons and globals at that time.
 */
#include "game/game_hooks.h"

#include "actors/defs/actor_records.h"
#include "actors/player/game_input_block.h"
#include "ai/services/ai_spline_services.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "audio/audio_fade_states.h"
#include "audio/play_sound_alias.h"
#include "audio/voice_manager.h"
#include "audio/sound_alias_player.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/ai_movement_wiring.h"
#include "game/ai_perception_wiring.h"
#include "game/maneuver_wiring.h"
#include "game/animation_object_wiring.h"
#include "game/animation_wiring.h"
#include "game/cover_wiring.h"
#include "game/entity_wiring.h"
#include "game/menu_wiring.h"
#include "game/mission_wiring.h"
#include "game/mounted_weapon_wiring.h"
#include "game/save_flow_wiring.h"
#include "game/vehicle_drive_wiring.h"
#include "game/gimp_vehicle_wiring.h"
#include "game/hud_wiring.h"
#include "game/sound_wiring.h"
#include "game/game_main.h"
#include "game/module_lists.h"
#include "game/projectile_wiring.h"
#include "game/player_weapons_wiring.h"
#include "game/player_wiring.h"
#include "game/player_combat_wiring.h"
#include "game/soldier_wiring.h"
#include "game/soldier_performance_wiring.h"
#include "game/render_wiring.h"
#include "game/particle_wiring.h"
#include "game/screen_effects_wiring.h"
#include "game/pickup_wiring.h"
#include "game/perception_wiring.h"
#include "game/vehicle_wiring.h"
#include "game/vehicle_ai_wiring.h"
#include "game/flak_wiring.h"
#include "game/tank_wiring.h"
#include "game/projectile_generator_wiring.h"
#include "game/shrimp_wiring.h"
#include "game/vehicle_board_wiring.h"
#include "game/world_object_wiring.h"
#include "game/pulse_zone_wiring.h"
#include "game/gimp_wiring.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/sound_alias_player.h"
#include "input/input_services.h"
#include "render/entity_lighting.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger.h"
#include "levelobjects/trigger/trigger_services.h"
#include "render/render_plugins.h"
#include "render/vu1_render_hooks.h"
#include "render/world_render.h"
#include "script/objects/ai_object.h"
#include "script/image/god_script_file.h"
#include "script/natives/services/native_services.h"
#include "levelobjects/trigger/native_trigger_binding.h"
#include "script/objects/pobject.h"
#include "script/objects/script_objects.h"
#include "script/image/script_image.h"
#include "script/image/script_resource_handler.h"
#include "script/messaging/tavimessman.h"
#include "shell/display_manager.h"
#include "shell/hud_messages.h"
#include "ui/ingame_page_stack.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_records.h"
#include "world/banks/bank_memory.h"
#include "world/banks/clump_banks.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/banks/model_records.h"
#include "world/banks/weapon_banks.h"
#include "world/collision/zones.h"

#include <cstdlib>

namespace {

// With no page stack the answer is simply no, so the input layer can ask without knowing whether
// one exists. OverlayPageOpen follows the same rule.
bool PausePageOpen() {
    const cIngamePageStack* stack = cIngamePageStack::get();
    return stack && stack->isPauseOpen();
}

bool OverlayPageOpen() {
    const cIngamePageStack* stack = cIngamePageStack::get();
    return stack && stack->isOverlayOpen();
}

// The scroll time is set after the message is shown, so each subtitle starts with 0 whatever the
// one before it left behind.
void ShowSubtitle(const char* text) {
    HudShowMessage(text, kHudMessageSubtitle);
    HudSetSubtitleScrollTime(0.0f);
}

// The registered blob of a script class (type 10) or task list (type 12)
// record; none when the record is not there.
std::uint32_t ScriptFileId(GodID id, int type) {
    // 0xFFFFFFFF is the answer in three cases: the id is none, no asset is found for it, or the
    // asset has another type, as when a type 12 record is asked for as type 10. The type test must
    // stay ahead of the cast, because static_cast checks nothing and fileId exists only in a
    // script file record.
    GodAsset* asset = id.IsNone() ? nullptr : GodAssetFind(id);
    return asset && asset->GetType() == type ? static_cast<GodScriptFile*>(asset)->fileId : 0xFFFFFFFFu;
}

// The AI object of one of the world's entity classes, running its class
// and its task list.
std::uint32_t CreateEntityScript(GameEntity* owner, GodID stateMachine, GodID taskList) {
    // Returns 0 only when no object could be made. A missing class or task list record is not a
    // failure: that part is left out and the caller still gets a valid handle. The owner is set
    // first, so the state machine and the task list are attached to an object that already has its
    // entity.
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    if (!ai) return 0;
    ai->SetOwner(owner, eAIOwnerEntity);
    if (const std::uint32_t id = ScriptFileId(stateMachine, 10); id != 0xFFFFFFFFu) ai->SetStateMachine(id, true);
    if (const std::uint32_t id = ScriptFileId(taskList, 12); id != 0xFFFFFFFFu) ai->SetTask(id, true);
    return ai->m_handle;
}

std::uint32_t CreateEntityPerformer(GameEntity* owner, int mode) {
    // The cast is unchecked, so script object type 1 has to go on being a PObject. A failed
    // creation gives handle 0, the same value CreateEntityScript uses.
    auto* player = static_cast<PObject*>(CreateScriptObject(1));
    if (!player) return 0;
    player->Init(owner, mode);
    return player->m_handle;
}

// The handle is resolved on each call, so a named place follows its entity, and one whose entity
// is gone gives null instead of an old position. EntityFacing works the same way for the
// direction.
const RwV3d* EntityPlace(std::uint32_t handle) {
    GameEntity* entity = EntityFromHandleValue(handle);
    return entity ? EntityWorldPosition(entity) : nullptr;
}

const RwV3d* EntityFacing(std::uint32_t handle) {
    GameEntity* entity = EntityFromHandleValue(handle);
    return entity ? EntityWorldAt(entity) : nullptr;
}

// The framework's level loading reaches the banks, zones, path graph and
// display through these.
void InstallFrameworkHooks() {
    // Starts from a default table, not the installed one, so every hook the framework needs from
    // the game has to be set here; one set elsewhere beforehand would be lost.
    FrameworkHooks framework;
    framework.loadingStep = [](int kind) { DisplayManager::Get().LoadingStep(kind); };
    framework.startList = StartList;
    framework.shutdownList = ShutdownList;
    framework.slowMotionSound = AudioSlowMotion;
    framework.clearLevelPlayers = ClearLevelGlobals;
    framework.animBankParseIntoSlot = AnimBankParseGameData;
    // This hook and the two after it share the global LevelZones: the stream is read into it, a
    // collision world being added has the zones assigned to its sectors, and a world being removed
    // has them cleared again.
    framework.readZones = [](RwStream* stream) { ZonesRead(&LevelZones, stream); };
    framework.collisionWorldAdded = [](RpWorld* world) { ZonesAssignToSectors(&LevelZones, world); };
    framework.collisionWorldRemoved = [](RpWorld* world) { ZonesClearFromSectors(&LevelZones, world); };
    framework.readClumpBank = ClumpBanks::Read;
    framework.readWeaponBank = WeaponBanks::Read;
    framework.bankMemoryBytes = BankMemoryBytes;
    framework.setBankMemory = SetBankMemory;
    // The getter and setter work on the variable in ClumpBanks itself, so the framework also sees
    // a change made there directly.
    framework.defaultClumpBank = [] { return ClumpBanks::DefaultClumpBank; };
    framework.setDefaultClumpBank = [](int bank) { ClumpBanks::DefaultClumpBank = bank; };
    framework.readPathGraph = PathGraph::Load;
    framework.readVisibilityTable = [](RwStream* stream, std::uint32_t size) { ReadVisibilityTable(stream, size); };
    framework.readVisibilityEnd = ReadVisibilityEnd;
    framework.readCloneClump = [](RwStream* stream) { ReadCloneClump(stream); };
    framework.levelTextureLoaded = SetTextureExtValue;
    SetFrameworkHooks(framework);
}

void InstallInputServices() {
    InputServices input;
    // The globals are wrapped in functions so that the input layer reads the current value on each
    // call; storing the values here would freeze them as they are at start-up.
    input.gameInputBlocked = [] { return GameInputBlock != 0; };
    input.pausePageOpen = PausePageOpen;
    input.overlayPageOpen = OverlayPageOpen;
    input.gamePaused = GamePaused;
    input.gameTime = [] { return GameTime; };
    input.frameTime = [] { return FrameTime; };
    input.frameCount = [] { return FrameCount; };
    input.cameraPosition = LevelCameraPosition;
    SetInputServices(input);
}

// The sound alias player, subtitles and the paused game.
void InstallSoundHooks() {
    SetSoundAliasPlayer(&GetAudioSoundAliasPlayer());
    SetSubtitleHook(ShowSubtitle);
    // The same query answers the input services, so sound and controls agree on when the game is
    // paused.
    SetSoundPausedQuery(GamePaused);
}

// Where the god records' named places stand: entities and path nodes.
void InstallNamedPlaceResolvers() {
    GodNamedPlaceResolvers places;
    places.entityPosition = EntityPlace;
    places.entityDirection = EntityFacing;
    // The database passes nodes as untyped pointers, which keeps the path graph's types out of its
    // interface. The casts are unchecked, so both node resolvers may be given only PathGraphNode
    // addresses. The position returned points into the node and is good only as long as the node
    // is.
    places.pathNodePosition = [](const void* node) -> const RwV3d* {
        return &static_cast<const PathGraphNode*>(node)->position;
    };
    places.pathNodeDirection = [](const void* node, RwV3d* out) {
        return PathGraphNodeDirection(static_cast<const PathGraphNode*>(node), out);
    };
    SetGodNamedPlaceResolvers(places);
}

void InstallGameEntityServices() {
    // The loader's broadcasts and the entities' messages go to the scripts,
    // in the current pass, at the back.
    GetLoaderServices().postMessage = [](const char* name) {
        tavimessman::PostMessage(name, nullptr, nullptr, nullptr, nullptr, 0, true, false);
    };
    // The loader's table above is changed in place, while this is a copy: nothing set on it takes
    // effect until SetEntityServices at the end.
    EntityServices entities = GetEntityServices();
    entities.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
        tavimessman::PostMessage(name, target, nullptr, nullptr, args, count, true, false);
    };
    entities.updatePerformance = [](PObject* player, float dt) { player->UpdatePerformance(dt); };
    entities.createAIObject = CreateEntityScript;
    entities.aiObjectOf = [](std::uint32_t handle) { return AIObject::Resolve(handle); };
    entities.destroyAIObject = [](std::uint32_t handle) {
        // A handle that no longer resolves is ignored, so an entity can ask for the release
        // without checking whether its script object is still there.
        if (AIObject* ai = AIObject::Resolve(handle)) ai->Destroy();
    };
    entities.aiObjectOwner = [](std::uint32_t handle) -> GameEntity* {
        AIObject* ai = AIObject::Resolve(handle);
        return ai ? ai->GetOwnerEntity() : nullptr;
    };
    entities.playSoundAt = [](GodID alias, int value, const RwV3d* position) {
        PlaySoundAlias(AudioGlobalVoiceManager(), alias, nullptr, value, position, 0, 0);
    };
    entities.createPObject = CreateEntityPerformer;
    entities.pObjectOf = [](std::uint32_t handle) -> PObject* {
        ScriptObject* object = ResolveScriptObject(handle);
        // The lookup yields only a general ScriptObject, so AsPObject makes the conversion here,
        // unlike in CreateEntityPerformer, which knows the type it has just asked for.
        return object ? object->AsPObject() : nullptr;
    };
    entities.destroyPObject = [](std::uint32_t handle) {
        if (ScriptObject* object = ResolveScriptObject(handle)) DestroyScriptObject(object);
    };
    // Entities are drawn and lit by the renderer.
    entities.renderEntityAtomic = [](RpAtomic* atomic, GameEntity* entity, int) {
        // The entity layer's third argument is dropped; the renderer's own third parameter is
        // something else and gets null.
        RenderEntityAtomic(atomic, entity, nullptr);
    };
    entities.renderClumpAtomics = RenderClumpAtomics;
    // The level's spline paths and the triggers' message lists, for the
    // entities that ride or fire them.
    entities.splineLength = [](const SplinePath* path) { return path->Length(); };
    entities.splineEndMode = [](const SplinePath* path) { return static_cast<int>(path->EndModeOf()); };
    entities.splinePointAt = [](const SplinePath* path, RwV3d* out, const RwMatrix* matrix, float t) {
        path->GetPointAt(out, matrix, t);
    };
    entities.sendMessageList = [](Trigger* trigger, int list, GameEntity* entity) {
        // A list the trigger does not have comes back null and fires nothing, so entities may ask
        // for a list without checking first.
        if (const MessageList* messages = trigger->MessageListAt(list)) trigger->FireMessages(messages, entity);
    };
    SetEntityServices(entities);
}

// The AI drives along the level's spline paths; its flag asks for heights at
// full weight.
void InstallAISplineServices() {
    AISplineServices splines;
    splines.findClosestParameter = [](SplinePath* spline, const RwV3d* point, int steps, int flag) {
        // Adapts the AI's integer arguments to the spline's floats: 10 steps with flag 1 become
        // 10.0 and a height weight of 1.0, while flag 0 gives weight 0.0. Any non-zero flag counts
        // as 1.
        return spline->FindClosestParameter(*point, static_cast<float>(steps), flag ? 1.0f : 0.0f);
    };
    splines.getPointAt = [](SplinePath* spline, float t, RwV3d* out, const RwMatrix* transform) {
        // The argument order differs between the two sides: the AI passes parameter, result,
        // transform, and the spline takes result, transform, parameter.
        spline->GetPointAt(out, transform, t);
    };
    splines.length = [](SplinePath* spline) { return spline->Length(); };
    SetAISplineServices(splines);
}

// The animations' messages go to the scripts.
void InstallEntityAnimServices() {
    EntityAnimServices animation = GetEntityAnimServices();
    animation.findScriptMessageIndexById = FindScriptMessageIndexById;
    animation.scriptMessageArgCount = [](int index) {
        // An index without a definition reports 0 arguments instead of failing, so a caller that
        // needs to tell the two apart must check the index itself.
        const ScriptMessageDef* def = GetScriptMessageDef(index);
        return def ? static_cast<int>(def->argCount) : 0;
    };
    animation.postMessageByIndex = [](int index, AIObject* target, Trigger* trigger, const std::uint32_t* args,
                                      int count) {
        // Uses the same last two flags as the entities' messages, so animation messages also join
        // the current pass at the back. Here the trigger is passed on as well.
        tavimessman::PostMessageByIndex(index, target, trigger, nullptr, args, count, true, false);
    };
    SetEntityAnimServices(animation);
}

// The scripts end the level through the game flow.
void InstallScriptNativeServices() {
    ScriptNativeServices natives = GetScriptNativeServices();
    natives.requestQuitLevel = RequestQuitLevel;
    // The pointer is copied now, so the program's variants must be filled in before
    // InstallGameHooks runs; a later change to this entry would not reach the scripts. The same
    // holds for installNetworkWirings, which is read once during the area wirings.
    natives.requestQuitAndLoadNextLevel = GetProgramVariants().requestQuitAndLoadNextLevel;
    SetScriptNativeServices(natives);
}

// The god records' types and the level object classes.
void RegisterGameRecords() {
    AnimRegisterGodRecords();
    ModelRegisterGodRecords();
    ActorsRegisterGodRecords();
    ScriptRegisterGodRecords();
    // A class without the room its host object needs would overrun the
    // instance block: that build must not run.
    if (!RegisterLevelObjectClasses()) std::abort();
    // The script's resource handler registers itself; naming it keeps it
    // in the program.
    (void)ScriptResourceHandler();
}

// The areas' own wirings, one after another.
void InstallAreaWirings() {
    // By now the shared tables already hold entries from the steps above. A wiring that adds to
    // one must read it first, as InstallEntityWiring does; storing a fresh table would drop, for
    // example, the entities' script, sound and render functions. Where two wirings set the same
    // entry the later one wins, so check for shared entries before changing the order.
    InstallAnimationWiring();
    InstallRenderWiring();
    InstallEntityWiring();
    InstallProjectileWiring();
    InstallSoundWiring();
    InstallPlayerWiring();
    InstallSoldierWiring();
    InstallHudWiring();
    InstallAIMovementWiring();
    // The multiplayer program's network wirings: the matchmaking kit, the
    // session and the online front end.
    if (auto install = GetProgramVariants().installNetworkWirings) install();
    InstallScreenEffectsWiring();
    InstallParticleWiring();
    InstallCoverWiring();
    InstallSoldierPerformanceWiring();
    InstallPickupWiring();
    InstallPlayerCombatWiring();
    InstallPlayerWeaponsWiring();
    InstallMenuWiring();
    InstallPerceptionWiring();
    InstallAIPerceptionWiring();
    InstallManeuverWiring();
    InstallSaveFlowWiring();
    InstallMissionWiring();
    InstallMountedWeaponWiring();
    InstallVehicleWiring();
    InstallVehicleDriveWiring();
    InstallVehicleAIWiring();
    InstallTankWiring();
    InstallAnimationObjectWiring();
    InstallProjectileGeneratorWiring();
    // Adds the flak creator to the vehicle trigger table as it finds it, so a wiring that stores
    // that table whole from scratch must not come after this one.
    InstallFlakWiring();
    InstallShrimpWiring();
    InstallVehicleBoardWiring();
    InstallWorldObjectWiring();
    InstallPulseZoneWiring();
    InstallGimpWiring();
    InstallGimpVehicleWiring();
}

}  // namespace

// The general steps come before the areas' wirings so that an area can extend or replace what they
// set. InstallEntityWiring, for one, adds to the three tables that InstallGameEntityServices,
// InstallEntityAnimServices and InstallScriptNativeServices have stored by then. A new step that
// fills a shared table from scratch belongs ahead of those that extend it.
void InstallGameHooks() {
    InstallFrameworkHooks();
    InstallInputServices();
    InstallSoundHooks();
    InstallNamedPlaceResolvers();
    InstallGameEntityServices();
    // The renderer draws through the game's pipelines and VU1 data memory.
    InstallVu1RendererHooks();
    InstallAISplineServices();
    InstallTriggerServices();
    InstallNativeTriggerServices();
    InstallEntityAnimServices();
    InstallScriptNativeServices();
    // Ends the program if the level object classes cannot be registered, so the areas' wirings
    // below run only with all the classes in place.
    RegisterGameRecords();
    InstallAreaWirings();
    // Stays last, so that no wiring above can overwrite what it sets.
    ApplyProgramVariants();
}
