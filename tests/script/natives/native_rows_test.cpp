// Every row of the framework native families keeps the calling form when it
// has nothing to act on: it takes its declared cells and leaves its
// declared results, defaults included; the rows that wait for their areas
// do the same.
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "framework/run_state.h"
#include "script/natives_fixture.h"
#include "script/natives/core/script_natives.h"
#include "world/entity/entity_list.h"

#include <map>

namespace {

// Calls the natives named in one table by name, first without an owner and then with an AI object
// that nothing owns, and compares the cells left behind with the expected ones. Those are zeros,
// sized from the native's own signature, unless a small map or a special case in the loop gives
// another value. Both passes share the same global state and service log, so what one row writes
// is still there for later rows and for the second pass. The log is compared once, after both
// passes, and its order follows the order of the table.
struct Row {
    const char* native;
    // Compared with NativeIsBuilt for the entry, so a row whose native changes between built and
    // waiting has to change here too.
    bool built;
};

// Order counts in this table. SetCheckPointRegister stands before QuitLevel, and QuitLevel before
// QuitAndLoadNextLevel, and the service log expected at the end of the test repeats that order. A
// row for a native that logs a service call without an owner needs its line added there, once for
// each pass.
const Row kRows[] = {
    // script objects, triggers and spawning
    {"CreateThread", true}, {"GetThisStateMachinePointer", true}, {"GetMyAIObjectPointer", true},
    {"GetTaskReturnRegister", true}, {"GetWakeUpMessageID", true}, {"GetEntityHandle", true},
    {"DestroySelf", true}, {"CreateMyChild", true}, {"CreateSoldier", true}, {"CreateTank", true},
    {"GetMyTriggerPointer", true}, {"GetMyTriggerMetric", true}, {"GetMyTriggerVectorComponent", true},
    {"SetMyTriggerActionIcon", true}, {"SetMyTriggerPosition", true}, {"RestoreMyTriggerPosition", true},
    // sections, clump banks, checkpoints; the spawn-pool rows wait
    {"IsLevelSectionLoaded", true}, {"RequestClumpBankLoad", true}, {"IsClumpBankLoaded", true},
    {"SetDefaultClumpBank", true}, {"SetCheckPointRegister", true}, {"GetCheckPointRegister", true},
    {"SetStartingSections", true}, {"TakeCheckpointSnapshot", true}, {"SpecialCCESSPoolCreation", true},
    {"ClearCCESSPoolTriggers", true},
    // hit points, damage, movement, collision, trigger volumes
    {"GetHitPoints", true}, {"SetHitPoints", true}, {"IncrementHitPoints", true}, {"GetDamageLevel", true},
    {"SetDamageLevel", true}, {"GetDestructionID", true}, {"SetGravity", true}, {"SetNoFallThroughWorld", true},
    {"SetEnvCollisionNotification", true}, {"SetCollisionNotifyFlag", true}, {"SetWallCollisionNotification", true},
    {"SetGroundCollisionNotification", true}, {"SetCollideWithFlags", true}, {"ClearCollideWithFlags", true},
    {"SetJiggleReactionOnNamedEntity", true}, {"SetJiggleReactionOnEntity", true}, {"SetVelocity", true},
    {"ScaleVelocity", true}, {"GetVelocityMagnitude", true}, {"SetCollision", true},
    {"SetEnvironmentCollision", true}, {"SetEntityCollision", true}, {"SetNoRender", true},
    {"SetTriggerCollision", true}, {"SetTriggerProximityChecks", true}, {"IsNamedEntityInTrigger", true},
    {"GetNumberOfObjectsInTrigger", true}, {"SetDeadFlag", true}, {"SendFlying", true},
    {"SwapToDestroyedVersion", true},
    // names, positions, teleports, task commands
    {"GetEntityFromName", true}, {"IsNameValid", true}, {"GetPositionXFromName", true},
    {"GetPositionYFromName", true}, {"GetPositionZFromName", true}, {"GetOrientationXFromName", true},
    {"GetOrientationYFromName", true}, {"GetOrientationZFromName", true}, {"GetOrientationXFromAIObj", true},
    {"GetOrientationYFromAIObj", true}, {"GetOrientationZFromAIObj", true},
    {"GetAttachPointXFromNamedEntity", true}, {"GetAttachPointYFromNamedEntity", true},
    {"GetAttachPointZFromNamedEntity", true}, {"GetAttachPointOrientationXFromNamedEntity", true},
    {"GetAttachPointOrientationYFromNamedEntity", true}, {"GetAttachPointOrientationZFromNamedEntity", true},
    {"SetupGotoPoint", true}, {"SetupMatchOrientation", true}, {"SetMyPosition", true},
    {"SetMyOrientation", true}, {"RotateMyOrientation", true}, {"TeleportToNamedObject", true},
    {"TeleportNamedObjectToNamedPoint", true}, {"SetTaskCommand_GoToAttachPoint", true},
    {"SetTaskCommand_TurnToAttachPoint", true}, {"SetTaskCommand_TeleportToAttachPoint", true},
    {"CompareGodalls", true}, {"ReturnNegGodID", true},
    // timers, random numbers, spawn pools, players and custom triggers
    {"GetUniqueNumber", true}, {"RandRange", true}, {"RandRangeFloat", true}, {"RegisterTimer", true},
    {"UnregisterTimerByMessage", true}, {"ToggleCCESSPoolCreation", true}, {"SetCCESSPoolManager", true},
    {"SetCCESSPoolManagerState", true}, {"ChangeCCESSPoolSize", true}, {"SetNumSpawnableEntities", true},
    {"PlaySound", true}, {"DropPickup", true}, {"SetPickup", true}, {"LockPlayerMovement", true},
    {"SetPlayerState", true}, {"SetPlayerBuddy", true}, {"SetBuddyHealthType", true},
    {"Custom_GetStartMessage", true}, {"Custom_GetSceneID", true}, {"Custom_SendMessages", true},
    {"Custom_SetObject", true}, {"Custom_SetAnimatedObject", true}, {"GetStartState", true},
    {"EnableColorCodedName", true},
    // level flow, scenes, global registers, hooks
    {"RequestSaveGame", true}, {"RestartLevel", true}, {"QuitLevel", true}, {"QuitAndLoadNextLevel", true},
    {"GetGameFrame", true}, {"GetNumberOfRestarts", true}, {"GetGameDifficulty", true},
    {"GetNumberOfActiveObjects", true}, {"EnableEndLevelTrigger", true}, {"DoesSceneHaveTranstion", true},
    {"GetTransitionDistance", true}, {"DoesNameHaveOrientation", true}, {"GetLastPerformanceTypePlayed", true},
    {"Breakpoint", true}, {"SetUpdateCallBack", true}, {"RemoveInterrupt", true}, {"EnableFrustumCheck", true},
    {"GetGlobalRegister_AsInt", true}, {"GetGlobalRegister_AsFloat", true}, {"GetGlobalRegister_AsOther", true},
    {"GetGlobalRegister_AsGodName", true}, {"SetGlobalRegister_AsInt", true},
    {"SetGlobalRegister_AsFloat", true}, {"SetGlobalRegister_AsOther", true},
    {"SetGlobalRegister_AsGodName", true},
    // animated background objects
    {"SetAnimatedBGEntityType", true}, {"AttachPlayerToAnimatedBGEntity", true},
    {"AnimatedBGEntityAttachPlayerToMountedWeapon", true}, {"AnimatedBGEntityMountedWeaponGetAttachedPlayer", true},
};

class NativeRowsTest : public NativesTest {
protected:
    // Rows in the table write these globals even with zero arguments: RestartLevel sets a bit in
    // RunState, EnableFrustumCheck(0) turns FrustumCheckSwitch to 1, and SetStartingSections sets
    // overrideSet. Without the resets the values would leak into whatever test runs next in the
    // process.
    void TearDown() override {
        RunState = 0;
        FrustumCheckSwitch = 0;
        GetWantedSections().overrideSet = false;
        NativesTest::TearDown();
    }
};

TEST_F(NativeRowsTest, EveryRowTakesItsCellsAndLeavesItsDefaultsWithNothingToActOn) {
    // GetGameFrame and GetNumberOfRestarts read these two counters straight back. Neither has an
    // entry in the defaults map, so both counters must be 0 here, whatever an earlier test left in
    // them.
    FrameCount = 0;
    RestartCount = 0;
    // Results that are not all zero with nothing to act on.
    const std::map<std::string, Cells> defaults = {
        {"GetMyTriggerPointer", {I(-1)}},
        {"GetTransitionDistance", {F(300.0f)}},
        {"CompareGodalls", {I(1)}},  // (0, 0) and (0, 0) are equal
        {"ReturnNegGodID", {I(-1), I(-1)}},
        {"GetGameDifficulty", {I(3)}},
    };
    // A message the image does not have makes no timer.
    const std::map<std::string, Cells> arguments = {{"RegisterTimer", {F(1.0f), I(99), I(0)}}};
    // One object serves the whole second pass. It has a handle of its own but is not tied to an
    // entity or a trigger, so natives that look for one through it find nothing to act on.
    RecordingAIObject* unowned = NewRecordingAIObject();
    // The casts give both list elements the same type; a bare nullptr next to a RecordingAIObject
    // pointer would not let the compiler deduce the list.
    for (AIObject* owner : {static_cast<AIObject*>(nullptr), static_cast<AIObject*>(unowned)}) {
        for (const Row& row : kRows) {
            const ScriptNativeEntry* entry = FindNativeEntry(row.native);
            // Stops the test instead of going on, because the entry is dereferenced just below. A
            // misspelt name in the table ends up here.
            ASSERT_NE(entry, nullptr) << row.native;
            EXPECT_EQ(NativeIsBuilt(*entry), row.built) << row.native;
            // Cell counts come from the signature strings in the entry, so a native with two
            // result cells, such as GetGlobalRegister_AsGodName, expects {0, 0} without being
            // listed in the defaults.
            const int argCells = NativeSignatureCells(entry->arguments);
            const int resultCells = NativeSignatureCells(entry->results);
            // The parentheses in Cells(argCells, 0) matter: they make argCells zero cells, where
            // braces would make a list of two values. RegisterTimer is the one row with arguments
            // of its own, and message 99 makes its result 0.
            Cells args = arguments.count(row.native) ? arguments.at(row.native) : Cells(argCells, 0);
            Cells expected = defaults.count(row.native) ? defaults.at(row.native) : Cells(resultCells, 0);
            // This result depends on the pass, so it cannot stand in the defaults map: 0 without
            // an owner, the object's own handle with one.
            if (std::string(row.native) == "GetMyAIObjectPointer") expected = {owner ? owner->m_handle : 0};
            Cells left = Call(row.native, args, owner);
            // The handle belongs to the machine that runs the call and is not known beforehand, so
            // the check is that one cell is left and that it is not 0. The size check comes first
            // because left[0] must exist, and the continue skips the exact comparison below.
            if (std::string(row.native) == "GetThisStateMachinePointer") {
                ASSERT_EQ(left.size(), 1u);
                EXPECT_NE(left[0], 0u) << "the running object's own handle";
                continue;
            }
            // Comparing whole vectors checks the number of cells as well as their values, so a
            // native that leaves one result too many fails even when the extra cell is 0.
            EXPECT_EQ(left, expected) << row.native << (owner ? " with an AI object" : " without an AI object");
        }
    }
    // Three lines for each of the two passes, the same with and without an AI object. The 0 after
    // requestQuitAndLoadNextLevel is the zero argument, while the 2 1 in the checkpoint text is
    // not the register value, since the row passes 0.
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"addConsoleMessage Checkpoint reached 2 1", "requestQuitLevel",
                                                      "requestQuitAndLoadNextLevel 0",
                                                      "addConsoleMessage Checkpoint reached 2 1", "requestQuitLevel",
                                                      "requestQuitAndLoadNextLevel 0"}))
        << "only the natives that need no owner reach their services";
}

}  // namespace
