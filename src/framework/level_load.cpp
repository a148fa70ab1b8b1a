#include "framework/level_load.h"

#include "audio/audio_layer.h"
#include "framework/flow_events.h"
#include "framework/framework_commands.h"
#include "framework/framework_start.h"
#include "platform/rw/rw_engine.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "render/fade.h"
#include "script/script_objects.h"
#include "shell/display_manager.h"
#include "shell/movies.h"
#include "world/entity_pools.h"
#include "world/proximity.h"

std::int32_t LevelStarted = 0;
std::int32_t LoadStageActivate = 0;
std::int32_t LoadStageRunEvents = 0;
std::int32_t LoadStageSections = 0;
std::int32_t LoadStageRestartEvent = 0;
std::int32_t LevelRunning = 0;
std::int32_t LoadingProgressCount = 0;

void ClearLoadSequenceFlags() {
    LevelStarted = LoadStageActivate = LoadStageRunEvents = LoadStageSections = LoadStageRestartEvent = 0;
    LevelRunning = 0;
}

bool LoadLevel() {
    DisplayManager::Get().ShowLoadScreen();
    // The level's files go between the stop and the start commands.
    FrameworkClearLevel();
    FrameworkStopSystem();
    SetFrozenMode();
    FrameworkStartSystem();
    SetRunningMode();
    return true;
}

bool LoadSequencer() {
    GodID pending;
    GodAssetFirstPending(&pending);
    if (!pending.IsNone() || PendingLoadSteps > 0) return false;
    if (LevelStarted) {
        LevelStarted = 0;
        ScriptObjectsCreatePools();
        GameEntityPoolsInit();
        SendFlowEvent(eFlowStartSystem);
        DisplayManager::Get().LoadHudTextures();
        DisplayManager::Get().LoadingStep(10);
        LoadStageActivate = 1;
        return false;
    }
    if (LoadStageActivate) {
        LoadStageActivate = 0;
        ProximityActivateAll();
        PlayPendingMovieA();
        UpdateWantedSections();
        SendFlowEvent(eFlowStartGame);
        RwFreeListPurgeAllFreeLists();
        AudioStartLevelLoops();
        StartFade(0, 4.0f);
        if (RestartCount == 0) CheckpointSave();
        LevelRunning = 1;
        return false;
    }
    if (LoadStageRunEvents) {
        SendFlowEvent(eFlowStartSystem);
        SendFlowEvent(eFlowStartGame);
        LoadStageRunEvents = 0;
        return false;
    }
    if (LoadStageSections) {
        // No section slot fills yet.
        return false;
    }
    if (LoadStageRestartEvent) {
        SendFlowEvent(eFlowRestartStartGame);
        LoadStageRestartEvent = 0;
        return false;
    }
    return (RunState & eRunLevelRestart) == 0;
}

// No level has sections yet, so there is no section stage to wait for.
void UpdateWantedSections() {}
void AdvanceLoadingProgress() {}
void CheckpointSave() {}
void LevelEndCleanup() {}
void LevelEndProgress() {}
void CheckpointClear() {}
void CheckpointRestore() {}
void ReleaseLevelWorlds() {}
