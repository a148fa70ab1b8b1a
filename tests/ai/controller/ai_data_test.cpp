/*
 * Exercises the AI controller's own data: table slots and target records, target changes and
 * sight, idle and first contacts, modes with their distances and timers, and the flags and
 * searches that read them. Target records are found through the target's slot in the AI entity
 * table, which ties slot handling to what an AI can remember or see. Most tests write fields
 * directly and then call one method or a counted number of updates, so the limits can be checked
 * to the frame. Handler counts, squads and service tables are shared between controllers, so the
 * tests compare counts by difference and put services and squads back.
 */
#include "ai/ai_script_fixture.h"

#include "ai/controller/ai_entity_table.h"
#include "ai/services/ai_spline_services.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "framework/game_clock.h"

#include <vector>

namespace {

using Ints = std::vector<int>;

class AIDataTest : public ScriptedAITest {};

TEST_F(AIDataTest, TheThirtyThirdAIHasNoSlotAndNoRecordUntilASlotFreesItself) {
    std::vector<AIEntity*> ais;
    // Slots are handed out from 0 upwards, so entity i holds slot i. The checks on slots 3, 5 and
    // 7 below rely on that.
    for (int i = 0; i < 32; ++i) {
        ais.push_back(NewEntity({0, 0, 0}));
        ASSERT_EQ(ais.back()->ai.m_aiSlot, i);
    }
    AIEntity* extra = NewEntity({0, 0, 0});
    EXPECT_EQ(extra->ai.m_aiSlot, -1);
    // A record is stored under the target's slot, so a target with slot -1 has no place for one.
    // The other way round works: the extra AI files what it knows of ais[3] under index 3.
    EXPECT_EQ(ais[0]->ai.GetTargetRecord(extra), nullptr) << "an AI without a slot has no record";
    EXPECT_FALSE(ais[0]->ai.CanSeeTarget(extra, true));
    EXPECT_EQ(extra->ai.GetTargetRecord(ais[3]), &extra->ai.m_targetMemory[3]) << "it keeps records of others";

    // Slot 5's entity goes away: its slot is handed out without a release.
    EntityHandleTableSlotFree(ais[5]->GetHandle());
    AIEntity* next = NewEntity({0, 0, 0});
    EXPECT_EQ(next->ai.m_aiSlot, 5);
    ais[7]->ai.Detach();
    // A slot number of 0 or more is therefore no proof that the controller is attached; the table
    // entry has to be looked up.
    EXPECT_EQ(ais[7]->ai.m_aiSlot, 7) << "the number stays after Detach";
    EXPECT_EQ(AIEntityTable::Get(7), nullptr) << "the entry is empty";
}

TEST_F(AIDataTest, ARecordOfAnotherEntityInTheSlotIsMadeAgain) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* first = NewEntity({0, 0, 0});
    // Starts as true, so the false expected below shows that the call really wrote it.
    bool existed = true;
    TargetRecord* r = me->ai.GetTargetRecord(first, &existed);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(existed);
    r->sightBits = eSightVisible;
    r->distance = 50.0f;
    EXPECT_EQ(me->ai.GetTargetRecord(first, &existed), r);
    EXPECT_TRUE(existed);
    // Another entity takes the same slot while the old one still lives.
    AIEntity* second = NewEntity({0, 0, 0}, 0, false);
    // The second entity is made unattached and given the first one's slot by hand, because the
    // table would not hand out an occupied slot.
    second->ai.m_aiSlot = first->ai.m_aiSlot;
    r = me->ai.GetTargetRecord(second, &existed);
    EXPECT_FALSE(existed);
    // The slot alone doesn't identify the target: the record also has to belong to the same
    // entity. Otherwise the 50 and the visible bit noted for the first entity would be taken as
    // knowledge of the second.
    EXPECT_EQ(r->sightBits, 0u) << "not what was known of the first";
    EXPECT_EQ(r->distance, 1e37f);
    EXPECT_EQ(r->toggle, 1);
}

