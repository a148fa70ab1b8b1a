#pragma once
// The renderer's engine plug-ins: its engine-wide extension (0x1FF) and its
// per-texture extension (0x1FF), registered as the last entry of the engine
// start's attach table; and the registration of the game's pipelines with
// the pipeline-delivery plug-in, before and after the attaches.
//
// The texture extension keeps each texture's base mip-map K, and both carry
// the texture-sorted sector drawing: while a group of section worlds is
// drawn the meshes of visible sectors are queued per texture (2500 in all,
// 32 a texture) and sent texture by texture when the group closes. The
// extensions hold host pointers, so their sizes follow our types; their
// limits stay. A sector mesh here is the run of a sector's triangles that
// share one material.

#include <cstdint>

#include "platform/rw/rw_types.h"

struct RpWorldSector;
struct RwCamera;
struct RwRaster;
struct RwTexture;

constexpr std::uint32_t kRenderPluginId = 0x1FF;
constexpr int kSortedMeshQueueEntries = 2500;
constexpr int kSortedMeshesPerTexture = 32;
constexpr RwReal kDefaultTextureBaseK = 9.0f;
constexpr RwUInt32 kSortedMeshQueueMemHint = 0x4000b;

// clipKind: 1 the sector crosses a clip plane, 2 wholly inside.
struct SortedMeshEntry {
    RpWorldSector* sector;
    RwInt32 material;  // the mesh: the sector's triangles of this world material
    RwInt32 clipKind;
    RwInt32 modulate;  // the world's modulate-material-colour flag (0x40)
};

struct RenderEngineExtension {
    RwInt32 queuedCount;
    SortedMeshEntry* meshQueue;  // kSortedMeshQueueEntries entries, made at engine open
};

struct RenderTextureExtension {
    RwReal baseK;
    RwInt32 count;
    SortedMeshEntry* entries[kSortedMeshesPerTexture];
    // Whether the raster last scanned holds a texel neither clear nor
    // opaque (glass): such a texture draws in two steps, see the .cpp.
    const RwRaster* scannedRaster;
    bool translucentTexels;
};

constexpr int kRenderEngineExtensionBytes = sizeof(RenderEngineExtension);
constexpr int kRenderTextureExtensionBytes = sizeof(RenderTextureExtension);

bool RegisterRenderPlugins();
void RegisterPdsPipelines(bool afterAttaches);

// None before the plug-ins are registered (or without an engine).
RenderEngineExtension* RenderEngineExt();
RenderTextureExtension* RenderTextureExt(RwTexture* texture);

// The dictionary loader's call for each texture it loads: baseK from the
// K the texture was loaded with.
void SetTextureExtValue(RwTexture* texture);
// 9.0 for a texture without the extension.
RwReal TextureBaseK(RwTexture* texture);

// The sorted drawing of one group of section worlds, inside a world pass:
// open before the group's first world, queue each visible sector (the
// frame renderer's sector callback does so while open), close after the
// group's last world.
void OpenSortedSectors(RwCamera* camera);
bool SortedSectorsOpen();
void QueueSectorMeshes(RpWorldSector* sector);
void CloseSortedSectors();
// The sector callback of section worlds: queues while open, else the
// engine's own sector render.
RpWorldSector* SortedSectorRenderCallBack(RpWorldSector* sector);

// 1 when the sector's box crosses one of the camera's six clip planes, 2
// when it lies wholly inside.
int SectorClipKind(RwCamera* camera, const RpWorldSector* sector);

// The GS texture registers a queue is drawn with: TEX1's filter bits, the
// CLAMP bits, and whether the alpha test is on for that colour.
struct SortedTextureState {
    std::uint32_t tex1Filter = 0;
    std::uint32_t clamp = 0;
    bool alphaTest = false;
};
SortedTextureState SortedTextureStateOf(const RwTexture* texture, const RwRGBA& colour);

struct SortedSectorStats {
    int queued = 0;       // meshes queued this group
    int dropped = 0;      // meshes not drawn: no texture, or their texture's 32 were full
    int overflowDrawn = 0;  // meshes past the 2500 of the queue, drawn at once
    int meshesDrawn = 0;  // meshes sent by the last close
    int texturesDrawn = 0;  // textures whose queue the last close sent
};
const SortedSectorStats& GetSortedSectorStats();
