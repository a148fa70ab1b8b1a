// Maneuver handles, pools and selection; squads, their knowledge and
// their default drivers; and the squad's choice of targets by score.

#include "ai/ai_script_fixture.h"

#include "ai/controller/ai_actions.h"
#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_entity_table.h"
#include "ai/services/ai_systems.h"
#include "ai/squads/maneuver_types.h"
#include "ai/squads/squad.h"
#include "ai/squads/squad_target_choice.h"
#include "world/entity/entity_handle.h"

#include <cmath>
#include <vector>

namespace {

// Squads and maneuvers are kept in static state, so the fixture brackets each test with Start and
// Shutdown. Without that, handles, squads and the generation counter would carry over from one
// test into the next.
class SquadTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        // Maneuvers start before squads because a newly created squad already holds its default
        // maneuvers. TearDown runs the other way round, so the squads that hold maneuver handles
        // go before the maneuvers those handles name.
        Maneuver::Start();
        Squad::Start();
    }
    void TearDown() override {
        Squad::Shutdown();
        Maneuver::Shutdown();
        SetAIActorServices(AIActorServices{});
        ScriptedAITest::TearDown();
    }
    // Follows the squad's list by handle rather than by pointer, in list order. A handle of 0 ends
    // the list, and a stale one stops the walk, so a damaged list shows up as a shorter vector in
    // the comparison.
    std::vector<int> Types(const Squad* s) {
        std::vector<int> types;
        for (std::uint32_t h = s->m_maneuverHead; h;) {
            Maneuver* m = ResolveManeuverHandle(h);
            if (!m) break;
            types.push_back(m->GetType());
            h = m->m_nextHandle;
        }
        return types;
    }
};

// The mask passed as the last argument disables types by bit: 64 is type 6, 1 is type 0, 8 is type
// 3 and 16 is type 4. Each row disables the winner of the row before it, which lays bare the order
// in which the types are preferred.
TEST_F(SquadTest, SelectionCreatesTheBestTypeNotRunningWithTiesToTheLowerType) {
    struct Case {
        std::uint32_t disabled;
        int created;  // -1: none
    };
    const Case cases[] = {
        {0u, eManeuverAlertStand},      // nobody leads: the alarm outranks all
        {64u, eManeuverGoGoGo},         // 0, 3 and 4 tie at 0
        {64u | 1u, eManeuverVehicle},   // then 3 before 4
        {64u | 1u | 8u, eManeuverTank},
        {64u | 1u | 8u | 16u, -1},      // every other type scores -1
    };
    for (const Case& c : cases) {
        const std::uint32_t h = SelectNewManeuver(nullptr, nullptr, 0, c.disabled);
        Maneuver* m = ResolveManeuverHandle(h);
        if (c.created < 0) {
            EXPECT_EQ(h, 0u);
        } else {
            ASSERT_NE(m, nullptr) << c.disabled;
            EXPECT_EQ(m->GetType(), c.created);
        }
        // Gives the entry back before the next row. In the last row h is 0, so this also relies on
        // DestroyManeuver accepting the empty handle.
        DestroyManeuver(h);
    }
    // With type 6 disabled the best type is 0, which is the one running. The answer is then 0, no
    // new maneuver: the selection does not fall through to type 3, although that scores the same.
    const std::uint32_t running = CreateManeuver(eManeuverGoGoGo);
    EXPECT_EQ(SelectNewManeuver(nullptr, nullptr, running, 64u), 0u) << "the best type is running";
    DestroyManeuver(running);
}

