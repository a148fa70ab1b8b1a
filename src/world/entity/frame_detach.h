#pragma once
// Frame helpers of the tracking references.

struct RwFrame;

// Detaches a child from its parent with its world transform kept: its world
// matrix becomes its modelling matrix, so it and what hangs on it stay put.
void FrameDetachKeepWorld(RwFrame* child);
// Detaches every direct child of the frame that way.
void FrameDetachChildrenKeepWorld(RwFrame* frame);
// True when an atomic, light or camera hangs on the frame.
bool FrameHasObjects(const RwFrame* frame);
// How a released reference lets go of a frame: its direct children are
// detached with their world transform kept, and it leaves its parent.
void FrameDetachFromHierarchy(RwFrame* frame);
// Destroys the frame unless an object still hangs on it; true when destroyed.
bool FrameDestroyUnlessUsed(RwFrame* frame);
