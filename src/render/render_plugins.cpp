/*
 * Sorts the world's sector meshes by texture, so that each texture's meshes are drawn together.
 * Between OpenSortedSectors and CloseSortedSectors the sector callback queues meshes instead of
 * drawing them: entries go into one array in the engine's plug-in data, and each texture's plug-in
 * data points at its own. Closing walks the texture dictionaries, draws each texture's entries and
 * empties the queues. RegisterRenderPlugins must have succeeded first, since both extensions are
 * found through the offsets it stores.
 */
#include "render/render_plugins.h"

#include <cmath>
#include <vector>

#include "platform/rw/rp_material.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/pds_pipes.h"

namespace {

// A negative offset means not registered, and the extension lookups then return none.
RwInt32 g_engineOffset = -1;
RwInt32 g_textureOffset = -1;
bool g_open = false;
RwCamera* g_camera = nullptr;
SortedSectorStats g_stats;
// Materials already seen in the sector being queued (stamped per sector).
std::vector<RwUInt32> g_seen;
RwUInt32 g_stamp = 0;

void* EngineConstruct(void* object, RwInt32 offset, RwInt32) {
    auto* ext = RwPluginData<RenderEngineExtension>(object, offset);
    ext->queuedCount = 0;
    // Allocated once at full size and never grown, because textures keep pointers to its entries.
    // Returning none when memory runs out reports the construction as failed.
    ext->meshQueue = static_cast<SortedMeshEntry*>(
        RwMalloc(sizeof(SortedMeshEntry) * kSortedMeshQueueEntries, kSortedMeshQueueMemHint));
    return ext->meshQueue != nullptr ? object : nullptr;
}

void* EngineDestruct(void* object, RwInt32 offset, RwInt32) {
    auto* ext = RwPluginData<RenderEngineExtension>(object, offset);
    RwFree(ext->meshQueue);
    ext->meshQueue = nullptr;
    ext->queuedCount = 0;
    return object;
}

// Also registered as the destructor: the extension owns no memory, so resetting the fields is
// enough for both.
void* TextureConstruct(void* object, RwInt32 offset, RwInt32) {
    auto* ext = RwPluginData<RenderTextureExtension>(object, offset);
    ext->baseK = kDefaultTextureBaseK;
    ext->count = 0;
    ext->scannedRaster = nullptr;
    ext->translucentTexels = false;
    return object;
}

// A copy queues nothing: the entries belong to the texture they were queued on.
void* TextureCopy(void* dst, const void*, RwInt32 offset, RwInt32) {
    RwPluginData<RenderTextureExtension>(dst, offset)->count = 0;
    return dst;
}

RwRGBA MeshColour(const SortedMeshEntry& entry, const RpMaterial* material) {
    // Without the modulate flag, or without a material, the mesh is drawn in opaque white, which
    // leaves the texture's colours unchanged.
    if (entry.modulate != 0 && material != nullptr) return material->color;
    return RwRGBA{255, 255, 255, 255};
}

// One mesh in its colour, with the texture's filter and address modes.
void DrawMesh(const SortedMeshEntry& entry, const RwRGBA& colour) {
    if (entry.sector == nullptr) return;
    RwSoftwareRenderWorldSectorMaterial(entry.sector, entry.material, &colour);
}

void SetState(RwRenderState state, std::uintptr_t value) {
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

// The texture's filter and addressing.
void ApplyTextureStates(const RwTexture* texture) {
    const RwUInt32 word = texture->filterAddressing;
    SetState(rwRENDERSTATETEXTUREFILTER, word & 0xff);
    SetState(rwRENDERSTATETEXTUREADDRESSU, (word >> 8) & 0xf);
    SetState(rwRENDERSTATETEXTUREADDRESSV, (word >> 12) & 0xf);
}

bool ScanTranslucentTexels(const RwRaster* raster) {
    // Rasters without pixels or of another depth count as having no translucent texels, so their
    // colour's alpha alone decides on two passes.
    if (raster == nullptr || raster->pixels == nullptr || raster->depth != 32) return false;
    for (RwInt32 y = 0; y < raster->height; ++y) {
        const RwUInt8* row = raster->pixels + static_cast<std::ptrdiff_t>(y) * raster->stride;
        for (RwInt32 x = 0; x < raster->width; ++x) {
            const RwUInt8 alpha = row[4 * x + 3];
            // Alpha 0 and 255 do not count: a single pass with the alpha test already leaves out
            // the clear pixels and draws the opaque ones.
            if (alpha != 0 && alpha != 255) return true;
        }
    }
    return false;
}

// Once for each raster a texture shows (an animated texture changes it).
bool HasTranslucentTexels(RwTexture* texture, RenderTextureExtension* ext) {
    const RwRaster* raster = RwTextureGetRaster(texture);
    // A new extension starts with no raster and a false result, so a texture without a raster gets
    // false with no scan.
    if (raster != ext->scannedRaster) {
        ext->scannedRaster = raster;
        ext->translucentTexels = ScanTranslucentTexels(raster);
    }
    return ext->translucentTexels;
}

// The console's alpha test lets a translucent pixel write its colour but
// not its depth, so that what is drawn later shows through glass. Where a
// pixel may be translucent (the colour or a texel), the opaque pixels are
// drawn with their depth and then the rest with colour alone; else clear
// pixels are left out, or with no test every pixel is drawn.
void DrawMeshAlphaTested(const SortedMeshEntry& entry, const RwRGBA& colour, bool alphaTest, bool translucent) {
    if (!alphaTest || !translucent) {
        SetState(rwRENDERSTATEALPHATESTFUNCTION, alphaTest ? rwALPHATESTFUNCTIONGREATER : rwALPHATESTFUNCTIONALWAYS);
        DrawMesh(entry, colour);
        return;
    }
    const std::uintptr_t zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE);
    const std::uintptr_t ref = RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTIONREF);
    // With the reference at 255, the first pass takes only alpha 255 and the second takes 0 to
    // 254. A pixel of alpha 128 thus writes its colour in the second pass, with depth writing off.
    SetState(rwRENDERSTATEALPHATESTFUNCTIONREF, 255);
    SetState(rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONGREATEREQUAL);
    DrawMesh(entry, colour);
    SetState(rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONLESS);
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    DrawMesh(entry, colour);
    SetState(rwRENDERSTATEZWRITEENABLE, zWrite);
    // The test function stays at LESS here; the next queued mesh sets its own, and
    // CloseSortedSectors puts back the value from before the queue.
    SetState(rwRENDERSTATEALPHATESTFUNCTIONREF, ref);
}

