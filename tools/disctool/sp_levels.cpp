#include "disctool/sp_levels.h"

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_card_files.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_level.h"
#include "disctool/demo_mission.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_player.h"
#include "disctool/demo_records.h"
#include "disctool/demo_save_answers.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_vehicles.h"
#include "disctool/demo_weapons.h"
#include "disctool/sp_campaign_pads.h"
#include "disctool/sp_pickups.h"
#include "disctool/sp_scenes.h"
#include "godwriter/god_records.h"
#include "pad_script/pad_script_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kDemoFolder = "LEVELS/MP_1/";
constexpr const char* kOutroKey = "Sp+Movies+Outro";
constexpr const char* kOutroName = "OUTRO.BIK";
constexpr const char* kTriggerClassKey = "Scripts+ClassList+SpGuardTrigger+Filename";
constexpr const char* kSoldierClassKey = "Scripts+ClassList+SpGuard+Filename";
constexpr const char* kMateClassKey = "Scripts+ClassList+SpMate+Filename";
constexpr const char* kObjectivesClassKey = "Scripts+ClassList+SpObjectives+Filename";
// The texts level 37's objectives name, loaded by its level script.
constexpr const char* kObjectivesDataKey = "Sp+Objectives+Texts";

// The soldier's trigger makes it once the level has run three seconds.
std::string TriggerClass() {
    return "blob class id=0x7201 name=SP_GuardTrigger\nstate 0\n  entry start\n  handler CombatDue due\nstart:\n" +
           DemoTimerLines(std::to_string(kDemoCombatDelay), "CombatDue") + "  stop\ndue:\n  call CreateSoldier\n  pop\n  stop\n";
}

// As it appears (message 7, as the demo's soldiers take it) the soldier
// prints 120 and takes the player for its target; once its AI sees him it
// prints 121 and fires for 0.3 seconds: a shot, and 0.2 seconds later the
// next finds its clip of one empty ("OutOfAmmo": it prints 123 and
// reloads); then it prints 122 and holds its fire.
std::string SoldierClass() {
    const auto print = [](int n) { return "  push " + std::to_string(n) + "\n  call PrintInt\n"; };
    return "blob class id=0x7202 name=SP_Guard\nstate 0\n  handler 7 appeared\n  handler TargetSeen seen\nstate 1\n"
           "  handler CombatDue cease\n  handler OutOfAmmo dry\nappeared:\n" + print(kSpSoldierPrint) +
           "  push 0\n  call GetPlayerAIObject\n  call SetMyTarget\n  stop\nseen:\n" + print(kSpSoldierPrint + 1) +
           "  push 1\n  call SetFiring\n" + DemoTimerLines("0.3", "CombatDue") + "  gotostate 1\n  stop\ncease:\n" +
           print(kSpSoldierPrint + 2) + "  push 0\n  call SetFiring\n  stop\ndry:\n" + print(kSpSoldierPrint + 3) +
           "  stop\n";
}

// The squad mates wait where they stand.
constexpr const char* kMateClass = "blob class id=0x7204 name=SP_Mate\nstate 0\n  entry start\nstart:\n  stop\n";

// The campaign's natives and messages, after the last of the match's image
// (its numbers run on without gaps).
std::string SpExtraImageLines() {
    int natives = 0, messages = 0;
    std::istringstream in(DemoLevelImageLines());
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" index=");
        if (at == std::string::npos) continue;
        const int index = std::atoi(line.c_str() + at + 7);
        if (line.rfind("native ", 0) == 0) natives = std::max(natives, index + 1);
        if (line.rfind("message ", 0) == 0) messages = std::max(messages, index + 1);
    }
    std::string lines;
    for (const char* name : {"SetObjectiveFlags", "SetObjectiveCounter", "ModifyObjectiveCounter", "SetObjectiveTarget",
                             "SetCompleteMessage", "PlayCurrentScene", "PlayCurrentSceneAtNamedPoint", "GetDistanceFromPoint",
                             "PrintFloat", "StopCurrentPerformance"})
        lines += "native " + std::string(name) + " index=" + std::to_string(natives++) + "\n";
    for (const char* name : {"CountDue", "CompleteDue", "CratesCounted", "SceneDue"})
        lines += "message " + std::string(name) + " index=" + std::to_string(messages++) + "\n";
    return lines;
}

