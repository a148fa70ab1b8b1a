#pragma once
// The software renderer behind every drawing call. Triangles come in camera
// space and are clipped against the near and far planes and a guard band
// around the view (split, never dropped whole while a part is in view), then
// filled with a fixed top-left rule: a pixel whose centre lies on an edge
// shared by two triangles is drawn by exactly one of them. Colours, texture
// coordinates and depth are interpolated perspective-correctly (depth at
// every pixel, texture and colour at every eighth of a span). Each pixel
// goes through the texture (by its filter and address modes), the alpha test,
// the z test and write against the camera's z raster and the blend of the
// render states, into the current camera's raster. With fog enabled (linear,
// the only type) a pixel's colour goes toward the fog colour with its camera
// depth, from none at the camera's fog plane to all at its far plane.

#include "platform/rw/rw_software_lighting.h"
#include "platform/rw/rw_texture_sampler.h"
#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpGeometry;
struct RpMaterial;
struct RpWorldSector;
struct RwMatrix;
struct RwCamera;
struct RwRaster;

// A vertex on screen: pixel position, depth for the z test, q = 1 / camera
// depth (1 for screen-space drawing without perspective), texture
// coordinates and colour channels 0..255.
struct RwSoftwareVertex {
    RwReal x;
    RwReal y;
    RwReal z;
    RwReal u;
    RwReal v;
    RwReal r;
    RwReal g;
    RwReal b;
    RwReal a;
    RwReal q;
};

// A vertex in camera space (x across, y up, z along the view).
struct RwSoftwareCameraVertex {
    RwV3d position;
    RwReal u;
    RwReal v;
    RwReal r;
    RwReal g;
    RwReal b;
    RwReal a;
};

// How far the guard band reaches beyond the view window (a factor of its
// half-size); triangles are cut at it so screen positions stay bounded.
constexpr RwReal rwSOFTWAREGUARDBAND = 2.0f;

// World point to screen through the camera; false outside near and far.
bool RwSoftwareProject(RwCamera* camera, const RwV3d* world, RwSoftwareVertex* out);
// Camera-space point to screen (no clip test).
void RwSoftwareProjectCamera(const RwCamera* camera, const RwV3d* cameraSpace, RwSoftwareVertex* out);

// Screen-space triangles: with the texture raster and the filter and address
// modes of the render states, or with an explicit texture set-up.
void RwSoftwareDrawTriangle(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                            const RwSoftwareVertex& c, const RwRaster* texture);
void RwSoftwareDrawTriangleTextured(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                                    const RwSoftwareVertex& c, const RwSoftwareTexture& texture);
// A camera-space triangle, clipped then filled.
void RwSoftwareDrawCameraTriangle(RwCamera* camera, const RwSoftwareCameraVertex& a,
                                  const RwSoftwareCameraVertex& b, const RwSoftwareCameraVertex& c,
                                  const RwSoftwareTexture& texture);
// The state-driven texture set-up of immediate-mode drawing.
RwSoftwareTexture RwSoftwareTextureFromStates(const RwRaster* raster);

// How the fill works. Spans are shaded four pixels at a time where the
// processor has the instructions for it, and eight where it has AVX2; the
// pixel-at-a-time path gives the very same pixels (turning quads or the
// eight-pixel steps off is for comparing them). With more
// than one thread, that many worker threads draw the triangles in
// horizontal bands, each band in drawing order, which gives the pixels of
// one thread, while the caller goes on: triangles are queued in batches, a
// full batch goes to the workers, and everything queued is drawn before the
// camera's update ends, before a clear or a show of a raster, and before a
// raster goes or takes new pixels. One thread (the default) draws every
// triangle at once.
constexpr int rwSOFTWAREMAXTHREADS = 16;
struct RwSoftwareRendererSettings {
    bool quadSpans = true;
    bool wideSpans = true;  // with quadSpans
    int threads = 1;  // 1..rwSOFTWAREMAXTHREADS
};
void RwSoftwareSetRendererSettings(const RwSoftwareRendererSettings& settings);
RwSoftwareRendererSettings RwSoftwareGetRendererSettings();
// Draws the queued triangles (nothing to do with one thread).
void RwSoftwareFlush();

// An observer of the fill, for measuring: it sees every triangle that
// reaches the pixels (three screen corners as given, after clipping and
// culling) with its texture, while the render states it is drawn with are
// current. Null (the default) for none.
using RwSoftwareFillObserver = void (*)(const RwSoftwareVertex* const corners[3], const RwSoftwareTexture& texture);
void RwSoftwareSetFillObserver(RwSoftwareFillObserver observer);

// Atomics lit by the lights of their world (or the camera's), or by a given
// light set (the game's pipelines hand theirs in); sectors by their world's.
// A selector installed by a higher layer may name the light set of an atomic
// (for instance the driver's light block for pipelines lit from it); null
// from it, or no selector, means the world's lights.
using RwSoftwareAtomicLightsSelect = const RwSoftwareLights* (*)(RpAtomic* atomic);
void RwSoftwareSetAtomicLightsSelect(RwSoftwareAtomicLightsSelect select);
void RwSoftwareRenderAtomic(RpAtomic* atomic);
void RwSoftwareRenderAtomicLit(RpAtomic* atomic, const RwSoftwareLights* lights);

// One geometry drawn with a given world matrix (an instance of a batch, or
// an atomic's frame), light set (null: no light), tint (null: none; else the
// vertex colours are multiplied by it, 0..1 per channel) and material filter
// (null: every triangle; else a triangle is drawn only when it answers true
// for the triangle's material). record names the atomic in the draw record.
using RwSoftwareMaterialFilter = bool (*)(const RpMaterial* material, void* data);
struct RwSoftwareGeometryDraw {
    RpGeometry* geometry;
    const RwMatrix* world;
    const RwSoftwareLights* lights;
    const RwReal* tint;
    RwSoftwareMaterialFilter filter;
    void* filterData;
    const void* record;
};
void RwSoftwareRenderGeometry(const RwSoftwareGeometryDraw& draw);
void RwSoftwareRenderWorldSector(RpWorldSector* sector);
// The triangles of one material of a sector (index into the world's material
// list; -1 all of them), lit and prelit as the world's flags say, modulated
// by the given colour (null: by the material colour when the world modulates).
// Triangles of a sector whose run of rwSOFTWARESECTORRUN triangles lies
// wholly outside the camera's view are skipped before they are transformed
// (they could reach no pixel); the runs' boxes are made at the first draw.
void RwSoftwareRenderWorldSectorMaterial(RpWorldSector* sector, RwInt32 matIndex, const RwRGBA* colour);
constexpr RwInt32 rwSOFTWARESECTORRUN = 16;
// Drops a sector's run boxes (its vertices or triangles changed, or it goes).
void RwSoftwareSectorRunsFree(RpWorldSector* sector);
