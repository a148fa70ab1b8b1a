// The AI actions' starts and per-frame steps: guards, refusals and their
// side effects, the ends the script reports, and the in-cover cycle.

#include "ai/ai_script_fixture.h"

#include "ai/controller/ai_actions.h"
#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "world/entity/entity_handle.h"

#include <vector>

namespace {

// The lambdas that SetUp installs capture nothing and read these on each call, so a test changes a
// service's answer between two calls by assigning here. They outlive a test, which is why SetUp
// puts all four back.
GameEntity* g_ridden = nullptr;
int g_crewPosition = 0;
bool g_inCover = false;
bool g_seenFromEdge = true;

class ActionsTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        g_ridden = nullptr;
        g_crewPosition = 0;
        g_inCover = false;
        g_seenFromEdge = true;
        AIActorServices actors;
        // The entity passed in is ignored: while g_ridden is set, any entity asked about counts as
        // riding it, not just the one under test.
        actors.soldierRidden = [](GameEntity*) { return g_ridden; };
        actors.soldierCrewPosition = [](GameEntity*) { return g_crewPosition; };
        // The vehicle serves as its own mounted weapon, so a weapon is found whenever something is
        // ridden and only the crew position is left to decide.
        actors.vehicleMountedWeapon = [](GameEntity* v) { return v; };
        SetAIActorServices(actors);
        // The recording fake of the cover services: answers from the table
        // above.
        AICoverServices cover;
        cover.isInCover = [](const AIData*) { return g_inCover; };
        cover.canSeeTargetFromDefendEdge = [](AIData*, GameEntity*) { return g_seenFromEdge; };
        cover.isCoverPointGoodAgainst = [](AIData*, PathGraphNode*, GameEntity*, int) { return true; };
        SetAICoverServices(cover);
    }
    void TearDown() override {
        // Empty tables replace the fakes before the base fixture is taken down, so a later test
        // can't get answers from this test's globals.
        SetAIActorServices(AIActorServices{});
        SetAICoverServices(AICoverServices{});
        ScriptedAITest::TearDown();
    }
    // A soldier with a target it sees at the distance.
    AIEntity* WithTarget(float distance, std::uint32_t sight = eSightVisible | eSightPotential) {
        AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
        AIEntity* target = NewEntity({distance, 0, 0}, 2);
        // The record is fetched after the target is set, then sight and distance are written into
        // it by hand. No perception runs here, so a test that wants another sight state must pass
        // its own bits; 0 gives a target that is held but not seen.
        me->ai.SetTarget(target);
        TargetRecord* r = me->ai.GetTargetRecord(target);
        r->sightBits = sight;
        r->distance = distance;
        m_target = target;
        return me;
    }
    AIEntity* m_target = nullptr;
};

TEST_F(ActionsTest, IdsOutsideTheTableAndEntitiesWithoutControllersDoNothing) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    // The values just outside both ends of the table, -1 and 36, are tried along with far ones. Id
    // 0 is checked on its own below: it starts nothing either.
    for (int id : {-1, 36, 100, 0x7FFFFFFF}) EXPECT_EQ(StartAIAction(id, me, nullptr), 0) << id;
    EXPECT_EQ(StartAIAction(0, me, nullptr), 0);
    EXPECT_EQ(RunAIAction(me, nullptr), 0) << "action 0";
    // Written straight into the field, so that the per-frame step itself meets a current action it
    // can't look up.
    me->ai.m_currentAction = 77;
    EXPECT_EQ(RunAIAction(me, nullptr), 0) << "an action id outside the table";
    me->withController = false;
    EXPECT_EQ(StartAIAction(eActionIdle, me, nullptr), 0);
    EXPECT_EQ(RunAIAction(me, nullptr), 0);
    EXPECT_EQ(RunAIAction(nullptr, nullptr), 0);
}

