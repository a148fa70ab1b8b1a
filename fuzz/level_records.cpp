// A level record stream (LEVEL.RWS, SECTIONS\S_n.RWS): read with the engine
// and the level modules up, as a section's load reads it. The first byte
// gives the section the records belong to (its value % 5) and, with 0x80,
// sets the level memory up first as LEVEL.RWS leaves it; the rest is the
// stream. No record reader leaves its record, the animated textures they
// define step safely, and the modules' shutdown gives back every world,
// dictionary and slot the records filled.

#include "core/settings_record.h"
#include "framework/anim_textures.h"
#include "framework/game_data_command.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/tex_dict_list.h"
#include "game/engine_start.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint8_t kLevelMemoryFirst = 0x80;
// Enough for a step at the slowest rate the demo level uses.
constexpr int kAnimationFrames = 32;

void StartModules() {
    ClockSourceSetMode(ClockMode::Virtual);
    const RwEngineOpenParams params{0};
    if (!RwEngineInit(nullptr, 0, 0x10000) || !AttachRwPlugins() || !RwEngineOpen(&params) || !RwEngineStart())
        std::abort();
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(true);
    CreateStartUpSemaphores();
    LoaderThreadStart();
    TexDictListInit();
    AnimTexturesInit();
    SectionsInit();
    LevelDataInit();
    GodAssetPoolsInit();
    RegisterGameDataCommand();
    PendingLoadSteps = 0;
}

void StopModules() {
    UnregisterGameDataCommand();
    GodAssetPoolsShutdown();
    SectionsShutdown();
    ReleaseLevelMemory();
    AnimTexturesShutdown();
    TexDictListShutdown();
    LoaderThreadStop();
    DeleteStartUpSemaphores();
    GetLoaderServices() = LoaderServices{};
    LoaderSetInlineMode(false);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    PendingLoadSteps = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 0xFFFFFFFFu) return 0;
    const InputBalance balance;
    StartModules();
    if (data[0] & kLevelMemoryFirst) {
        if (!SetupLevelMemory()) std::abort();
        SplitSectionMemory();
    }
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) std::abort();
    LevelRecordContext context;
    context.sectionId = data[0] % 5;
    bool failed = false;
    const int slot = LevelRecordLoop(stream, context, &failed);
    if (slot >= 0 && failed) std::abort();
    if (RwStreamGetPosition(stream) > bytes.size()) std::abort();
    RwStreamClose(stream, nullptr);
    // Frames step the animated textures the records defined over the
    // materials of the worlds they brought.
    for (int frame = 0; frame < kAnimationFrames; ++frame) AnimTexturesUpdate();
    StopModules();
    return 0;
}
