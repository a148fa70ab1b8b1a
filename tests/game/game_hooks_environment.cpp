// The suites of this program run parts of the game flow directly, without
// GameMain: the game's hooks are installed once for all of them, as its
// start-up does.

#include "game/game_hooks.h"

#include <gtest/gtest.h>

namespace {

class GameHooksEnvironment : public testing::Environment {
public:
    void SetUp() override { InstallGameHooks(); }
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new GameHooksEnvironment);

}  // namespace
