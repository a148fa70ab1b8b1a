#include "singleplayer/campaign/death_fade.h"

#include "framework/run_state.h"

namespace SinglePlayer {

void DeathFadeDone() { RunState |= eRunLevelRestart; }

}  // namespace SinglePlayer
