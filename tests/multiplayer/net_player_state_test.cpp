// Player-state replication: the local record's change test and heartbeat,
// the firing latch, and the remote record's smoothing.

#include "session_fixture.h"

#include "framework/level_sections.h"
#include "multiplayer/net_state_source.h"

#include <cmath>

namespace {

// A local avatar the test moves.
class TestAvatar final : public cNetLocalAvatar {
public:
    void sample(std::int32_t) override { ++samples; }
    const RwV3d& getPosition() override { return position; }
    const RwV3d& getVelocity() override { return velocity; }
    float getHeading() override { return heading; }
    float getPitch() override { return pitch; }
    // Apart from isFiring(), the getters from here on return constants, so only position,
    // velocity, heading, pitch and firing can make the record see a change.
    int getStanceCode() override { return 0; }
    int getWeapon() override { return 3; }
    bool isFiring() override { return firing; }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return false; }
    bool isGrenadeInHand() override { return false; }
    bool isInState1() override { return false; }
    bool isOnLadder() override { return false; }
    bool isReloading() override { return false; }
    bool isOnFoot() override { return true; }
    void onBulletHit(const void*) override {}
    void setPlayerIndex(int index) override { player = index; }

    RwV3d position{10, 0, 10};
    RwV3d velocity{};
    float heading = 0;
    float pitch = 0;
    bool firing = false;
    int samples = 0;
    // Neither attaching, which gives 0, nor detaching, which gives -1, leaves this value, so a
    // test can tell that setPlayerIndex() was called.
    int player = -2;
};

class Replication : public SessionTest {
protected:
    // One frame of the host: records, then the messenger's sends; the id 0
    // messages it sent this frame.
    int Frame() {
        AdvanceMs(0);
        ClockSourceAdvance(kBusCyclesPerFrame);
        const std::uint32_t before = game.packetEngine()->queueLength(0);
        const auto now = static_cast<std::int32_t>(GetNetTimeMs());
        // The record is updated before the messenger, so a change sampled in this frame can go out
        // in the same frame. In the other order it would wait for the next one.
        GetNetPlayerState(0).update(now);
        session().messenger()->update(now);
        // Counts by the growth of the queue, so messages already waiting in it from earlier frames
        // don't matter.
        return static_cast<int>(game.packetEngine()->queueLength(0) - before);
    }
    // A remote update of player 2 arriving now.
    void Receive(RwV3d position, float heading = 0, RwV3d velocity = {}) {
        cNetPlayerState& r = GetNetPlayerState(2);
        // A throwaway record plays the remote side: its own message packs the fields, so the test
        // follows the real layout without knowing it. Fields not set here go out with their
        // defaults.
        cNetPlayerState sender;
        sender.position = position;
        sender.velocity = velocity;
        sender.heading = heading;
        cNetMessage* m = sender.message(1);
        std::uint8_t bytes[64] = {};
        cBitStream w(bytes, sizeof bytes);
        // The id comes first because the dispatcher reads it to find the row before the body is
        // unpacked.
        w.WriteRanged(0, 0, kGameMessageIdMax);
        m->pack(w);
        cBitStream s(bytes, sizeof bytes);
        // Each call uses a higher sequence, starting at 1, because a repeated one would be dropped
        // as stale.
        DispatchGameMessage(++stamp, 2, s);
        (void)r;
    }
    std::uint32_t stamp = 0;
};

}  // namespace

TEST_F(Replication, StandingStillSendsAHeartbeatStrictlyPast500Ms) {
    host(0b11);
    TestAvatar avatar;
    session().setLocalAvatar(&avatar);
    EXPECT_EQ(avatar.player, 0) << "attached with the record's index";
    for (int i = 0; i < 40; ++i) Frame();  // the first samples settle
    int sent = 0;
    int frames = 0;
    int firstGap = -1;
    // If a send falls on every 31st frame, a window of 62 holds exactly two wherever the settling
    // frames ended, so the count doesn't depend on the phase.
    for (; frames < 62; ++frames) {
        const int n = Frame();
        sent += n;
        if (n && firstGap < 0) firstGap = frames;
    }
    EXPECT_EQ(sent, 2) << "one a heartbeat, 62 frames";
    EXPECT_GT(avatar.samples, 0);
    session().setLocalAvatar(nullptr);
    // Detaching passes -1 to the avatar. It must happen while the avatar, a local variable, is
    // still alive.
    EXPECT_EQ(avatar.player, -1) << "detached";
}

