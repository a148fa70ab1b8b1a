/*
 * Keeps driver settings and one light block in file-level state, and passes other work to the
 * software renderer, the GS layer or the draw record. Each setting is stored by its setter and
 * read back by a getter, and the clipper setters also leave a record entry. The light block is
 * rebuilt whole at each upload.
 */
#include "platform/rw/rp_sky.h"

#include <initializer_list>

#include "platform/gs/gs_display.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"

namespace {
bool g_deepZ = false;
bool g_trueTS = false;
bool g_trueTL = false;
RwSoftwareLights g_lightBlock{};

// The current camera is looked up at the moment of the call, so each entry keeps the camera it was
// made under.
void RecordDriverCall(RwDrawDriverCall call, RwInt32 argument, const void* object) {
    RwDrawRecordAdd(RwDrawRecord{rwDRAWDRIVER, call, argument, RwCameraGetCurrentCamera(), object});
}
}  // namespace

// Queued triangles go first; in the other order they would be drawn over the transferred images.
void RpSkyFlushDmaQueue() {
    RwSoftwareFlush();
    GsFlushImageTransfers();
}

// Nothing is set aside here: the result only tells whether both amounts are above zero.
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

bool RpSkySelectTrueTSClipper(bool on) {
    g_trueTS = on;
    RecordDriverCall(rwDRIVERTRUETSCLIPPER, on ? 1 : 0, nullptr);
    return true;
}

bool RpSkySelectTrueTLClipper(bool on) {
    g_trueTL = on;
    RecordDriverCall(rwDRIVERTRUETLCLIPPER, on ? 1 : 0, nullptr);
    return true;
}

bool RpSkyGetTrueTSClipper() {
    return g_trueTS;
}

bool RpSkyGetTrueTLClipper() {
    return g_trueTL;
}

bool RpSkyTextureSetMipmapK(RwTexture* texture, RwReal k) {
    if (texture == nullptr) {
        return false;
    }
    texture->mipmapK = k;
    return true;
}

RwReal RpSkyTextureGetMipmapK(const RwTexture* texture) {
    return texture != nullptr ? texture->mipmapK : rpSKYDEFAULTMIPMAPK;
}

void RpSkyTextureCacheFlush() {
    RecordDriverCall(rwDRIVERTEXTURECACHEFLUSH, 0, nullptr);
}

void RpSkyCameraRecord(RwCamera* camera) {
    RecordDriverCall(rwDRIVERCAMERARECORD, 0, camera);
}

void RpSkyUploadLightBlock(const RpLight* ambient, const RpLight* const* first, const RpLight* const* second) {
    RwSoftwareLightsClear(&g_lightBlock);
    RwSoftwareLightsAdd(&g_lightBlock, ambient);
    // A null list is skipped, but a list that is given must have eight readable entries.
    for (const RpLight* const* list : {first, second}) {
        for (RwInt32 i = 0; list != nullptr && i < rpSKYLIGHTLISTSIZE; ++i) {
            RwSoftwareLightsAdd(&g_lightBlock, list[i]);
        }
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWLIGHTUPLOAD, ambient != nullptr ? 1 : 0, g_lightBlock.count,
                                 RwCameraGetCurrentCamera(), nullptr});
}

const RwSoftwareLights* RpSkyGetLightBlock() {
    return &g_lightBlock;
}
