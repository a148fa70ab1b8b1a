/*
 * Turns bone pairs of a skeleton into oriented world-space boxes and finds which of them a bullet
 * segment or a world box meets. A build poses the table's rows, then joins the valid boxes into
 * one bound; a test turns queries away by that bound, then by a box's own, and works in the box's
 * frame last. The HitBoxes functions share g_list, rebuilt when the skeleton pointer or the
 * character scale differs, so a new pose of the same skeleton needs a call to BuildHitBoxes first.
 * The HitBoxSet functions work on the set they are given.
 */
#include "world/collision/hit_boxes.h"

#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/vector4.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace rwmath;

// Row order matters: the tests' count argument cuts the table from the front, and a volume query
// reports the first row it meets. Row 3 {145, 150, 4.5, 4.5, 7, 1} runs between bones 145 and 150,
// reports zone 7 and is mirrored.
const HitBoxRow kCharacterHitBoxRows[kCharacterHitBoxes] = {
    {200, 425, 9.0f, 9.0f, 0, 0},  {140, 145, 4.0f, 4.0f, 1, 0},   {240, 245, 4.0f, 4.0f, 1, 0},
    {145, 150, 4.5f, 4.5f, 7, 1},  {245, 250, 4.5f, 4.5f, 8, 0},   {250, 256, 2.0f, 2.7f, 8, 0},
    {150, 156, 2.0f, 2.0f, 7, 1},  {111, 200, 15.0f, 10.0f, 1, 0}, {110, 111, 15.0f, 10.0f, 2, 0},
    {2, 3, 7.0f, 7.0f, 3, 0},      {3, 4, 5.5f, 5.5f, 6, 0},       {6, 7, 7.0f, 7.0f, 4, 0},
    {7, 8, 5.5f, 5.5f, 5, 0},
};

const HitBoxRow kDogHitBoxRows[kDogHitBoxes] = {
    {411, 408, 9.0f, 9.0f, 0, 0},   {416, 417, 4.5f, 4.5f, 1, 0},   {417, 419, 3.0f, 3.0f, 1, 0},
    {422, 423, 4.5f, 4.5f, 1, 0},   {423, 498, 3.0f, 3.0f, 1, 0},   {406, 408, 15.0f, 10.0f, 1, 0},
    {402, 499, 15.0f, 10.0f, 1, 0}, {2, 3, 7.0f, 7.0f, 3, 0},       {3, 5, 5.5f, 5.5f, 6, 0},
    {6, 7, 7.0f, 7.0f, 4, 0},       {7, 9, 5.5f, 5.5f, 5, 0},
};