TEST_F(Replication, AOneFrameShotArrivesWithBitZeroClearedOnlyAfterASend) {
    host(0b11);
    TestAvatar avatar;
    session().setLocalAvatar(&avatar);
    for (int i = 0; i < 40; ++i) Frame();
    cNetPlayerState& r = GetNetPlayerState(0);
    avatar.firing = true;
    Frame();
    // The avatar fires for a single sampled frame. The record has to hold the bit by itself from
    // here on, since later samples report no firing.
    avatar.firing = false;
    EXPECT_EQ(r.flags & 1, 1);
    // Bit 0 stays until a send has carried it, and falls within 50 ms of it.
    int sentAt = -1;
    // Runs up to 30 frames and stops at the first that sends while the bit is set. Should the bit
    // fall before any send, the remaining passes do nothing, sentAt stays -1 and the assert fails.
    for (int i = 0; i < 30 && sentAt < 0; ++i) {
        if (r.flags & 1) {
            if (Frame()) sentAt = i;
        }
    }
    ASSERT_GE(sentAt, 0);
    // The send only marks the bit for clearing. The record's next update drops it, so the packed
    // message still carries the shot and one more Frame() is enough.
    EXPECT_TRUE(r.pendingEventClear);
    Frame();
    EXPECT_EQ(r.flags & 1, 0) << "cleared after the send";
}

TEST_F(Replication, TheFirstUpdateSnapsLaterOnesGlide) {
    host(0b111);
    session().requestPuppet(2, 2);
    cNetPlayerState& r = GetNetPlayerState(2);
    // With nothing shown before, the first update is copied straight to the shown values; no call
    // to update() is needed.
    Receive({100, 0, 0}, 90);
    EXPECT_EQ(r.shownPosition.x, 100);
    EXPECT_EQ(r.shownHeading, 90);
    AdvanceMs(200);
    Receive({200, 0, 0}, 90);
    EXPECT_EQ(r.shownPosition.x, 100) << "no snap";
    AdvanceMs(100);
    // Only update() moves the shown position. After 100 ms it is strictly between the old 100 and
    // the received 200.
    r.update(static_cast<std::int32_t>(GetNetTimeMs()));
    EXPECT_GT(r.shownPosition.x, 100);
    EXPECT_LT(r.shownPosition.x, 200);
    auto* puppet = dynamic_cast<cNetRecordingPuppet*>(session().getPlayerAvatar(2, false));
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(puppet->position.x, r.shownPosition.x) << "the puppet is given what is shown";
}

TEST_F(Replication, WithoutUpdatesThePathRunsToTHoldsToTPlusIThenStops) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    // Fresh at this test's time: the steps below set the clock from the
    // update on, and an earlier test's clock may have run past it.
    r.reset();
    Receive({0, 0, 0}, 0, {100, 0, 0});
    // The interval stays 0.5 s with one update: T = last + 750 ms, I = 500 ms.
    const std::int32_t last = r.lastReceiveTime;
    auto at = [&](std::int32_t ms) {
        const std::int32_t now = last + ms;
        // The clock is set back and run forward to an absolute time, so errors don't add up from
        // step to step. The value is widened before the multiplication, because the cycle count
        // may not fit in 32 bits.
        ClockSourceReset();
        ClockSourceAdvance(static_cast<std::uint64_t>(now) * (kBusClockHz / 1000));
        r.update(static_cast<std::int32_t>(GetNetTimeMs()));
    };
    at(100);
    EXPECT_EQ(r.smoothState, 0);
    const float early = r.shownPosition.x;
    at(700);
    // From standing at 0 to 0 with a velocity of 100 at T: the path dips
    // back before it turns, and it still moves.
    EXPECT_NE(r.shownPosition.x, early) << "moving along the path until T";
    at(800);
    EXPECT_EQ(r.smoothState, 2);
    const float held = r.shownPosition.x;
    at(1200);
    EXPECT_EQ(r.shownPosition.x, held) << "holds to T + I";
    // While it holds, the position stands still but the velocity is still the old one; it drops to
    // zero only after T + I.
    EXPECT_NE(r.shownVelocity.x, 0);
    at(1300);
    EXPECT_EQ(r.shownVelocity.x, 0) << "then zero velocity";
    EXPECT_EQ(r.shownPosition.x, held);
}

