// The special squad maneuvers: the alert stand, the door breach with the
// player as leader, and fire and movement.

#include "ai/ai_script_fixture.h"

#include "ai/controller/ai_actions.h"
#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/squads/ai_maneuver_natives.h"
#include "ai/squads/ai_maneuver_services.h"
#include "ai/squads/maneuver_alert_stand.h"
#include "ai/squads/maneuver_attack_stand.h"
#include "ai/squads/maneuver_fire_and_movement.h"
#include "ai/squads/squad.h"
#include "animwriter/model_container_writer.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_point.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "script/natives/ai/script_ai_maneuver_natives.h"
#include "script/natives/core/script_natives.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "support/rw_engine_fixture.h"
#include "world/banks/model_ext_plugin.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Steps the squad maneuvers frame by frame and checks whom they take, which action they give and
// which state they reach. Soldiers join the squad of their side, and a maneuver is then updated
// directly with that squad's knowledge. The tests stand in for the running actions by writing
// m_actionState, 4 for finished and 2 for failed, which the next update acts on. A released
// soldier is back in go-go-go, so that type is the sign of release. Doors, cover, grenades and the
// player's orders come from service stubs that read shared values, reset for each test.
constexpr std::uint32_t kDriven = 0x10;

class ManeuverTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        // Maneuvers start before the squads that use them, and TearDown shuts them down in the
        // reverse order.
        Maneuver::Start();
        Squad::Start();
    }
    void TearDown() override {
        Squad::Shutdown();
        Maneuver::Shutdown();
        // Empty service tables replace the stubs, so one test's answers do not reach the next.
        SetAIActorServices(AIActorServices{});
        SetAICoverServices(AICoverServices{});
        SetAIManeuverServices(AIManeuverServices{});
        ScriptedAITest::TearDown();
    }
    // A driven soldier of the side, in the squad of its side.
    AIEntity* Soldier(const RwV3d& at, int side) {
        AIEntity* e = NewScriptedEntity(at, side);
        // Sets the whole flag word, not just one bit. Without this flag a soldier is no candidate
        // for a maneuver, which later tests use to rule one out.
        e->ai.m_aiFlags = kDriven;
        Squad::AssignEntity(e);
        return e;
    }
    static Maneuver* ManeuverOf(AIEntity* e) {
        // The AI keeps the handle as a signed number, while the lookup wants it unsigned.
        return ResolveManeuverHandle(static_cast<std::uint32_t>(e->ai.m_maneuverHandle));
    }
    // Gives -1 for an AI without a maneuver, so a comparison with a type fails instead of reading
    // through null.
    static int TypeOf(AIEntity* e) {
        Maneuver* m = ManeuverOf(e);
        return m ? m->GetType() : -1;
    }
};

// --- Alert stand ---

// Two alarm points: one by the leader, one by the other soldiers.
constexpr const char* kAlarms = R"(
cellsize 1000
node 1 0 0 0
node 2 1000 0 0 type 18
node 3 -1000 0 0 type 18
link 1 2
link 1 3
)";

class AlertStandTest : public ManeuverTest {
protected:
    void SetUp() override {
        ManeuverTest::SetUp();
        ASSERT_TRUE(LoadGraph(kAlarms));
    }
    // A squad has this maneuver without any suggestion. A null result stays null through the cast,
    // so the tests check for it before use.
    ManeuverAlertStand* Alert(Squad* s) { return static_cast<ManeuverAlertStand*>(s->FindManeuver(eManeuverAlertStand)); }
};

TEST_F(AlertStandTest, TheSoldierNearestTheLeadersAlarmRunsSoundsItAndIsReleasedAfterTheCoolDown) {
    // The alarm at x 1000 is the leader's nearest. The leader is 200 from it, the soldier near
    // 400, and the soldier far 1900, although far stands close to the other alarm; it is the
    // leader's place that chooses the alarm.
    AIEntity* leader = Soldier({800, 0, 0}, 2);
    AIEntity* far = Soldier({-900, 0, 0}, 2);
    AIEntity* near = Soldier({600, 0, 0}, 2);
    Squad* s = leader->ai.m_squad;
    s->SetLeader(leader);
    ManeuverAlertStand* m = Alert(s);
    ASSERT_NE(m, nullptr);
    SquadKnowledge* k = &s->m_knowledge;

    m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eIdle) << "the squad knows of no enemy";
    // A remembered enemy is what starts the search. The count is written directly, as no vision
    // runs here.
    k->m_rememberedSquadEnemyCount = 1;
    m->Update(k, 1.0f);
    ASSERT_EQ(m->m_state, ManeuverAlertStand::eOnTheWay);
    EXPECT_EQ(m->m_alarmNode, PathGraph::GetNode(2)) << "the alarm nearest the leader";
    EXPECT_EQ(m->m_searchCountdown, ManeuverAlertStand::kSearchPeriod);
    EXPECT_EQ(m->Runner(), leader) << "the nearest candidate to the alarm";
    EXPECT_EQ(leader->ai.m_currentAction, eActionGotoPathNode);
    EXPECT_EQ(leader->ai.m_goalNode, PathGraph::GetNode(2));
    EXPECT_EQ(leader->ai.m_goalNodeIndex, 2);
    EXPECT_EQ(leader->ai.m_chosenCover, PathGraph::GetNode(2));
    EXPECT_EQ(TypeOf(leader), eManeuverAlertStand);
    EXPECT_EQ(TypeOf(near), eManeuverGoGoGo);
    EXPECT_EQ(TypeOf(far), eManeuverGoGoGo);
    // From here on the AI itself reports through its maneuver that it has an alarm point.
    EXPECT_EQ(leader->ai.GetAlarmPointFromManeuver(), 1);
    EXPECT_EQ(leader->ai.m_goalPoint.x, 1000.0f);

    // Arrived: the alarm is sounded and the script told.
    leader->ai.m_actionState = 4;
    m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eSounding);
    EXPECT_EQ(leader->ai.m_currentAction, eActionSoundTheAlarm);
    // Messages wait in a queue until Drain runs the script, so the printed lines are counted after
    // it.
    Drain();
    EXPECT_EQ(CountPrinted("AIAction_GotoPathNode"), 1);
    EXPECT_EQ(CountPrinted("AIAction_SoundTheAlarm"), 1);
    EXPECT_EQ(CountPrinted("LTA_StartAlertStand"), 1);

    // Sounded: back to go-go-go, then 300 frames before the next search.
    leader->ai.m_actionState = 4;
    m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eCoolingDown);
    EXPECT_EQ(m->Runner(), nullptr);
    EXPECT_EQ(TypeOf(leader), eManeuverGoGoGo);
    // The release clears the action and its state too, so the finished alarm action cannot be read
    // as the result of the next one.
    EXPECT_EQ(leader->ai.m_currentAction, 0);
    EXPECT_EQ(leader->ai.m_actionState, 0);
    // The cool-down is 300 frames: 299 updates of 1.0 leave it running, and the next one ends it
    // and forgets the alarm node.
    for (int i = 0; i < 299; ++i) m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eCoolingDown);
    m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eIdle);
    EXPECT_EQ(m->m_alarmNode, nullptr);
}

