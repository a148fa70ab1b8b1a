/*
 * Start, restart and stop have empty bodies and may come in any order.
 */
#include "world/anim_system.h"

void AnimSystemStart() {}
void AnimSystemRestart() {}
void AnimSystemStop() {}