TEST_F(AIDataTest, FoundTargetAndLostTargetArePostedOnChangesOnly) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    AIEntity* enemy = NewEntity({100, 0, 0});
    me->ai.SetTarget(enemy);
    // Setting the same target again must post nothing, so that the script gets one message for
    // each change and not one for each call.
    me->ai.SetTarget(enemy);
    Drain();
    EXPECT_EQ(Printed(), (Ints{kPrintedFoundTarget}));
    EXPECT_EQ(me->ai.m_hadTarget, 1);
    EXPECT_EQ(me->ai.m_useLastKnown, 0);
    me->ai.SetTarget(nullptr);
    me->ai.SetTarget(nullptr);
    Drain();
    EXPECT_EQ(Printed(), (Ints{kPrintedFoundTarget, kPrintedLostTarget}));
    // The second call with null must not overwrite this either: after both calls the previous
    // target is still the enemy.
    EXPECT_EQ(EntityFromHandleValue(me->ai.m_previousTarget), enemy);
}

TEST_F(AIDataTest, APlayerNearItsLastKnownPositionCountsAsSeenWhileTheRuleHolds) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* player = NewEntity({299, 0, 0});
    player->isPlayer = true;
    AIEntity* soldier = NewEntity({299, 0, 0});
    for (AIEntity* other : {player, soldier}) {
        TargetRecord* r = me->ai.GetTargetRecord(other);
        // Both stand 299 from where they were last known to be, with no sight bits set by the
        // test, so only the rule for the player can make one of them count as seen. The range ends
        // between 299 and 301.
        r->lastKnownPos = RwV3d{0, 0, 0};
    }
    EXPECT_TRUE(me->ai.CanSeeTarget(player, true));
    EXPECT_FALSE(me->ai.CanSeeTarget(player, false));
    EXPECT_FALSE(me->ai.CanSeeTarget(soldier, true)) << "only the player";
    player->MoveTo({301, 0, 0});
    EXPECT_FALSE(me->ai.CanSeeTarget(player, true));
    player->MoveTo({299, 0, 0});
    // The target taken is the soldier, not the player, and the rule still ends for the player.
    me->ai.SetTarget(soldier);  // taking a target ends the rule
    EXPECT_FALSE(me->ai.CanSeeTarget(player, true));

    AIEntity* creature = NewEntity({0, 0, 0});
    creature->withController = false;
    EXPECT_TRUE(me->ai.CanSeeTarget(creature, false)) << "no AI controller: always seen";
    EXPECT_FALSE(me->ai.CanSeeTarget(nullptr, true));
}

TEST_F(AIDataTest, IdleContactIsReportedOnceWhenIdleTimeCrosses600) {
    AIEntity* me = NewEntity({0, 0, 0});
    me->ai.m_contactBits = 0;
    me->ai.SetCurrentAction(4);
    int sets = 0;
    // Each update adds one frame, so idle time reaches 600 in the 600th update, which is frame
    // 599. The last 100 frames show that the contact is not reported again.
    for (int frame = 0; frame < 700; ++frame) {
        const bool before = me->ai.m_contactBits & eContactIdle;
        me->ai.Update(1.0f);
        if (!before && (me->ai.m_contactBits & eContactIdle)) {
            ++sets;
            EXPECT_EQ(frame, 599) << "set on the frame idle time reaches 600";
        }
        me->ai.m_contactBits = 0;  // taken by the squad at once
    }
    EXPECT_EQ(sets, 1);
    me->ai.m_contactBits = eContactIdle;
    // Changing to a busy action doesn't drop a pending idle contact at once: 301 updates leave the
    // bit set and the next one clears it.
    me->ai.SetCurrentAction(2);
    for (int frame = 0; frame < 301; ++frame) me->ai.Update(1.0f);
    EXPECT_TRUE(me->ai.m_contactBits & eContactIdle) << "cleared only after more than 300 busy frames";
    me->ai.Update(1.0f);
    EXPECT_FALSE(me->ai.m_contactBits & eContactIdle);
}

