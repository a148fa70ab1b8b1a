#include "framework/level_load.h"

#include "core/host_log.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/framework_commands.h"
#include "framework/framework_hooks.h"
#include "framework/level_camera.h"
#include "framework/level_end_hooks.h"
#include "framework/framework_start.h"
#include "framework/game_clock.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "framework/system_commands.h"
#include "god/god_database.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// The load sequence's flags, read by name by the game's flow and the areas' level hooks.
std::int32_t LevelStarted = 0;
std::int32_t LoadStageActivate = 0;
std::int32_t LoadStageRunEvents = 0;
std::int32_t LoadStageSections = 0;
std::int32_t LoadStageRestartEvent = 0;
std::int32_t LevelRunning = 0;
std::int32_t LoadingProgressCount = 0;

namespace {

// The checkpoint kept across level restarts (no level object outlives them); the carry-over hook is installed once.
CheckpointSnapshot g_snapshot;
CarryOverSource g_carryOverSource = nullptr;

// The script, projectile, player class, performance and transition map
// readers and the menu text binding take their preload steps in areas not
// built yet; until then the steps are taken at once. The particles take
// theirs when the definitions and their textures are both there.
constexpr int kPreloadStepsWithoutTaker = 5;

void LoadingStep(int kind) {
    if (auto step = GetFrameworkHooks().loadingStep) step(kind);
}

// Opens a level file; none when it is not there.
RwStream* OpenLevelFile(const char* file) {
    char path[256];
    if (!LevelPathFormat(path, sizeof path, file)) return nullptr;
    return RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
}

// Counted over one load, which runs as free calls from the game's flow.
// Level files that did not open during this load.
int g_missingLevelFiles = 0;

// A level file that does not open is skipped; it is named, since a record
// it would have brought may then keep the level from starting.
void NoteMissingLevelFile(const char* file) {
    ++g_missingLevelFiles;
    char path[256];
    if (!LevelPathFormat(path, sizeof path, file)) std::snprintf(path, sizeof path, "%s", file);
    HostLog("level: %s is missing or does not open; skipped\n", path);
}

void DispatchLevelFile(const char* file) {
    if (RwStream* s = OpenLevelFile(file)) {
        DispatchSystemCommands(s);
        RwStreamClose(s, nullptr);
    } else {
        NoteMissingLevelFile(file);
    }
}

bool MoviePending() { return false; }  // the movie player keeps no pending state yet

void SectionStep() {
    if (MoviePending()) return;
    LoadingStep(7);
    AdvanceLoadingProgress();
}

bool SectionFileExists(int section) {
    char file[32];
    std::snprintf(file, sizeof file, "SECTIONS\\S_%d.RWS", section);
    RwStream* s = OpenLevelFile(file);
    if (!s) return false;
    RwStreamClose(s, nullptr);
    return true;
}

// Sections stream on the loader thread; a full ring loads it here. A
// section the level does not have is not asked for, so the level does not
// wait for it.
void RequestSection(int section) {
    if (!SectionFileExists(section)) return;
    char name[16];
    std::snprintf(name, sizeof name, "S_%d", section);
    if (IsLoadRequestQueued(eSection, name, static_cast<std::uintptr_t>(section))) return;
    if (!QueueLoadRequest(eSection, name, static_cast<std::uintptr_t>(section))) LoadLevelSection(section);
}

void LoaderLoadSection(int section) {
    SectionFilter = static_cast<std::uint16_t>(section);
    LoadLevelSection(section);
    SectionFilter = kSectionFilterAll;
}

void LoaderReleaseSection(int section) {
    const int i = SectionSlotIndexOfId(section);
    if (i >= 0) SectionReleaseByIndex(i, true);
}

// The records the level was found to lack, each named once a level.
constexpr int kReportedMissing = 64;
// Named once a level; the load has no object of its own to keep them.
GodID g_reportedMissing[kReportedMissing];
int g_reportedMissingCount = 0;

void ReportMissingRecord(const GodAsset* record) {
    for (int i = 0; i < g_reportedMissingCount; ++i)
        if (g_reportedMissing[i] == record->id) return;
    if (g_reportedMissingCount < kReportedMissing) g_reportedMissing[g_reportedMissingCount++] = record->id;
    HostLog("level: database record (%x,%x) of type %d was asked for and is in none of the level's files; what "
            "asked for it goes without it\n",
            record->id.first, record->id.second, record->GetType());
}

bool LoaderRequestWaiting() {
    for (int i = 0; i < kLoadRingSize; ++i)
        if (LoaderRingEntry(i).valid) return true;
    return false;
}

}  // namespace

