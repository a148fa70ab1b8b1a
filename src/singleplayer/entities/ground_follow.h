#pragma once
// The campaign's entities ride what they stand on: after the sweep an
// entity's frame becomes a child of the frame of the object under it (a
// lift), keeping where it is in the world, and leaves it when it no longer
// stands on it.

struct RwFrame;

namespace SinglePlayer {

// 1 when a is a parent, grandparent and so on of b; the walk ends at the
// root, at a frame that is its own parent, or after 256 parents.
int FrameIsAncestor(const RwFrame* a, const RwFrame* b);

// Re-parents (ground frame given) or detaches (none) the entity's frame,
// its world matrix kept; true when it did either, with the frame's world
// height in heightOut.
bool FollowGround(RwFrame* entityFrame, RwFrame* groundFrame, float* heightOut);

}  // namespace SinglePlayer
