/*
 * Reads texture dictionaries for still screens and draws a raster as a blended rectangle on the
 * camera's picture. Corners come in a fixed 512 by 448 space and are scaled to the camera's
 * raster, then sent as one four-vertex strip. Render states are borrowed for the draw and put back
 * afterwards, so the surrounding drawing is not disturbed.
 */
#include "shell/screen_quad.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

#include <cstdint>
#include <cstdio>

RwTexDictionary* LoadTexDictionaryFile(const char* path) {
    char name[256];
    // A null path becomes an empty name, and one over 255 characters is cut.
    std::snprintf(name, sizeof name, "%s", path ? path : "");
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
    if (!stream) return nullptr;
    RwTexDictionary* dict = nullptr;
    if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr)) dict = RwTexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return dict;
}

void DrawScreenQuad(RwRaster* raster, int alpha, RwCamera* camera, float left, float top, float right, float bottom) {
    const RwRaster* target = camera ? RwCameraGetRaster(camera) : nullptr;
    if (!target) return;
    // Only left and right are compared; top and bottom are then replaced as well.
    if (left == right) {
        left = 0.0f;
        top = 0.0f;
        right = 512.0f;
        bottom = 448.0f;
    }
    // On a raster 640 wide sx is 1.25, so x 256 lands on pixel 320.
    const float sx = static_cast<float>(RwRasterGetWidth(target)) / 512.0f;
    const float sy = static_cast<float>(RwRasterGetHeight(target)) / 448.0f;
    const float nearClip = RwCameraGetNearClipPlane(camera);
    // Avoids dividing by zero when the near plane is not positive.
    const float recipZ = nearClip > 0.0f ? 1.0f / nearClip : 1.0f;
    const float z = RwIm2DGetNearScreenZ();
    // The corners run top left, bottom left, top right, bottom right, the order a strip needs; the
    // texture coordinates below follow the same indexes.
    const float xs[4] = {left * sx, left * sx, right * sx, right * sx};
    const float ys[4] = {top * sy, bottom * sy, top * sy, bottom * sy};
    RwIm2DVertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], recipZ);
        RwIm2DVertexSetU(&v[i], i < 2 ? 0.0f : 1.0f, recipZ);
        RwIm2DVertexSetV(&v[i], (i & 1) ? 1.0f : 0.0f, recipZ);
        RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, alpha);
    }
    static const RwRenderState kStates[] = {rwRENDERSTATETEXTUREFILTER,     rwRENDERSTATEFOGENABLE,
                                            rwRENDERSTATEZTESTENABLE,       rwRENDERSTATEZWRITEENABLE,
                                            rwRENDERSTATETEXTUREADDRESS,    rwRENDERSTATEVERTEXALPHAENABLE,
                                            rwRENDERSTATESRCBLEND,          rwRENDERSTATEDESTBLEND,
                                            rwRENDERSTATETEXTURERASTER};
    constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    // Must keep the order of kStates, as both are walked with one index.
    const std::uintptr_t wanted[kCount] = {rwFILTERLINEAR, 0, 0, 0, rwTEXTUREADDRESSCLAMP, 1, rwBLENDSRCALPHA,
                                           rwBLENDINVSRCALPHA, reinterpret_cast<std::uintptr_t>(raster)};
    std::uintptr_t saved[kCount];
    for (int i = 0; i < kCount; ++i) {
        // Each old value is read before it is overwritten, the raster included.
        saved[i] = RwRenderStateValue(kStates[i]);
        RwRenderStateSet(kStates[i], reinterpret_cast<void*>(wanted[i]));
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
}

const char* LoadingBannerName(int language) {
    // Indexed by language: 1 and 3 share the German banner, 2 and 4 the French, and 7 to 14 use
    // the English.
    static const char* const kBanners[15] = {"ldbanner_eng", "ldbanner_ger", "ldbanner_fre", "ldbanner_ger",
                                             "ldbanner_fre", "ldbanner_ita", "ldbanner_spa", "ldbanner_eng",
                                             "ldbanner_eng", "ldbanner_eng", "ldbanner_eng", "ldbanner_eng",
                                             "ldbanner_eng", "ldbanner_eng", "ldbanner_eng"};
    return language >= 0 && language < 15 ? kBanners[language] : kBanners[0];
}
