/*
 * Brings the RenderWare engine up and takes it down, together with the clock interrupt, audio,
 * file system, controller input and optional network hooks. Startup follows the library's fixed
 * order: initialise with a memory interface, attach plugins, open, choose a video mode, start. A
 * failure on the way undoes the engine stages already reached. Shutdown stops, closes and
 * terminates the engine in that order, after the services that were started on top of it.
 */
#include "game/engine_start.h"

#include "audio/audio_layer.h"
#include "core/file_system.h"
#include "core/heap_layer.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/framework_clock.h"
#include "framework/rw_object_plugins.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "game/program_variants.h"
#include "input/controller_input.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_pvs.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_plugin_attach.h"
#include "render/render_plugins.h"
#include "world/animation/anim_scheme.h"
#include "world/banks/model_ext_plugin.h"

namespace {

// These four adapters drop the library's hint argument and pass on to the raw heap calls. They
// belong together: a block from one must be resized and freed through the others.
void* RawMalloc(std::size_t size, RwUInt32) {
    return MemAllocRaw(size);
}
void RawFree(void* block) {
    MemFreeRaw(block);
}
void* RawRealloc(void* block, std::size_t size, RwUInt32) {
    return MemReallocRaw(block, size);
}
void* RawCalloc(std::size_t count, std::size_t size, RwUInt32) {
    return MemCallocRaw(count, size);
}

// Used when the platform supplies no memory functions of its own.
const RwMemoryFunctions kHeapLayerFunctions{
    .rwmalloc = RawMalloc, .rwfree = RawFree, .rwrealloc = RawRealloc, .rwcalloc = RawCalloc};

constexpr RwUInt32 kDmaPacketBytes = 2097152;
constexpr RwUInt32 kDmaPackets = 6144;
constexpr RwUInt32 kResourceArena = 0x10000;


// Attaching uses just the function; the id is there for lookups by RwPluginAttachId.
struct AttachEntry {
    bool (*attach)();
    std::uint32_t id;
};

// Rows are attached from top to bottom, the world plugin first because others extend its objects.
// The row count must match kRwPluginAttachCount: with too few rows the rest are zero-filled and
// the loop would call a null function.
const AttachEntry kAttachTable[kRwPluginAttachCount] = {
    {RpWorldPluginAttach, 0x501},
    {RpCollisionPluginAttach, 0x11D},
    {RpPVSPluginAttach, 0x12A},
    {RpMorphPluginAttach, 0x105},
    {RpDMorphPluginAttach, 0x122},
    {RpPrtStdPluginAttach, 0x130},
    {RpSkinPluginAttach, 0x116},
    {RpHAnimPluginAttach, 0x11E},
    {RpRandomPluginAttach, 0x10C},
    {RpMatFXPluginAttach, 0x120},
    {RpPTankPluginAttach, 0x12F},
    {RpLODAtomicPluginAttach, 0x112},
    {RpSplinePluginAttach, 0x102},
    {RpUserDataPluginAttach, 0x11F},
    {RpUVAnimPluginAttach, 0x135},
    {RpADCPluginAttach, 0x134},
    {RegisterAtomicSpareWordPlugin, 2047},
    {RegisterAtomicFlagPlugin, 2046},
    {AtomicLinkPluginAttach, 0x42B0},
    {ClumpLinkPluginAttach, 0x42B1},
    {WorldLinkPluginAttach, 0x42B5},
    {LightLinkPluginAttach, 0x42B3},
    {FrameLinkPluginAttach, 0x42B2},
    {MaterialSurfacePluginAttach, 1959},
    {ModelExtPluginAttach, 0x4210},
    {RegisterRenderPlugins, 0x1FF},
};

// Free-list sizes set before the engine opens: textures 5 per block with 5
// blocks ready; seven further object types one by one.
void SetFreeListParameters() {
    RwTextureSetFreeListCreateParams(5, 5);
    RwFrameSetFreeListCreateParams(1, 1);
    RpAtomicSetFreeListCreateParams(1, 1);
    RpClumpSetFreeListCreateParams(1, 1);
    RpLightSetFreeListCreateParams(1, 1);
    RwCameraSetFreeListCreateParams(1, 1);
    RpMaterialSetFreeListCreateParams(1, 1);
    RpGeometrySetFreeListCreateParams(1, 1);
}

}  // namespace

const RwMemoryFunctions* HeapLayerRwMemoryFunctions() {
    return &kHeapLayerFunctions;
}

// Entry 0 gives 0x501; an index outside the table gives 0.
std::uint32_t RwPluginAttachId(int entry) {
    return entry >= 0 && entry < kRwPluginAttachCount ? kAttachTable[entry].id : 0;
}

