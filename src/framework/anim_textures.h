#pragma once
// The level's animated textures. (Placeholder until the level loading is built.)

void AnimTexturesInit();
void AnimTexturesShutdown();
// Per frame: steps every animated texture.
void AnimTexturesUpdate();
