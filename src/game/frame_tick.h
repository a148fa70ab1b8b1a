#pragma once
// One frame of the running game: the clock, the controllers, the menus, the
// pause handling and the staged level start, then every module's per-frame
// update in one fixed order with the frame time, ending with the renderer.
// While the level loads (or a restart waits) only the reduced frame runs,
// and only while paused.

void GameFrameTick();
// The last frame was ready to run but measured no time since the one before
// (the frames before it presented nothing), so it ran nothing.
bool GameFrameWaitedForTime();
// The empty per-frame hook after the controllers.
void FrameHookEmpty();

// The names of the frame's parts as the hook observer is told them.
constexpr const char* kFrameTickName = "frame";
constexpr const char* kRunningFrameName = "running frame";
constexpr const char* kReducedFrameName = "reduced frame";