// A handle holds the slot in its low 16 bits and a generation in its high 16 bits. Reusing a slot
// changes the generation, which is how an old handle to the same slot is told from the new one.
TEST_F(SquadTest, HandlesGoStaleWhenTheirSlotIsReusedAndSurviveTheGenerationWrap) {
    // Type 2 lies inside the range 0 to 6 and still cannot be created; the others lie outside it.
    for (int bad : {-1, 2, 7, 100}) EXPECT_EQ(CreateManeuver(bad), 0u) << bad;
    const std::uint32_t first = CreateManeuver(eManeuverTank);
    ASSERT_NE(first, 0u);
    DestroyManeuver(first);
    const std::uint32_t second = CreateManeuver(eManeuverTank);
    EXPECT_EQ(second & 0xffffu, first & 0xffffu) << "the slot is reused";
    EXPECT_EQ(ResolveManeuverHandle(first), nullptr);
    EXPECT_NE(ResolveManeuverHandle(second), nullptr);
    DestroyManeuver(second);
    EXPECT_EQ(ResolveManeuverHandle(0), nullptr);

    // Sets the counter to its last value so that the wrap happens within two creations. The first
    // takes 0xffff, and the next takes 1 instead of 0. Both maneuvers stay alive together, so they
    // occupy different slots.
    Maneuver::sm_generation = 0xffff;
    const std::uint32_t last = CreateManeuver(eManeuverGoGoGo);
    const std::uint32_t wrapped = CreateManeuver(eManeuverGoGoGo);
    EXPECT_EQ(last >> 16, 0xffffu);
    EXPECT_EQ(wrapped >> 16, 1u) << "generation 0 is skipped";
    EXPECT_NE(wrapped & 0xffffu, 0u);
    EXPECT_NE(ResolveManeuverHandle(wrapped), nullptr);
    DestroyManeuver(last);
    DestroyManeuver(wrapped);

    // Full pools and tables give 0 and take nothing.
    std::vector<std::uint32_t> made;
    // The limit of 100 only keeps the loop finite; it should end at the first 0. The maneuvers
    // made earlier in the test were all destroyed, so an entry that was not returned would show
    // here as fewer than 32.
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t h = CreateManeuver(eManeuverGoGoGo);
        if (!h) break;
        made.push_back(h);
    }
    EXPECT_EQ(made.size(), 32u) << "the normal pool's entries";
    for (std::uint32_t h : made) DestroyManeuver(h);
}

// The list is ordered by priority and not by type number: types 4, 6, 3 and 0 stand in that order.
// A suggested maneuver is therefore inserted at its place in the middle, not added at an end.
TEST_F(SquadTest, SquadsStartWithTheirDefaultManeuversInPriorityOrder) {
    Squad* s = Squad::Create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Types(s), (std::vector<int>{eManeuverTank, eManeuverAlertStand, eManeuverVehicle, eManeuverGoGoGo}));
    s->SuggestManeuver(eManeuverFireAndMovement);
    s->SuggestManeuver(9);
    s->SuggestManeuver(-3);
    EXPECT_EQ(Types(s), (std::vector<int>{eManeuverTank, eManeuverAlertStand, eManeuverFireAndMovement,
                                          eManeuverVehicle, eManeuverGoGoGo}))
        << "types outside 0..6 are ignored";
    // A forced type stays when asked to go.
    s->ForceManeuver(eManeuverFireAndMovement, 1);
    // The second argument of ForceManeuver switches the hold on and off. While it is on, the
    // removal has no effect; after it is switched off, the same call takes the maneuver out of the
    // list.
    s->RemoveManeuver(s->FindManeuver(eManeuverFireAndMovement)->m_handle);
    EXPECT_NE(s->FindManeuver(eManeuverFireAndMovement), nullptr);
    s->ForceManeuver(eManeuverFireAndMovement, 0);
    s->RemoveManeuver(s->FindManeuver(eManeuverFireAndMovement)->m_handle);
    EXPECT_EQ(s->FindManeuver(eManeuverFireAndMovement), nullptr);
}

// Side 1 makes the first squad. Side 2 cannot join it and gets a squad of its own, which becomes
// the newest and so the one First returns. Side 0 accepts that squad whatever its side.
TEST_F(SquadTest, SidesChooseSquadsAndAMemberIsNeverLinkedTwice) {
    AIEntity* a = NewEntity({0, 0, 0}, 1);
    AIEntity* b = NewEntity({0, 0, 0}, 2);
    AIEntity* c = NewEntity({0, 0, 0}, 0);
    Squad::AssignEntity(a);
    Squad::AssignEntity(b);
    ASSERT_NE(a->ai.m_squad, b->ai.m_squad) << "another nonzero side never joins";
    EXPECT_EQ(a->ai.m_squad->m_side, 1);
    Squad::AssignEntity(c);
    EXPECT_EQ(c->ai.m_squad, Squad::First()) << "a sideless entity joins the newest";
    EXPECT_EQ(c->ai.m_squad, b->ai.m_squad);
    Squad* s = a->ai.m_squad;
    // Adds a member that is already at the head of the list. Linking it again would make it its
    // own successor, and a walk over the members would not end; the count of 1 and the null
    // successor rule that out.
    Squad::AddMember(s, a, 1);
    EXPECT_EQ(Squad::MemberCount(s), 1) << "no loop";
    EXPECT_EQ(a->GetNextAIEntity(), nullptr);
    // The go-go-go maneuver took the soldier.
    Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(a->ai.m_maneuverHandle));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetType(), eManeuverGoGoGo);
}