// Draws in whatever render states are current, without the texture's filter, addressing or alpha
// test. The entry's sector must be set, since its world is read at once.
void DrawOneNow(const SortedMeshEntry& entry) {
    const RpMaterial* material = RpWorldGetMaterial(entry.sector->world, entry.material);
    const RwRGBA colour = MeshColour(entry, material);
    DrawMesh(entry, colour);
}

void DrawTextureQueue(RwTexture* texture) {
    RenderTextureExtension* ext = RenderTextureExt(texture);
    if (ext == nullptr || ext->count <= 0) return;
    ++g_stats.texturesDrawn;
    for (RwInt32 i = 0; i < ext->count && i < kSortedMeshesPerTexture; ++i) {
        const SortedMeshEntry& entry = *ext->entries[i];
        const RpMaterial* material = RpWorldGetMaterial(entry.sector->world, entry.material);
        const RwRGBA colour = MeshColour(entry, material);
        ApplyTextureStates(texture);
        // The colour takes part in this choice, so one texture can have tested and untested meshes
        // in the same queue.
        const bool alphaTest = SortedTextureStateOf(texture, colour).alphaTest;
        DrawMeshAlphaTested(entry, colour, alphaTest,
                            alphaTest && (colour.alpha != 255 || HasTranslucentTexels(texture, ext)));
        ++g_stats.meshesDrawn;
    }
}

RwTexture* DrawAndClear(RwTexture* texture, void*) {
    DrawTextureQueue(texture);
    // Cleared even when nothing was drawn, since the entries pointed at are reused by the next
    // queue.
    if (RenderTextureExtension* ext = RenderTextureExt(texture)) ext->count = 0;
    return texture;
}

RwTexDictionary* DrawDictionary(RwTexDictionary* dict, void*) {
    RwTexDictionaryForAllTextures(dict, DrawAndClear, nullptr);
    return dict;
}

}  // namespace

bool RegisterRenderPlugins() {
    // An offset already registered under this id is reused, so calling again does not add a second
    // extension.
    g_engineOffset = RwEngineGetPluginOffset(kRenderPluginId);
    if (g_engineOffset < 0) {
        g_engineOffset =
            RwEngineRegisterPlugin(kRenderEngineExtensionBytes, kRenderPluginId, EngineConstruct, EngineDestruct);
    }
    g_textureOffset = RwTextureGetPluginOffset(kRenderPluginId);
    if (g_textureOffset < 0) {
        g_textureOffset = RwTextureRegisterPlugin(kRenderTextureExtensionBytes, kRenderPluginId, TextureConstruct,
                                                  TextureConstruct, TextureCopy);
    }
    return g_engineOffset >= 0 && g_textureOffset >= 0;
}