bool DropUnanswerableRequests() {
    GodID pending;
    GodAssetFirstPending(&pending);
    if (pending.IsNone() || PendingLoadSteps > 0 || LoaderRequestWaiting()) return false;
    return GodAssetDropPending(ReportMissingRecord) > 0;
}

bool SectionRequestWaiting() {
    for (int i = 0; i < kLoadRingSize; ++i) {
        const LoadRequest& r = LoaderRingEntry(i);
        if (r.valid && r.kind == eSection) return true;
    }
    return false;
}

void ClearLoadSequenceFlags() {
    LevelStarted = LoadStageActivate = LoadStageRunEvents = LoadStageSections = LoadStageRestartEvent = 0;
    LevelRunning = 0;
}

bool LevelPathFormat(char* buffer, std::size_t size, const char* file) {
    const char* level = GetLevelName(GetCurrentLevel());
    char text[256];
    const int n = std::snprintf(text, sizeof text, "LEVELS\\%s\\%s", level ? level : "L_NULL", file);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text || static_cast<std::size_t>(n) >= size) return false;
    BuildLevelPath(buffer, size, text);
    return true;
}

void BuildLevelPath(char* buffer, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        buffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    buffer[i] = '\0';
}

void PreloadLevelAssets() {
    PendingLoadSteps += 2;
    GodAssetRequestByName("Scripts+TaskList+ScriptedSequence+Filename", 12, nullptr, nullptr, nullptr);
    GodAssetRequestByName("ZEB_EnemyWeaponProjectiles+PanzerFaustBullet", 3, nullptr, nullptr, nullptr);
    GodAssetRequestByName("Scripts+ClassList+PlayerClass+Filename", 10, nullptr, nullptr, nullptr);
    PendingLoadSteps += 2;
    GodAssetRequestByName("ZEB_MapData+PerfData+Filename", 16, nullptr, nullptr, nullptr);
    PendingLoadSteps += 1;
    GodAssetRequestByName("ZEB_MapData+TransData+Filename", 41, nullptr, nullptr, nullptr);
    PendingLoadSteps += 1;
    GodAssetRequestByName("Surfaces+Surface_IDs", 51, nullptr, nullptr, nullptr);
    PendingLoadSteps += 1;
    PendingLoadSteps += 6;
    PendingLoadSteps -= kPreloadStepsWithoutTaker;
    if (auto bind = GetFrameworkHooks().bindParticleSurfaceEvents) bind();
    if (auto bind = GetFrameworkHooks().bindMenuTexts) bind();
}

bool LoadLevelFiles() {
    g_missingLevelFiles = 0;
    g_reportedMissingCount = 0;
    PreloadLevelAssets();
    FrameworkClearLevel();
    FrameworkStopSystem();
    SetFrozenMode();
    DispatchLevelFile("GLOBAL.DFF");
    LoadingStep(1);
    DispatchLevelFile("LEVEL.DFF");
    LoadingStep(2);
    FrameworkStartSystem();
    SetRunningMode();
    bool ok = true;
    if (RwStream* s = OpenLevelFile("LEVEL.RWS"); !s) {
        NoteMissingLevelFile("LEVEL.RWS");
    } else {
        LevelRecordContext context;
        context.source = "LEVEL.RWS";
        bool failed = false;
        LevelRecordLoop(s, context, &failed);
        RwStreamClose(s, nullptr);
        if (failed) {
            if (const std::uint64_t refused = LevelMemoryRefusedBytes())
                HostLog("level: the heap cannot hold the level's memory block of %llu bytes; the level is not "
                        "loaded\n",
                        static_cast<unsigned long long>(refused));
            else
                HostLog("level: LEVEL.RWS is malformed; the level is not loaded\n");
            ok = false;
        }
    }
    LoadingStep(6);
    if (ok) LoadGodDataFile();
    // A level without particle definitions or textures would wait for them forever.
    if (auto owed = GetFrameworkHooks().reportOwedParticleLoadPart)
        owed();
    else
        PendingLoadSteps -= 1;
    GodID pending;
    GodAssetFirstPending(&pending);
    // A record the level's files did not bring is given up once nothing
    // else can bring it (DropUnanswerableRequests, as the level starts). With
    // a level file missing the level itself is not whole: it cannot start.
    if (ok && !pending.IsNone() && g_missingLevelFiles > 0) {
        HostLog("level: database record (%x,%x) was asked for and %d of the level's files are missing; "
                "the level cannot start\n",
                pending.first, pending.second, g_missingLevelFiles);
        ok = false;
    }
    return ok;
}