TEST_F(AIDataTest, TheFirstContactOfASquadIsType1) {
    Squad::Start();
    AIEntity* a = NewEntity({0, 0, 0}, 1);
    AIEntity* b = NewEntity({0, 0, 0}, 1);
    Squad::AssignEntity(a);
    Squad::AssignEntity(b);
    ASSERT_EQ(a->ai.m_squad, b->ai.m_squad);
    for (AIEntity* e : {a, b}) e->ai.m_aiFlags |= 0x10;
    // The order of the calls matters: the first member to report gets type 1 and the next one in
    // the same squad type 2. Taking a contact uses it up, so a second call for the first member
    // gives 0.
    EXPECT_EQ(a->ai.TakeContactType(), 1) << "pending from construction; the squad's clock is past 900";
    EXPECT_EQ(b->ai.TakeContactType(), 2);
    EXPECT_EQ(a->ai.TakeContactType(), 0) << "nothing pending";
    // The members leave while the squads still exist; Shutdown comes last.
    a->ai.Detach();
    b->ai.Detach();
    Squad::Shutdown();
}

TEST_F(AIDataTest, SetAIModeDistancesAndHandlers) {
    AIEntity* me = NewEntity({0, 0, 0});
    const struct {
        int mode;
        float distance;
        int active;
    } cases[] = {{32, 75, 1}, {2, 125, 1}, {4, 125, 0}, {8, 400, 1}, {16, 400, 0}, {13, 600, 0}, {6, 200, 0}};
    for (const auto& c : cases) {
        // The distance is preset before each case, since some modes don't choose one: mode 6
        // expects this same 200 back.
        me->ai.m_modeDistance = 200.0f;
        me->ai.m_aiMode = c.mode;
        me->ai.SelectModeDistance();
        EXPECT_EQ(me->ai.m_modeDistance, c.distance) << c.mode;
        EXPECT_EQ(me->ai.m_modeDistanceActive, c.active) << c.mode;
    }
    // Modes 0..47 run their handler, once per call and once per update.
    for (int mode : {0, 13, 47}) {
        me->ai.m_aiMode = mode;
        // The counter is static and shared by all controllers, so only its increase is compared:
        // one for the direct call and one more for the update.
        const std::uint32_t before = AIData::sm_modeHandlersRun;
        me->ai.RunModeHandler(mode, 1.0f);
        EXPECT_EQ(AIData::sm_modeHandlersRun, before + 1) << mode;
        me->ai.Update(1.0f);
        EXPECT_EQ(AIData::sm_modeHandlersRun, before + 2) << mode;
    }
    // Modes outside 0..47, negative ones too, run nothing and change nothing.
    for (int mode : {-1, -1000, 48, 1000}) {
        // 200 is preset here so that any change made for a mode outside the range would show.
        me->ai.m_modeDistance = 200.0f;
        me->ai.m_aiMode = mode;
        me->ai.SelectModeDistance();
        EXPECT_EQ(me->ai.m_modeDistance, 200.0f) << mode;
        const std::uint32_t before = AIData::sm_modeHandlersRun;
        EXPECT_EQ(me->ai.RunModeHandler(mode, 1.0f), 0) << mode;
        me->ai.Update(1.0f);
        EXPECT_EQ(AIData::sm_modeHandlersRun, before) << "no handler ran for mode " << mode;
        // A mode outside the range is stored all the same, so code that reads m_aiMode has to
        // check the range before using it as an index.
        me->ai.SetAIMode(mode);
        EXPECT_EQ(me->ai.m_aiMode, mode);
        EXPECT_EQ(AIData::sm_modeHandlersRun, before) << mode;
    }
}