TEST_F(AlertStandTest, APlayerLeaderScoresMinusOneButTheMadeManeuverKeepsRunning) {
    AIEntity* soldier = Soldier({0, 0, 0}, 2);
    Squad* s = soldier->ai.m_squad;
    SquadKnowledge* k = &s->m_knowledge;
    // EvaluateManeuverType scores a maneuver of this type for the squad, here with the highest int
    // value, while the Evaluate method further down scores the one already made.
    EXPECT_EQ(EvaluateManeuverType(eManeuverAlertStand, k), 0x7fffffff) << "no leader";
    s->SetLeader(soldier);
    EXPECT_EQ(EvaluateManeuverType(eManeuverAlertStand, k), 0x7fffffff) << "a soldier leads";
    AIEntity* player = NewEntity({0, 0, 0}, 2);
    player->isPlayer = true;
    s->SetLeader(player);
    EXPECT_EQ(EvaluateManeuverType(eManeuverAlertStand, k), -1);
    // The maneuver was made before the player took the lead. The -1 above would speak against it,
    // but its own running score is 0, and three squad updates leave it in place.
    ASSERT_NE(Alert(s), nullptr);
    EXPECT_EQ(Alert(s)->Evaluate(k), 0);
    for (int i = 0; i < 3; ++i) s->Update(1.0f);
    EXPECT_NE(Alert(s), nullptr) << "its running score keeps it";
}

TEST_F(AlertStandTest, AOneMemberSquadFindsTheAlarmButSendsNobody) {
    AIEntity* alone = Soldier({800, 0, 0}, 2);
    ManeuverAlertStand* m = Alert(alone->ai.m_squad);
    SquadKnowledge* k = &alone->ai.m_squad->m_knowledge;
    k->m_rememberedSquadEnemyCount = 1;
    m->Update(k, 1.0f);
    // The search sets the countdown, so finding it full proves that the search ran and that only
    // the sending did not happen.
    EXPECT_EQ(m->m_searchCountdown, ManeuverAlertStand::kSearchPeriod) << "it searched";
    EXPECT_EQ(m->Runner(), nullptr);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eIdle);
    EXPECT_EQ(alone->ai.m_currentAction, 0);
    EXPECT_EQ(TypeOf(alone), eManeuverGoGoGo);
}

TEST_F(AlertStandTest, RunnersAreRefusedWhileOneRunsAndForDogsOddSidesAndDisabledAIs) {
    AIEntity* runner = Soldier({800, 0, 0}, 2);
    Squad* s = runner->ai.m_squad;
    ManeuverAlertStand* m = Alert(s);
    struct Case {
        const char* what;
        int side;
        std::uint32_t kind;
        int enabled;
        bool taken;
    };
    // Sides 2, 3 and 6 may sound the alarm, sides 1 and 4 may not. The dog and the disabled AI are
    // of side 2, so it is their kind and their enabled flag that refuse them.
    const Case cases[] = {
        {"side 2", 2, 0x20, 1, true},   {"side 3", 3, 0x20, 1, true},  {"side 6", 6, 0x20, 1, true},
        {"side 1", 1, 0x20, 1, false},  {"side 4", 4, 0x20, 1, false}, {"a dog", 2, 0x20000, 1, false},
        {"disabled", 2, 0x20, 0, false},
    };
    for (const Case& c : cases) {
        AIEntity* e = NewEntity({0, 0, 0}, c.side);
        e->SetKindWord(c.kind | static_cast<std::uint32_t>(c.side));
        e->ai.m_enabled = c.enabled;
        EXPECT_EQ(m->TakeRunner(e), c.taken) << c.what;
        // A living runner blocks the next, so it is taken out again before the following row.
        if (m->Runner()) m->RemoveMember(m->Runner());
    }
    ASSERT_TRUE(m->TakeRunner(runner));
    AIEntity* second = NewEntity({0, 0, 0}, 2);
    // The second soldier is fit to run; the same call succeeds once the first has been removed.
    EXPECT_FALSE(m->TakeRunner(second)) << "a runner still lives";
    EXPECT_EQ(m->Runner(), runner);
    m->RemoveMember(runner);
    EXPECT_EQ(m->Runner(), nullptr);
    EXPECT_TRUE(m->TakeRunner(second));
}

TEST_F(AlertStandTest, ARunnerWhoseActionFailedWithoutEnemiesIsReleased) {
    AIEntity* a = Soldier({800, 0, 0}, 2);
    // A second member is needed, because a squad of one sends nobody.
    Soldier({-900, 0, 0}, 2);
    Squad* s = a->ai.m_squad;
    s->SetLeader(a);
    ManeuverAlertStand* m = Alert(s);
    SquadKnowledge* k = &s->m_knowledge;
    k->m_rememberedSquadEnemyCount = 1;
    m->Update(k, 1.0f);
    ASSERT_EQ(m->Runner(), a);
    // While enemies are remembered a failed walk is no reason to stop.
    a->ai.m_actionState = 2;
    // The action has failed, yet with an enemy remembered the runner is kept on the way. The same
    // failed state releases it as soon as the count is 0.
    m->Update(k, 1.0f);
    EXPECT_EQ(m->Runner(), a);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eOnTheWay);
    k->m_rememberedSquadEnemyCount = 0;
    m->Update(k, 1.0f);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eIdle);
    EXPECT_EQ(m->Runner(), nullptr);
    EXPECT_EQ(TypeOf(a), eManeuverGoGoGo);
}

// An alarm object: an animated background object of type 1, in its list.
class AlarmObject : public AnimatedBGEntity {
public:
    explicit AlarmObject(const RwV3d& at) {
        // The kind word and the type of 1 are what the search for an alarm object goes by, so both
        // are set before the object enters the list.
        SetKindWord(0x100);
        m_type = 1;
        RwFrame* frame = RwFrameCreate();
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        m_rootFrameRef.Set(frame);
        EntityHandleAllocate(this);
        // The object becomes the head of the list in place of whatever was there, so one such
        // object may live at a time. The tests keep each in a scope of its own.
        GetEntityList(eListAnimatedBG).head = this;
    }
    ~AlarmObject() override {
        // The list must not point at an object that is gone, so it is emptied before the frame is
        // released.
        GetEntityList(eListAnimatedBG).head = nullptr;
        m_rootFrameRef.Release();
    }
};

TEST_F(AlertStandTest, AnAlarmObjectIsUsedOnlyCloserThan300ToTheStandPoint) {
    AIEntity* leader = Soldier({800, 0, 0}, 2);
    Squad* s = leader->ai.m_squad;
    s->SetLeader(leader);
    ManeuverAlertStand* m = Alert(s);
    // The limit is strict: an object at 300 is not used and one at 299 is.
    for (float distance : {300.0f, 299.0f}) {
        AlarmObject object({1000.0f, 0.0f, distance});
        // The stored handle is cleared first, so an object found in an earlier round cannot pass
        // for this one.
        m->m_alarmObject = 0;
        ASSERT_TRUE(m->FindAlarm(&s->m_knowledge));
        EXPECT_EQ(m->m_alarmNode, PathGraph::GetNode(2));
        EXPECT_EQ(EntityFromHandle(&m->m_alarmObject) == &object, distance < 300.0f) << distance;
        // Without an "AT01" attach point the stand point stays where it is.
        EXPECT_EQ(m->m_alarmNode->position.z, 0.0f);
    }
}

