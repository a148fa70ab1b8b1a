/*
 * Turns single bones of a pose by an angle in degrees: PoseTurnBone gets the turn from
 * PoseAxisTurn, then stores it or multiplies it onto the rotation already there.
 */
#include "actors/soldiers/pose_bone_turn.h"

#include "world/animation/anim_pose.h"

#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 0.0174533f;

}  // namespace

Quat PoseAxisTurn(const RwV3d& axis, float degrees) {
    const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Quat q{0.0f, 0.0f, 0.0f, 1.0f};
    if (!(l > 1e-6f) || degrees == 0.0f) return q;
    // The library's quaternion of an axis whose length is the angle in
    // radians.
    const float k = degrees * kRadiansPerDegree / l;
    // An axis of (0, 2, 0) and 90 degrees give v = (0, 1.571, 0).
    const RwV3d v{axis.x * k, axis.y * k, axis.z * k};
    QuatFromAxisAngle(&v, &q);
    return q;
}

void PoseTurnBone(AnimPose& pose, int node, const RwV3d& axis, float degrees, bool replace) {
    if (node < 0 || node >= pose.desc.nodeCount) return;
    const Quat turn = PoseAxisTurn(axis, degrees);
    if (replace) {
        pose.Rotation(node) = turn;
        return;
    }
    Quat out;
    const Quat base = pose.Rotation(node);
    QuatMultiply(&out, &turn, &base);
    // Normalising keeps rounding errors from building up over repeated turns.
    QuatNormalize(&pose.Rotation(node), &out);
}
