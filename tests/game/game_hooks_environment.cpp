// The suites of this program run parts of the game flow directly, without
// GameMain: the multiplayer program's table is registered and the game's
// hooks are installed once for all of them, as its main and start-up do.

#include "game/game_hooks.h"
#include "multiplayer/spawning/net_match_classes.h"
#include "game/program_variants.h"

#include <gtest/gtest.h>

namespace {

class GameHooksEnvironment : public testing::Environment {
public:
    void SetUp() override {
        RegisterMultiPlayerVariants();
        InstallGameHooks();
        // mpgame's own classes, as its main registers them.
        RegisterMatchLevelObjectClasses();
    }
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new GameHooksEnvironment);

}  // namespace
