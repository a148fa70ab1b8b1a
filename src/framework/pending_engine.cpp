#include "framework/pending_engine.h"

#include "framework/cevent.h"
#include "framework/heap_layer.h"
#include "framework/pending_services.h"

#include <new>
#include <string>

namespace {
std::string g_imagePath;
CEvent g_preClumpDestroy;
constexpr std::uint32_t kSplineChunk = 12;
}  // namespace

void RwImageSetPath(const char* path) { g_imagePath = path ? path : ""; }
const char* RwImageGetPath() { return g_imagePath.c_str(); }

RpSpline* RpSplineStreamRead(RwStream*) {
    void* memory = MemAllocRaw(sizeof(RpSpline));
    return memory ? new (memory) RpSpline{kSplineChunk} : nullptr;
}

bool RpSplineDestroy(RpSpline* spline) {
    MemFreeRaw(spline);
    return true;
}

RwCamera* CameraCreateSubView(int, int, int, int) { return CameraCreate(0, 0, 0); }
bool Rt2dAnimOpen() { return true; }
void Rt2dAnimClose() {}

void RegisterPreClumpDestroyEvent() { g_preClumpDestroy.Register("iMsgPreRpClumpDestroy", "RwFrame*"); }
void UnregisterPreClumpDestroyEvent() { g_preClumpDestroy.Unregister(); }
CEvent& PreClumpDestroyEvent() { return g_preClumpDestroy; }
