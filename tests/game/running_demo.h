#pragma once
// The demo level running for the tests that play it frame by frame: the
// session started with inline loading before each test and ended after it,
// a frame as the program plays one, and the level's player.

#include "demo_level_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class PlayerEntity;

class RunningDemo : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the game, then a poll of the loader.
    static void Frame();
    static void Frames(int n);
    // The level's player, once the level has made him.
    static PlayerEntity* Player();
    // How many times the text stands in the session's log.
    int Count(const std::string& text) const;

    std::optional<DemoLevelSession> m_session;
};