namespace {

// The list: the six unit axes the perpendiculars are made from, then the
// boxes of each kind with the skeleton they were built from.
struct HitBoxList {
    Vector4 units[6] = {{-1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    HitBoxSet characters;
    HitBoxSet dogs;
    const RpHAnimHierarchy* characterSource = nullptr;
    int characterMode = -1;  // the scale they were built at
    const RpHAnimHierarchy* dogSource = nullptr;
};

// The one list of hit boxes, built from the skeletons and shared by every character.
HitBoxList g_list;

bool IsDogMode(int mode) { return mode != 0 && mode != 1; }
float ScaleOf(int mode) { return mode == 0 ? 0.75f : mode == 1 ? 1.1f : 1.0f; }

HitBoxSet& ListSet(int mode) { return IsDogMode(mode) ? g_list.dogs : g_list.characters; }

const RpHAnimHierarchy*& Source(int mode) { return IsDogMode(mode) ? g_list.dogSource : g_list.characterSource; }

const RwV3d* BonePosition(RpHAnimHierarchy* h, std::int32_t id) {
    const RwInt32 index = RpHAnimIDGetIndex(h, id);
    RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(h);
    if (index < 0 || index >= h->numNodes || !matrices) return nullptr;
    return &matrices[index].pos;
}

RwV3d V3(const Vector4& v) { return RwV3d{v.x, v.y, v.z}; }

// Poses one row. If either bone is missing, the cleared box keeps its zone but is not valid, and
// the tests pass over it.
void Build(HitBox& box, const HitBoxRow& row, RpHAnimHierarchy* h, float scale) {
    box = HitBox{};
    box.zone = static_cast<std::uint16_t>(row.zone);
    const RwV3d* from = BonePosition(h, row.boneFrom);
    const RwV3d* to = BonePosition(h, row.boneTo);
    if (!from || !to) return;
    const RwV3d d = *from - *to;
    box.origin = *to;
    box.length = std::sqrt(Dot(d, d));
    // Two bones at one point leave no direction, so the axis falls back to straight up and the box
    // stays valid with length 0.
    box.axis = box.length > 0.0f ? d * (1.0f / box.length) : RwV3d{0.0f, 1.0f, 0.0f};
    // The perpendiculars come from the unit axis the limb is least along.
    const float ax = std::fabs(box.axis.x), ay = std::fabs(box.axis.y), az = std::fabs(box.axis.z);
    // A unit vector's smallest component is at most 0.577, so the cross product below has a length
    // of at least 0.816 and normalizes well. An upright limb (0, 1, 0) takes the x axis, units[1].
    const Vector4& unit = ax <= ay && ax <= az ? g_list.units[1] : ay <= az ? g_list.units[2] : g_list.units[4];
    const Vector4 axis = Vector4Make(box.axis.x, box.axis.y, box.axis.z, 0.0f);
    Vector4 side = Vector4Normalize(Vector4Cross(axis, unit));
    if (row.flag == 1) side = Vector4Scale(side, -1.0f);  // the left limbs mirror the right ones
    const Vector4 depth = Vector4Normalize(Vector4Cross(axis, side));
    box.side = V3(side);
    box.depth = V3(depth);
    // The scale changes the limb's width but not its length, which comes from the bones: 9.0
    // becomes 6.75 in mode 0 and 9.9 in mode 1.
    box.a = row.a * scale;
    box.b = row.b * scale;
    RwMatrix frame{};
    frame.right = box.axis;
    frame.up = box.side;
    frame.at = box.depth;
    frame.pos = box.origin;
    const RwBBox local{{box.length, box.a, box.b}, {0.0f, -box.a, -box.b}};
    box.bounds = BoxCorners(local, frame);
    box.valid = true;
}

void EnsureBuilt(RpHAnimHierarchy* h, int mode) {
    // The scale matters for characters alone, since all dog modes use 1.0; going from mode 0 to 1
    // on the same skeleton rebuilds.
    if (Source(mode) != h || (!IsDogMode(mode) && g_list.characterMode != mode)) BuildHitBoxes(h, mode);
}

// A world point in the box's frame: along the limb, across it, and in depth.
RwV3d IntoBox(const HitBox& box, const RwV3d& p) {
    const RwV3d d = p - box.origin;
    return RwV3d{Dot(d, box.axis), Dot(d, box.side), Dot(d, box.depth)};
}

RwBBox LocalBox(const HitBox& box) { return RwBBox{{box.length, box.a, box.b}, {0.0f, -box.a, -box.b}}; }

float AxisOf(const RwV3d& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// The outcode test of a segment in the box's frame; t where it enters.
bool SegmentMeetsBox(const RwV3d& s, const RwV3d& e, const RwBBox& box, float* t) {
    const int cs = AabbOutcode(&s, &box);
    const int ce = AabbOutcode(&e, &box);
    if (cs & ce) return false;  // both beyond the same face
    if (cs == 0) {
        *t = 0.0f;
        return true;
    }
    // The start is outside here. An end inside settles the hit even if rounding lets no face pass
    // below, and t then stays 1.
    bool met = ce == 0;
    float best = 1.0f;
    const int differ = cs ^ ce;
    for (int face = 0; face < 6; ++face) {
        // A face can be crossed only when the two ends lie on different sides of it. With x from
        // -5 to 15 and a length of 10, the codes 1 and 2 differ in both x faces, giving u 0.25 and
        // 0.75; the smaller is the entry.
        if (!(differ & (1 << face))) continue;
        const int axis = face / 2;
        const float plane = (face & 1) ? AxisOf(box.sup, axis) : AxisOf(box.inf, axis);
        const float a = AxisOf(s, axis), b = AxisOf(e, axis);
        if (a == b) continue;
        const float u = (plane - a) / (b - a);
        const RwV3d p = s + (e - s) * u;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            // The point lies on this plane by construction, and rounding could put it just
            // outside, so its own axis is not tested.
            if (k == axis) continue;
            inside = AxisOf(p, k) >= AxisOf(box.inf, k) && AxisOf(p, k) <= AxisOf(box.sup, k);
        }
        if (inside) {
            met = true;
            best = std::min(best, u);
        }
    }
    if (met) *t = best;
    return met;
}

}  // namespace

void BuildHitBoxSet(HitBoxSet* set, RpHAnimHierarchy* hierarchy, int mode) {
    const int count = IsDogMode(mode) ? kDogHitBoxes : kCharacterHitBoxes;
    const HitBoxRow* rows = IsDogMode(mode) ? kDogHitBoxRows : kCharacterHitBoxRows;
    const float scale = ScaleOf(mode);
    set->count = count;
    set->any = false;
    set->bounds = RwBBox{};
    for (int i = 0; i < count; ++i) {
        HitBox& box = set->boxes[i];
        if (!hierarchy) {
            box = HitBox{};
            continue;
        }
        Build(box, rows[i], hierarchy, scale);
        if (!box.valid) continue;
        // The first valid box seeds the bound; starting from the zeroed one would stretch it to
        // the world's origin.
        if (!set->any) {
            set->bounds = box.bounds;
            set->any = true;
            continue;
        }
        RwBBox& all = set->bounds;
        all.inf = RwV3d{std::min(all.inf.x, box.bounds.inf.x), std::min(all.inf.y, box.bounds.inf.y),
                        std::min(all.inf.z, box.bounds.inf.z)};
        all.sup = RwV3d{std::max(all.sup.x, box.bounds.sup.x), std::max(all.sup.y, box.bounds.sup.y),
                        std::max(all.sup.z, box.bounds.sup.z)};
    }
}

// Builds without asking whether the list is current, which is how a fresh pose of the same
// skeleton gets in. The previous boxes of that kind are overwritten.
void BuildHitBoxes(RpHAnimHierarchy* hierarchy, int mode) {
    BuildHitBoxSet(&ListSet(mode), hierarchy, mode);
    Source(mode) = hierarchy;
    if (!IsDogMode(mode)) g_list.characterMode = mode;
}

// Reads the shared list as last built and builds nothing itself, so the box may belong to another
// skeleton or not be valid. Null for an index outside the table.
const HitBox* GetHitBox(int mode, int index) {
    const int count = IsDogMode(mode) ? kDogHitBoxes : kCharacterHitBoxes;
    return index >= 0 && index < count ? &ListSet(mode).boxes[index] : nullptr;
}

int HitBoxSetIntersectSegment(const HitBoxSet& set, int count, const RwLine* segment, HitBoxHit* result) {
    if (result) *result = HitBoxHit{};
    if (!segment || !set.any) return -1;
    count = std::clamp(count, 0, set.count);
    const RwBBox span{{std::max(segment->start.x, segment->end.x), std::max(segment->start.y, segment->end.y),
                       std::max(segment->start.z, segment->end.z)},
                      {std::min(segment->start.x, segment->end.x), std::min(segment->start.y, segment->end.y),
                       std::min(segment->start.z, segment->end.z)}};
    // Most segments pass far from the body: one test for all of its boxes.
    if (!AabbOverlap(&set.bounds, &span)) return -1;
    HitBoxHit best;
    // Above any t a box can give (0 to 1), so the first box met is taken; the strict test below
    // keeps the lower index on a tie.
    best.t = 2.0f;
    for (int i = 0; i < count; ++i) {
        const HitBox& box = set.boxes[i];
        if (!box.valid || !AabbOverlap(&box.bounds, &span)) continue;
        float t = 0.0f;
        const RwBBox local = LocalBox(box);
        if (!SegmentMeetsBox(IntoBox(box, segment->start), IntoBox(box, segment->end), local, &t)) continue;
        if (t < best.t) best = HitBoxHit{i, static_cast<int>(box.zone), t};
    }
    if (best.box < 0) return -1;
    if (result) *result = best;
    // Zone 0 is a real zone, so a caller must compare with -1 rather than test for zero.
    return best.zone;
}

int HitBoxSetIntersectVolume(const HitBoxSet& set, int count, const RwBBox* query, HitBoxHit* result) {
    if (result) *result = HitBoxHit{};
    if (!query || !set.any || !AabbOverlap(&set.bounds, query)) return -1;
    count = std::clamp(count, 0, set.count);
    for (int i = 0; i < count; ++i) {
        const HitBox& box = set.boxes[i];
        if (!box.valid || !AabbOverlap(&box.bounds, query)) continue;
        // The query's corners against the box's six faces: all beyond one
        // face keeps them apart.
        const RwBBox local = LocalBox(box);
        int beyond[6] = {};
        for (int k = 0; k < 8; ++k) {
            const RwV3d corner{(k & 1) ? query->sup.x : query->inf.x, (k & 2) ? query->sup.y : query->inf.y,
                               (k & 4) ? query->sup.z : query->inf.z};
            const RwV3d p = IntoBox(box, corner);
            const int code = AabbOutcode(&p, &local);
            for (int f = 0; f < 6; ++f)
                if (code & (1 << f)) ++beyond[f];
        }
        // Counts of 5 past one face and 3 past another leave the box met, as does a gap that shows
        // only between edges.
        if (std::find(std::begin(beyond), std::end(beyond), 8) != std::end(beyond)) continue;
        if (result) *result = HitBoxHit{i, static_cast<int>(box.zone), 0.0f};
        return static_cast<int>(box.zone);
    }
    return -1;
}

int HitBoxesIntersectSegment(int count, RpHAnimHierarchy* hierarchy, const RwLine* segment, int mode,
                             HitBoxHit* result) {
    if (result) *result = HitBoxHit{};
    if (!hierarchy || !segment) return -1;
    EnsureBuilt(hierarchy, mode);
    return HitBoxSetIntersectSegment(ListSet(mode), count, segment, result);
}

int HitBoxesIntersectVolume(int count, RpHAnimHierarchy* hierarchy, const RwBBox* query, int mode,
                            HitBoxHit* result) {
    if (result) *result = HitBoxHit{};
    if (!hierarchy || !query) return -1;
    EnsureBuilt(hierarchy, mode);
    return HitBoxSetIntersectVolume(ListSet(mode), count, query, result);
}

bool AabbOverlap(const RwBBox* a, const RwBBox* b) {
    return a->inf.x <= b->sup.x && b->inf.x <= a->sup.x && a->inf.y <= b->sup.y && b->inf.y <= a->sup.y &&
           a->inf.z <= b->sup.z && b->inf.z <= a->sup.z;
}

// A point on a face counts as inside, with code 0. Opposite faces sit in neighbouring bits, which
// SegmentMeetsBox relies on to turn a bit number into an axis and a side.
int AabbOutcode(const RwV3d* p, const RwBBox* box) {
    int code = 0;
    if (p->x < box->inf.x) code |= 1;
    if (p->x > box->sup.x) code |= 2;
    if (p->y < box->inf.y) code |= 4;
    if (p->y > box->sup.y) code |= 8;
    if (p->z < box->inf.z) code |= 16;
    if (p->z > box->sup.z) code |= 32;
    return code;
}
