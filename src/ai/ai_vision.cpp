#include "ai/ai_vision.h"

namespace {
FixedPool g_freeVisionParams;
}  // namespace

void AIVision::Start() { g_freeVisionParams.Create(64, 28, "m_freeVisionParams", 16, false); }

void AIVision::Restart() {}
void AIVision::Shutdown() { g_freeVisionParams.Destroy(false); }

const FixedPool& AIVision::VisionParamsPool() { return g_freeVisionParams; }