// An oriented alarm point by the leader, and the alarm object's model: a
// box whose "AT01" point stands 50 ahead of its root and 10 up, turned a
// quarter about the vertical.
constexpr const char* kOrientedAlarm = R"(
cellsize 1000
node 1 0 0 0
node 2 1000 0 0 type 18 orient 0 0 0 1
link 1 2
)";

class AlarmAttachPointTest : public AlertStandTest {
protected:
    // RenderWare wants its plugins attached before the objects they extend are made, so this hooks
    // into the engine's start and does not wait for SetUp.
    void AttachPlugins() override {
        AlertStandTest::AttachPlugins();
        ASSERT_TRUE(ModelExtPluginAttach());
    }
    void SetUp() override {
        AlertStandTest::SetUp();
        // Loads over the graph from the base class. This one has a single alarm point, and it is
        // oriented, so there is a quaternion for the code to write.
        ASSERT_TRUE(LoadGraph(kOrientedAlarm));
    }
    void TearDown() override {
        // The fixture owns the clump and destroys it while the engine is still up. An AlarmObject
        // only borrows it.
        if (m_clump) RpClumpDestroy(m_clump);
        AlertStandTest::TearDown();
    }
    // Builds the model in memory, writes it as a container and reads it back, so the attach point
    // goes through the real stream reader. The tag is the one thing that differs between the two
    // models.
    RpClump* AlarmModel(std::uint32_t tag) {
        animwriter::ModelContainer m;
        m.clump.geometries.push_back(rwwriter::BoxGeometry(10.0f));
        m.clump.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
        RwMatrix offset = animwriter::Translation(0.0f, 10.0f, 50.0f);
        const RwV3d up{0.0f, 1.0f, 0.0f};
        // Precombining puts the turn before the shift, so the point stays at (0, 10, 50) and only
        // its facing changes. Applied after the shift, the turn would swing the point round to
        // (50, 10, 0).
        RwMatrixRotate(&offset, &up, 90.0f, rwCOMBINEPRECONCAT);
        m.attachPoints = std::vector<animwriter::AttachPointDesc>{{tag, 0, offset}};
        bool complete = false;
        m_clump = ReadChunk(animwriter::WriteModelContainer(m), kModelContainerChunk,
                            [&](RwStream* stream, RwUInt32) { return AttachPointsStreamRead(stream, &complete); });
        EXPECT_TRUE(complete);
        return m_clump;
    }
    RpClump* m_clump = nullptr;
};

// The stand point moves onto the alarm object's "AT01" point, placed at the
// object, and takes the point's facing turned a further quarter; the
// graph's own node is written. A model whose point has another tag leaves
// the node alone.
TEST_F(AlarmAttachPointTest, TheStandPointMovesOntoTheAlarmObjectsAttachPoint) {
    AIEntity* leader = Soldier({800, 0, 0}, 2);
    Squad* s = leader->ai.m_squad;
    s->SetLeader(leader);
    ManeuverAlertStand* m = Alert(s);
    PathGraphNode* node = PathGraph::GetNode(2);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->Has(NODE_ORIENTED));

    {
        // At 200 the object is close enough to be used, so the test sees the tag alone decide
        // whether the node moves.
        AlarmObject other({1000.0f, 0.0f, 200.0f});
        RpClump* model = AlarmModel(0x41543032);  // "AT02"
        ASSERT_NE(model, nullptr);
        other.m_renderClump.Set(model);
        ASSERT_TRUE(m->FindAlarm(&s->m_knowledge));
        EXPECT_EQ(EntityFromHandle(&m->m_alarmObject), &other);
        EXPECT_EQ(node->position.z, 0.0f) << "no AT01: the point stays";
        // The object lets go of the clump before it is destroyed, and m_clump is cleared so that
        // TearDown does not destroy it a second time.
        other.m_renderClump.Set(nullptr);
        RpClumpDestroy(m_clump);
        m_clump = nullptr;
    }

    AlarmObject object({1000.0f, 0.0f, 200.0f});
    RpClump* model = AlarmModel(0x41543031);  // "AT01"
    ASSERT_NE(model, nullptr);
    object.m_renderClump.Set(model);
    m->m_alarmObject = 0;
    ASSERT_TRUE(m->FindAlarm(&s->m_knowledge));
    EXPECT_EQ(m->m_alarmNode, node);
    EXPECT_EQ(EntityFromHandle(&m->m_alarmObject), &object);
    // The object at (1000, 0, 200) plus the point's offset (0, 10, 50) gives (1000, 10, 250).
    EXPECT_NEAR(node->position.x, 1000.0f, 1e-3f);
    EXPECT_NEAR(node->position.y, 10.0f, 1e-3f);
    EXPECT_NEAR(node->position.z, 250.0f, 1e-3f) << "the object's place and the point's offset";
    // Two quarter turns about the vertical: a half turn.
    const float* q = node->Orientation();
    // A half turn about the vertical is (0, 1, 0, 0). Its negative is the same turn, so the sign
    // is left out of the comparison.
    EXPECT_NEAR(std::fabs(q[1]), 1.0f, 1e-4f);
    EXPECT_NEAR(q[0], 0.0f, 1e-4f);
    EXPECT_NEAR(q[2], 0.0f, 1e-4f);
    EXPECT_NEAR(q[3], 0.0f, 1e-4f);
    // The clump belongs to the fixture and is destroyed in TearDown, so the object must drop it
    // before it goes out of scope.
    object.m_renderClump.Set(nullptr);
}

TEST_F(AlertStandTest, ARefusedRunnerStillCountsAsSentAndTheSearchStartsOver) {
    // Side 1 sounds no alarm: the nearest soldier is sent, then refused.
    AIEntity* a = Soldier({800, 0, 0}, 1);
    Soldier({-900, 0, 0}, 1);
    Squad* s = a->ai.m_squad;
    s->SetLeader(a);
    ManeuverAlertStand* m = Alert(s);
    s->m_knowledge.m_rememberedSquadEnemyCount = 1;
    // The walk is given to the soldier although side 1 is turned down as a runner. With no runner
    // the state falls back to idle and the soldier keeps go-go-go.
    m->Update(&s->m_knowledge, 1.0f);
    EXPECT_EQ(a->ai.m_currentAction, eActionGotoPathNode) << "kept as it stands: it was sent";
    EXPECT_EQ(m->Runner(), nullptr);
    EXPECT_EQ(m->m_state, ManeuverAlertStand::eIdle);
    EXPECT_EQ(TypeOf(a), eManeuverGoGoGo);
}

// --- Door breach ---

// A door ahead of the player at the origin, its two stand points
// facing into the room (+z) and a nearer point of type 7 facing back,
// which the player stands in front of.
constexpr const char* kDoor = R"(
cellsize 1000
node 1 0 0 0
node 2 0 0 500 type 2
node 3 -100 0 450 type 7 orient 0 0 0 1
node 4 100 0 450 type 8 orient 0 0 0 1
node 5 0 0 600 type 7 orient 0 1 0 0
link 1 2
link 2 3
link 2 4
link 2 5
)";

// What the stubs answer and what they were told. A triggered value of 19 does not count as the
// order to breach, while 8 does. The two -1 values mean that no call has arrived yet, which
// differs from being switched off with 0.
struct Recorded {
    int triggered = 19;
    int cleared = 0;
    int available8 = -1;
    int icon = -1;
    bool grenades = true;
};
Recorded g_recorded;

