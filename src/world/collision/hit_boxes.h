#pragma once
// Hit boxes: oriented boxes along the limb segments of a skinned
// character's or dog's animation skeleton, rebuilt in world space from the
// skeleton's matrices, and the tests of bullet segments and boxes against
// them, which report the hit zone that weapon damage uses. One module-wide
// list holds the boxes of each kind (characters and dogs), built from the
// skeleton last asked about.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

struct RpHAnimHierarchy;

struct HitBoxRow {
    std::int32_t boneFrom;
    std::int32_t boneTo;
    float a;  // half widths
    float b;
    std::uint32_t zone;
    std::uint32_t flag;  // 1: the mirrored layout of the left limbs
};

constexpr int kCharacterHitBoxes = 13;
constexpr int kDogHitBoxes = 11;
extern const HitBoxRow kCharacterHitBoxRows[kCharacterHitBoxes];
extern const HitBoxRow kDogHitBoxRows[kDogHitBoxes];

// Modes: 0 characters at scale 0.75, 1 characters at 1.1, others dogs at 1.0.
struct HitBox {
    RwV3d origin{0.0f, 0.0f, 0.0f};  // the second bone's position
    RwV3d axis{0.0f, 1.0f, 0.0f};    // towards the first bone
    RwV3d side{1.0f, 0.0f, 0.0f};    // half width a along it
    RwV3d depth{0.0f, 0.0f, 1.0f};   // half width b along it
    float length = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    RwBBox bounds{};
    std::uint16_t zone = 0;
    bool valid = false;  // both bones found in the skeleton
};

// The posed boxes of one skeleton and the bound around them all, so that a
// segment far from the body is turned away once rather than per box. The
// module's list keeps one for each kind; an entity tested by many bullets
// in a frame may keep its own.
struct HitBoxSet {
    HitBox boxes[kCharacterHitBoxes];
    RwBBox bounds{};  // around every valid box
    std::int32_t count = 0;
    bool any = false;  // some box is valid
};

// Which box a test met, and where along the segment (0 for box queries).
struct HitBoxHit {
    int box = -1;
    int zone = -1;
    float t = 0.0f;
};

void BuildHitBoxes(RpHAnimHierarchy* hierarchy, int mode);
// The box of the kind of a mode, index within its table.
const HitBox* GetHitBox(int mode, int index);

// The segment against the first count boxes of the kind (a skeleton or scale
// other than the one they were built for builds them first): the zone of the
// box met nearest along the segment, or -1.
int HitBoxesIntersectSegment(int count, RpHAnimHierarchy* hierarchy, const RwLine* segment, int mode,
                             HitBoxHit* result);
// The same for an axis-aligned world box: the zone of the first box it meets.
int HitBoxesIntersectVolume(int count, RpHAnimHierarchy* hierarchy, const RwBBox* box, int mode, HitBoxHit* result);

// The boxes of a mode from a skeleton (none without one) into a set, and
// the tests of the list's functions against a set already built.
void BuildHitBoxSet(HitBoxSet* set, RpHAnimHierarchy* hierarchy, int mode);
int HitBoxSetIntersectSegment(const HitBoxSet& set, int count, const RwLine* segment, HitBoxHit* result);
int HitBoxSetIntersectVolume(const HitBoxSet& set, int count, const RwBBox* box, HitBoxHit* result);

// Overlap on all three axes, closed intervals.
bool AabbOverlap(const RwBBox* a, const RwBBox* b);
// Bit 0 x < min.x, bit 1 x > max.x, bit 2 y < min.y, bit 3 y > max.y, bit 4
// z < min.z, bit 5 z > max.z.
int AabbOutcode(const RwV3d* point, const RwBBox* box);