bool AttachRwPlugins() {
    AttachEntry table[kRwPluginAttachCount];
    for (int i = 0; i < kRwPluginAttachCount; ++i) {
        table[i] = kAttachTable[i];
    }
    // A failure here returns before a single plugin is attached.
    if (!AnimSchemesReset()) {
        return false;
    }
    RpPDSPluginAttach(7);
    RegisterPdsPipelines(false);
    bool ok = true;
    for (const AttachEntry& entry : table) {
        // The call stands left of the && so that it runs even after an earlier failure. Swapped
        // round, the first failure would skip the remaining plugins.
        ok = entry.attach() && ok;
    }
    // The pipelines are registered in two halves around the table, false before it and true after
    // it.
    RegisterPdsPipelines(true);
    return ok;
}

// Scores every readable mode of every subsystem and sets the best. Matching flags weigh 16, more
// than the 9 that depth and exact size can reach together. For a request of 640 by 448 at depth
// 32, an exact mode with matching flags scores 25 and a 720 by 576 one scores 21. A dimension
// smaller than requested adds nothing.
bool ChooseVideoMode(unsigned* width, unsigned* height, unsigned depth, unsigned flags) {
    int bestSubSystem = -1;
    int bestMode = -1;
    int bestScore = 0;
    long long bestArea = 0;
    RwVideoMode best{};
    const RwInt32 subSystems = RwEngineGetNumSubSystems();
    for (RwInt32 s = 0; s < subSystems; ++s) {
        if (!RwEngineSetSubSystem(s)) {
            continue;
        }
        const RwInt32 modes = RwEngineGetNumVideoModes();
        for (RwInt32 m = 0; m < modes; ++m) {
            RwVideoMode mode{};
            if (RwEngineGetVideoModeInfo(&mode, m) == nullptr) {
                continue;
            }
            int score = 0;
            score += static_cast<unsigned>(mode.depth) == depth ? 1 : 0;
            score += static_cast<unsigned>(mode.width) > *width ? 2 : 0;
            score += static_cast<unsigned>(mode.height) > *height ? 2 : 0;
            score += static_cast<unsigned>(mode.width) == *width ? 4 : 0;
            score += static_cast<unsigned>(mode.height) == *height ? 4 : 0;
            score += mode.flags == flags ? 16 : 0;
            const long long area = static_cast<long long>(mode.width) * mode.height;
            // The first readable mode is taken even at score 0. On equal scores the smaller area
            // wins, and on equal areas the earlier mode stays.
            if (bestMode < 0 || score > bestScore || (score == bestScore && area < bestArea)) {
                bestSubSystem = s;
                bestMode = m;
                bestScore = score;
                bestArea = area;
                best = mode;
            }
        }
    }
    // The search leaves the last subsystem tried selected, and a mode index counts within its
    // subsystem, so the subsystem is set again first.
    if (bestMode < 0 || !RwEngineSetSubSystem(bestSubSystem) || !RwEngineSetVideoMode(bestMode)) {
        return false;
    }
    // The caller's size is replaced only for an exclusive mode; otherwise it keeps the size it
    // asked for.
    if ((best.flags & rwVIDEOMODEEXCLUSIVE) != 0) {
        *width = static_cast<unsigned>(best.width);
        *height = static_cast<unsigned>(best.height);
    }
    return true;
}

bool EngineStartup(unsigned width, unsigned height, unsigned depth, unsigned flags) {
    RwMemoryFunctions* platform = PlatformMemoryFunctions();
    RpSkyReserveDmaMemory(kDmaPacketBytes, kDmaPackets, nullptr);
    ClockInterruptStart();
    if (!RwEngineInit(platform != nullptr ? platform : &kHeapLayerFunctions, 0, kResourceArena)) {
        return false;
    }
    // Plugins extend the library's objects, so they must be attached after the engine is
    // initialised and before it is opened.
    if (!AttachRwPlugins()) {
        RwEngineTerm();
        return false;
    }
    SetFreeListParameters();
    const RwEngineOpenParams params{static_cast<RwInt32>(GetPlatformSettings().displayId)};
    if (!RwEngineOpen(&params)) {
        RwEngineTerm();
        return false;
    }
    RpSkySelectDeepZBuffer(true);
    // The mode has to be set between open and start. Width and height are this function's own
    // copies, so a changed size does not reach the caller.
    if (!ChooseVideoMode(&width, &height, depth, flags) || !RwEngineStart()) {
        // An opened engine must be closed before it is terminated; the earlier failures had
        // nothing to close.
        RwEngineClose();
        RwEngineTerm();
        return false;
    }
    const RwMatrixTolerance tolerance{0.0015f, 0.001f, 0.01f};
    RwMatrixSetTolerances(&tolerance);
    g_controllerInput.Reset();
    AudioOpen();
    FileSystemStart();
    AudioStartup();
    // The network hook is optional and is skipped when null.
    if (auto start = GetProgramVariants().networkStart) start();
    return true;
}

// Takes things down roughly in reverse of startup, with the memory report last, after the engine
// has been terminated.
void EngineShutdown() {
    if (auto stop = GetProgramVariants().networkStop) stop();
    AudioShutdown();
    g_controllerInput.Shutdown();
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    ClockInterruptStop();
    MemoryReport(0);
}
