/*
 * Keeps the table of objects registered for vision and the pool records that belong to them. Start
 * has to create the pool before Register draws from it; Restart returns the records but keeps the
 * pool, and Shutdown returns them before destroying it. Neither Tick nor TestNow looks at the
 * table: the first does nothing, the second counts its calls.
 */
#include "ai/ai_vision.h"

#include "platform/rw/rp_random.h"
#include "script/ai_object.h"

namespace {

struct Registration {
    ScriptObject* object;
    VisionParams* target;
    VisionParams* scan;
};

FixedPool g_freeVisionParams;
Registration g_registered[AIVision::kListCapacity] = {};

// Returns null when the pool is empty. The countdown starts at a random 0 or 1, drawn anew for
// each record, so the two records of one object can differ.
VisionParams* MakeParams(int type, AIObject* target) {
    auto* p = static_cast<VisionParams*>(g_freeVisionParams.Alloc());
    if (!p) return nullptr;
    *p = VisionParams{0, type, 0.0f, target ? target->m_handle : 0u, 0, 0u, RpRandom() % 2u};
    return p;
}

void FreeAll() {
    for (Registration& r : g_registered) {
        if (r.target) g_freeVisionParams.Free(r.target);
        if (r.scan) g_freeVisionParams.Free(r.scan);
        r = Registration{};
    }
}

}  // namespace

static_assert(sizeof(VisionParams) <= AIVision::kConsoleParamsSize, "a params record fits its console size");

int AIVision::sm_testsAsked = 0;

void AIVision::Start() {
    g_freeVisionParams.Create(kParamsRecords, kConsoleParamsSize, "m_freeVisionParams", 4, false);
    // The entries are cleared without freeing, since pointers left from an earlier pool do not
    // belong to the new one.
    for (Registration& r : g_registered) r = Registration{};
    sm_testsAsked = 0;
}

void AIVision::Restart() {
    FreeAll();
    sm_testsAsked = 0;
}

void AIVision::Shutdown() {
    FreeAll();
    g_freeVisionParams.Destroy(true);
}

const FixedPool& AIVision::VisionParamsPool() { return g_freeVisionParams; }

void AIVision::Register(ScriptObject* object, int type, AIObject* target) {
    if (!object || IsRegistered(object)) return;
    for (Registration& r : g_registered) {
        // The first free entry is used; with none free the loop runs out and the call changes
        // nothing.
        if (r.object) continue;
        VisionParams* a = MakeParams(type, target);
        VisionParams* b = a ? MakeParams(type, target) : nullptr;
        // Both records or neither: if the second allocation fails, the first goes back and the
        // entry stays free.
        if (!b) {
            if (a) g_freeVisionParams.Free(a);
            return;
        }
        r = Registration{object, a, b};
        return;
    }
}

void AIVision::Unregister(ScriptObject* object) {
    if (!object) return;
    for (Registration& r : g_registered) {
        if (r.object != object) continue;
        g_freeVisionParams.Free(r.target);
        g_freeVisionParams.Free(r.scan);
        r = Registration{};
    }
}

void AIVision::TestNow(GameEntity*, GameEntity*) { ++sm_testsAsked; }

void AIVision::Tick(float) {}

int AIVision::RegisteredCount() {
    int n = 0;
    for (const Registration& r : g_registered) n += r.object ? 1 : 0;
    return n;
}

bool AIVision::IsRegistered(const ScriptObject* object) {
    for (const Registration& r : g_registered)
        if (object && r.object == object) return true;
    return false;
}