std::string SpImageLines() { return DemoLevelImageLines() + SpExtraImageLines(); }

// Level 37's objectives: the crates to count (activated at once, its
// counter at 3 and down by one at 1.0 seconds, completed by
// "CratesCounted" at 4.0 seconds, once the level has faded in) and, after it, the guard post; each has a
// place of its own for the compass, and the crates are the compass's first
// objective, so that their completion hands the star on to the post.
std::string ObjectivesClass() {
    const std::string crates = DemoKeyCells(kSpCratesObjectiveKey), post = DemoKeyCells(kSpPostObjectiveKey);
    return "blob class id=0x7203 name=SP_Objectives\nstate 0\n  entry start\n  handler CountDue count\n"
           "  handler CompleteDue complete\nstart:\n"
           "  push " + post + "\n  push 0\n  push 0\n  call AddObjective\n"
           "  push " + crates + "\n  push 0\n  push 0\n  call AddObjective\n"
           "  push " + post + "\n  push " + DemoKeyCells(kSpPostPlaceKey) + "\n  call SetObjectiveTarget\n"
           "  push " + crates + "\n  push " + DemoKeyCells(kSpCratesPlaceKey) + "\n  call SetObjectiveTarget\n"
           "  push " + post + "\n  push 2\n  call SetObjectiveFlags\n"
           "  push " + crates + "\n  push 2\n  call SetObjectiveFlags\n"
           "  push " + crates + "\n  push 3\n  call SetObjectiveCounter\n"
           "  push " + crates + "\n  push CratesCounted\n  call SetCompleteMessage\n  pop\n" +
           DemoTimerLines("1.0", "CountDue") + DemoTimerLines("4.0", "CompleteDue") +
           "  stop\ncount:\n  push " + crates + "\n  push -1\n  call ModifyObjectiveCounter\n  stop\n"
           "complete:\n  post CratesCounted broadcast\n  stop\n";
}

// The soldier's classes and the outro's name; level 37's objectives.
void SpLevelRecords(CommandStreamWriter& w, int index) {
    AddDemoSoldierBodyRecords(w);
    const std::string image = SpImageLines();
    if (index == 0) {
        DatabaseRecord(w, GodRecordTree(GodKey(kObjectivesClassKey), AssembleDemoScriptWithNames(ObjectivesClass(), image)));
        DatabaseRecord(w, GodRecordTree(GodKey(kObjectivesDataKey),
                                        GodBodies::Refs({{1, GodKey(kSpCratesObjectiveKey)}, {1, GodKey(kSpPostObjectiveKey)}})));
        DatabaseRecord(w, GodRecords::Text(GodKey(kSpCratesObjectiveKey), {{11, kSpCratesObjectiveText}}));
        DatabaseRecord(w, GodRecords::Text(GodKey(kSpPostObjectiveKey), {{11, kSpPostObjectiveText}}));
        for (const char* place : {kSpCratesPlaceKey, kSpPostPlaceKey})
            DatabaseRecord(w, GodRecordTree(GodKey(place), GodBodies::Refs({})));
    }
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(TriggerClass(), image)));
    DatabaseRecord(w, GodRecordTree(GodKey(kSoldierClassKey), AssembleDemoScriptWithNames(SoldierClass(), image)));
    if (index == 0)
        DatabaseRecord(w, GodRecordTree(GodKey(kMateClassKey), AssembleDemoScriptWithNames(kMateClass, image)));
    else
        AddSpPickupRecords(w, image);
    if (index == 1) AddSpSceneRecords(w, image);
    DatabaseRecord(w, WeaponWithModel(kSpGuardRifleDataKey, "Sp+Weapons+GuardRifle+Model", 4.0f, true));
    // A text buffer's record: its string, the file's name, beside it.
    const GodID name = GodKey(std::string(kOutroKey) + "+Name");
    DatabaseRecord(w, GodRecords::Ref(GodKey(kOutroKey), name).Nest(GodRecords::String(name, kOutroName)));
}

