// The suites of this program run parts of the game flow directly, without
// GameMain: the game's hooks are installed once for all of them, as its
// start-up does.

#include "game/game_hooks.h"
#include "multiplayer/spawning/net_match_classes.h"

#include <gtest/gtest.h>

namespace {

class GameHooksEnvironment : public testing::Environment {
public:
    void SetUp() override {
        InstallGameHooks();
        // mpgame's own classes, as its main registers them.
        RegisterMatchLevelObjectClasses();
    }
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new GameHooksEnvironment);

}  // namespace
