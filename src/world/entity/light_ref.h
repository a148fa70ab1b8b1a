#pragma once
// A tracking reference to a light. A light gets its owner through its clump's
// reference or LightSetOwner; this reference has no owner operation.

#include "framework/tracking_ref.h"

struct RpLight;

class LightRef : public TrackingRef {
public:
    LightRef() = default;
    ~LightRef();

    RpLight* Get() const { return static_cast<RpLight*>(Target()); }
    void Set(RpLight* light);
    // Drops the reference; the last one takes the light down as AtomicRef
    // does an atomic.
    bool Release();
};
