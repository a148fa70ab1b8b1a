#include "framework/anim_textures.h"

void AnimTexturesInit() {}
void AnimTexturesShutdown() {}
void AnimTexturesUpdate() {}
