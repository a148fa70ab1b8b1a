/*
 * Shows the loading screen while a level's files load, then brings the level up through a chain of
 * global stage flags. LoadSequencer handles at most one flag per call, in the order it tests them,
 * and returns false after each, so the start spreads over several calls. No stage runs while an
 * asset request or a load step is pending. Of the stage flags only LoadStageActivate is raised
 * here; the others are set by other modules.
 */
#include "game/level_start.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "framework/flow_events.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/run_state.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "levelobjects/level/cpool_sizes.h"
#include "platform/rw/rw_engine.h"
#include "render/fade.h"
#include "script/objects/script_objects.h"
#include "shell/display_manager.h"
#include "shell/menus.h"
#include "shell/movies.h"
#include "world/entity/entity_pools.h"
#include "world/proximity/proximity.h"

bool LoadLevel() {
    DisplayManager::Get().ShowLoadScreen();
    const bool ok = LoadLevelFiles();
    return ok;
}

bool LoadSequencer() {
    // Runs before the pending test, so that a request it drops no longer holds back the stages.
    DropUnanswerableRequests();
    GodID pending;
    GodAssetFirstPending(&pending);
    if (!pending.IsNone() || PendingLoadSteps > 0) return false;
    if (LevelStarted) {
        LevelStarted = 0;
        ScriptObjectsCreatePools();
        // Both kinds of pools are created before the start event goes out, so its handlers run
        // with the pools in place.
        GameEntityPoolsInit(CPoolSizes::LevelCounts());
        SendFlowEvent(eFlowStartSystem);
        DisplayManager::Get().LoadHudTextures();
        MenuSetFont(DisplayManager::Get().consoleFont());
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
        // The start list sets RestartCount to 0 and the restart list adds one per restart, so a
        // level activated after a restart saves no checkpoint here.
        if (RestartCount == 0) CheckpointSave();
        LevelRunning = 1;
        if (auto loaded = GetProgramVariants().levelLoaded) loaded();
        return false;
    }
    if (LoadStageRunEvents) {
        SendFlowEvent(eFlowStartSystem);
        SendFlowEvent(eFlowStartGame);
        LoadStageRunEvents = 0;
        return false;
    }
    if (LoadStageSections) {
        bool any = false;
        for (int i = 0; i < kSectionSlots; ++i) any |= GetSectionSlot(i).loaded != 0;
        // A level whose wanted sections are all missing would wait forever:
        // once nothing is on its way, it runs without them.
        if (!any && !SectionRequestWaiting()) {
            HostLog("level: no wanted section could be loaded; the level runs without sections\n");
            any = true;
        }
        // One loaded slot is enough. With none loaded and a request still waiting, the flag stays
        // set and the next call looks again.
        if (any) {
            SectionsReady = 1;
            GetLevelSlot().loaded = 1;
            LoadStageSections = 0;
            if (auto ready = GetProgramVariants().levelReady) ready();
        }
        return false;
    }
    if (LoadStageRestartEvent) {
        SendFlowEvent(eFlowRestartStartGame);
        LoadStageRestartEvent = 0;
        return false;
    }
    // No stage is left, but a level restart flagged in RunState still makes the answer false.
    return (RunState & eRunLevelRestart) == 0;
}
