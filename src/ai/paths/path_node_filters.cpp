/*
 * Decides which path nodes a nearest-node query may accept. Get turns a filter number into a
 * function that answers nonzero for a suitable node. The filters share small tests and join them
 * so that the collision segment comes after the cheaper checks. They leave the node unchanged; the
 * query is written only through TakeAlt, which remembers a second-best node for filters 1, 2, 7
 * and 8. Those four do not test the radius themselves.
 */
#include "ai/paths/path_node_filters.h"

#include "ai/controller/ai_data.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

// Both sides are squared, so no root is needed; a node exactly on the radius counts as inside.
bool InRadius(const NodeQuery* q, float dist2) { return dist2 <= q->radius2; }
bool Height(const PathGraphNode* node, const NodeQuery* q) { return std::fabs(node->position.y - q->position.y) < 150.0f; }
// An occupied node fails only when the query asks to skip such nodes.
bool NotTaken(const PathGraphNode* node, const NodeQuery* q) { return !(q->skipOccupied && node->Has(NODE_OCCUPIED)); }
bool Segment(const NodeQuery* q, const PathGraphNode* node) {
    return PathGraph::SegmentClear(&q->position, &node->position, kNodeSegmentClass);
}
bool SearchableCover(const PathGraphNode* node) {
    return node->Has(NODE_COVER) && !node->Has(NODE_NO_SEARCH) && !node->Has(NODE_DISABLED);
}
// Keeps the nearest candidate even if the filter then refuses it, so the query can end with a
// fallback. On equal distances the earlier node stays.
void TakeAlt(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    if (dist2 < q->altDist2) {
        q->altNode = node;
        q->altIndex = index;
        q->altDist2 = dist2;
    }
}
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Left as it was when too short, as vectors are everywhere in the AI.
void Normalise(RwV3d* v) {
    const float l2 = Dot(*v, *v);
    // The limit is on the squared length, so vectors shorter than 0.0001 are left alone, which
    // also avoids dividing by zero.
    if (l2 < 1e-8f) return;
    const float inv = 1.0f / std::sqrt(l2);
    v->x *= inv;
    v->y *= inv;
    v->z *= inv;
}

}  // namespace

int PathNodeFilters::Filter0(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return Height(node, q) && InRadius(q, dist2);
}

int PathNodeFilters::Filter1(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    if (!Height(node, q) || !NotTaken(node, q) || node->Has(NODE_DISABLED) || !Segment(q, node)) return 0;
    // Stored before the facing test, so a node behind the requester can still be the fallback.
    TakeAlt(node, index, q, dist2);
    // Only the sign counts, so direction needs no unit length: facing (0, 0, 1), a node 200 ahead
    // gives 200 and passes, one 200 behind gives -200 and fails.
    return Dot(q->direction, Sub(node->position, q->position)) > 0.0f;
}

int PathNodeFilters::Filter2(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    if (!Height(node, q) || !NotTaken(node, q) || node->Has(NODE_DISABLED)) return 0;
    const bool clear = Segment(q, node);
    // Runs even when the segment is blocked, unlike in Filter1, where a blocked node never becomes
    // the fallback.
    TakeAlt(node, index, q, dist2);
    return clear;
}

int PathNodeFilters::Filter3(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && SearchableCover(node);
}

int PathNodeFilters::Filter4(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && node->Has(NODE_COVER);
}

int PathNodeFilters::Filter5(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && node->type == ePathNodeDoor;
}

int PathNodeFilters::Filter6(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && node->Has(NODE_VEHICLE) && NotTaken(node, q) && !node->Has(NODE_DISABLED);
}

int PathNodeFilters::Filter7(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    // The flag is tested first so that other nodes never reach TakeAlt.
    return node->Has(NODE_VEHICLE) && Filter1(node, index, q, dist2);
}

int PathNodeFilters::Filter8(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    return node->Has(NODE_VEHICLE) && Filter2(node, index, q, dist2);
}

