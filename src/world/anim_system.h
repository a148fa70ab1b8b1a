#pragma once
// The animation objects' system. (Placeholder until the world is built.)

void AnimSystemStart();
void AnimSystemRestart();
void AnimSystemStop();