class AttackStandTest : public ManeuverTest {
protected:
    void SetUp() override {
        ManeuverTest::SetUp();
        ASSERT_TRUE(LoadGraph(kDoor));
        // Closed, as the door's script closes it.
        PathGraph::GetNode(2)->flags |= NODE_DISABLED;
        g_recorded = Recorded{};
        AIManeuverServices services;
        services.playerTriggeredAction = [](GameEntity*) { return g_recorded.triggered; };
        services.playerClearActionTrigger = [](GameEntity*) { ++g_recorded.cleared; };
        // Other actions may be switched as well; only number 8, the breach, is recorded.
        services.playerSetActionAvailable = [](GameEntity*, int action, int on) {
            if (action == 8) g_recorded.available8 = on;
        };
        services.hudSetActionIcon = [](int kind) { g_recorded.icon = kind; };
        services.soldierHasGrenades = [](GameEntity*) { return g_recorded.grenades; };
        SetAIManeuverServices(services);
        m_player = NewEntity({0, 0, 0}, 1);
        m_player->isPlayer = true;
        // The soldiers stand mirrored about the door, so each is nearest to the stand point on his
        // own side and the choice of gunners has one answer.
        m_a = Soldier({-150, 0, 100}, 1);
        m_b = Soldier({150, 0, 100}, 1);
        m_squad = m_a->ai.m_squad;
        // The player leads but is not made with Soldier, so he is no candidate for a gunner.
        m_squad->SetLeader(m_player);
        m_squad->SuggestManeuver(eManeuverAttackStand);
        m_m = static_cast<ManeuverAttackStand*>(m_squad->FindManeuver(eManeuverAttackStand));
        ASSERT_NE(m_m, nullptr);
    }
    void TearDown() override {
        g_recorded = Recorded{};
        ManeuverTest::TearDown();
    }
    // Updates the maneuver itself for one frame and bypasses the squad. A result of 0, on which
    // the squad would remove the maneuver, therefore leaves m_m usable.
    int Step() { return m_m->Update(&m_squad->m_knowledge, 1.0f); }
    // Both gunners at their points.
    void ToTheDoor() {
        // The first step finds the door and sends both gunners, the second sees both actions
        // finished and moves on. A failing ASSERT here leaves this helper only, and the calling
        // test goes on.
        Step();
        ASSERT_EQ(m_m->GunnerA(), m_a);
        ASSERT_EQ(m_m->GunnerB(), m_b);
        m_a->ai.m_actionState = 4;
        m_b->ai.m_actionState = 4;
        Step();
        ASSERT_EQ(m_m->m_state, ManeuverAttackStand::eWaitingForOrder);
    }
    AIEntity* m_player = nullptr;
    AIEntity* m_a = nullptr;
    AIEntity* m_b = nullptr;
    Squad* m_squad = nullptr;
    ManeuverAttackStand* m_m = nullptr;
};

TEST_F(AttackStandTest, OnThePlayersOrderTheGunnersKickThrowEnterHoldAndGoBack) {
    EXPECT_EQ(EvaluateManeuverType(eManeuverAttackStand, &m_squad->m_knowledge), 0x7fffffff);
    Step();
    EXPECT_EQ(m_m->m_doorNode, PathGraph::GetNode(2));
    // Node 5 has the same type and is nearer to the door, 100 against about 112. Its half turn
    // makes it face -z, so the player at the origin stands in front of it and it is passed over.
    EXPECT_EQ(m_m->m_pointA, PathGraph::GetNode(3)) << "the nearer type-7 point the player stands behind";
    EXPECT_EQ(m_m->m_pointB, PathGraph::GetNode(4));
    EXPECT_EQ(m_m->GunnerA(), m_a) << "nearest point A";
    EXPECT_EQ(m_m->GunnerB(), m_b);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionGotoPathNode);
    EXPECT_EQ(m_a->ai.m_goalNodeIndex, 3);
    EXPECT_EQ(m_b->ai.m_chosenCover, PathGraph::GetNode(4));
    EXPECT_EQ(TypeOf(m_a), eManeuverAttackStand);

    // One arrives: both must be there before the order is offered.
    m_a->ai.m_actionState = 4;
    // The first to arrive waits in the alert pose, and the state stays at moving until the other
    // is there too.
    Step();
    EXPECT_EQ(m_a->ai.m_currentAction, eActionAlertAtDoor);
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eMoving);
    m_b->ai.m_actionState = 4;
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eWaitingForOrder);
    // The step in which the second gunner arrives only changes the state. The breach is offered in
    // the step after it.
    Step();
    EXPECT_EQ(g_recorded.available8, 1) << "the breach is offered";
    EXPECT_EQ(g_recorded.icon, 4);
    EXPECT_EQ(m_a->ai.m_contactHold, 600.0f);
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eWaitingForOrder) << "the player has not ordered";

    g_recorded.triggered = 8;
    // Taking the order clears the player's trigger and withdraws the offer in the same step, so
    // the one order is used once.
    Step();
    EXPECT_EQ(g_recorded.cleared, 1);
    EXPECT_EQ(g_recorded.available8, 0);
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eKicking);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionKickDoorIn);

    m_a->ai.m_actionState = 4;
    // Gunner A alone kicks, so his finished action ends this state. Then both throw.
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eGrenades);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionThrowGrenadeAtDoor);
    EXPECT_EQ(m_b->ai.m_currentAction, eActionThrowGrenadeAtDoor);
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eGrenades) << "throwing";
    m_a->ai.m_actionState = 4;
    // Gunner A's finished throw is enough to send both in; B's action state has not been touched.
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eEntering);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionEnterRoom);
    EXPECT_EQ(m_b->ai.m_currentAction, eActionEnterRoom);

    // Inside with no enemy in front: both idle, then hold for 120 frames.
    m_a->ai.m_actionState = 4;
    m_b->ai.m_actionState = 4;
    // Here both must have finished before the hold begins, unlike the kick and the throw.
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eHolding);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionIdle);
    // The step above began the hold; 119 more leave it running, and the 120th releases both
    // gunners and starts the search again.
    for (int i = 0; i < 119; ++i) Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eHolding);
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eSearching);
    EXPECT_EQ(m_m->GunnerA(), nullptr);
    EXPECT_EQ(TypeOf(m_a), eManeuverGoGoGo);
    EXPECT_EQ(TypeOf(m_b), eManeuverGoGoGo);

    // One kick and two each of throwing and entering: the script is told once per gunner and
    // action, not once per frame.
    Drain();
    EXPECT_EQ(CountPrinted("AIAction_KickDoorIn"), 1);
    EXPECT_EQ(CountPrinted("AIAction_ThrowGrenadeAtDoor"), 2);
    EXPECT_EQ(CountPrinted("AIAction_EnterRoom"), 2);
}

TEST_F(AttackStandTest, WithoutGrenadesTheGunnersEnterStraightAfterTheKick) {
    g_recorded.grenades = false;
    ToTheDoor();
    g_recorded.triggered = 8;
    Step();
    m_a->ai.m_actionState = 4;
    // With no grenades the grenade state is left out, and the step that ends the kick already
    // sends both gunners in.
    Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eEntering);
    EXPECT_EQ(m_b->ai.m_currentAction, eActionEnterRoom);
}