// A soldier trigger of the level's own, placed by the caller: made by the
// guard's trigger class three seconds in.
LevelObjectWriter SpSoldierTrigger(const CmdId16& instance, const char* name, const char* character,
                                   const char* soldierClass) {
    LevelObjectWriter t("SoldierTrigger", instance);
    t.OwnString(1, name)
        .OwnId(3, Id(character))
        .OwnId(7, Id(soldierClass))
        .OwnU32(11, 0)
        .OwnU32(22, 300)
        .OwnFloat(16, 120.0f)  // views 120 degrees across
        .OwnFloat(17, 90.0f)   // and 90 up and down
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f);
    return t;
}

// The objects of level 37 (index 0) or 38 (index 1).
void SpLevelObjects(CommandStreamWriter& w, int index) {
    AddDemoMissionObjectsAt(w, kSpPlayerStart, kSpEndDestinations[index], index == 0 ? kObjectivesDataKey : nullptr);
    AddDemoWeaponObjects(w);
    AddDemoGrenadeObject(w);
    // 37: the demo's rifle with 90 rounds and two grenades; 38: nothing of
    // its own.
    if (index == 0)
        AddDemoPlayerTriggerAt(w, kSpPlayerStart, {999, kDemoPlayerRifleType, 90, 999, 0, 0, 1, 19, 2});
    else
        AddDemoPlayerTriggerAt(w, kSpPlayerStart, {999});
    // Level 37's objective places: the crates ahead on the right, the
    // guard post ahead on the left; the crates' place runs the objectives.
    if (index == 0) {
        w.Preallocate({{"Trigger", 2}});
        LevelObjectWriter crates("Trigger", {0xA5, 0, 0, 1});
        crates.TriggerId(0, Id(kSpCratesPlaceKey))
            .TriggerId(13, Id(kObjectivesClassKey))
            .Volume(0, 20.0f, 0.0f, 0.0f)
            .At(kSpCratesAt[0], kSpCratesAt[1], kSpCratesAt[2]);
        w.CreateInstance(false, crates.Bytes());
        LevelObjectWriter post("Trigger", {0xA6, 0, 0, 1});
        post.TriggerId(0, Id(kSpPostPlaceKey)).Volume(0, 20.0f, 0.0f, 0.0f).At(kSpPostAt[0], kSpPostAt[1], kSpPostAt[2]);
        w.CreateInstance(false, post.Bytes());
    }
    // The guard's rifle: the soldiers' own with a clip of one round.
    w.Preallocate({{"CNPCWeaponBehavior", 1}});
    w.CreateInstance(false, DemoNPCRifleObject({0xA4, 0, 0, 1}, kSpGuardRifle, kSpGuardRifleDataKey, 1).Bytes());
    // The guard first: the mates come in after him.
    w.Preallocate({{"SoldierTrigger", 3}});
    LevelObjectWriter guard = SpSoldierTrigger({0xA3, 0, 0, 1}, kSpSoldierName, kDemoOfficerKey, kSoldierClassKey);
    // An officer's figure: the other side.
    guard.OwnId(38, Id(kSpGuardRifleDataKey))
        .OwnId(39, Id(kDemoNPCGrenadeDataKey))
        // Turned round to face the player's start.
        .Placement({-1, 0, 0, 0, 1, 0, 0, 0, -1, kSpSoldierAt[0], kSpSoldierAt[1], kSpSoldierAt[2]});
    w.CreateInstance(false, guard.Bytes());
    if (index == 0) {
        for (int i = 0; i < 2; ++i)
            w.CreateInstance(false, SpSoldierTrigger({0xA7u + static_cast<std::uint32_t>(i), 0, 0, 1}, kSpMateNames[i],
                                                     kDemoRiflemanKey, kMateClassKey)
                                        .At(kSpMatesAt[i][0], kSpMatesAt[i][1], kSpMatesAt[i][2])
                                        .Bytes());
        AddDemoVehicleObjectsAt(w, kSpTruckAt, kSpTruckYaw);
        AddDemoMountedObjectsAt(w, kSpGunAt);
    } else {
        // The scene walkers: the walking figure.
        for (int i = 0; i < 2; ++i) {
            const SpSceneWalker& walker = kSpSceneWalkers[i];
            w.CreateInstance(false, SpSoldierTrigger({0xABu + static_cast<std::uint32_t>(i), 0, 0, 1}, walker.name,
                                                     kDemoWalkingFigureKey, walker.classKey)
                                        .OwnId(25, Id(kSpSceneValueKey))
                                        .Placement(SpSceneWalkerPlacement(walker))
                                        .Bytes());
        }
        AddSpScenePoint(w);
        AddSpPickupObjects(w);
    }
    // The triples, beside the HUD's shell object.
    w.Preallocate({{"CShellBehaviorClass", 1}, {"CShellLevelBehaviorClass", 1}});
    LevelObjectWriter shell("CShellBehaviorClass", {0x91, 0, 0, 1});
    const float* p = kSpPlayerDamageTriple;
    const float* s = kSpSoldierDamageTriple;
    shell.OwnVec3(195, p[0], p[1], p[2]).OwnVec3(203, s[0], s[1], s[2]);
    // The campaign's pause screen: the menu 490 ms after the pause, the view
    // dimmed by half, the objective list from near the top left in white,
    // green once complete, red once failed, yellow for the fourth state;
    // tags 30 units over the squad mates' heads.
    shell.OwnFloat(173, 490.0f)
        .OwnFloat(174, 0.5f)
        .OwnVec3(175, 8.0f, 12.0f, 0.0f)
        .OwnU32(90, 0xFFFFFFFFu)
        .OwnU32(91, 0xFF40E040u)
        .OwnU32(93, 0xFF4040E0u)
        .OwnU32(92, 0xFF40E0E0u)
        .OwnFloat(12, 30.0f)
        // The medical kits' icon beside the health bar and their count by it
        // (texts: screen fractions from the bottom).
        .OwnVec3(10, 0.04f, 0.80f, 0.0f)
        .OwnVec3(11, 0.06f, 0.035f, 0.0f)
        // The inventory item's icon in its frame over the ammunition, its
        // count beside it.
        .OwnVec3(40, 0.84f, 0.68f, 0.0f)
        .OwnVec3(44, 0.93f, 0.16f, 0.0f);
    w.CreateInstance(false, shell.Bytes());
    // 37 plays the outro in movie slot B as it ends; 38 the credits.
    LevelObjectWriter level("CShellLevelBehaviorClass", {0x91, 0, 0, 2});
    if (index == 0) {
        level.OwnId(7, Id(kOutroKey));
    } else {
        level.OwnU32(8, 1);
    }
    w.CreateInstance(false, level.Bytes());
}

