#pragma once
// The animation bank slots. (Placeholder until the world is built.)

void AnimBanksInit();
void AnimBanksRestart();
void AnimBanksShutdown();
