#pragma once
// A tracking reference to an atomic: emptied when the atomic dies; releasing
// the last reference takes the atomic down with its frame.

#include "framework/tracking_ref.h"

class GameEntity;
struct RpAtomic;

class AtomicRef : public TrackingRef {
public:
    AtomicRef() = default;
    ~AtomicRef();

    RpAtomic* Get() const { return static_cast<RpAtomic*>(Target()); }
    // Points at the atomic (null: drops the reference, never destroying).
    void Set(RpAtomic* atomic);
    // The atomic's owner and its frame's owner; nothing for an empty reference.
    void SetOwner(const GameEntity* entity);
    // Drops the reference; the last one detaches the frame's children (keeping
    // their place), takes the atomic out of its clump and world and destroys
    // it and its frame (the frame only when nothing else hangs on it).
    bool Release();
};
