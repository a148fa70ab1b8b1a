/*
 * Keeps one global copy of the animation hooks and uses it to choose a transition and measure its
 * movement; without a choose hook there is none.
 */
#include "script/objects/performance_services.h"

#include "script/objects/root_motion.h"

namespace {

// A hook table the game installs once at start-up.
PerformanceServices g_services;

}  // namespace

void SetPerformanceServices(const PerformanceServices& services) { g_services = services; }
const PerformanceServices& GetPerformanceServices() { return g_services; }

bool FindPerformanceTransition(int weaponClass, int posture, int key, float* distance) {
    if (distance) *distance = 0.0f;
    if (!g_services.choose) return false;
    PerformanceTransition t = g_services.choose(posture, weaponClass, key);
    if (!t.found) return false;
    RwV3d offset;
    const bool complete = SumRootMotion(t.ids, t.count, g_services.rootMotion, &offset);
    // The distance is written even when the result is false; it then covers only the animations
    // that had a translation.
    if (distance) *distance = TransitionDistance(offset);
    return complete;
}