TEST_F(AIDataTest, ModeSetUpKeepsTheCoverApproachAndTurnsTheAntiAircraftGunStationary) {
    AIEntity* me = NewEntity({0, 0, 0});
    // The end of the cover path is what the mode's set-up copies into the move goal, so it has to
    // be in place before the mode is set.
    me->ai.m_coverPath.endPoint = RwV3d{500, 0, 0};
    me->ai.SetAIMode(AIMODE_GO_TO_DEFEND_COVER);
    EXPECT_EQ(me->ai.m_moveGoal.x, 500.0f);
    EXPECT_EQ(me->ai.m_activePath.skipEarlyEnd, 1);
    me->ai.Update(5.0f);
    EXPECT_EQ(me->ai.m_aiModeTime, 5.0f);
    me->ai.SetAIMode(AIMODE_GO_TO_DEFEND_COVER);
    EXPECT_EQ(me->ai.m_aiModeTime, 5.0f) << "setting the mode again keeps its time";
    // The end point moves to 900 and the early-end mark is cleared, so a repeated set-up would
    // show. Going from one cover mode to the other restarts the mode's time but keeps the goal at
    // 500.
    me->ai.m_coverPath.endPoint = RwV3d{900, 0, 0};
    me->ai.m_activePath.skipEarlyEnd = 0;
    me->ai.SetAIMode(AIMODE_GO_TO_COVER);
    EXPECT_EQ(me->ai.m_aiMode, AIMODE_GO_TO_COVER);
    EXPECT_EQ(me->ai.m_aiModeTime, 0.0f) << "the number changed";
    EXPECT_EQ(me->ai.m_moveGoal.x, 500.0f) << "the path in progress is kept";
    EXPECT_EQ(me->ai.m_keepPath, 1);
    EXPECT_EQ(me->ai.m_modeDistanceActive, 1);

    AIEntity* flak = NewEntity({0, 0, 0});
    flak->isFlak = true;
    // For a flak the tank mode asked for is replaced by its stationary counterpart, so the mode
    // read back can differ from the one set. The ordinary entity at the end keeps the tank mode.
    flak->ai.SetAIMode(AIMODE_TANK_ATTACK_PAUSE);
    EXPECT_EQ(flak->ai.m_aiMode, AIMODE_STATIONARY_ATTACK_PAUSE);
    EXPECT_EQ(flak->ai.m_modeTimer, 30.0f);
    flak->ai.SetAIMode(AIMODE_TANK_FLANK);
    EXPECT_EQ(flak->ai.m_aiMode, AIMODE_STATIONARY_FLANK);
    me->ai.SetAIMode(AIMODE_TANK_ATTACK_PAUSE);
    EXPECT_EQ(me->ai.m_aiMode, AIMODE_TANK_ATTACK_PAUSE);
}

TEST_F(AIDataTest, TheSplineModesSetUpThroughTheSplineServices) {
    static RwV3d lastAt;
    AISplineServices splines;
    splines.findClosestParameter = [](SplinePath*, const RwV3d*, int steps, int flag) {
        EXPECT_EQ(steps, 100);
        EXPECT_EQ(flag, 1);
        return 0.5f;
    };
    // Parameter t lies at x = 1000 t, so the closest parameter 0.5 gives the move point 500 and
    // the end of the spline 1000.
    splines.getPointAt = [](SplinePath*, float t, RwV3d* out, const RwMatrix*) { *out = RwV3d{t * 1000.0f, 0, 0}; };
    splines.length = [](SplinePath*) { return 400.0f; };
    SetAISplineServices(splines);
    AIEntity* me = NewEntity({0, 0, 0});
    // Only a non-null pointer is needed here: the fakes never look at the spline they are given,
    // so the address of any object will do. Services that read the path could not be used with it.
    me->ai.m_driveSpline = reinterpret_cast<SplinePath*>(&lastAt);
    me->ai.m_splineDriveDone = 1;
    me->ai.SetAIMode(AIMODE_VEHICLE_SPLINE);
    EXPECT_EQ(me->ai.m_driveSplineT, 0.5f);
    EXPECT_EQ(me->ai.m_driveSplineStep, 0.1f);
    EXPECT_EQ(me->ai.m_movePoint.x, 500.0f);
    EXPECT_EQ(me->ai.m_moveGoal.x, 1000.0f) << "the point at parameter 1";
    EXPECT_EQ(me->ai.m_moveDir.x, 1.0f);
    EXPECT_EQ(me->ai.m_splineDriveDone, 0);
    ASSERT_NE(me->ai.GetTurnLocation(), nullptr);
    EXPECT_EQ(me->ai.GetTurnLocation()->x, 500.0f);
    me->ai.m_splineDriveDone = 1;
    me->ai.SetAIMode(AIMODE_FOLLOW_SPLINE);
    // The walk looks ahead of the closest point by a distance turned into a share of the length:
    // 200 of 400 is 0.5, which added to 0.5 just reaches the upper limit.
    EXPECT_EQ(me->ai.m_driveSplineT, 1.0f) << "0.5 + 200 / 400, at most 1";
    EXPECT_EQ(me->ai.m_driveSplineStep, 0.25f);
    EXPECT_EQ(me->ai.m_splineDriveDone, 1) << "the walk leaves it";
    SetAISplineServices(AISplineServices{});
}