// Writes a pad script's text to path, saying what it wrote.
bool WritePadText(const std::string& text, const std::string& path, const std::string& what) {
    FILE* f = std::fopen(path.c_str(), "w");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "disctool: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("disctool: wrote %s %s\n", what.c_str(), path.c_str());
    return true;
}

}  // namespace

MovieSpec SpOutroMovieSpec() { return MovieSpec{256, 224, 60, 660.0}; }

MovieSpec SpCreditsMovieSpec() {
    MovieSpec credits{320, 240, 90, 330.0};
    credits.repeatEvery = 3;
    return credits;
}

bool WriteSinglePlayerLevels(const std::string& root, std::string& error) {
    if (!WriteDemoFiles(root, error, [] {
            std::vector<DemoLevelFile> files;
            for (int index = 0; index < 2; ++index) {
                DemoLevelOptions options;
                options.sections = 1;
                options.objects = [index](CommandStreamWriter& w) { SpLevelObjects(w, index); };
                options.records = [index](CommandStreamWriter& w) { SpLevelRecords(w, index); };
                options.imageLines = SpExtraImageLines();
                if (index == 1) options.sceneMap = SpSceneMap();
                const std::string folder = std::string("LEVELS/") + kSpLevelFolders[index] + "/";
                for (DemoLevelFile& f : BuildDemoLevel(options)) {
                    // The level's own files in its folder; the shared ones (banks,
                    // HUD, fonts) once.
                    if (f.path.rfind(kDemoFolder, 0) == 0)
                        files.push_back({folder + f.path.substr(std::string(kDemoFolder).size()), std::move(f.bytes)});
                    else if (index == 0)
                        files.push_back(std::move(f));
                }
            }
            AddDemoCardFiles(files);
            return files;
        }))
        return false;
    for (const auto& [path, spec] :
         {std::pair{kSpOutroMovie, SpOutroMovieSpec()}, std::pair{kSpCreditsMovie, SpCreditsMovieSpec()}}) {
        const std::filesystem::path p = std::filesystem::path(root) / path;
        std::filesystem::create_directories(p.parent_path());
        if (!WriteMovieFile(p.string(), spec, &error)) return false;
    }
    return true;
}