TEST_F(ActionsTest, AcceptedStartsPostTheirMessageAndSetStateAndAction) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    struct Case {
        int id;
        const char* message;
    };
    const Case cases[] = {{eActionIdle, "AIAction_Idle"},
                          {eActionGotoPathNode, "AIAction_GotoPathNode"},
                          {eActionEnterRoom, "AIAction_EnterRoom"},
                          {eActionSoundTheAlarm, "AIAction_SoundTheAlarm"},
                          {eActionTankLookAround, "AIAction_TankLookAround"}};
    for (const Case& c : cases) {
        // The printed numbers pile up over the whole test, so they are cleared for each case;
        // otherwise a count of 1 would not prove that this start posted its message.
        Printed().clear();
        EXPECT_EQ(StartAIAction(c.id, me, nullptr, AIActionParam{7, nullptr}), 1) << c.id;
        // A start only posts the message. The machine prints its number when the frame's messages
        // are delivered, so the count is read after this call.
        Drain();
        EXPECT_EQ(CountPrinted(c.message), 1) << c.id;
        EXPECT_EQ(me->ai.m_actionState, 1);
        EXPECT_EQ(me->ai.m_currentAction, c.id);
    }
    EXPECT_EQ(StartAIAction(eActionRideIdle, me, nullptr), 1);
    Drain();
    EXPECT_EQ(me->ai.m_currentAction, eActionRideIdle) << "ride idle posts nothing";
}

TEST_F(ActionsTest, DogsAndRidersAreRefusedWhereTheirGuardsSaySo) {
    AIEntity* dog = NewScriptedEntity({0, 0, 0});
    dog->SetKindWord(0x20000);
    dog->isSoldier = false;
    // Nobody rides yet, as g_ridden is still null, so these refusals come from the dog guards and
    // not from the rider guards tested below.
    for (int id : {eActionKickDoorIn, eActionEnterRoom, eActionAlertAtDoor, eActionAdvanceToCover,
                   eActionThrowGrenadeAtDoor, eActionSoundTheAlarm, eActionIdleInCover})
        EXPECT_EQ(StartAIAction(id, dog, nullptr), 0) << "dog, " << id;
    EXPECT_EQ(StartAIAction(eActionGotoPathNode, dog, nullptr), 1) << "no dog guard";

    AIEntity* rider = NewScriptedEntity({0, 0, 0});
    g_ridden = NewEntity({0, 0, 0});
    for (int id : {eActionGotoPathNode, eActionKickDoorIn, eActionAdvanceToCover, eActionSoundTheAlarm})
        EXPECT_EQ(StartAIAction(id, rider, nullptr), 0) << "rider, " << id;
    EXPECT_EQ(StartAIAction(eActionIdle, rider, nullptr), 1) << "idle has no guard";
    // A rider can't get into this action through a start, as the loop above shows, so action and
    // state are written by hand to reach the guard in the per-frame step.
    rider->ai.m_currentAction = eActionGotoPathNode;
    rider->ai.m_actionState = 1;
    // The step returns 0 for a rider but leaves state 1 alone, so a return of 0 doesn't by itself
    // mean that the action's state was cleared.
    EXPECT_EQ(RunAIAction(rider, nullptr), 0);
    EXPECT_EQ(rider->ai.m_actionState, 1) << "the state stays";
}

TEST_F(ActionsTest, TheMachineGunOfAVehicleNeedsCrewPositionEighteen) {
    AIEntity* me = WithTarget(500.0f);
    g_ridden = NewEntity({0, 0, 0});
    // 17 and 19 are the neighbours of the accepted 18, so a check for "at least" or "at most"
    // would fail here; the position has to match exactly.
    for (int position : {17, 19, 0}) {
        g_crewPosition = position;
        EXPECT_EQ(StartAIAction(eActionAttackFromVehicleMMG, me, nullptr), 0) << position;
    }
    g_crewPosition = 18;
    EXPECT_EQ(StartAIAction(eActionAttackFromVehicleMMG, me, nullptr), 1);
}