TEST_F(AttackStandTest, AnOpenDoorIsNeverUsed) {
    // A door can be breached only while its node is disabled, as SetUp leaves it. Clearing the bit
    // stands for an open door.
    PathGraph::GetNode(2)->flags &= ~static_cast<std::uint32_t>(NODE_DISABLED);
    for (int i = 0; i < 130; ++i) Step();
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eSearching);
    EXPECT_EQ(m_m->GunnerA(), nullptr);
    EXPECT_EQ(TypeOf(m_a), eManeuverGoGoGo);
}

TEST_F(AttackStandTest, AnEnemyBehindAStandPointAbortsTheBreachInAnyState) {
    // Each round walks to the door in the regular way and then sets the state by hand, so all
    // three are reached from the same position.
    for (int state : {ManeuverAttackStand::eMoving, ManeuverAttackStand::eWaitingForOrder, ManeuverAttackStand::eHolding}) {
        ToTheDoor();
        m_m->m_state = state;
        // Point A is at z 450 and faces +z, so an enemy at z 300 is behind it.
        AIEntity* enemy = NewEntity({-100, 0, 300}, 2);
        // This flag makes the enemy targetable. Seeing it potentially is enough, so the sight bit
        // is written straight into gunner A's record.
        enemy->ai.m_aiFlags = 0x40;
        m_a->ai.GetTargetRecord(enemy)->sightBits = eSightPotential;
        Step();
        EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eSearching) << state;
        EXPECT_EQ(TypeOf(m_a), eManeuverGoGoGo) << state;
        // An enemy in front of the point is no reason to stop.
        m_a->ai.GetTargetRecord(enemy)->sightBits = 0;
        enemy->MoveTo({-100, 0, 900});
        // An aborted breach waits before it searches again. Clearing the wait lets the next round
        // start at once.
        m_m->m_searchCountdown = 0.0f;
    }
}

TEST_F(AttackStandTest, AnEnemyInFrontBecomesTheTargetOfTheEnteringGunner) {
    ToTheDoor();
    AIEntity* enemy = NewEntity({-100, 0, 900}, 2);
    enemy->ai.m_aiFlags = 0x40;
    m_a->ai.GetTargetRecord(enemy)->sightBits = eSightPotential;
    // The state is set by hand to skip the order, the kick and the grenades. At z 900 the enemy is
    // ahead of point A at z 450.
    m_m->m_state = ManeuverAttackStand::eEntering;
    m_a->ai.m_actionState = 4;
    Step();
    EXPECT_EQ(m_a->ai.GetTarget(), enemy);
    EXPECT_EQ(m_a->ai.m_currentAction, eActionAttackStand);
    // The two gunners finish entering independently, so one may already attack while the other is
    // still on his way.
    EXPECT_EQ(m_m->m_doneA, 1);
    EXPECT_EQ(m_m->m_doneB, 0) << "B is still entering";
}

TEST_F(AttackStandTest, WithOneSoldierTheSecondGunnerIsMissingAndTheManeuverEnds) {
    m_b->ai.m_aiFlags = 0;  // not driven: no candidate
    // The first gunner had a place but there is nobody for the second. The maneuver gives the
    // first one back, sets its own shorter or longer wait through the countdown and scores 0.
    EXPECT_EQ(Step(), 0) << "the squad removes it";
    EXPECT_EQ(m_m->m_state, ManeuverAttackStand::eSearching);
    EXPECT_EQ(m_m->m_searchCountdown, ManeuverAttackStand::kRetryAfterMissingGunner);
    EXPECT_EQ(TypeOf(m_a), eManeuverGoGoGo) << "the first gunner is given back";
}

TEST_F(AttackStandTest, ThePlayerLeavingTheDoorResetsTheBreach) {
    struct Case {
        RwV3d at;
        bool turned;
        bool kept;
    };
    // How far the player may go depends on where he looks. Looking at the door he may be 850 away
    // but not 950; looking elsewhere 450 is still fine and 550 is not.
    const Case cases[] = {
        {{0, 0, 0}, false, true},       // 500 away, looking at it
        {{0, 0, -350}, false, true},    // 850 away, looking
        {{0, 0, -450}, false, false},   // 950 away, looking
        {{0, 0, -50}, true, false},     // 550 away, looking elsewhere
        {{0, 0, 50}, true, true},       // 450 away
    };
    for (const Case& c : cases) {
        m_player->MoveTo({0, 0, 0});
        m_m->m_searchCountdown = 0.0f;
        ToTheDoor();
        m_player->MoveTo(c.at);
        if (c.turned) {
            const RwV3d up{0, 1, 0};
            // Precombining turns the player on the spot, so his distance from the door stays as
            // the row gives it.
            RwFrameRotate(m_player->GetRootFrame(), &up, 180.0f, rwCOMBINEPRECONCAT);
        }
        Step();
        EXPECT_EQ(m_m->m_state != ManeuverAttackStand::eSearching, c.kept) << c.at.z;
        // Gives back the gunners of the rows that kept the breach, so that the next row begins
        // with a search.
        m_m->Reset();
    }
}

// --- Fire and movement ---

class FireAndMovementTest : public ManeuverTest {
protected:
    void SetUp() override {
        ManeuverTest::SetUp();
        g_inCover = false;
        AICoverServices cover;
        // One answer for all AIs. It is read at each call, so a test can change g_inCover between
        // two steps.
        cover.isInCover = [](const AIData*) { return g_inCover; };
        SetAICoverServices(cover);
    }
    void TearDown() override {
        // The generator's own starting sequence.
        RpRandomSeed(1);
        // The flag is static and would otherwise carry over into the next test.
        g_inCover = false;
        ManeuverTest::TearDown();
    }
    // A soldier that has had a target and may join.
    AIEntity* Member(const RwV3d& at, int side = 1) {
        AIEntity* e = Soldier(at, side);
        e->ai.m_hadTarget = 1;
        return e;
    }
    // The squad holds the maneuver, so the pointer is good until RemoveManeuver. After that the
    // maneuver has to be suggested again.
    ManeuverFireAndMovement* Suggest(Squad* s) {
        s->SuggestManeuver(eManeuverFireAndMovement);
        return static_cast<ManeuverFireAndMovement*>(s->FindManeuver(eManeuverFireAndMovement));
    }
    static bool g_inCover;
};
bool FireAndMovementTest::g_inCover = false;

TEST_F(FireAndMovementTest, NewMembersJoinTheMovingGroupWhileItIsSmaller) {
    AIEntity* a = Member({3000, 0, 0});
    AIEntity* b = Member({3100, 0, 0});
    AIEntity* c = Member({3200, 0, 0});
    ManeuverFireAndMovement* m = Suggest(a->ai.m_squad);
    ASSERT_NE(m, nullptr);
    // Group B moves and takes a newcomer only while it is smaller than A. With 0 and 0 a goes to
    // A, with 1 and 0 b goes to B, and with 1 and 1 c goes to A.
    for (AIEntity* e : {a, b, c}) EXPECT_EQ(m->TryAddMember(e), 1);
    // Both groups are indexed by the AI slot, so a member has the same index in whichever group
    // holds it.
    EXPECT_EQ(EntityFromHandle(&m->m_groupA[a->ai.m_aiSlot].member), a);
    EXPECT_EQ(EntityFromHandle(&m->m_groupB[b->ai.m_aiSlot].member), b);
    EXPECT_EQ(EntityFromHandle(&m->m_groupA[c->ai.m_aiSlot].member), c) << "B is no longer smaller";
    EXPECT_EQ(m->m_countA, 2);
    EXPECT_EQ(m->m_countB, 1);
    EXPECT_EQ(TypeOf(a), eManeuverFireAndMovement);
    EXPECT_EQ(a->ai.m_coverSearchType, 1);
    // The goal is the address of the maneuver's own point and not a copy, so a moved point reaches
    // the members at once. It also ties the goal to the life of the maneuver.
    EXPECT_EQ(a->ai.GetAdvanceGoal(), &m->m_point);
    EXPECT_EQ(m->TryAddMember(a), 0) << "already in a maneuver other than go-go-go";
}

