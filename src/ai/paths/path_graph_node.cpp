/*
 * Works out a node's facing and the point where an AI in cover leans out, from the node's flags,
 * type and stored quaternion. GetPeekPoint joins the two main steps: GetPeekOffset picks a local
 * offset from fixed cases, and ToWorld turns it and moves it to the node. The node itself is only
 * read.
 */
#include "ai/paths/path_graph_node.h"

#include "core/math_routines.h"

const RwV3d* PathGraphNodeDirection(const PathGraphNode* node, RwV3d* out) {
    const float* q = node ? node->Orientation() : nullptr;
    // On this path out is left unwritten, so callers must test the answer.
    if (!q) return nullptr;
    Quat quat{q[0], q[1], q[2], q[3]};
    QuatNormalize(&quat, &quat);
    RwMatrix rotation{};
    MatrixFromQuat(&rotation, &quat);
    *out = rotation.at;
    return out;
}

RwV3d PathGraphNode::GetPeekPoint() const {
    RwV3d offset{0.0f, 0.0f, 0.0f};
    GetPeekOffset(&offset, nullptr);
    return ToWorld(offset);
}

RwV3d PathGraphNode::ToWorld(const RwV3d& local) const {
    RwV3d offset = local;
    if (const float* q = Orientation()) {
        RwMatrix m;
        const Quat quat{q[0], q[1], q[2], q[3]};
        MatrixFromQuat(&m, &quat);
        // Each local coordinate scales one axis of the rotation: (100, 0, 0) becomes 100 times the
        // right axis.
        offset = RwV3d{local.x * m.right.x + local.y * m.up.x + local.z * m.at.x,
                       local.x * m.right.y + local.y * m.up.y + local.z * m.at.y,
                       local.x * m.right.z + local.y * m.up.z + local.z * m.at.z};
    }
    return RwV3d{position.x + offset.x, position.y + offset.y, position.z + offset.z};
}

void PathGraphNode::GetPeekOffset(RwV3d* offset, RwV3d* angles) const {
    *offset = RwV3d{0.0f, 0.0f, 0.0f};
    if (angles) *angles = RwV3d{0.0f, 0.0f, 0.0f};
    auto put = [&](float x, float y, float yaw) {
        offset->x = x;
        offset->y = y;
        if (angles) angles->y = yaw;
    };
    const bool peek1 = Has(NODE_PEEK_1), peek2 = Has(NODE_PEEK_2), peek3 = Has(NODE_PEEK_3), peek4 = Has(NODE_PEEK_4);
    // Corners are settled first and always return, so a corner of type 8 gets no offset although a
    // plain type 8 does.
    if (Has(NODE_CORNER)) {
        if (type == 3 && peek1)
            put(188.9f, 130.0f, -45.0f);
        else if (type == 4 && peek1)
            put(-188.9f, 130.0f, 45.0f);
        return;  // other corners: no offset, no yaw
    }
    // The order decides when several bits are set: type 3 with peek bits 1 and 3 gets height 130,
    // not 125.
    if ((type == 3 && peek1) || type == 8) return put(100.0f, 130.0f, -45.0f);
    if ((type == 4 && peek1) || type == 7) return put(-100.0f, 130.0f, 45.0f);
    if (type == 3 && peek3) return put(100.0f, 125.0f, -45.0f);
    if (type == 4 && peek3) return put(-100.0f, 125.0f, 45.0f);
    if (type == 5) {
        if (peek1) return put(0.0f, 200.0f, 180.0f);
        if (peek3) return put(0.0f, 150.0f, 90.0f);
        if (peek4) return put(0.0f, 125.0f, 90.0f);
    }
    if (type == 9) {
        if (peek1) return put(0.0f, 200.0f, 180.0f);
        if (peek2) return put(0.0f, 200.0f, 90.0f);
        if (peek3) return put(0.0f, 200.0f, 180.0f);
    }
    switch (type) {
        case 11:
        case 19: return put(0.0f, 100.0f, 180.0f);
        case 13: return put(0.0f, 188.0f, 180.0f);
        case 12: return put(0.0f, 200.0f, 180.0f);
        // Only the height is set; the yaw stays at the 0 written on entry.
        case 14: offset->y = 175.0f; return;
        case 17: return put(0.0f, 125.0f, 180.0f);
        // Also reached by types 3, 4, 5 and 9 when none of the peek bits tested for them is set.
        default: return put(100.0f, 150.0f, -45.0f);
    }
}