// First checks when the contact task runs under Update, then calls the refresh methods directly so
// that the number of passes is exact.
TEST_F(SquadTest, KnowledgeTasksRunOnTheirPeriodsAndForgetAfterEightPasses) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* enemy = NewEntity({500, 0, 0}, 2);
    Squad::AssignEntity(me);
    Squad* s = me->ai.m_squad;
    s->m_knowledge.m_contactClock = 0.0f;
    std::vector<int> runs;
    float clock = 0.0f;
    for (int update = 1; update <= 12; ++update) {
        s->Update(1.0f);
        // The contact clock moves only when its task runs, so a changed value marks a run. The
        // updates found are five apart, with the first at 2 rather than at 5.
        if (s->m_knowledge.m_contactClock != clock) runs.push_back(update);
        clock = s->m_knowledge.m_contactClock;
    }
    EXPECT_EQ(runs, (std::vector<int>{2, 7, 12})) << "period 4 runs every fifth update";

    TargetRecord* r = me->ai.GetTargetRecord(enemy);
    r->sightBits = eSightPotential;
    // Perception is refreshed before memory because memory is filled from what is perceived. The
    // remembered entry is found under the enemy's own AI slot.
    s->m_knowledge.RefreshPerceivedEnemies();
    s->m_knowledge.RefreshRememberedEnemies();
    const int slot = enemy->ai.m_aiSlot;
    EXPECT_EQ(EntityFromHandle(&s->m_knowledge.m_remembered[slot].entity), enemy);
    // Once the sight bits are cleared and perception is refreshed, nothing renews the memory. It
    // then ages by one pass at a time: passes 1 to 7 still resolve to the enemy, and the eighth
    // drops it.
    r->sightBits = 0;
    s->m_knowledge.RefreshPerceivedEnemies();
    for (int pass = 1; pass <= 8; ++pass) {
        s->m_knowledge.RefreshRememberedEnemies();
        EXPECT_EQ(EntityFromHandle(&s->m_knowledge.m_remembered[slot].entity) != nullptr, pass < 8) << pass;
    }
}

TEST_F(SquadTest, AContactIsNewAgainOnceTheSquadWentLongWithoutEnemies) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    Squad::AssignEntity(me);
    SquadKnowledge& k = me->ai.m_squad->m_knowledge;
    k.m_contactClock = 0.0f;
    // Each pass adds 4 to the clocks, so 225 passes give exactly 900. That is not yet past the
    // limit; the next pass brings the no-enemy clock to 904, and the contact clock jumps to 10000.
    for (int i = 0; i < 225; ++i) k.RefreshPerceivedEnemies();
    EXPECT_EQ(k.m_noEnemyClock, 900.0f);
    EXPECT_EQ(k.m_contactClock, 900.0f);
    k.RefreshPerceivedEnemies();
    EXPECT_EQ(k.m_contactClock, 10000.0f) << "past 900 without enemies";
    // Only the contact clock is put back. The no-enemy clock is still over its limit, so a single
    // pass sets the contact clock to 10000 again.
    k.m_contactClock = 0.0f;
    k.RefreshPerceivedEnemies();
    EXPECT_EQ(k.m_contactClock, 10000.0f) << "the no-enemy clock never resets";
}

TEST_F(SquadTest, KnowledgeKeepsNoEntityWithoutAnAISlot) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* slotless = NewEntity({0, 0, 0}, 2);
    // Remembered enemies are indexed by AI slot, and -1 is no valid index. The entity is offered
    // as the member's last attacker, and perception has to pass over it instead of storing it.
    slotless->ai.m_aiSlot = -1;
    StoreEntityHandle(&me->ai.m_lastAttacker, slotless);
    Squad::AssignEntity(me);
    me->ai.m_squad->m_knowledge.RefreshPerceivedEnemies();
    for (const SquadKnowledge::Perceived& p : me->ai.m_squad->m_knowledge.m_perceived) EXPECT_EQ(p.entity, 0u);
}

