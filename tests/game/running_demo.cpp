/*
 * Steps the demo level by hand: game time moves on only when a test asks for a frame, and the
 * session sits in an optional so that a test can end it and build another midway.
 */
#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/pad/pad_device.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

void RunningDemo::SetUp() {
    m_session.emplace(true);
    ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
}

void RunningDemo::TearDown() { m_session.reset(); }

void RunningDemo::Restart() {
    PadStandInSetSchedule({});
    m_session.reset();
    m_session.emplace(true);
    ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
    // Looks the player up afresh each frame, as he is null until the level makes him; the cap of
    // 400 frames ends a wait that would never succeed.
    for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot); ++frame) Frame();
    ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
}

void RunningDemo::Frame() {
    if (PlatformFrameBegin()) {
        GameFrameTick();
        PlatformFrameEnd();
    }
    // Polled even when the platform grants no frame, so loading is still served.
    LoaderPoll(false);
}

void RunningDemo::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

PlayerEntity* RunningDemo::Player() {
    GameEntity* e = LevelGlobalGet(0);
    return e ? e->AsPlayerEntity() : nullptr;
}

int RunningDemo::Count(const std::string& text) const {
    const std::string log = m_session->Log().Text();
    int n = 0;
    // Resumes one character past each hit, so overlapping matches count: "aa" stands twice in
    // "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}
