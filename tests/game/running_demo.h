#pragma once
// The demo level running for the tests that play it frame by frame: the
// session started with inline loading before each test and ended after it,
// a frame as the program plays one, and the level's player.

#include "demo_level_session.h"

#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

class PlayerEntity;

class RunningDemo : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The level again from its start, as the next game, with no pad script:
    // once its player stands on foot.
    void Restart();
    // One frame of the game, then a poll of the loader.
    static void Frame();
    static void Frames(int n);
    // The level's player, once the level has made him.
    static PlayerEntity* Player();
    // The first entity of the lists, in their order, that is not on its way
    // out and that the pick takes: the pick's answer, or none.
    template <class Pick>
    static auto FirstLive(std::initializer_list<int> lists, Pick pick) -> decltype(pick(nullptr)) {
        for (int list : lists)
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (!e->HasState(eEntityDestroyPending))
                    if (auto found = pick(e)) return found;
        return nullptr;
    }
    // How many times the text stands in the session's log.
    int Count(const std::string& text) const;

    std::optional<DemoLevelSession> m_session;
};