// The kind word carries the side in its low bits beside the kind bit, which is why 1 is combined
// with 0x80 for the jeep and with 0x40000 for the tank.
TEST_F(SquadTest, VehiclesStayInTheirManeuverAndTanksGoWhereTheyAreSent) {
    AIEntity* jeep = NewEntity({0, 0, 0}, 1);
    jeep->SetKindWord(0x80 | 1);
    AIEntity* tank = NewEntity({0, 0, 0}, 1);
    tank->SetKindWord(0x40000 | 1);
    Squad::AssignEntity(jeep);
    Squad* s = jeep->ai.m_squad;
    const std::uint32_t held = static_cast<std::uint32_t>(jeep->ai.m_maneuverHandle);
    EXPECT_EQ(ResolveManeuverHandle(held)->GetType(), eManeuverVehicle);
    // Offering a maneuver a vehicle it already has returns 1 but changes nothing, as the unchanged
    // handle shows. A caller therefore cannot read 1 as newly added.
    EXPECT_EQ(s->FindManeuver(eManeuverVehicle)->TryAddMember(jeep), 1) << "reported taken";
    EXPECT_EQ(static_cast<std::uint32_t>(jeep->ai.m_maneuverHandle), held);
    Squad::AssignEntity(tank);
    EXPECT_EQ(ResolveManeuverHandle(static_cast<std::uint32_t>(tank->ai.m_maneuverHandle))->GetType(), eManeuverTank);
    EXPECT_EQ(s->FindManeuver(eManeuverGoGoGo)->TryAddMember(tank), 0) << "go-go-go refuses tanks";
    // TryAddMember applies the maneuver's own test of who may join, while SetManeuverType assigns
    // the member without that test. The same tank is refused by the one and placed by the other.
    s->SetManeuverType(tank, eManeuverGoGoGo);
    EXPECT_EQ(ResolveManeuverHandle(static_cast<std::uint32_t>(tank->ai.m_maneuverHandle))->GetType(), eManeuverGoGoGo)
        << "but takes one it is given";
}

// Two flags are kept apart here: 0x20 lets the squad choose a target for the member, and 0x10 lets
// it drive the member's actions.
TEST_F(SquadTest, AMemberOnlyChoosingTargetsKeepsItsAction) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* enemy = NewEntity({500, 0, 0}, 2);
    enemy->ai.m_aiFlags = 0x40;
    Squad::AssignEntity(me);
    Squad::AssignEntity(enemy);
    me->ai.GetTargetRecord(enemy)->sightBits = eSightPotential;
    me->ai.m_aiFlags = 0x20;
    me->ai.SetCurrentAction(eActionGotoPathNode);
    me->ai.m_actionState = 1;
    // Knowledge tasks do not run on every update, so one tick would not be enough for the enemy to
    // be perceived, remembered and then chosen.
    for (int i = 0; i < 70; ++i) TickAISystems(1.0f);
    EXPECT_EQ(me->ai.GetTarget(), enemy) << "flag 0x20 without 0x10";
    EXPECT_EQ(me->ai.m_currentAction, eActionGotoPathNode);
    me->ai.m_aiFlags = 0x30;
    // With both flags set and the action state back at 0, a single tick starts the attack. Drain
    // is needed before counting, as the message arrives through the script.
    me->ai.m_actionState = 0;
    TickAISystems(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AIAction_AttackStand"), 1) << "driven, it attacks the target it can see";
}