TEST_F(FireAndMovementTest, MembersAreRefusedNearThePointBusyOrUnfit) {
    AIEntity* e = Member({0, 0, 0});
    ManeuverFireAndMovement* m = Suggest(e->ai.m_squad);
    struct Case {
        const char* what;
        RwV3d at;
        bool inCover;
        // A change that makes the soldier unfit, or null for the rows that test distance alone.
        void (*spoil)(AIEntity*);
        bool joins;
    };
    // No point has been set, and the limits come out as measured from the origin. In the open a
    // soldier must be at least 1500 away; cover adds 700, which makes 2200. The remaining rows
    // stand at 3000, far enough, so their one change is the reason for the refusal.
    const Case cases[] = {
        {"far in the open", {1501, 0, 0}, false, nullptr, true},
        {"within 1500 in the open", {1499, 0, 0}, false, nullptr, false},
        {"at 1500 in the open", {1500, 0, 0}, false, nullptr, true},
        {"in cover within 2200", {2199, 0, 0}, true, nullptr, false},
        {"in cover beyond 2200", {2201, 0, 0}, true, nullptr, true},
        {"never had a target", {3000, 0, 0}, false, [](AIEntity* x) { x->ai.m_hadTarget = 0; }, false},
        {"finished lately", {3000, 0, 0}, false, [](AIEntity* x) { x->ai.m_shortTimer = 600.0f; }, false},
        {"defends an area", {3000, 0, 0}, false, [](AIEntity* x) { x->ai.m_aiFlags |= 0x2000; }, false},
        {"not driven", {3000, 0, 0}, false, [](AIEntity* x) { x->ai.m_aiFlags = 0; }, false},
        {"a sniper", {3000, 0, 0}, false, [](AIEntity* x) { x->weaponGroup = 3; }, false},
        {"going away", {3000, 0, 0}, false, [](AIEntity* x) { x->SetState(0x200); }, false},
        {"no AI slot", {3000, 0, 0}, false, [](AIEntity* x) { x->ai.m_aiSlot = -1; }, false},
        {"neither soldier nor player", {3000, 0, 0}, false, [](AIEntity* x) { x->isSoldier = false; }, false},
    };
    for (const Case& c : cases) {
        g_inCover = c.inCover;
        AIEntity* x = Member(c.at);
        // One row overwrites the slot with -1. The real number is kept and put back below, so the
        // soldier leaves the test with the slot he was given.
        const int slot = x->ai.m_aiSlot;
        if (c.spoil) c.spoil(x);
        EXPECT_EQ(m->TryAddMember(x), c.joins ? 1 : 0) << c.what;
        // Joining soldiers are taken out again, so the count check holds for each row by itself.
        if (c.joins) m->RemoveMember(x);
        x->ai.m_aiSlot = slot;
        EXPECT_EQ(m->m_countA + m->m_countB, 0) << c.what;
    }
}

TEST_F(FireAndMovementTest, ASwapPutsTheNearerHalfInTheHoldingGroupAndDrawsItsTimeFrom360To480) {
    std::vector<AIEntity*> members;
    for (int i = 0; i < 5; ++i) members.push_back(Member({3000.0f + 10.0f * static_cast<float>(i), 0, 0}));
    ManeuverFireAndMovement* m = Suggest(members[0]->ai.m_squad);
    for (AIEntity* e : members) ASSERT_EQ(m->TryAddMember(e), 1);
    // Squared distances 5, 1, 4, 2, 3 in slot order.
    const float d2[5] = {5, 1, 4, 2, 3};
    for (int i = 0; i < 5; ++i) {
        const int slot = members[i]->ai.m_aiSlot;
        // Joining spread the members over both groups, so the slot in use has to be looked up
        // before its distance is written.
        FireAndMovementSlot& s = EntityFromHandle(&m->m_groupA[slot].member) ? m->m_groupA[slot] : m->m_groupB[slot];
        s.distanceSq = d2[i];
        // Set for all members, so that the check after the swap shows it being cleared.
        s.reachedPoint = 1;
    }
    m->SwapGroups();
    for (int i = 0; i < 5; ++i) {
        const int slot = members[i]->ai.m_aiSlot;
        const bool holds = EntityFromHandle(&m->m_groupA[slot].member) == members[i];
        EXPECT_EQ(holds, d2[i] < 3) << "distance " << d2[i];
        EXPECT_EQ(m->m_groupA[slot].reachedPoint + m->m_groupB[slot].reachedPoint, 0);
    }
    EXPECT_EQ(m->m_countA, 2);
    EXPECT_EQ(m->m_countB, 3);
    float low = 1e9f, high = -1e9f;
    // A fixed seed makes the draws repeat from run to run. TearDown seeds the generator again for
    // the tests that follow.
    RpRandomSeed(41);
    for (int i = 0; i < 2000; ++i) {
        m->SwapGroups();
        low = std::min(low, m->m_swapTime);
        high = std::max(high, m->m_swapTime);
        EXPECT_EQ(m->m_swapTimer, 0.0f);
    }
    // Both ends are met exactly in 2000 draws, so 360 and 480 belong to the range.
    EXPECT_EQ(low, 360.0f);
    EXPECT_EQ(high, 480.0f);
}

TEST_F(FireAndMovementTest, AMemberInCoverFinishes700FartherAndMayNotRejoinFor600Frames) {
    struct Case {
        bool inCover;
        float distance;
        bool finished;
    };
    // A member finishes within 1000 of the point in the open and within 1700 in cover, the same
    // 700 more that joining from cover asks for.
    const Case cases[] = {{false, 999, true}, {false, 1001, false}, {true, 1699, true}, {true, 1701, false}};
    for (const Case& c : cases) {
        // He starts at 5000, since the nearer places of the rows would keep him from joining at
        // all.
        AIEntity* e = Member({5000, 0, 0});
        Squad* s = e->ai.m_squad;
        ManeuverFireAndMovement* m = Suggest(s);
        ASSERT_EQ(m->TryAddMember(e), 1);
        const RwV3d point{0, 0, 0};
        m->SetPoint(&point);
        e->MoveTo({c.distance, 0, 0});
        g_inCover = c.inCover;
        m->Update(&s->m_knowledge, 1.0f);
        EXPECT_EQ(TypeOf(e), c.finished ? eManeuverGoGoGo : eManeuverFireAndMovement) << c.distance;
        if (c.finished) {
            // The timer alone keeps him out: he has gone back to 5000, is refused, and may join as
            // soon as it is 0.
            EXPECT_EQ(e->ai.m_shortTimer, 600.0f);
            e->MoveTo({5000, 0, 0});
            EXPECT_EQ(m->TryAddMember(e), 0) << "600 frames out";
            e->ai.m_shortTimer = 0.0f;
            EXPECT_EQ(m->TryAddMember(e), 1);
        }
        // He is a member in every row by now, either because he never finished or because he
        // joined again just above.
        m->RemoveMember(e);
        // Removing the maneuver makes the next row start with a new one and without the old point.
        s->RemoveManeuver(m->m_handle);
        g_inCover = false;
    }
    Drain();
    // Two of the four rows finish, and each tells the script once.
    EXPECT_EQ(CountPrinted("FireAndMovementFinished"), 2);
}

