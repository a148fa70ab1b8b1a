/*
 * Replays byte streams of chunks built with CommandStreamWriter and checks which handlers ran,
 * what was logged and how the run state changed. The fixture starts the framework for each test
 * and registers one probe under two ids; the probe notes each header it gets in a shared list. The
 * first tests cover dispatch and the bounds of a chunk, and the later ones replay system commands
 * and watch ticks, load steps, instance creation, reset and render events. The list, the read size
 * and the load counters are globals, so they are set back before each test.
 */
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/delete_events.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/render_events.h"
#include "framework/run_state.h"
#include "framework/system_commands.h"
#include "god/god_database.h"
#include "support/framework_fixture.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using Log = std::vector<std::string>;

// Records the payload sizes it is handed and reads `take` bytes of each
// (all of it when take is negative).
Log g_seen;
int g_take = -1;
// The header is noted before the read, so a chunk whose payload is cut short still shows up, with
// its declared length rather than the bytes it really has.
void Probe(const RwChunkHeaderInfo* header, RwStream* stream) {
    g_seen.push_back(std::to_string(header->type) + ":" + std::to_string(header->length));
    std::uint32_t n = g_take < 0 ? header->length : static_cast<std::uint32_t>(g_take);
    std::vector<std::uint8_t> buffer(n);
    RwStreamRead(stream, buffer.data(), n);
}

class CommandStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameworkStart(512, 448, 32);
        PendingLoadSteps = 0;
        ClearLoadSequenceFlags();
        g_seen.clear();
        g_take = -1;
        // Both ids share one probe; the id in front of each entry tells them apart.
        SystemCommandRegister(1000, Probe);
        SystemCommandRegister(1001, Probe);
    }
    void TearDown() override {
        SystemCommandUnregister(1000);
        SystemCommandUnregister(1001);
        // The creation test leaves its two instances in the registry and has no cleanup of its
        // own, so they are dropped here, before the framework stops.
        InstanceRegistryClear();
        FrameworkStop();
        PendingLoadSteps = 0;
        ClearLoadSequenceFlags();
    }
    CmdBytes Payload(std::size_t n) { return CmdBytes(n, 0xAB); }
};

// Chunk 999 has no handler, so its six bytes must be stepped over exactly for the header of 1000
// to be found. The list is not cleared before the empty replay, so a size still at 1 shows that
// nothing was added.
TEST_F(CommandStreamTest, ChunksWithoutAHandlerAreSkippedWhole) {
    Replay(CommandStreamWriter().Chunk(999, Payload(6)).Chunk(1000, Payload(3)));
    EXPECT_EQ(g_seen, (Log{"1000:3"}));
    Replay(CmdBytes{});
    EXPECT_EQ(g_seen.size(), 1u) << "an empty file dispatches nothing";
    EXPECT_FALSE(SystemCommandRegister(1000, Probe)) << "the first registration of an id stays";
}