// A member attacking from cover looks for other cover after a wait by the
// kind of its cover point: 360 frames at a type-14 point, (5 + 10u) 60 at
// types 11 and 19, (30 + 90u) 60 elsewhere, drawn by the driver when the
// action's start drew none, and kept. The attempts are counted where the
// start asks for its cover point.
int g_coverAsks = 0;
TEST_F(SquadTest, AMemberInCoverLooksForOtherCoverAfterItsPointsWait) {
    AICoverServices fake;
    // The member counts as in cover, and its point counts as good, so the elapsed wait is the
    // remaining reason to look elsewhere. Returning null from the last function gives the action
    // no new point to move to.
    fake.isInCover = [](const AIData*) { return true; };
    fake.isCoverPointGoodAgainst = [](AIData*, PathGraphNode*, GameEntity*, int) { return true; };
    fake.usableSelectedCoverPoint = [](AIData*, GameEntity*) -> PathGraphNode* {
        ++g_coverAsks;
        return nullptr;
    };
    SetAICoverServices(fake);
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* enemy = NewEntity({500, 0, 0}, 2);
    Squad::AssignEntity(me);
    // The cast is valid only for a maneuver of the go-go-go type, so the type is asserted before
    // the driver is used.
    auto* driver = static_cast<ManeuverGoGoGo*>(ResolveManeuverHandle(static_cast<std::uint32_t>(me->ai.m_maneuverHandle)));
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->GetType(), eManeuverGoGoGo);
    me->ai.SetTarget(enemy);
    me->ai.GetTargetRecord(enemy)->sightBits = eSightVisible | eSightPotential;
    PathGraphNode cover{};
    PathGraphNode selected{};
    // The selected point differs from the current one on purpose. When both are the same the
    // member stays, which the end of this test checks.
    me->ai.m_selectedCover = &selected;
    me->ai.m_currentCover = &cover;
    me->ai.m_aiFlags = 0x10;
    // Whether one drive at the mode time asks for other cover.
    auto asks = [&](float modeTime) {
        // Action, state and mode time are set anew on every call because a drive can change them.
        // The drawn wait in m_attackCoverTime is left alone, so it carries over from call to call.
        me->ai.m_currentAction = eActionAttackCover;
        me->ai.m_actionState = 1;
        me->ai.m_aiModeTime = modeTime;
        g_coverAsks = 0;
        driver->DriveMember(me, &me->ai.m_squad->m_knowledge);
        return g_coverAsks;
    };
    cover.type = 14;
    EXPECT_EQ(asks(359.0f), 0);
    EXPECT_EQ(asks(361.0f), 1) << "type 14 after 360";
    // With u from 0 up to 1, the wait lies between 5 x 60 = 300 and 15 x 60 = 900 frames. Times of
    // 299 and 901 lie outside that range, so the result does not depend on the random draw.
    for (std::int16_t type : {11, 19}) {
        cover.type = type;
        EXPECT_EQ(asks(299.0f), 0) << type << ": never before 5 seconds";
        EXPECT_EQ(asks(901.0f), 1) << type << ": always after 15";
    }
    cover.type = 5;
    // Clears the wait drawn for the earlier points. A value kept from types 11 and 19 is at most
    // 900 and would already have run out at 1799.
    me->ai.m_attackCoverTime = 0.0f;
    EXPECT_EQ(asks(1799.0f), 0);
    const float drawn = me->ai.m_attackCoverTime;
    EXPECT_GE(drawn, 1800.0f);
    EXPECT_LT(drawn, 7200.0f);
    EXPECT_EQ(asks(1799.0f), 0);
    EXPECT_EQ(me->ai.m_attackCoverTime, drawn) << "drawn once";
    EXPECT_EQ(asks(7201.0f), 1);
    me->ai.m_selectedCover = &cover;
    cover.type = 11;
    EXPECT_EQ(asks(901.0f), 0) << "its own chosen point keeps it";
    // The points are locals of this test, so the entity must not keep pointers to them once it
    // returns.
    me->ai.m_currentCover = nullptr;
    me->ai.m_selectedCover = nullptr;
    SetAICoverServices(AICoverServices{});
}

class TargetScoreTest : public SquadTest {
protected:
    // Scores use the distance stored in the chooser's target record, so the enemies can all stand
    // at one spot while Record sets how far away each one counts.
    AIEntity* Enemy(const RwV3d& at, std::uint32_t kind = 0x20) {
        AIEntity* e = NewEntity(at, 2, true);
        e->SetKindWord(kind | 2);
        e->ai.m_aiFlags = 0x40;
        return e;
    }
    void Record(AIEntity* of, AIEntity* cand, float distance, std::uint32_t sight = eSightVisible | eSightPotential) {
        TargetRecord* r = of->ai.GetTargetRecord(cand);
        r->distance = distance;
        r->sightBits = sight;
    }
};

TEST_F(TargetScoreTest, DistancesSaturateAndScoresClampAtZero) {
    EXPECT_EQ(SaturatedDistance(1e37f), 0x7fffffff);
    EXPECT_EQ(SaturatedDistance(std::nanf("")), 0x7fffffff);
    EXPECT_EQ(SaturatedDistance(812.7f), 812);
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* e = Enemy({0, 0, 0});
    // A distance beyond the integer range saturates instead of overflowing in the conversion, and
    // a score that would fall below zero is returned as 0.
    Record(me, e, 1e37f, 0);
    EXPECT_EQ(TargetScoreSoldier(&me->ai, e), 0) << "no wrap below zero";
    EXPECT_EQ(TargetScoreVehicle(&me->ai, e), 0);
}