void RegisterPdsPipelines(bool afterAttaches) {
    if (afterAttaches) {
        RegisterPdsPipesAfter();
    } else {
        RegisterPdsPipesBefore();
    }
}

RenderEngineExtension* RenderEngineExt() {
    // Comparing with the offset the engine reports now refuses one kept from an earlier
    // registration, which could point at the wrong bytes of the object.
    if (g_engineOffset < 0 || RwEngineGetPluginOffset(kRenderPluginId) != g_engineOffset) return nullptr;
    void* engine = RwEngineInstance();
    return engine != nullptr ? RwPluginData<RenderEngineExtension>(engine, g_engineOffset) : nullptr;
}

RenderTextureExtension* RenderTextureExt(RwTexture* texture) {
    if (texture == nullptr || g_textureOffset < 0 || RwTextureGetPluginOffset(kRenderPluginId) != g_textureOffset) {
        return nullptr;
    }
    return RwPluginData<RenderTextureExtension>(texture, g_textureOffset);
}

void SetTextureExtValue(RwTexture* texture) {
    if (RenderTextureExtension* ext = RenderTextureExt(texture)) ext->baseK = RpSkyTextureGetMipmapK(texture);
}

RwReal TextureBaseK(RwTexture* texture) {
    const RenderTextureExtension* ext = RenderTextureExt(texture);
    return ext != nullptr ? ext->baseK : kDefaultTextureBaseK;
}

// Unpacks the filter from the low byte and the two address modes from the next two groups of four
// bits. A word of 0x1106 has filter 6, giving 0x160, and address mode 1 in both directions. Other
// filter values leave the state's default. The texture must not be null; its raster may be, and
// then only the colour's alpha can turn the test on.
SortedTextureState SortedTextureStateOf(const RwTexture* texture, const RwRGBA& colour) {
    SortedTextureState state;
    const RwUInt32 word = texture->filterAddressing;
    switch (word & 0xff) {
        case 2: state.tex1Filter = 0x60; break;
        case 3: state.tex1Filter = 0x80; break;
        case 4: state.tex1Filter = 0x120; break;
        case 5: state.tex1Filter = 0xc0; break;
        case 6: state.tex1Filter = 0x160; break;
        default: break;
    }
    if (((word >> 8) & 0xf) == rwTEXTUREADDRESSCLAMP) state.clamp |= 1;
    if (((word >> 12) & 0xf) == rwTEXTUREADDRESSCLAMP) state.clamp |= 4;
    const RwRaster* raster = texture->raster;
    const int format = raster == nullptr ? 0 : (RwRasterGetFormat(raster) >> 8) & 0xf;
    state.alphaTest = format == 1 || format == 5 || colour.alpha != 255;
    return state;
}

// Returns 2 when the sector's box lies inside every frustum plane and 1 otherwise, so 1 also
// covers a box wholly outside.
int SectorClipKind(RwCamera* camera, const RpWorldSector* sector) {
    // Outside a camera update the planes may be out of date, so they are worked out again before
    // use.
    if (!camera->inUpdate) RwCameraUpdatePlanes(camera);
    const RwBBox& box = sector->boundingBox;
    const RwFrustumPlane* planes = RwCameraGetFrustumPlanes(camera);
    for (int i = 0; i < rwCAMERAPLANES; ++i) {
        const RwFrustumPlane& p = planes[i];
        // The corner reaching furthest out through the plane.
        const RwV3d corner{p.closestX ? box.inf.x : box.sup.x, p.closestY ? box.inf.y : box.sup.y,
                           p.closestZ ? box.inf.z : box.sup.z};
        const RwV3d& n = p.plane.normal;
        // The normal points outwards. With normal (1, 0, 0), distance 10 and a corner at x 12, the
        // result is 2 and the box crosses the plane; a corner exactly on the plane still counts as
        // inside.
        if (n.x * corner.x + n.y * corner.y + n.z * corner.z - p.plane.distance > 0.0f) return 1;
    }
    return 2;
}

// Does not empty the queues: it relies on CloseSortedSectors having done so after the last
// opening.
void OpenSortedSectors(RwCamera* camera) {
    g_open = true;
    g_camera = camera;
    g_stats = SortedSectorStats{};
    // An empty light set; the world-sector program set-up and the camera
    // constants of the console driver have no counterpart here.
    const RpLight* none[rpSKYLIGHTLISTSIZE] = {};
    RpSkyUploadLightBlock(nullptr, none, none);
}