void LoadGodDataFile() {
    DispatchLevelFile("GODDATA.DFF");
    LoadingStep(3);
}

int LoadLevelSection(int section) {
    char file[32];
    std::snprintf(file, sizeof file, "SECTIONS\\S_%d.RWS", section);
    RwStream* s = OpenLevelFile(file);
    if (!s) return -1;
    LevelRecordContext context;
    context.sectionId = section;
    char source[48];
    std::snprintf(source, sizeof source, "section file S_%d.RWS", section);
    context.source = source;
    const int slot = LevelRecordLoop(s, context);
    RwStreamClose(s, nullptr);
    if (slot >= 0 && slot < kSectionSlots) {
        SectionSlot& filled = GetSectionSlot(slot);
        filled.loaded = 1;
        filled.loadPending = 0;
        HostLog("sections: section %d is in slot %d at frame %u (%u of %u bytes)\n", section, slot, FrameCount,
                static_cast<unsigned>(filled.block.used), static_cast<unsigned>(filled.block.size));
    }
    return slot;
}

void UpdateWantedSections() {
    LoadStageSections = 1;
    WantedSections& wanted = GetWantedSections();
    std::int32_t numbers[4];
    WantedSectionNumbers(numbers);
    if (wanted.perSlotMode) {
        for (int i = 0; i < 4; ++i) {
            const int s = numbers[i];
            const int t = wanted.targetSlots[i];
            if (t < 1 || t > 4) continue;
            SectionSlot& slot = GetSectionSlot(t - 1);
            const bool holds = (slot.loaded || slot.loading) && slot.sectionId == s;
            if ((slot.loaded || slot.loading) && (slot.sectionId != s || s == 0)) SectionRelease(slot, false);
            if (s != 0 && !holds) {
                for (int k = 0; k < kSectionSlots; ++k)
                    if (k != t - 1 && GetSectionSlot(k).loaded && GetSectionSlot(k).sectionId == s)
                        SectionRelease(GetSectionSlot(k), false);
                slot.sectionId = static_cast<std::int16_t>(s);
                slot.loading = 1;
                slot.loadPending = 1;
                RequestSection(s);
            }
            SectionStep();
        }
        return;
    }
    const bool listed = wanted.present || wanted.overrideSet;
    for (int k = 0; k < kSectionSlots; ++k) {
        SectionSlot& slot = GetSectionSlot(k);
        if (!slot.loaded && !slot.loading) continue;
        bool keep = false;
        for (int i = 0; i < 4; ++i) keep |= listed ? slot.sectionId == numbers[i] : slot.sectionId == i + 1;
        // A slot claimed for a section no longer wanted is freed unless its
        // load is under way (the loader drops that one itself).
        if (!keep && (slot.loaded || !IsLoadRequestActive(eSection, static_cast<std::uintptr_t>(slot.sectionId))))
            SectionRelease(slot, false);
    }
    for (int i = 0; i < 4; ++i) {
        const int s = listed ? numbers[i] : i + 1;
        if (s == 0 || IsSectionLoaded(s)) continue;
        RequestSection(s);
        SectionStep();
    }
}

namespace {

// File scope: the program's title hook and the steps counted this load.
void (*g_loadingTitle)(int steps) = nullptr;
int g_loadingSteps = 0;

}  // namespace

void SetLoadingTitleHook(void (*hook)(int steps)) {
    g_loadingTitle = hook;
    g_loadingSteps = 0;
}

int LoadingProgressSteps() { return g_loadingSteps; }

void AdvanceLoadingProgress() {
    if (LevelRunning) {
        g_loadingSteps = 0;
        return;
    }
    // Counted within what an int holds; the title shows at most 32 dots.
    if (g_loadingSteps < 1000000) ++g_loadingSteps;
    if (g_loadingTitle) g_loadingTitle(g_loadingSteps);
}

const CheckpointSnapshot& GetCheckpointSnapshot() { return g_snapshot; }

void CheckpointSave() {
    const std::int32_t checkpointRegister = g_snapshot.checkpointRegister;
    g_snapshot = CheckpointSnapshot{};
    g_snapshot.checkpointRegister = checkpointRegister;
    // The animation pack selector comes with the level objects: its ids stay
    // 0 until then.
    WantedSectionNumbers(g_snapshot.sections);
    if (auto bank = GetFrameworkHooks().defaultClumpBank) g_snapshot.defaultClumpBank = static_cast<std::uint8_t>(bank());
}