TEST_F(AIDataTest, ADeadOwnersUpdateOnlyClearsItsSquadFlags) {
    AIEntity* me = NewEntity({0, 0, 0});
    // 0x10 is set beside the two squad bits to show that the dead owner's update clears 0x60 alone
    // and leaves the other flag.
    me->ai.m_aiFlags = 0x60 | 0x10;
    me->ai.m_shortTimer = 10.0f;
    me->SetState(0x200);
    me->ai.Update(1.0f);
    EXPECT_EQ(me->ai.m_aiFlags, 0x10u);
    EXPECT_EQ(me->ai.m_aiModeTime, 0.0f) << "timers stop";
    EXPECT_EQ(me->ai.m_shortTimer, 10.0f);
    me->ClearState(0x200);
    // Timers go on from where they stopped: the short timer drops from 10 to 9, and the frame
    // spent dead is not made up for.
    me->ai.Update(1.0f);
    EXPECT_EQ(me->ai.m_aiModeTime, 1.0f);
    EXPECT_EQ(me->ai.m_shortTimer, 9.0f);
}

TEST_F(AIDataTest, FlagsActionsAndTheTargetMemorySearch) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({50, 0, 0}, 2);
    me->ai.SetAIFlags(0x8000);
    // The bit set without a target doesn't produce a turn point, which is why the flag is set a
    // second time once there is a target.
    EXPECT_EQ(me->ai.GetTurnLocation(), nullptr) << "without a target only the bit is set";
    me->ai.SetTarget(target);
    me->ai.SetAIFlags(0x8000);
    ASSERT_NE(me->ai.GetTurnLocation(), nullptr);
    EXPECT_EQ(me->ai.GetTurnLocation()->x, 50.0f) << "the target's position, read on use";
    target->MoveTo({70, 0, 0});
    EXPECT_EQ(me->ai.GetTurnLocation()->x, 70.0f);
    me->ai.ClearAIFlags(0x8000);
    EXPECT_EQ(me->ai.GetTurnLocation()->x, 70.0f) << "not following a path: the turn point stays";

    me->ai.SetCurrentAction(3);
    EXPECT_EQ(me->ai.GetActionTime(), 0.0f) << "flag 0x10 clear";
    me->ai.m_aiFlags |= 0x10;
    // With flag 0x10 set the action time is reported. Choosing action 3 again must not restart it,
    // so the 4 frames remain.
    me->ai.AdvanceActionTime(4.0f);
    me->ai.SetCurrentAction(3);
    EXPECT_EQ(me->ai.GetActionTime(), 4.0f) << "the same action keeps its time";
    me->ai.SetCurrentAction(1);
    // The cover attack's time varies within a range given in frames: 1800 up to but not including
    // 7200, or 30 to 120 seconds.
    EXPECT_GE(me->ai.m_attackCoverTime, 30.0f * 60.0f);
    EXPECT_LT(me->ai.m_attackCoverTime, 120.0f * 60.0f);

    // The nearest remembered enemy; either flag finds nothing.
    AIEntity* near = NewEntity({0, 0, 0}, 2);
    AIEntity* friendly = NewEntity({0, 0, 0}, 1);
    // The search goes by the remembered distances, not the positions: the target stands at 70 but
    // is remembered at 500, so the enemy remembered at 100 wins. The friendly at 10 would be
    // nearest but is on the searcher's own side.
    me->ai.GetTargetRecord(target)->distance = 500.0f;
    TargetRecord* r = me->ai.GetTargetRecord(near);
    r->distance = 100.0f;
    r->sightBits = eSightPotential;
    me->ai.GetTargetRecord(friendly)->distance = 10.0f;
    EXPECT_EQ(me->ai.FindNearestRememberedEnemy(false, false), near);
    EXPECT_EQ(me->ai.FindNearestRememberedEnemy(true, false), nullptr);
    EXPECT_EQ(me->ai.FindNearestRememberedEnemy(false, true), nullptr);
    me->ai.m_aiMode = AIMODE_TANK_FACE_TARGET;
    // Cleared by hand, so that the target found there afterwards can only come from LatchTarget.
    me->ai.m_previousTarget = 0;
    me->ai.LatchTarget();
    EXPECT_EQ(EntityFromHandleValue(me->ai.m_previousTarget), target);
}

}  // namespace