TEST_F(CommandStreamTest, TruncatedAndCorruptedStreamsStopWithALogLine) {
    const struct {
        const char* what;
        CmdBytes stream;
        Log seen;
        const char* logged;
    } cases[] = {
        {"a header cut short",
         [] {
             CmdBytes b = CommandStreamWriter().Chunk(1000, {1, 2}).Bytes();
             CmdBytes more = CommandStreamWriter().Chunk(1001, {}).Bytes();
             // Only 7 bytes of the second chunk are kept, less than a whole header. Chunk 1000 is
             // dispatched and the replay stops inside the header of 1001.
             b.insert(b.end(), more.begin(), more.begin() + 7);
             return b;
         }(),
         {"1000:2"},
         "truncated chunk header"},
        {"a skipped payload past the end",
         CommandStreamWriter().Chunk(1000, {}).ChunkWithSize(999, 400, {1, 2, 3}).Chunk(1001, {}).Bytes(),
         {"1000:0"},
         "runs past the end"},
        {"a handled payload past the end",
         CommandStreamWriter().ChunkWithSize(1000, 4000, {1, 2, 3}).Chunk(1001, {}).Bytes(),
         {"1000:4000"},
         "runs past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        // Two cases expect the same text, so each pass gets a capture of its own and cannot pass
        // on a line logged by the case before it.
        LogCapture capture;
        Replay(c.stream);
        EXPECT_EQ(g_seen, c.seen);
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
}

// Covers both ways a handler can miss the end of its payload. Reading 4 of 10 bytes leaves 6,
// which the replay must skip to land on the next header. Reading too much cannot be repaired that
// way, so the replay ends.
TEST_F(CommandStreamTest, HandlersAreHeldToTheirPayload) {
    CommandStreamWriter w;
    w.Chunk(1000, Payload(10)).Chunk(1001, {});
    g_take = 4;
    Replay(w);
    EXPECT_EQ(g_seen, (Log{"1000:10", "1001:0"})) << "what a handler leaves unread is skipped";
    g_seen.clear();
    g_take = 20;
    LogCapture capture;
    // Taking 20 bytes from a payload of 10 eats 10 bytes of the next chunk, which gives the number
    // in the log line. The second payload is there so that those bytes exist.
    Replay(CommandStreamWriter().Chunk(1000, Payload(10)).Chunk(1001, Payload(12)));
    EXPECT_EQ(g_seen, (Log{"1000:10"})) << "a handler that read past its payload ends the replay";
    EXPECT_TRUE(capture.Contains("read 10 bytes past its payload"));
}

TEST_F(CommandStreamTest, TheIgnoredPairAndTheDiscardConsumeTheirPayload) {
    Replay(CommandStreamWriter().IgnoredPair(1, 2).Chunk(1000, {}).Discard(Payload(100)).Chunk(1001, {}));
    EXPECT_EQ(g_seen, (Log{"1000:0", "1001:0"}));
    g_seen.clear();
    LogCapture capture;
    // The declared size is almost 4 GiB with no bytes behind it, so a discard that allocated a
    // buffer of the declared size would show up here.
    Replay(CommandStreamWriter().ChunkWithSize(2047, 0xFFFFFFF0u, {}).Chunk(1000, {}));
    EXPECT_TRUE(g_seen.empty()) << "a discard past the end is not buffered, and ends the replay";
    EXPECT_TRUE(capture.Contains("runs past the end"));
    Replay(CommandStreamWriter().Chunk(1818, {1, 2, 3, 4}).Chunk(1000, {}));
    EXPECT_EQ(g_seen, (Log{"1000:0"})) << "a short pair is skipped whole";
}

TEST_F(CommandStreamTest, TheFrameworkTicksOnlyBetweenStartAndStop) {
    std::vector<std::string> log;
    Recorder pre("pre", &log), tick("tick", &log), post("post", &log);
    pre.LinkTo(FrameworkEventHandle(eFwRunningPreTick));
    tick.LinkTo(FrameworkEventHandle(eFwRunningTick));
    post.LinkTo(FrameworkEventHandle(eFwRunningPostTick));
    int deaths = 0;
    struct Doomed : CEventHandler {
        int* deaths;
        explicit Doomed(int* d) : deaths(d) {}
        ~Doomed() override { ++*deaths; }
        void HandleEvents(const CEventMessage&) override {}
    };
    // Nobody keeps the pointer: the link to the deletion event is the only way the handler gets
    // destroyed. It has to live on the heap, and it must die before the local counter it points to
    // goes out of scope.
    auto doom = [&] {
        auto* d = new (std::nothrow) Doomed(&deaths);
        d->Link(DeleteEntityEvent());
    };

    doom();
    FrameworkTick();
    EXPECT_TRUE(log.empty()) << "before the first start command nothing ticks";
    EXPECT_EQ(deaths, 0) << "not even the deferred deletions";

    Replay(CommandStreamWriter().StartSystem());
    // Read before the first running tick. The tick event carries the value from before the
    // increment, so two ticks send counter and counter + 1.
    std::uint32_t counter = FrameworkTickCounter();
    FrameworkTick();
    FrameworkTick();
    EXPECT_EQ(log, (Log{"pre", "tick", "post", "pre", "tick", "post"}));
    EXPECT_EQ(tick.data, (std::vector<std::uintptr_t>{counter, counter + 1}));
    EXPECT_EQ(deaths, 1) << "deferred deletions run after the post-tick";

    log.clear();
    doom();
    Replay(CommandStreamWriter().FrozenMode());
    FrameworkTick();
    EXPECT_TRUE(log.empty()) << "frozen mode sends no tick events";
    EXPECT_EQ(deaths, 2) << "but still destroys the deferred handlers";
    // Running mode is restored before the stop, so the empty log below is due to the stop command
    // and not to a leftover frozen mode.
    Replay(CommandStreamWriter().RunningMode().StopSystem());
    FrameworkTick();
    EXPECT_TRUE(log.empty());
    // Four ticks follow the reading of the counter, two running, one frozen and one after the
    // stop, yet it grows by only three.
    EXPECT_EQ(FrameworkTickCounter(), counter + 3);
}

TEST_F(CommandStreamTest, ClearLevelHoldsALoadStepThatTheStartCommandGivesBack) {
    // Starting from 3 instead of 0 shows that the commands add and take away one step (3, 4, 3)
    // and do not overwrite the count.
    PendingLoadSteps = 3;
    Replay(CommandStreamWriter().ClearLevel());
    EXPECT_EQ(PendingLoadSteps, 4);
    EXPECT_EQ(LevelStarted, 0);
    Replay(CommandStreamWriter().StartSystem());
    EXPECT_EQ(PendingLoadSteps, 3);
    EXPECT_EQ(LevelStarted, 1);
    EXPECT_TRUE(FrameworkSystemStarted());
}

struct Announced : CBehavior, CEventHandler {
    void HandleEvents(const CEventMessage&) override {}
};
// Runs during static initialization, before any test body; the result is kept so that the test can
// assert it.
const bool kAnnouncedRegistered = RegisterBehaviorClassOf<Announced>("Announced", 64);

TEST_F(CommandStreamTest, CreatingWhileStartedResendsTheStartEvent) {
    ASSERT_TRUE(kAnnouncedRegistered);
    std::vector<std::string> log;
    Recorder listener("start", &log);
    listener.LinkTo(FrameworkEventHandle(eFwStartSystem));
    // The ids differ only in their last part, which is enough to make the two instances distinct.
    auto create = [](std::uint32_t n) {
        return AttributePacketWriter().Section("Announced").InstanceId({0, 0, 0, n}).Bytes();
    };
    Replay(CommandStreamWriter().CreateInstance(false, create(1)));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(LoadStageRunEvents, 0);
    Replay(CommandStreamWriter().StartSystem().CreateInstance(false, create(2)));
    EXPECT_EQ(log, (Log{"start", "start"})) << "once for 1803, once for the creation";
    EXPECT_EQ(LoadStageRunEvents, 1) << "the load sequence resends its start events";
    Replay(CommandStreamWriter().StopSystem());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CommandStreamTest, ResetBeforeTheLevelRunsSweepsWithoutTheLists) {
    int deaths = 0;
    struct Swept : CEventHandler {
        int* deaths;
        explicit Swept(int* d) : deaths(d) {}
        ~Swept() override { ++*deaths; }
        void HandleEvents(const CEventMessage&) override {}
    };
    auto* s = new (std::nothrow) Swept(&deaths);
    s->Link(DeleteEventHandlerEvent());
    // Forced to zero to select the case under test: the reset must still destroy, exactly once, a
    // handler linked to the deletion event.
    LevelRunning = 0;
    Replay(CommandStreamWriter().Reset());
    EXPECT_EQ(deaths, 1);
}

TEST_F(CommandStreamTest, RenderEventsReachTheirHandlersWithTheMainCamera) {
    // A made-up address that must not be dereferenced. The recorders only store it as a number,
    // which is compared below.
    auto* camera = reinterpret_cast<RwCamera*>(std::uintptr_t{0x1000});
    RwCamera* previous = GetMainCamera();
    SetMainCamera(camera);
    std::vector<std::string> log;
    CEvent doRender, preShow;
    // Records are shared by name, so listeners linked through these local handles are reached by
    // the events that SendRenderEvents sends.
    doRender.Register(kMsgDoRender, "RwCamera*");
    preShow.Register(kMsgPreShowRaster, "RwCamera*");
    Recorder show("show", &log), render1("render 1", &log), render2("render 2", &log);
    // Priority orders handlers within one event only. This one has 0xFFFF and still runs last,
    // because its event is sent after the render event.
    show.LinkTo(preShow, 0xFFFF);
    render1.LinkTo(doRender);
    render2.LinkTo(doRender, kEventPriorityDefault, "RwCamera*");

    SendRenderEvents();
    EXPECT_TRUE(log.empty()) << "no render events before the start command";
    Replay(CommandStreamWriter().StartSystem());
    SendRenderEvents();
    EXPECT_EQ(log, (Log{"render 2", "render 1", "show"})) << "the raster event comes after every render listener";
    EXPECT_EQ(show.data, (std::vector<std::uintptr_t>{0x1000}));
    EXPECT_EQ(render1.data, (std::vector<std::uintptr_t>{0x1000}));
    Replay(CommandStreamWriter().StopSystem());
    SendRenderEvents();
    EXPECT_EQ(log.size(), 3u) << "none after the stop command";

    // The links go before the registrations, since a record that still has links outlives its last
    // Unregister.
    show.UnlinkAll(preShow);
    render1.UnlinkAll(doRender);
    render2.UnlinkAll(doRender);
    doRender.Unregister();
    preShow.Unregister();
    SetMainCamera(previous);
}

}  // namespace