TEST_F(TargetScoreTest, ARecentTargetHoldsUnlessItIsFarAndAnotherIsNear) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* current = Enemy({0, 0, 0});
    AIEntity* other = Enemy({0, 0, 0});
    me->ai.SetTarget(current);
    // A target held for 30 frames is still protected: it scores exactly 100000, and the other
    // candidate scores 0. Only 600 against 500 meets both conditions for a contest; 400 is too
    // near for the current target, and 600 too far for the other.
    me->ai.m_targetTime = 30.0f;
    struct Case {
        float currentD, otherD;
        bool otherScored;
    };
    const Case cases[] = {{400, 300, false}, {600, 600, false}, {600, 500, true}};
    for (const Case& c : cases) {
        Record(me, current, c.currentD);
        Record(me, other, c.otherD);
        // In the contested case this compares the score with itself, so the check on the other
        // candidate below decides that row.
        EXPECT_EQ(TargetScoreSoldier(&me->ai, current), c.otherScored ? TargetScoreSoldier(&me->ai, current) : 100000);
        const int s = TargetScoreSoldier(&me->ai, other);
        EXPECT_EQ(s > 0, c.otherScored) << c.currentD << " " << c.otherD;
    }
    me->ai.m_targetTime = 60.0f;
    Record(me, current, 400);
    EXPECT_NE(TargetScoreSoldier(&me->ai, current), 100000) << "60 frames on, it competes";
}

TEST_F(TargetScoreTest, ACandidateCrowdedByThreeOthersScoresZeroOrKeepsTheCurrentTarget) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* cand = Enemy({0, 0, 0});
    Squad::AssignEntity(me);
    for (float d : {300.0f, 400.0f, 500.0f}) {
        AIEntity* mate = NewEntity({0, 0, 0}, 1);
        Squad::AssignEntity(mate);
        mate->ai.SetTarget(cand);
        Record(mate, cand, d);
    }
    Record(me, cand, 800.0f);
    EXPECT_EQ(TargetScoreSoldier(&me->ai, cand), 0);
    me->ai.SetTarget(cand);
    // At 100 frames the protection of a recent target has ended, so the 1500 comes from the
    // crowding rule: the target already held keeps a small score where a new candidate gets 0.
    me->ai.m_targetTime = 100.0f;
    EXPECT_EQ(TargetScoreSoldier(&me->ai, cand), 1500);
    Record(me, cand, 250.0f);
    EXPECT_GT(TargetScoreSoldier(&me->ai, cand), 100000) << "nearer than the others: not crowded";

    // The chooser's attacker, while the chooser sits in cover that is no
    // good against it, scores in full: base, attacker 760 and 5000, seen
    // from cover 3000, weapon group 0 within 2500 750, close range 25000.
    AIEntity* sheltered = NewEntity({0, 0, 0}, 1);
    Squad::AssignEntity(sheltered);
    Record(sheltered, cand, 800.0f);
    // Three nearer mates still aim at the candidate, so at 800 it would count as crowded. Being
    // the attacker of a badly sheltered chooser lifts that, and the parts add up to 134510; flag
    // 0x200 takes the exception away, leaving 0.
    sheltered->ai.m_lastAttacker = cand->GetHandle();
    PathGraphNode cover{};
    sheltered->ai.m_currentCover = &cover;
    AICoverServices fake;
    fake.isInCover = [](const AIData*) { return true; };
    fake.isCoverPointGoodAgainst = [](AIData*, PathGraphNode*, GameEntity*, int) { return false; };
    SetAICoverServices(fake);
    EXPECT_EQ(TargetScoreSoldier(&sheltered->ai, cand), 100000 + 760 + 5000 + 3000 + 750 + 25000);
    sheltered->ai.m_aiFlags = 0x200;
    EXPECT_EQ(TargetScoreSoldier(&sheltered->ai, cand), 0) << "with flag 0x200 it is no attacker";
    sheltered->ai.m_currentCover = nullptr;
    SetAICoverServices(AICoverServices{});
}

