// A small level of level objects, written as its command stream carries it:
// a box trigger with lists for the level's script, a play-sound trigger,
// the sound, shell and pool-size objects and a spline path over a spline
// resource. A test player walks through the box and into the sound
// trigger while the proximity system runs.

#include "levelobjects/level_object_fixture.h"

#include "framework/behavior_registry.h"
#include "framework/instance_registry.h"
#include "framework/resource_registry.h"
#include "levelobjects/level/cpool_sizes.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_frame.h"
#include "rwwriter/object_writers.h"
#include "support/framework_fixture.h"
#include "world/proximity/proximity.h"

#include <algorithm>

namespace {

// Writes a small level as a command stream, replays it and checks the result, first at rest and
// then with a player moving through it. TestLevel only builds the stream; objects exist once a
// test has called Replay. This id ties the spline resource to the path that refers to it. The
// sound and shell objects leave their settings in shared recorders, which the fixture resets
// around each test, and trigger messages are read through Delivered, which empties as it is read.
constexpr CmdId16 kSplineResource{0x51, 0, 0, 1};

CommandStreamWriter TestLevel() {
    CommandStreamWriter w;
    // One of each class is announced, matching the seven instances below. The first test compares
    // the resulting block with the sum of these class sizes.
    w.Preallocate({{"Trigger", 1},
                   {"PlaySoundTrigger", 1},
                   {"CSoundBankSelector", 1},
                   {"CGlobalSounds", 1},
                   {"CShellBehaviorClass", 1},
                   {"CPoolSizes", 1},
                   {"SplinePath", 1}});
    rwwriter::SplineDesc spline;
    spline.name = "patrol";
    spline.points = {{0, 0, 0}, {500, 0, 0}, {500, 0, 500}};
    ResourceHeaderSpec header;
    header.name = "patrol";
    header.id = kSplineResource;
    header.type = rwwriter::kSplineResourceTypeName;
    // The resource goes into the stream ahead of the SplinePath instance that names it.
    w.LoadResourceStreamed(header, rwwriter::SplineResourceBytes(spline));
    LevelObjectWriter box("Trigger", {0x50, 0, 0, 1});
    // List 0 is delivered on entering and list 1 on leaving; the parameters 1 and 2 tell them
    // apart in the log.
    box.At(1000, 0, 0).Volume(2, 100, 100, 100).MessageList(0, {{kMsgEnter, 1}}).MessageList(1, {{kMsgLeave, 2}});
    w.CreateInstance(false, box.Bytes());
    LevelObjectWriter sound("PlaySoundTrigger", {0x50, 0, 0, 2});
    sound.At(3000, 0, 0).Volume(0, 50, 0, 0).OwnId(2, {0xA1, 0xA2});
    w.CreateInstance(false, sound.Bytes());
    w.CreateInstance(false, LevelObjectWriter("CSoundBankSelector", {0x50, 0, 0, 3})
                                .Own(0, SoundBankListPayload({{{0xB, 1}, 0, 4}}))
                                .Bytes());
    w.CreateInstance(false, LevelObjectWriter("CGlobalSounds", {0x50, 0, 0, 4}).OwnU32(122, 6).Bytes());
    w.CreateInstance(false, LevelObjectWriter("CShellBehaviorClass", {0x50, 0, 0, 5}).OwnFloat(88, 3.0f).Bytes());
    w.CreateInstance(false, LevelObjectWriter("CPoolSizes", {0x50, 0, 0, 6}).OwnU32(7, 40).Bytes());
    w.CreateInstance(false, LevelObjectWriter("SplinePath", {0x50, 0, 0, 7}).OwnU32(1, 1).SplineResource(kSplineResource).Bytes());
    return w;
}

class TestLevelTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // Blocks left from earlier work are freed first, so the current block the test measures is
        // the one its own stream makes.
        FreeInstanceBlocks();
        RecordingSound().Reset();
        RecordingShell().Reset();
    }
    void TearDown() override {
        RecordingSound().Reset();
        RecordingShell().Reset();
        ReleaseAllResources();
        LevelObjectTest::TearDown();
    }
    // The last word of the id is the object's number in TestLevel, 1 to 7. The result is a base
    // pointer, so callers cast it to the class they expect.
    static CBehavior* Object(std::uint32_t n) { return InstanceRegistryFind(InstanceId{{0x50, 0, 0, n}}); }
};

TEST_F(TestLevelTest, TheStreamCreatesEveryObjectByClassName) {
    Replay(TestLevel());
    EXPECT_EQ(InstanceRegistryCount(), 7);
    const char* classes[] = {"Trigger", "PlaySoundTrigger", "CSoundBankSelector", "CGlobalSounds",
                             "CShellBehaviorClass", "CPoolSizes", "SplinePath"};
    std::uint64_t sum = 0;
    for (const char* name : classes) sum += BehaviorClassSize(name);
    EXPECT_EQ(CurrentInstanceBlock()->end - CurrentInstanceBlock()->start, static_cast<std::ptrdiff_t>(sum))
        << "the block is what the classes registered";
    EXPECT_EQ(CurrentInstanceBlock()->handedOut, 7);
    auto* path = dynamic_cast<SplinePath*>(Object(7));
    ASSERT_NE(path, nullptr);
    // The points form two legs of 500, hence 1000; the wide margin allows for a curve whose length
    // differs from that of the straight legs.
    EXPECT_NEAR(path->Length(), 1000.0f, 120.0f);
    EXPECT_EQ(path->EndModeOf(), 1u);
    EXPECT_EQ(SplinePath::AtIndex(path->Index()), path);
    EXPECT_EQ(dynamic_cast<CPoolSizes*>(Object(6))->Counts()[6], 33);
    EXPECT_EQ(RecordingSound().VoiceCategoryEntry(8)[0], 6);
    EXPECT_FLOAT_EQ(RecordingShell().Display().consoleTypingDelay, 3.0f);
}

TEST_F(TestLevelTest, APlayerWalkingThroughTheBoxDeliversItsListsAndTheSoundPlays) {
    Replay(TestLevel());
    // This runs after the replay, when the triggers exist, and before the first step.
    ProximityActivateAll();
    KindEntity* player = KindEntity::Create(0x11);
    ASSERT_NE(player, nullptr);
    RwFrame* frame = RwFrameCreate();
    player->m_rootFrameRef.Set(frame);
    auto walkTo = [&](float x) {
        const RwV3d p{x, 0, 0};
        // Replace makes x an absolute position; otherwise each step would add to the last one.
        // Moving the frame is not enough, so the proximity update is run by hand straight after.
        RwFrameTranslate(frame, &p, rwCOMBINEREPLACE);
        ProximityUpdateEntity(player, &player->m_proximity);
    };
    walkTo(0);
    EXPECT_TRUE(Delivered().empty());
    walkTo(1000);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Enter(1)->all"}));
    // This is 50 from the box's centre and still inside, so a second update must not repeat the
    // enter list.
    walkTo(1050);
    EXPECT_TRUE(Delivered().empty()) << "still inside";
    walkTo(2000);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Leave(2)->all"}));
    // The log is cleared so that only what the last step plays is compared. The ids a1,a2 are the
    // pair given to the sound trigger in attribute 2.
    RecordingSound().log.clear();
    walkTo(3000);
    EXPECT_EQ(RecordingSound().log, (std::vector<std::string>{"play a1,a2 at 3000,0,0 fade 0"}));
    // The player lets go of the frame before it is destroyed, so it is not left pointing at a
    // freed one.
    player->m_rootFrameRef.Set(nullptr);
    RwFrameDestroy(frame);
}

}  // namespace