TEST_F(FireAndMovementTest, MovingTheScriptPointUnderTheRootOfTenKeepsEveryAction) {
    AIEntity* e = Member({5000, 0, 0});
    ManeuverFireAndMovement* m = Suggest(e->ai.m_squad);
    ASSERT_EQ(m->TryAddMember(e), 1);
    // The squared step from the first point to near is 9. From near to far it is 3.2 squared,
    // 10.24, because each step is measured from the point set last.
    const RwV3d p{0, 0, 0}, near{3, 0, 0}, far{3, 0, 3.2f};
    m->SetPoint(&p);
    EXPECT_EQ(m->m_hasPoint, 1);
    e->ai.SetCurrentAction(eActionAttackStand);
    m->SetPoint(&near);
    EXPECT_EQ(e->ai.m_currentAction, eActionAttackStand) << "9 is under 10";
    // The point itself moves even when the step is too small to stop the actions.
    EXPECT_EQ(m->m_point.x, 3.0f);
    m->SetPoint(&far);
    EXPECT_EQ(e->ai.m_currentAction, 0) << "10.24 is over";
    // Null withdraws the script's point but leaves the coordinates, so both the flag and the point
    // have to be looked at.
    m->SetPoint(nullptr);
    EXPECT_EQ(m->m_hasPoint, 0);
    EXPECT_EQ(m->m_point.z, 3.2f) << "the point stays until the cluster gives one";
}

TEST_F(FireAndMovementTest, TheStaticScoreIs15ForTwoMembersFarFromTheEnemyCluster) {
    AIEntity* a = Member({0, 0, 0});
    Squad* s = a->ai.m_squad;
    AIEntity* enemy = NewEntity({2000, 0, 0}, 2);
    enemy->ai.m_aiFlags = 0x40;
    SquadKnowledge* k = &s->m_knowledge;
    // Remembered enemies are stored by AI slot. The entry is written directly, which stands in for
    // having seen the enemy.
    StoreEntityHandle(&k->m_remembered[enemy->ai.m_aiSlot].entity, enemy);
    EXPECT_EQ(EvaluateManeuverType(eManeuverFireAndMovement, k), -1) << "one member counts";
    AIEntity* b = Member({-100, 0, 0});
    EXPECT_EQ(EvaluateManeuverType(eManeuverFireAndMovement, k), 15);
    // At 600 he is 1400 from the enemy at 2000, inside the 1500 that a member must keep in the
    // open. One counting member is left, and the score needs two.
    b->MoveTo({600, 0, 0});
    EXPECT_EQ(EvaluateManeuverType(eManeuverFireAndMovement, k), -1) << "1400 from the centre";
    b->MoveTo({-100, 0, 0});
    // The enemy is still remembered, but without the flag it is no target, so there is no cluster
    // to advance on.
    enemy->ai.m_aiFlags = 0;
    EXPECT_EQ(EvaluateManeuverType(eManeuverFireAndMovement, k), -1) << "no targetable enemy";
}

TEST_F(FireAndMovementTest, TheClusterKeepsEnemiesNearMostOfTheOthers) {
    AIEntity* me = Member({0, 0, 0});
    Squad* s = me->ai.m_squad;
    SquadKnowledge* k = &s->m_knowledge;
    const RwV3d at[4] = {{5000, 0, 0}, {5100, 0, 0}, {5200, 0, 0}, {20000, 0, 0}};
    AIEntity* enemies[4];
    for (int i = 0; i < 4; ++i) {
        enemies[i] = NewEntity(at[i], 2);
        enemies[i]->ai.m_aiFlags = 0x40;
        StoreEntityHandle(&k->m_remembered[enemies[i]->ai.m_aiSlot].entity, enemies[i]);
    }
    // No vision runs here, so the distances between the enemies, which the cluster is built from,
    // are filled in by hand for both directions of each pair.
    for (AIEntity* x : enemies)
        for (AIEntity* y : enemies)
            if (x != y) x->ai.GetTargetRecord(y)->distance = std::fabs(x->GetPosition()->x - y->GetPosition()->x);
    // Indexed by AI slot like the memory, so enemies left out show up as gaps and the list is not
    // packed.
    EntityHandle list[ManeuverFireAndMovement::kSlots];
    ASSERT_TRUE(ManeuverFireAndMovement::CollectEnemyCluster(k, list));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(EntityFromHandleValue(list[enemies[i]->ai.m_aiSlot]) != nullptr, i < 3) << i;
    RwV3d centre{0, 0, 0};
    ASSERT_TRUE(ManeuverFireAndMovement::Centroid(list, &centre));
    // (5000 + 5100 + 5200) / 3 is 5100. With the one at 20000 counted in it would be 8825.
    EXPECT_FLOAT_EQ(centre.x, 5100.0f);
    // Without a live enemy the centre is not written.
    EntityHandle none[ManeuverFireAndMovement::kSlots] = {};
    // Values unlike any result, so an overwritten centre would show.
    RwV3d kept{7, 8, 9};
    EXPECT_FALSE(ManeuverFireAndMovement::Centroid(none, &kept));
    EXPECT_EQ(kept.x, 7.0f);
}

TEST_F(FireAndMovementTest, WithoutMembersAScriptPointIsClearedAndDisablingStaysUntilANewManeuver) {
    AIEntity* e = Member({5000, 0, 0});
    Squad* s = e->ai.m_squad;
    ManeuverFireAndMovement* m = Suggest(s);
    // Forcing sets the type's entry in m_forcedTypes, which the maneuver itself clears further
    // down.
    s->ForceManeuver(eManeuverFireAndMovement, 1);
    const RwV3d p{0, 0, 0};
    s->SetFireAndMovementPoint(&p);
    s->SetFireAndMovementExclusionEnemyDistance(200.0f);
    // The joining distance is the exclusion distance plus 500, so 200 gives 700, and it is kept
    // squared for comparing.
    EXPECT_EQ(m->m_joinDistanceSq, 700.0f * 700.0f);
    // Evaluate takes in fitting soldiers before it scores. A running maneuver reaches 15 with a
    // single member, while the score for a new one needed two.
    EXPECT_EQ(m->Evaluate(&s->m_knowledge), 15) << "the soldier joined";
    m->RemoveMember(e);
    // Without this the next Evaluate would take the soldier straight back in.
    e->ai.m_hadTarget = 0;
    // With nobody left the maneuver drops the script's point and its forced flag and tells the
    // script, so it does not stay forced with no members.
    EXPECT_EQ(m->Evaluate(&s->m_knowledge), -1);
    EXPECT_EQ(s->m_forcedTypes[eManeuverFireAndMovement], 0) << "the forced flag goes";
    Drain();
    EXPECT_EQ(CountPrinted("FireAndMovementCleared"), 1);

    m->SetDisabled(1);
    // Disabling works one way: a 0 does not undo it, and the maneuver has to be removed and made
    // anew.
    m->SetDisabled(0);
    EXPECT_EQ(m->m_disabled, 1) << "0 leaves it";
    EXPECT_EQ(m->Evaluate(&s->m_knowledge), -1);
    s->RemoveManeuver(m->m_handle);
    EXPECT_EQ(Suggest(s)->m_disabled, 0) << "a new one starts enabled";
}