bool SortedSectorsOpen() { return g_open; }

// Queues one entry for each material the sector's triangles use, at the first triangle that uses
// it: materials 3, 3, 5, 3 give two entries. Without a world nothing is queued.
void QueueSectorMeshes(RpWorldSector* sector) {
    RenderEngineExtension* engine = RenderEngineExt();
    RpWorld* world = sector != nullptr ? sector->world : nullptr;
    if (world == nullptr) return;
    RwCamera* camera = g_camera != nullptr ? g_camera : RwCameraGetCurrentCamera();
    const RwInt32 clipKind = camera != nullptr ? SectorClipKind(camera, sector) : 1;
    const RwInt32 modulate = (RpWorldGetFlags(world) & 0x40) != 0 ? 1 : 0;
    const auto materials = static_cast<std::size_t>(RpWorldGetNumMaterials(world));
    // The array only grows, and new places hold 0, which no running stamp equals.
    if (g_seen.size() < materials) g_seen.resize(materials, 0);
    // Raising the stamp forgets the last sector's marks without clearing the array. When it wraps
    // to 0, old marks could match again, so they are cleared and counting restarts at 1.
    if (++g_stamp == 0) {
        for (RwUInt32& s : g_seen) s = 0;
        g_stamp = 1;
    }
    for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
        const RwUInt16 m = sector->triangles[t].matIndex;
        // An index past the world's material list is skipped before it can reach g_seen.
        if (m >= materials || g_seen[m] == g_stamp) continue;
        g_seen[m] = g_stamp;
        const SortedMeshEntry entry{sector, m, clipKind, modulate};
        RpMaterial* material = RpWorldGetMaterial(world, m);
        RwTexture* texture = material != nullptr ? material->texture : nullptr;
        RenderTextureExtension* ext = RenderTextureExt(texture);
        // A texture outside every dictionary would never be closed: not queued.
        if (ext == nullptr || texture->dict == nullptr || ext->count >= kSortedMeshesPerTexture) {
            // A mesh refused here is counted but not drawn, unlike one that finds the shared queue
            // full.
            ++g_stats.dropped;
            continue;
        }
        // With no queue or no room left in it, the mesh is drawn at once, ahead of those waiting.
        if (engine == nullptr || engine->meshQueue == nullptr || engine->queuedCount >= kSortedMeshQueueEntries) {
            ++g_stats.overflowDrawn;
            DrawOneNow(entry);
            continue;
        }
        SortedMeshEntry* slot = &engine->meshQueue[engine->queuedCount++];
        *slot = entry;
        // The texture keeps a pointer, not a copy, so the slot must stay untouched until closing.
        ext->entries[ext->count++] = slot;
        ++g_stats.queued;
    }
}

void CloseSortedSectors() {
    // Drawing the queues changes these four states for each mesh, so they are saved here and put
    // back after the walk. Depth writing and the alpha reference are restored by
    // DrawMeshAlphaTested itself.
    const std::uintptr_t filter = RwRenderStateValue(rwRENDERSTATETEXTUREFILTER);
    const std::uintptr_t addressU = RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSU);
    const std::uintptr_t addressV = RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSV);
    const std::uintptr_t alphaTest = RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTION);
    RwTexDictionaryForAllTexDictionaries(DrawDictionary, nullptr);
    SetState(rwRENDERSTATETEXTUREFILTER, filter);
    SetState(rwRENDERSTATETEXTUREADDRESSU, addressU);
    SetState(rwRENDERSTATETEXTUREADDRESSV, addressV);
    SetState(rwRENDERSTATEALPHATESTFUNCTION, alphaTest);
    g_open = false;
    g_camera = nullptr;
    // Reset after the walk has zeroed the textures' counts, so none still refers to slots that the
    // next sectors overwrite.
    if (RenderEngineExtension* engine = RenderEngineExt()) engine->queuedCount = 0;
}

// Returning the sector lets the world's enumeration go on to the next one.
RpWorldSector* SortedSectorRenderCallBack(RpWorldSector* sector) {
    if (g_open) {
        QueueSectorMeshes(sector);
        return sector;
    }
    return RpWorldSectorRender(sector);
}

// The figures remain readable after closing, until the next opening resets them.
const SortedSectorStats& GetSortedSectorStats() { return g_stats; }
