#pragma once
// The engine's 2D animation toolkit, which the framework opens beside the 2D
// toolkit. (Placeholder: the engine stand-in has no 2D animation yet.)

bool Rt2dAnimOpen();
void Rt2dAnimClose();
