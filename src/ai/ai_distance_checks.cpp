#include "ai/ai_distance_checks.h"

namespace {
FixedPool g_freeDistanceParams;
}  // namespace

void AIDistanceChecks::Start() { g_freeDistanceParams.Create(97, 36, "m_freeDistanceParams", 16, false); }

void AIDistanceChecks::Restart() {}
void AIDistanceChecks::Shutdown() { g_freeDistanceParams.Destroy(false); }

const FixedPool& AIDistanceChecks::DistanceParamsPool() { return g_freeDistanceParams; }
