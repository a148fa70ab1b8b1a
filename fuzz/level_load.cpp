// A whole level load with one file replaced: the demo level on the disc,
// the file the first byte chooses (its value % the number of files, in the
// order the level is built: GLOBAL.DFF, LEVEL.DFF, LEVEL.RWS, GODDATA.DFF,
// then the sections) replaced by the rest of the input. The level's files
// load inline, then frames run until its sections are in and a few more
// with the level running; whatever the file holds, the load fails or goes
// on with a log line, and stopping the game gives back everything it took.

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_clock.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "fuzz_disc.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Small sections keep a load quick; the level is the demo's all the same.
constexpr int kSections = 3;
constexpr int kTilesPerSide = 2;
constexpr int kMaxFrames = 12;
// Then the running level: enough for the demo's water to take a step.
constexpr int kRunningFrames = 17;

const std::vector<DemoLevelFile>& DemoFiles() {
    static const std::vector<DemoLevelFile> files = [] {
        DemoLevelOptions options;
        options.sections = kSections;
        options.tilesPerSide = kTilesPerSide;
        return BuildDemoLevel(options);
    }();
    return files;
}

bool SectionsIn() {
    for (int n = 1; n <= kSections; ++n)
        if (!IsSectionLoaded(n)) return false;
    return true;
}

// Writes the level with the file of that index (none when out of range)
// replaced by the bytes, then starts the game, loads and stops it.
void LoadLevelWith(std::size_t replaced, const std::uint8_t* bytes, std::size_t size) {
    const std::vector<DemoLevelFile>& files = DemoFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == replaced)
            FuzzDiscWrite(files[i].path, bytes, size);
        else
            FuzzDiscWrite(files[i].path, files[i].bytes.data(), files[i].bytes.size());
    }
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    ProfileDefaults();
    RpRandomSeed(1);  // the game's one random source, the same for every input
    SetCurrentLevel(1);
    LoaderSetInlineMode(true);
    CreateStartUpSemaphores();
    if (!EngineStartup(512, 448, 32, 0x203)) std::abort();
    RunState = 0;
    if (StartSystem() != 1) std::abort();
    if (RunState & eRunRunning) {
        for (int frame = 0; frame < kMaxFrames && !(LoadSequencer() && SectionsIn()); ++frame) {
            GameFrameTick();
            LoaderPoll(false);
        }
        for (int frame = 0; frame < kRunningFrames; ++frame) {
            GameFrameTick();
            LoaderPoll(false);
        }
    }
    StopSystem();
    if (LevelMemoryReady()) std::abort();
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    LoaderSetInlineMode(false);
    RunState = 0;
    PendingLoadSteps = 0;
    ClearLoadSequenceFlags();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The multiplayer program's table, as mpgame's main registers it.
    RegisterMultiPlayerVariants();
    InstallGameHooks();
    // The unchanged level once: what the game keeps for the whole process
    // (the GLOBAL text table) is made before any input is measured.
    LoadLevelWith(DemoFiles().size(), nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    LoadLevelWith(data[0] % DemoFiles().size(), data + 1, size - 1);
    return 0;
}
