// A level's GLOBAL.DFF, written in the command-stream tool's text form,
// replayed from the disc into live level objects, events and resources.

#include "cmdstream/command_stream_script.h"
#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/delete_events.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/resource_registry.h"
#include "framework/run_state.h"
#include "framework/system_commands.h"
#include "god/god_database.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_stream.h"
#include "script/image/script_blobs.h"
#include "script/image/script_resources.h"
#include "scriptasm/script_assembler.h"
#include "script/image/script_resource_handler.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A light: an intensity and a placement; it switches on when the event
// its attributes name arrives, and goes when the level is torn down.
class TestLight : public CBehavior, public CEventHandler {
public:
    // The frame must exist before HandleAttributes runs, because a placement attribute is written
    // straight into it. The destructor lowers the same count, so live falls to 0 when the lights
    // are destroyed, not when they are merely gone from the registry.
    TestLight() : frame(RwFrameCreate()) {
        ++live;
        // TearDown destroys whatever is still linked to this event, so this link lets it reach a
        // light that a test left behind.
        Link(DeleteEventHandlerEvent());
    }
    ~TestLight() override {
        --live;
        RwFrameDestroy(frame);
        UnlinkAll(m_switch);
        m_switch.Unregister();
    }
    void HandleAttributes(const AttributePacket& packet) override {
        for (AttributeIterator it(packet, "TestLight"); !it.AtEnd(); it.Next()) {
            if (it.Id() == 1) intensity = it.ReadFloat();
            // The IsBound test keeps the first event name: a second packet with id 2 would
            // otherwise register m_switch again and link the light twice.
            if (it.Id() == 2 && it.ReadString() && !m_switch.IsBound()) {
                m_switch.Register(it.ReadString(), nullptr);
                Link(m_switch);
            }
        }
        // A second walk is needed because an id has meaning only within its section: id 1 is the
        // intensity under TestLight but the placement under the system section.
        for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next())
            if (it.Id() == kAttrPlacementMatrix) placed = SetFrameMatrixFromAttribute(frame, it);
    }
    // The light is linked to the delete event as well as to its switch, so the message is checked
    // before it counts as a switch-on.
    void HandleEvents(const CEventMessage& message) override {
        if (m_switch.Is(message)) on = true;
    }

    static inline int live = 0;
    float intensity = 0;
    bool on = false;
    bool placed = false;
    RwFrame* frame;

private:
    CEvent m_switch;
};

// Counts the framework's running ticks.
class TestCounter : public CBehavior, public CEventHandler {
public:
    TestCounter() {
        m_tick.Register("iMsgRunningTick", "RwUInt32");
        Link(m_tick, "RwUInt32");
    }
    ~TestCounter() override {
        UnlinkAll(m_tick);
        m_tick.Unregister();
    }
    // The message needs no check, since m_tick is the one event this class links to.
    void HandleEvents(const CEventMessage&) override { ++ticks; }
    int ticks = 0;

private:
    CEvent m_tick;
};

// Registration happens during static initialisation, before a test body runs. The && stops at the
// first failure, and SetUp asserts the result, so a refused class shows up there and not as a
// missing instance.
const bool kRegistered =
    RegisterBehaviorClassOf<TestLight>("TestLight", 192) && RegisterBehaviorClassOf<TestCounter>("TestCounter", 64);

// The order matters: both lights must exist and be linked before the event line fires, and the
// attributes line needs its instance already created.
const char* const kGlobalDff = R"(# the global part of a small level
clear-level
stop-system
frozen-mode
preallocate TestLight 2 TestCounter 1 PathNode 40
create 0.0.1.1 TestLight 1=f32:0.5 2=str:iMsgLightsOn [CSystemCommands] 1=pos:10,20,30
create 0.0.1.2 TestLight 1=f32:0.25 2=str:iMsgLightsOn
create 0.0.1.3 PathNode
create persistent 0.0.2.1 TestCounter
attributes 0.0.1.2 [TestLight] 1=f32:0.75 [Elsewhere] 1=f32:9
load-resource 0.0.9.1 data drID_TaviScriptFile SCRIPTS\DATA.BIN
load-streamed 0.0.9.2 path rwID_SPLINE SPLINE.BIN keep
ignored 17 18
discard 24
event iMsgLightsOn
start-system
running-mode
)";

TestLight* Light(std::uint32_t n) {
    return dynamic_cast<TestLight*>(InstanceRegistryFind(InstanceId{{0, 0, 1, n}}));
}