void SetCheckpointRegister(std::int32_t value) { g_snapshot.checkpointRegister = value; }
std::int32_t GetCheckpointRegister() { return g_snapshot.checkpointRegister; }

void CheckpointClear() { g_snapshot = CheckpointSnapshot{}; }

void CheckpointRestore() {
    SetWantedSectionsOverride(g_snapshot.sections);
    // The snapshot keeps the bank in a byte: "none" comes back as none, not as bank 255.
    const int bank = g_snapshot.defaultClumpBank == 0xFF ? -1 : g_snapshot.defaultClumpBank;
    if (auto setBank = GetFrameworkHooks().setDefaultClumpBank) setBank(bank);
}

bool ValidateCarryOver(CarryOverState& r) {
    auto weaponOk = [](std::int32_t w) { return w == -1 || (w >= 0 && w < 39 && w != 32); };
    bool ok = (r.currentWeaponType == -1 || (r.currentWeaponType >= 0 && r.currentWeaponType < 39)) &&
              (r.currentWeaponSlot == 0 || r.currentWeaponSlot == 1) && weaponOk(r.carriedWeaponTypes[0]) &&
              weaponOk(r.carriedWeaponTypes[1]) && !(r.carriedWeaponTypes[0] == -1 && r.carriedWeaponTypes[1] == -1) &&
              r.inventoryEntries >= 0 && r.inventoryEntries < 13 && r.maxHealth >= 0 && r.healthFraction >= 0.0f &&
              r.healthFraction <= 1.0f;
    for (std::int32_t c : r.inventoryCounts) ok = ok && c >= 0;
    if (ok) return true;
    r = CarryOverState{};
    r.carriedWeaponTypes[0] = r.carriedWeaponTypes[1] = -1;
    r.maxHealth = 100;
    r.healthFraction = 1.0f;
    return false;
}

void SetCarryOverSource(CarryOverSource source) { g_carryOverSource = source; }

void LevelEndCleanup() {
    const LevelEndHooks& hooks = GetLevelEndHooks();
    if (hooks.pauseSound) hooks.pauseSound();
    CancelLoadRequests();
    // The last picture stands while the sections go.
    if (hooks.showPictureTwice) hooks.showPictureTwice(GetLevelCamera());
    ReleaseAllSections();
    // The first section slot's block is free now: the memory-card save
    // works in it (the icon, then its texts).
    const SectionBlock& block = GetSectionSlot(0).block;
    if (hooks.lendSaveMemory && block.base && block.size > 0) hooks.lendSaveMemory(block.base, block.size);
}

void LevelEndProgress(LevelEndPath path) {
    CarryOverState record{};
    if (!g_carryOverSource || !g_carryOverSource(&record)) record.currentWeaponSlot = 2;  // no player: the default
    ValidateCarryOver(record);
    SettingsRecord* settings = GetSettingsRecord();
    if (!settings) return;
    settings->carriedState = record;
    settings->progressRecorded = 1;
    if (settings->progressLevel < GetCurrentLevel()) settings->progressLevel = GetCurrentLevel();
    if (path != LevelEndPath::NextLevel) {
        if (auto saveFlow = GetLevelEndHooks().saveFlow) saveFlow();
    }
    MC_FillSaveBlock(settings->lastProfileBlock);
}

void DrawSaveWarning() {
    auto print = GetLevelEndHooks().printText;
    if (!print) return;
    print("Saving progress to Memory Card in Slot 1\n", 120.0f, 156.0f);
    print("Do not remove Memory Card in Slot 1\n", 136.0f, 132.0f);
}

void ReleaseLevelWorlds() {
    if (auto lend = GetLevelEndHooks().lendSaveMemory) lend(nullptr, 0);
    ReleaseLevelMemory();
}

void InstallSectionLoaderServices() {
    LoaderServices& s = GetLoaderServices();
    s.loadSection = LoaderLoadSection;
    s.releaseLoadedSection = LoaderReleaseSection;
    // The slot for the section queued next is claimed as it comes up, so the
    // wanted-section choice sees it as loading.
    s.noteNextSection = [](int section) {
        if (SectionSlot* slot = SectionSlotForId(section)) slot->sectionId = static_cast<std::int16_t>(section);
    };
}
