#include "platform/rw/rp_sky.h"

namespace {
bool g_deepZ = false;
}

bool RpSkyReserveDmaMemory(RwUInt32 bytes, RwUInt32 packets, void*) {
    return bytes > 0 && packets > 0;
}

bool RpSkySelectDeepZBuffer(bool on) {
    g_deepZ = on;
    return true;
}

RwUInt32 RpSkyGetMaxZ() {
    return g_deepZ ? 16777215u : 65535u;
}

bool RpSkySelectTrueTSClipper(bool) {
    return true;
}

bool RpSkySelectTrueTLClipper(bool) {
    return true;
}

bool RpSkyTextureSetMipmapK(RwTexture* texture, RwReal) {
    return texture != nullptr;
}

RwReal RpSkyTextureGetMipmapK(const RwTexture*) {
    return 0.0f;
}
