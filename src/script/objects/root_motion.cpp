/*
 * Works out how far a sequence of animations carries an entity. FindRootMotion reads one
 * animation's movement and turn from the loaded banks, SumRootMotion chains the results of such a
 * lookup, and TransitionDistance turns the sum into a length. Nothing is kept between calls.
 */
#include "script/objects/root_motion.h"

#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTransitionDistanceExtra = 33.0f;

// v turned by the unit quaternion q (x, y, z, w).
RwV3d Rotate(const float q[4], const RwV3d& v) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // t = 2 q.xyz x v; v' = v + w t + q.xyz x t
    const float tx = 2.0f * (y * v.z - z * v.y), ty = 2.0f * (z * v.x - x * v.z), tz = 2.0f * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
}

// The Hamilton product q * r of quaternions (x, y, z, w).
void Compose(float out[4], const float q[4], const float r[4]) {
    const float qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    const float rx = r[0], ry = r[1], rz = r[2], rw = r[3];
    out[3] = qw * rw - (qx * rx + qy * ry + qz * rz);
    out[0] = qy * rz - qz * ry + rx * qw + qx * rw;
    out[1] = qz * rx - qx * rz + ry * qw + qy * rw;
    out[2] = qx * ry - qy * rx + rz * qw + qz * rw;
}

}  // namespace

// Writes translation and rotation only for events that exist, so the caller must preset both or
// test the two flags. A found animation without either event still returns true.
bool FindRootMotion(std::uint32_t animationId, RwV3d* translation, float rotation[4], bool* hasTranslation,
                    bool* hasRotation) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    *hasTranslation = *hasRotation = false;
    if (!FindAnimation(animationId, &clip, &events)) return false;
    if (const AnimEvent* t = AnimEventFind(events, eAnimEventMotion, 0.0f)) {
        std::memcpy(translation, t->data, sizeof(float) * 3);
        *hasTranslation = true;
    }
    if (const AnimEvent* r = AnimEventFind(events, eAnimEventRotation, 0.0f)) {
        std::memcpy(rotation, r->data, sizeof(float) * 4);
        *hasRotation = true;
    }
    return true;
}

bool SumRootMotion(const std::uint32_t* ids, int count, RootMotionLookup lookup, RwV3d* offset) {
    *offset = RwV3d{0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool complete = true;
    // An empty or null list leaves a zero offset and returns true.
    for (int i = 0; i < count && ids; ++i) {
        RwV3d translation{0.0f, 0.0f, 0.0f};
        float turn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        bool hasTranslation = false, hasRotation = false;
        // A skipped animation also loses its turn, so the ones after it keep the earlier rotation.
        if (!lookup || !lookup(ids[i], &translation, turn, &hasTranslation, &hasRotation) || !hasTranslation) {
            complete = false;
            continue;
        }
        // Take two animations that each move (10, 0, 0) and turn 90 degrees about z. The second
        // move is turned to (0, 10, 0), the sum is (10, 10, 0), and TransitionDistance gives about
        // 14.14 + 33 = 47.14.
        const RwV3d moved = Rotate(rotation, translation);
        offset->x += moved.x, offset->y += moved.y, offset->z += moved.z;
        // An animation that moves without turning keeps the rotation as it is.
        if (hasRotation) {
            float next[4];
            // The earlier rotation must stand on the left, because each turn is relative to the
            // one already reached.
            Compose(next, rotation, turn);
            std::memcpy(rotation, next, sizeof rotation);
        }
    }
    return complete;
}

float TransitionDistance(const RwV3d& offset) {
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    return length > 0.0f ? length + kTransitionDistanceExtra : 0.0f;
}
