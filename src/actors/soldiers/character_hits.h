#pragma once
// What soldiers and puppets share of being hit: the hit tests of a bullet
// segment (kind 1) or a box (any other kind) against the skeleton's hit
// boxes of a posed body, or against the one box around the root that
// stands for a body not posed this frame (each answers the zone met, or
// -1, with the segment's entry parameter in *t and the hit in *out when
// they are given); and the take-off of a blast that sends one flying.

#include "platform/rw/rw_matrix.h"
#include "world/collision/hit_boxes.h"

#include <cmath>
#include <utility>

class GameEntity;

namespace CharacterHits {

// The skeleton's hit boxes that characters test.
constexpr int kSkeletonBoxes = 13;

// Both ends of a segment on one side of a box's span on an axis: no
// meeting, whatever the other axes say. Bitwise, so that random bullets
// cost no mispredicted branches.
inline bool OutsideSpan(float a, float b, float lo, float hi) { return ((a > hi) & (b > hi)) | ((a < lo) & (b < lo)); }

// A segment against an axis-aligned box: the entry parameter, or -1. Every
// axis is taken (a miss on one only narrows the interval further), with
// one test at the end.
inline float SegmentBox(const RwLine& line, const RwBBox& box) {
    float t0 = 0.0f, t1 = 1.0f;
    bool miss = false;
    const float s[3] = {line.start.x, line.start.y, line.start.z};
    const float d[3] = {line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
    const float lo[3] = {box.inf.x, box.inf.y, box.inf.z};
    const float hi[3] = {box.sup.x, box.sup.y, box.sup.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            miss |= (s[i] < lo[i]) | (s[i] > hi[i]);
            continue;
        }
        float a = (lo[i] - s[i]) / d[i], b = (hi[i] - s[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = t0 < a ? a : t0;
        t1 = t1 > b ? b : t1;
    }
    return miss || t0 > t1 ? -1.0f : t0;
}

// The root box: zone 0 (box 0) when met.
inline int RootBoxHit(const RwBBox& box, int kind, const void* query, float* t, HitBoxHit* out) {
    if (kind == 1) {
        const float at = SegmentBox(*static_cast<const RwLine*>(query), box);
        if (at < 0.0f) return -1;
        if (out) *out = HitBoxHit{0, 0, at};
        if (t) *t = at;
        return 0;
    }
    if (!AabbOverlap(&box, static_cast<const RwBBox*>(query))) return -1;
    if (out) {
        out->box = 0;
        out->zone = 0;
    }
    return 0;
}

// The skeleton's boxes of the set.
int SkeletonHit(const HitBoxSet& set, int kind, const void* query, float* t, HitBoxHit* out);

// The unit direction away from the blast's origin, raised by the force
// (the caller's, at least 200), and the speed of the take-off.
void FlightVelocity(const RwV3d& position, const RwV3d& origin, float force, RwV3d* direction, float* speed);
// Sends the entity off at the speed along the world direction (turned into
// its own frame), undamped.
void Launch(GameEntity& e, const RwV3d& direction, float speed);

}  // namespace CharacterHits