TEST_F(ActionsTest, TheScriptEndsActionsWithStatesThatSomeStepsClearAndOthersKeep) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    struct Case {
        int id;
        int stateAfter;
    };
    // The second number is the state left behind after a step that finds state 2. The path node
    // actions keep the 2, while the idle ones put it back to 0.
    const Case cases[] = {{eActionGotoPathNode, 2}, {eActionIdle, 0}, {eActionVehicleGotoPathNode, 2},
                          {eActionTankIdle, 0}};
    for (const Case& c : cases) {
        me->ai.SetCurrentAction(c.id);
        // State 2 is how an ended action looks to the step. It is set by hand here, so no script
        // has to run for this test.
        me->ai.m_actionState = 2;
        EXPECT_EQ(RunAIAction(me, nullptr), 0) << c.id;
        EXPECT_EQ(me->ai.m_actionState, c.stateAfter) << c.id;
        // The same action in state 1 goes on and returns 1, which shows that the 0 above came from
        // the state and not from a guard.
        me->ai.m_actionState = 1;
        EXPECT_EQ(RunAIAction(me, nullptr), 1) << c.id;
    }
    // These two return 0 even in state 1, where the actions above keep running, so they don't wait
    // for an end reported through state 2.
    for (int id : {eActionResumeAttackCover, eActionResumeVehicleCover}) {
        me->ai.SetCurrentAction(id);
        me->ai.m_actionState = 1;
        EXPECT_EQ(RunAIAction(me, nullptr), 0) << id;
    }
}

TEST_F(ActionsTest, StandingAttackWhilePursuingWaitsForThePursueTimer) {
    AIEntity* me = WithTarget(400.0f);
    // The target at 400 lies between the too-close range of 200 and the preferred range of 1000,
    // which leaves the timer and the line of fire to decide the outcome.
    me->tooClose = 200.0f;
    me->preferredRange = 1000.0f;
    me->ai.m_lineOfFire = 2;
    // The limit of 90 is inclusive: 89 is refused and 90 accepted. The pursuit is set again in
    // each round because an accepted start replaces the current action.
    for (float timer : {89.0f, 90.0f}) {
        me->ai.SetCurrentAction(eActionPursueTarget);
        me->ai.m_holdTimer = timer;
        EXPECT_EQ(StartAIAction(eActionAttackStand, me, nullptr), timer >= 90.0f ? 1 : 0) << timer;
    }
    me->ai.SetCurrentAction(eActionPursueTarget);
    me->ai.m_lineOfFire = 1;
    EXPECT_EQ(StartAIAction(eActionAttackStand, me, nullptr), 0) << "blocked beyond the too-close range";
    // Outside a pursuit the blocked line, value 1, still refuses the attack; changing only the
    // line to 2 then lets it start.
    me->ai.SetCurrentAction(eActionIdle);
    EXPECT_EQ(StartAIAction(eActionAttackStand, me, nullptr), 0);
    me->ai.m_lineOfFire = 2;
    EXPECT_EQ(StartAIAction(eActionAttackStand, me, nullptr), 1) << "not pursuing: clear line";
}

TEST_F(ActionsTest, RefusedStartsKeepTheirSideEffects) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    g_ridden = NewEntity({0, 0, 0});
    const RwV3d point{300, 0, 40};
    // The goal point is stored before the rider guard refuses, so a caller can't take a return of
    // 0 to mean that the controller was left untouched.
    EXPECT_EQ(StartAIAction(eActionAdvanceToPoint, me, nullptr, AIActionParam{0, &point}), 0);
    EXPECT_EQ(me->ai.m_goalPoint.x, 300.0f) << "the goal point is set though refused";
    g_ridden = nullptr;
    // The attempt uses up the request, not its success: after a refused start the flag is 0 and a
    // retreat has to be requested again.
    me->ai.m_retreatOnce = 1;
    EXPECT_EQ(StartAIAction(eActionRetreatFromTarget, me, nullptr), 0);
    EXPECT_EQ(me->ai.m_retreatOnce, 0) << "the request is used up";
}