std::string SpPadScript(int level) {
    PadScriptWriter pad;
    if (level == kSpFirstLevel) {
        pad.Comment("level 37: five seconds after the end-of-level trigger round him is on (the compass star");
        pad.Comment("pulses there), the player uses it; the level end offers the save");
        pad.State(0, 0, "-");
        pad.After("end-of-level trigger: \"");
        pad.Later(300, 0, "cross").Later(303, 0, "-");
        return pad.Text() + DemoSaveAnswersScript();
    }
    if (level != kSpFirstLevel + 1) return {};
    pad.Comment("level 38: once the end-of-level trigger is on, two seconds paused by start, then the pad pulled");
    pad.Comment("out (the game pauses) and put back, start again, and the trigger used: the level quits");
    pad.State(0, 0, "-");
    pad.After("end-of-level trigger: \"");
    pad.Later(120, 0, "start").Later(123, 0, "-");
    pad.Later(240, 0, "start").Later(243, 0, "-");
    pad.Later(300, 0, "unplugged").Later(360, 0, "-");
    pad.Later(390, 0, "start").Later(393, 0, "-");
    pad.Later(450, 0, "cross").Later(453, 0, "-");
    return pad.Text() + SpResaveAnswersScript();
}

std::string SpLeanPadScript(bool leaning) {
    PadScriptWriter pad;
    const char* left = leaning ? "l1+left" : "l1";
    const char* right = leaning ? "l1+right" : "l1";
    pad.Comment(leaning ? "level 37: the grenade out (the rifle would zoom with aim held), aim held, a lean left, "
                          "a lean right, aim let go"
                        : "level 37: the grenade out, aim held and let go, no lean");
    pad.State(0, 0, "-");
    pad.State(kSpLeanFrames[0], 0, "l2").State(kSpLeanFrames[0] + 3, 0, "-");
    pad.State(kSpLeanFrames[1], 0, "l1");
    pad.State(kSpLeanFrames[2], 0, left).State(kSpLeanFrames[3], 0, "l1");
    pad.State(kSpLeanFrames[4], 0, right).State(kSpLeanFrames[5], 0, "l1");
    pad.State(kSpLeanFrames[6], 0, "-");
    return pad.Text();
}

bool WriteSpPadScript(int level, const std::string& path) {
    const std::string text = SpPadScript(level);
    if (text.empty()) {
        std::fprintf(stderr, "disctool: sp-pad takes level %d or %d, not %d\n", kSpFirstLevel, kSpFirstLevel + 1, level);
        return false;
    }
    return WritePadText(text, path, "the pad script of level " + std::to_string(level));
}

bool WriteSpPadText(const std::string& text, const std::string& path, const std::string& what) {
    return WritePadText(text, path, what);
}

bool WriteSpLeanPadScript(const std::string& path) {
    return WritePadText(SpLeanPadScript(true), path, "the lean pad script of level 37");
}
