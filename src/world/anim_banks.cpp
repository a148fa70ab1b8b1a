/*
 * Init, restart and shutdown have empty bodies, so their order has no effect.
 */
#include "world/anim_banks.h"

void AnimBanksInit() {}
void AnimBanksRestart() {}
void AnimBanksShutdown() {}