int PathNodeFilters::Filter9(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    // Away from the query point, as seen from the requester: without one
    // there is nothing to measure against.
    GameEntity* requester = q->requester;
    if (!requester || !Height(node, q) || !InRadius(q, dist2)) return 0;
    const float tooClose = requester->GetWeaponTooCloseRange() + 100.0f;
    // A weapon range of 400 makes tooClose 500, so nodes with dist2 below 250000 are refused.
    // Occupied nodes are refused here whatever skipOccupied says.
    if (dist2 < tooClose * tooClose || node->Has(NODE_OCCUPIED) || node->Has(NODE_DISABLED)) return 0;
    const RwV3d* at = requester->GetPosition();
    if (!at) return 0;
    RwV3d away = Sub(q->position, *at), toNode = Sub(node->position, *at);
    Normalise(&away);
    Normalise(&toNode);
    // Refuses nodes less than 90 degrees off the line from requester to query point. With the
    // requester at the origin and the point at (0, 0, 500), a node at (300, 0, 300) gives about
    // 0.71 and fails, while one at (300, 0, 0) gives 0 and passes. If the requester stands on the
    // point, away stays zero and every direction passes.
    if (Dot(away, toNode) > 0.0f) return 0;
    AIData* ai = requester->GetAIController();
    GameEntity* target = ai ? ai->GetTarget() : nullptr;
    const RwV3d* targetAt = target ? target->GetPosition() : nullptr;
    // Without a target position there is no line to check, so the node is accepted.
    if (!targetAt) return 1;
    return PathGraph::SegmentClear(targetAt, &node->position, kTargetSegmentClass);
}

int PathNodeFilters::Filter10(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    // The comparison is strict: a node blocked until 900 is still refused when GameTime is exactly
    // 900.
    return InRadius(q, dist2) && GameTime > static_cast<float>(node->blockedUntil) && !node->Has(NODE_OCCUPIED) &&
           node->Has(NODE_COVER) && node->Has(NODE_VEHICLE);
}

int PathNodeFilters::Filter11(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && (node->type == ePathNodeGrenadeA || node->type == ePathNodeGrenadeB);
}

int PathNodeFilters::Filter12(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && node->type == ePathNodeMountedWeapon;
}

int PathNodeFilters::Filter13(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    // The last test demands a distance of at least 1000, so a query with a smaller radius finds
    // nothing.
    return InRadius(q, dist2) && SearchableCover(node) && dist2 >= 1000000.0f;
}

int PathNodeFilters::Filter14(PathGraphNode* node, int index, NodeQuery* q, float dist2) {
    return Filter5(node, index, q, dist2) && Segment(q, node);
}

int PathNodeFilters::Filter15(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    return InRadius(q, dist2) && node->type == ePathNodeAlarm && NotTaken(node, q);
}

// Tests the line to the point where the AI would lean out, not to the node, so cover whose base is
// hidden can still pass.
int PathNodeFilters::Filter16(PathGraphNode* node, int, NodeQuery* q, float dist2) {
    if (!InRadius(q, dist2) || !SearchableCover(node)) return 0;
    RwV3d offset, peek;
    node->GetPeekOffset(&offset, nullptr);
    if (const float* o = node->Orientation()) {
        Quat quat{o[0], o[1], o[2], o[3]};
        QuatNormalize(&quat, &quat);
        RwMatrix rotation{};
        MatrixFromQuat(&rotation, &quat);
        // This only turns the offset; the node's position is added below for both branches.
        TransformVector(&peek, &offset, &rotation);
    } else {
        peek = offset;
    }
    peek.x += node->position.x;
    // With the node at height 0 and an offset of 130, 80 is passed on and the segment ends at 130.
    peek.y += node->position.y - 50.0f;  // the segment test raises both ends by 50
    peek.z += node->position.z;
    return PathGraph::SegmentClear(&q->position, &peek, kNodeSegmentClass);
}

NodeFilter PathNodeFilters::Get(int type) {
    // The place in the table is the filter's number, so the order must not change.
    static const NodeFilter kFilters[kCount] = {Filter0,  Filter1,  Filter2,  Filter3,  Filter4,  Filter5,
                                                Filter6,  Filter7,  Filter8,  Filter9,  Filter10, Filter11,
                                                Filter12, Filter13, Filter14, Filter15, Filter16};
    if (type < 0 || type >= kCount) return nullptr;
    return kFilters[type];
}