class GlobalDffTest : public ::testing::Test {
protected:
    // The data files come before the stream: the builder is given the disc root, and the stream it
    // returns is then written to that disc as the level file. SPLINE.BIN has no bytes, yet its id
    // is still expected to be registered.
    void SetUp() override {
        ASSERT_TRUE(kRegistered);
        (void)ScriptResourceHandler();  // the script's handler, as the game names it
        ScriptResourcesStart();
        FrameworkStart(512, 448, 32);
        ClearLoadSequenceFlags();
        PendingLoadSteps = 0;
        scriptasm::Output script;
        std::string asmError;
        ASSERT_TRUE(scriptasm::Assemble("blob datafile id=0x11223344\nstate 0\n", script, asmError)) << asmError;
        const std::vector<std::uint8_t>& data = script.bytes;
        disc.Write("SCRIPTS/DATA.BIN", std::vector<unsigned char>(data.begin(), data.end()));
        disc.Write("SPLINE.BIN", std::vector<unsigned char>{});
        CmdBytes stream;
        std::string error;
        ASSERT_TRUE(BuildCommandStreamFromScript(kGlobalDff, disc.Root(), stream, error)) << error;
        disc.Write("LEVELS/MP_1/GLOBAL.DFF", std::vector<unsigned char>(stream.begin(), stream.end()));
    }
    void TearDown() override {
        InstanceRegistryClear();
        DeleteEventHandlerEvent().DestroyLinkedHandlers();
        ReleaseAllResources();
        FrameworkStop();
        ScriptResourcesStop();
        ClearLoadSequenceFlags();
        PendingLoadSteps = 0;
    }

    // The ASSERT returns from this helper alone, so after a failed open the caller still goes on
    // to its own checks.
    void ReplayFile(const char* name) {
        RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
        ASSERT_NE(s, nullptr);
        DispatchSystemCommands(s);
        RwStreamClose(s, nullptr);
    }

    TempDisc disc;
};

TEST_F(GlobalDffTest, ReplaysIntoLiveObjectsEventsAndResources) {
    ReplayFile("cdrom0:\\LEVELS\\MP_1\\GLOBAL.DFF;1");

    ASSERT_EQ(InstanceRegistryCount(), 3) << "two lights and the counter; path nodes are never created";
    ASSERT_EQ(InstanceBlockCount(), 1);
    TestLight* a = Light(1);
    TestLight* b = Light(2);
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->intensity, 0.5f);
    EXPECT_FLOAT_EQ(b->intensity, 0.75f) << "the later attribute packet reached the instance";
    EXPECT_TRUE(a->placed);
    EXPECT_FALSE(b->placed);
    const RwMatrix* m = RwFrameGetLTM(a->frame);
    EXPECT_FLOAT_EQ(m->pos.x, 10.0f);
    EXPECT_FLOAT_EQ(m->pos.z, 30.0f);
    EXPECT_FLOAT_EQ(m->right.x, 1.0f);
    EXPECT_TRUE(a->on && b->on) << "the stream's event reached both lights";
    EXPECT_TRUE(InstanceBlockContains(a) && InstanceBlockContains(b));

    EXPECT_NE(FindScriptDataFile(0x11223344), nullptr) << "the script data file from the disc";
    EXPECT_NE(ResourceFindById(ResourceId{{0, 0, 9, 2}}, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(PendingLoadSteps, 0) << "the clear-level step was given back by the start command";
    EXPECT_EQ(LevelStarted, 1);
    EXPECT_TRUE(FrameworkTickingEnabled());

    auto* counter = dynamic_cast<TestCounter*>(InstanceRegistryFind(InstanceId{{0, 0, 2, 1}}));
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->IsPersistent());
    FrameworkTick();
    FrameworkTick();
    EXPECT_EQ(counter->ticks, 2);

    // The next level's streams tear the old objects down.
    Replay(CommandStreamWriter().DeleteAllInstances());
    EXPECT_EQ(TestLight::live, 0);
    EXPECT_EQ(InstanceRegistryCount(), 1) << "the persistent counter stays";
    Replay(CommandStreamWriter().ClearLevel());
    EXPECT_EQ(InstanceRegistryCount(), 0);
    EXPECT_EQ(ResourceRecordCount(), 0) << "kept resources go with the level";
}

TEST_F(GlobalDffTest, ATruncatedCopyLoadsWhatItHoldsAndStops) {
    CmdBytes stream;
    std::string error;
    ASSERT_TRUE(BuildCommandStreamFromScript(kGlobalDff, disc.Root(), stream, error)) << error;
    // Cut inside the second light's create command.
    std::string text(stream.begin(), stream.end());
    // The nested searches find the third occurrence of the name: the first is in the preallocate
    // command, the second in the first light's create. The string is built from iterators, so zero
    // bytes in the binary stream do not end it early. The copy stops just before this offset, so
    // the second create loses its class name.
    std::size_t second = text.find("TestLight", text.find("TestLight", text.find("TestLight") + 1) + 1);
    ASSERT_NE(second, std::string::npos);
    disc.Write("CUT.DFF", std::vector<unsigned char>(stream.begin(), stream.begin() + static_cast<long>(second)));
    LogCapture capture;
    ReplayFile("CUT.DFF");
    EXPECT_EQ(InstanceRegistryCount(), 1);
    EXPECT_NE(Light(1), nullptr);
    // The event line comes after the cut, so the light exists but was never switched on.
    EXPECT_FALSE(Light(1)->on);
    EXPECT_TRUE(capture.Contains("cut short")) << capture.Text();
    EXPECT_EQ(PendingLoadSteps, 1) << "the start command never came: the load stays held";
}

}  // namespace