TEST_F(TargetScoreTest, TanksLeaveACandidateToFourMembersAndVehiclesTakeTheNearOrTheSeen) {
    AIEntity* tank = NewEntity({0, 0, 0}, 1);
    tank->SetKindWord(0x40000 | 1);
    AIEntity* busy = Enemy({0, 0, 0});
    AIEntity* current = Enemy({0, 0, 0});
    Squad::AssignEntity(tank);
    tank->ai.SetTarget(current);
    tank->ai.m_targetTime = 10.0f;
    Record(tank, busy, 1000.0f, 0);
    // The tank aims at another enemy, so it is not one of the four. With one to three mates on the
    // candidate the score is 100000 less the distance of 1000; the fourth brings it to 0.
    for (int i = 0; i < 4; ++i) {
        AIEntity* mate = NewEntity({0, 0, 0}, 1);
        Squad::AssignEntity(mate);
        mate->ai.SetTarget(busy);
        const int s = TargetScoreTank(&tank->ai, busy);
        EXPECT_EQ(s, i < 3 ? 100000 - 1000 : 0) << i + 1 << " members";
    }
    AIEntity* dog = Enemy({0, 0, 0}, 0x20000);
    EXPECT_EQ(TargetScoreTank(&tank->ai, dog), -1);

    AIEntity* jeep = NewEntity({0, 0, 0}, 1);
    jeep->SetKindWord(0x80 | 1);
    AIEntity* seen = Enemy({0, 0, 0});
    AIEntity* unseen = Enemy({0, 0, 0});
    struct Case {
        float unseenD;
        AIEntity* taken;
    };
    const Case cases[] = {{140.0f, unseen}, {160.0f, seen}};
    for (const Case& c : cases) {
        // Clears the previous choice so that it cannot influence the next row. An unseen enemy at
        // 140 wins over a seen one at 400, but at 160 it no longer does.
        jeep->ai.SetTarget(nullptr);
        Record(jeep, seen, 400.0f);
        Record(jeep, unseen, c.unseenD, 0);
        ManeuverVehicle::ChooseTarget(jeep);
        EXPECT_EQ(jeep->ai.GetTarget(), c.taken) << c.unseenD;
    }
    jeep->ai.SetTarget(nullptr);
    jeep->ai.GetTargetRecord(seen)->sightBits = 0;
    Record(jeep, unseen, 1100.0f, 0);
    Record(jeep, seen, 1200.0f, 0);
    ManeuverVehicle::ChooseTarget(jeep);
    EXPECT_EQ(jeep->ai.GetTarget(), nullptr) << "nothing seen and nothing within 1000";
}

TEST_F(TargetScoreTest, EqualScoresGoToTheHigherSlot) {
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* low = Enemy({0, 0, 0});
    AIEntity* high = Enemy({0, 0, 0});
    ASSERT_LT(low->ai.m_aiSlot, high->ai.m_aiSlot);
    me->ai.m_aiFlags = 0x20;
    Squad::AssignEntity(me);
    Record(me, low, 1000.0f);
    Record(me, high, 1000.0f);
    SquadKnowledge& k = me->ai.m_squad->m_knowledge;
    // The choice is made from the squad's remembered enemies, so both are written there directly
    // and no knowledge task has to run first.
    StoreEntityHandle(&k.m_remembered[low->ai.m_aiSlot].entity, low);
    StoreEntityHandle(&k.m_remembered[high->ai.m_aiSlot].entity, high);
    k.ChooseTargetFor(me);
    EXPECT_EQ(me->ai.GetTarget(), high);
}

}  // namespace

namespace {

TEST_F(SquadTest, AGoGoGoOrderWithoutItsCommandingPlayerEndsAtOnce) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    Squad::AssignEntity(me);
    auto* gogogo = static_cast<ManeuverGoGoGo*>(me->ai.m_squad->FindManeuver(eManeuverGoGoGo));
    ASSERT_NE(gogogo, nullptr);
    // Starts the order in state 0 and calls its update directly. With no commanding player to
    // supply a direction or a point, one call must end the order at -1 instead of leaving the
    // member waiting in it.
    me->ai.m_goGoGoState = 0;
    gogogo->UpdateGoGoGo(me, &me->ai.m_squad->m_knowledge);
    EXPECT_EQ(me->ai.m_goGoGoState, -1) << "no player, no direction, no point";
}

}  // namespace
