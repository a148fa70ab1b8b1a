#pragma once
// A tracking reference to a frame.

#include "framework/tracking_ref.h"

class GameEntity;
struct RwFrame;

class FrameRef : public TrackingRef {
public:
    FrameRef() = default;
    ~FrameRef();

    RwFrame* Get() const { return static_cast<RwFrame*>(Target()); }
    void Set(RwFrame* frame);
    void SetOwner(const GameEntity* entity);
    // Drops the reference; the last one detaches the frame's children (keeping
    // their place) and the frame from its parent, and destroys it unless
    // objects still hang on it, in which case the answer is false.
    bool Release();
};