TEST_F(Replication, HeadingsTurnTheShortWay) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    Receive({0, 0, 0}, 170);
    AdvanceMs(200);
    Receive({0, 0, 0}, -175);
    r.update(static_cast<std::int32_t>(GetNetTimeMs()));
    // The plain difference is -175 - 170 = -345. A full turn added gives 15, so the path runs
    // through 180 and its end may lie outside the normal range.
    EXPECT_NEAR(r.headingTo - r.headingFrom, 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(cNetPlayerState::NormaliseHeading(190), -170);
    // -540 + 360 = -180, which is left alone, as is 180 below: both ends count as in range.
    EXPECT_FLOAT_EQ(cNetPlayerState::NormaliseHeading(-540), -180);
    EXPECT_FLOAT_EQ(cNetPlayerState::NormaliseHeading(180), 180) << "in range: left as it is";
}

TEST_F(Replication, TheIntervalAverageIsARunningMeanThenWeighsTheNewestAThirtySecond) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    // The first update has no earlier arrival to measure from, so it adds no interval and the
    // initial 0.5 s stands.
    Receive({0, 0, 0});
    double mean = 0.5;  // the initial interval counts as the first
    for (int n = 1; n <= 32; ++n) {
        AdvanceMs(100);
        Receive({0, 0, 0});
        // For n = 1 this is (0.1 + 0.5) / 2 = 0.3, for n = 2 it is (0.1 + 2 * 0.3) / 3 = 0.233,
        // and after n = 32 it has come down to about 0.112.
        mean = (0.1 + n * mean) / (n + 1);
        ASSERT_NEAR(r.averageInterval, mean, 1e-4) << "update " << n + 1;
    }
    AdvanceMs(100);
    Receive({0, 0, 0});  // the 34th: n = 33
    // From here the divisor stays at 32. Had the running mean gone on, this step would have
    // divided by 34.
    mean = (0.1 + 31 * mean) / 32;
    EXPECT_NEAR(r.averageInterval, mean, 1e-4);
}

TEST_F(Replication, SectionsAreClampedTo31) {
    host(0b11);
    TestAvatar avatar;
    session().setLocalAvatar(&avatar);
    // The section slots are global, so their ids are saved here and put back at the end for the
    // tests that follow.
    const std::int16_t saved[4] = {GetSectionSlot(0).sectionId, GetSectionSlot(1).sectionId,
                                   GetSectionSlot(2).sectionId, GetSectionSlot(3).sectionId};
    // 5 and 31 must pass unchanged; 32 is the first value over the limit and 200 is far over it.
    const std::int16_t ids[4] = {5, 31, 32, 200};
    for (int i = 0; i < 4; ++i) GetSectionSlot(i).sectionId = ids[i];
    Frame();
    cNetPlayerState& r = GetNetPlayerState(0);
    EXPECT_EQ(r.sections[0], 5);
    EXPECT_EQ(r.sections[1], 31);
    EXPECT_EQ(r.sections[2], 31);
    EXPECT_EQ(r.sections[3], 31);
    for (int i = 0; i < 4; ++i) GetSectionSlot(i).sectionId = saved[i];
}
