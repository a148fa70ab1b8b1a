#include "ai/services/ai_spline_services.h"

namespace {
// A hook table the game installs once at start-up.
AISplineServices g_services;
}

void SetAISplineServices(const AISplineServices& services) { g_services = services; }
const AISplineServices& GetAISplineServices() { return g_services; }