TEST_F(ActionsTest, PursuitOutOfTheDefendAreaWaitsOneToFiveSeconds) {
    AIEntity* me = WithTarget(900.0f);
    // A path of length 3 that ends at the target is put in place by hand, so that the pursuit has
    // a path to follow without a search being run.
    me->ai.m_pursuePath.astar.pathLength = 3;
    StoreEntityHandle(&me->ai.m_pursuePath.endEntity, m_target);
    // The target 900 away lies outside; the soldier stands well inside.
    me->ai.SetDefendAreaHere(RwV3d{0, 0, 0}, 800.0f, 0.0f, 0.0f);
    g_seenFromEdge = false;
    // The wait varies from draw to draw, so the range is checked twenty times. It is counted in
    // frames, 60 to the second: 60 up to but not including 300 gives one to five seconds.
    for (int i = 0; i < 20; ++i) {
        // Without this reset the wait drawn in the round before would still be running, and the
        // start would be refused for that reason without a new draw.
        me->ai.m_outsideDefendTimer = 0.0f;
        EXPECT_EQ(StartAIAction(eActionPursueTarget, me, nullptr), 0);
        EXPECT_GE(me->ai.m_outsideDefendTimer, 60.0f);
        EXPECT_LT(me->ai.m_outsideDefendTimer, 300.0f);
    }
    EXPECT_EQ(StartAIAction(eActionPursueTarget, me, nullptr), 0) << "refused while the timer runs";
    me->ai.m_outsideDefendTimer = 0.0f;
    // The target is still outside the area. Being able to see it from the defend edge is what now
    // allows the pursuit, once the timer is at 0 too.
    g_seenFromEdge = true;
    EXPECT_EQ(StartAIAction(eActionPursueTarget, me, nullptr), 1);
    EXPECT_EQ(me->ai.m_pursueChecks, 0);
}

TEST_F(ActionsTest, AttackFromCoverEndsOnLostContactAfter2700Frames) {
    AIEntity* me = WithTarget(900.0f, 0);
    // A blank node is enough, because the fake cover service accepts any cover point and g_inCover
    // answers whether the soldier has reached it.
    PathGraphNode node{};
    me->ai.m_currentCover = &node;
    g_inCover = true;
    me->ai.SetCurrentAction(eActionAttackCover);
    TargetRecord* r = me->ai.GetTargetRecord(m_target);
    // The limit is exclusive: at 2700 unseen frames, 45 seconds, the attack goes on, and at 2701
    // it ends and its state goes back to 0.
    for (float unseen : {2700.0f, 2701.0f}) {
        me->ai.m_actionState = 3;
        r->timeUnseen = unseen;
        EXPECT_EQ(RunAIAction(me, nullptr), unseen > 2700.0f ? 0 : 1) << unseen;
    }
    EXPECT_EQ(me->ai.m_actionState, 0);
}

TEST_F(ActionsTest, TheInCoverCycleLeavesForAttackCoverWhenItsFlagGoes) {
    AIEntity* me = WithTarget(500.0f);
    PathGraphNode node{};
    me->ai.m_currentCover = &node;
    me->ai.m_aiMode = AIMODE_IN_COVER;
    me->ai.m_aiFlags |= 0x200;
    EXPECT_EQ(RunInCoverCycle(me, nullptr), 1);
    // Which of the two in-cover actions the cycle picks is not fixed, so either one is accepted.
    EXPECT_TRUE(me->ai.m_currentAction == eActionIdleInCover || me->ai.m_currentAction == eActionAttackFromCoverInCover);
    // With the flag gone the cycle returns 0 and hands over to the cover attack in state 3, the
    // same state from which the cover attack is stepped in the test above.
    me->ai.m_aiFlags &= ~0x200u;
    EXPECT_EQ(RunInCoverCycle(me, nullptr), 0);
    EXPECT_EQ(me->ai.m_currentAction, eActionAttackCover);
    EXPECT_EQ(me->ai.m_actionState, 3);
}

}  // namespace