TEST_F(FireAndMovementTest, ASwapOfNoMemberDoesNothingAndTheMovingGroupRunsTheAdvance) {
    AIEntity* a = Member({5000, 0, 0});
    ManeuverFireAndMovement* m = Suggest(a->ai.m_squad);
    // Called with both groups empty, where half of the members is zero; nothing may be put into a
    // group.
    m->SwapGroups();
    EXPECT_EQ(m->m_countA + m->m_countB, 0);
    AIEntity* b = Member({5100, 0, 0});
    ASSERT_EQ(m->TryAddMember(a), 1);
    ASSERT_EQ(m->TryAddMember(b), 1);
    const RwV3d p{0, 0, 0};
    m->SetPoint(&p);
    // The first evaluation swaps: a (nearer) holds, b advances on the point.
    Squad* s = a->ai.m_squad;
    // The distances are 5000 and 5100. Half of two is one, so a is the nearer half and holds, and
    // b belongs to the moving group.
    EXPECT_EQ(m->Evaluate(&s->m_knowledge), 15);
    m->Update(&s->m_knowledge, 1.0f);
    EXPECT_EQ(EntityFromHandle(&m->m_groupA[a->ai.m_aiSlot].member), a);
    EXPECT_EQ(EntityFromHandle(&m->m_groupB[b->ai.m_aiSlot].member), b);
    EXPECT_EQ(b->ai.m_currentAction, eActionAdvanceToPoint);
    EXPECT_EQ(b->ai.m_goalPoint.x, 0.0f);
    EXPECT_EQ(a->ai.m_currentAction, eActionIdle) << "nothing to attack: it idles";
    // A holding member may fall back on go-go-go, while a moving one is bound to its advance.
    EXPECT_EQ(m->AllowsGoGoGo(a), 1);
    EXPECT_EQ(m->AllowsGoGoGo(b), 0);
}

// --- The fire-and-movement natives ---

class FireAndMovementNativesTest : public FireAndMovementTest {
protected:
    void SetUp() override {
        FireAndMovementTest::SetUp();
        GodAssetPoolsInit();
        // The native table is global too, so it is saved here before the three functions under
        // test are put in and restored in TearDown.
        m_saved = GetAIManeuverNativeServices();
        AIManeuverNativeServices natives;
        natives.setFireAndMovementPointFromName = AINativeSetFireAndMovementPointFromName;
        natives.clearFireAndMovementPoint = AINativeClearFireAndMovementPoint;
        natives.setFireAndMovementExclusionEnemyDistance = AINativeSetFireAndMovementExclusionEnemyDistance;
        SetAIManeuverNativeServices(natives);
    }
    void TearDown() override {
        SetAIManeuverNativeServices(m_saved);
        FireAndMovementTest::TearDown();
        // The pools go last, after the squads and maneuvers of the base fixture have been shut
        // down.
        GodAssetPoolsShutdown();
    }
    // Calls the table's native as a script would; it leaves no result.
    static void Call(const char* name, std::vector<ScriptCell> args) {
        const ScriptNativeEntry* entry = FindNativeEntry(name);
        ASSERT_TRUE(entry && entry->handler) << name;
        // A value can take more than one cell, so its index is the sum of the widths before it.
        // Widths of 2 and 1, for example, give the offsets 0 and 2 and a total of 3.
        std::vector<std::int8_t> index;
        int at = 0;
        for (int k = 0; k < NativeSignatureValues(entry->arguments); ++k) {
            index.push_back(static_cast<std::int8_t>(at));
            at += NativeSignatureWidth(entry->arguments, k);
        }
        // Checked before the stack pointer is touched, so a wrong count leaves the machine as it
        // was.
        ASSERT_EQ(at, static_cast<int>(args.size())) << name;
        // The record points into the local index list and may be used only during this call.
        const ScriptNativeRecord record{name, 0, at, 0, entry->handler, index.data()};
        // The stack pointer will stand one cell behind the arguments, and this gives it a cell to
        // point at. It must come before data() is taken, since growing the vector can move it.
        args.push_back(0);
        ScriptCell* saved = ScriptVM::sp;
        ScriptVM::sp = args.data() + at;
        entry->handler(0, &record);
        // The native pops what it was given: the pointer starts behind the last cell and must end
        // at the first.
        EXPECT_EQ(ScriptVM::sp, args.data()) << name << " takes its arguments";
        ScriptVM::sp = saved;
    }
    // A name travels as two cells, its first and second half, followed by the side.
    static std::vector<ScriptCell> Name(GodID id, int side) {
        return {static_cast<ScriptCell>(id.first), static_cast<ScriptCell>(id.second), IntToCell(side)};
    }
    AIManeuverNativeServices m_saved;
};

TEST_F(FireAndMovementNativesTest, TheSidesSquadTakesThePointAndTheDistanceAndAnUnknownNameClearsThePoint) {
    AIEntity* e = Member({5000, 0, 0}, 2);
    Squad* s = e->ai.m_squad;
    ManeuverFireAndMovement* m = Suggest(s);
    const GodID spot = GodKey("Level+Points+Advance");
    // The name is requested first, and the record written below is then read into the pools, so
    // the natives can find the point by its name.
    GodAssetRequest(spot, GodNamedPoint::kType, nullptr, nullptr, nullptr);
    // The first three rows are an unturned frame and the fourth is the place, so 300 is the z that
    // the maneuver must take over.
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 20, 300}};
    const GodBytes bytes = GodWriteRecords({GodRecordTree(spot, GodBodies::NamedPoint(rows))});
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    ASSERT_TRUE(GodReadRecordHeader(stream, &header));
    GodAssetReadRecords(stream, header);

    // The call must do nothing when the side has no squad; the soldier's squad is that of side 2.
    Call("SetFireAndMovementPointFromName", Name(spot, 1));
    EXPECT_EQ(m->m_hasPoint, 0) << "side 1 has no squad";
    Call("SetFireAndMovementPointFromName", Name(spot, 2));
    EXPECT_EQ(m->m_hasPoint, 1);
    EXPECT_EQ(m->m_point.z, 300.0f);
    Call("SetFireAndMovementExclusionEnemyDistance", {FloatToCell(250.0f), IntToCell(2)});
    // 250 squared is 62500, and the joining distance follows as 250 + 500 = 750.
    EXPECT_EQ(m->m_exclusionDistanceSq, 62500.0f);
    EXPECT_EQ(m->m_joinDistance, 750.0f);
    Call("ClearFireAndMovementPoint", {IntToCell(2)});
    EXPECT_EQ(m->m_hasPoint, 0);
    // The point is set once more, so that the 0 below is the work of the unknown name and not of
    // the clearing before it.
    Call("SetFireAndMovementPointFromName", Name(spot, 2));
    Call("SetFireAndMovementPointFromName", Name(GodKey("Level+Points+Nowhere"), 2));
    EXPECT_EQ(m->m_hasPoint, 0) << "an unknown name clears it";
}

}  // namespace
