/*
 * Keeps one copied set of performance callbacks and uses it to measure how far a transition
 * travels. FindPerformanceTransition asks the choose callback for a transition, then walks its
 * animation ids in order. It carries a position and an orientation from step to step with the two
 * quaternion helpers. The callbacks are optional: without choose no transition is found, and
 * without rootMotion no step can be measured.
 */
#include "script/performance_services.h"

#include <cmath>

namespace {

PerformanceServices g_services;

// Hamilton product a * b of quaternions (x, y, z, w).
void Compose(float out[4], const float a[4], const float b[4]) {
    float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

// v turned by the unit quaternion q.
RwV3d Turn(const float q[4], const RwV3d& v) {
    const float p[4] = {v.x, v.y, v.z, 0.0f};
    const float inverse[4] = {-q[0], -q[1], -q[2], q[3]};
    float t[4], r[4];
    Compose(t, q, p);
    Compose(r, t, inverse);
    return RwV3d{r[0], r[1], r[2]};
}

}  // namespace

void SetPerformanceServices(const PerformanceServices& services) { g_services = services; }
const PerformanceServices& GetPerformanceServices() { return g_services; }

bool FindPerformanceTransition(int weaponClass, int posture, int key, float* distance) {
    if (distance) *distance = 0.0f;
    if (!g_services.choose) return false;
    PerformanceTransition t = g_services.choose(posture, weaponClass, key);
    if (!t.found) return false;
    RwV3d offset{0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool complete = true;
    for (int i = 0; i < t.count && t.ids; ++i) {
        RwV3d translation{0.0f, 0.0f, 0.0f};
        float turn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        bool hasTranslation = false, hasRotation = false;
        // A step without a translation is skipped whole, its rotation included, and turns the
        // result to false. The distance still covers the other steps.
        if (!g_services.rootMotion || !g_services.rootMotion(t.ids[i], &translation, turn, &hasTranslation, &hasRotation) ||
            !hasTranslation) {
            complete = false;
            continue;
        }
        // Each translation is relative to the facing the earlier steps left. After a quarter turn
        // about z, a step of (1, 0, 0) adds (0, 1, 0).
        RwV3d moved = Turn(rotation, translation);
        offset.x += moved.x, offset.y += moved.y, offset.z += moved.z;
        if (hasRotation) {
            float next[4];
            Compose(next, rotation, turn);
            for (int k = 0; k < 4; ++k) rotation[k] = next[k];
        }
    }
    float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // An offset of (3, 4, 0) has length 5 and yields 38; a zero offset stays 0 and gets no
    // addition.
    if (distance) *distance = length > 0.0f ? length + 33.0f : 0.0f;
    return complete;
}
