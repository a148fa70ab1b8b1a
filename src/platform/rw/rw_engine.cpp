/*
 * Steps one global state through idle, inited, opened and started and back down, each transition
 * refusing unless the engine stands in the status just before it. Opening allocates a single block
 * for the engine-wide plug-in data, and closing destroys it. The subsystem and video mode are
 * indices into a constant table and can be changed only while opened. Termination resets the
 * plug-in registries, the free-list settings and the memory functions, so a later init starts
 * over.
 */
#include "platform/rw/rw_engine.h"

#include <cstring>
#include <new>

#include "platform/rw/rp_world.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_text.h"

namespace {

struct EngineState {
    RwEngineStatus status = rwENGINESTATUSIDLE;
    RwInt32 subSystem = 0;
    RwInt32 videoMode = 0;
    void* instance = nullptr;
    RwFreeListParams freeLists[rwFREELISTCOUNT] = {};
};

EngineState g_engine;
// The start refusal of the stand-in's control, kept across engine runs.
bool g_refuseStart = false;

// The engine-wide plug-in data has no object of its own, so its registry
// counts only the bytes after a one-word head.
struct EngineInstanceHead {
    RwUInt32 magic;
};
RwPluginRegistry g_engineRegistry("engine", sizeof(EngineInstanceHead));

// A subsystem and its modes. modeCount must match the entries filled in, since it is the bound for
// mode indices; modes has room for six.
struct SubSystem {
    const char* name;
    RwVideoMode modes[6];
    RwInt32 modeCount;
};

constexpr RwUInt32 kFrameFlags = rwVIDEOMODEEXCLUSIVE | rwVIDEOMODEINTERLACE | rwVIDEOMODEFRAMEBUFFER;

const SubSystem kSubSystems[] = {
    {"Software framebuffer",
     {
         {640, 512, 32, kFrameFlags, 50},
         {640, 448, 32, kFrameFlags, 60},
         {512, 448, 16, kFrameFlags, 60},
         {512, 448, 32, kFrameFlags, 60},
         {512, 224, 32, kFrameFlags | rwVIDEOMODEFFINTERLACE, 60},
         {512, 448, 32, rwVIDEOMODEFRAMEBUFFER, 60},
     },
     6},
};
constexpr RwInt32 kSubSystemCount = static_cast<RwInt32>(sizeof kSubSystems / sizeof kSubSystems[0]);

// Relies on the status values rising with each stage, so opened also covers started.
bool AtLeast(RwEngineStatus status) {
    return g_engine.status >= status;
}

}  // namespace

// The init flags and arena size are accepted but ignored.
bool RwEngineInit(const RwMemoryFunctions* memoryFunctions, RwUInt32, RwUInt32) {
    if (g_engine.status != rwENGINESTATUSIDLE) {
        RwLogError("engine init while already initialised");
        return false;
    }
    RwEngineSetMemoryFunctions(memoryFunctions);
    g_engine.status = rwENGINESTATUSINITED;
    g_engine.subSystem = 0;
    g_engine.videoMode = 0;
    return true;
}

bool RwEngineOpen(const RwEngineOpenParams* params) {
    if (g_engine.status != rwENGINESTATUSINITED || params == nullptr || params->displayID != 0) {
        return false;
    }
    // The block's size is fixed here from what the registry holds, which is why plug-ins must be
    // registered before open.
    void* memory = RwMalloc(g_engineRegistry.ObjectSize(), rwMEMHINTDUR_GLOBAL);
    if (memory == nullptr) {
        return false;
    }
    auto* head = new (memory) EngineInstanceHead{0x52574E47u};
    // If construction fails the block is freed and the status stays inited, so open can be tried
    // again.
    if (!g_engineRegistry.Construct(head)) {
        RwFree(memory);
        return false;
    }
    g_engine.instance = head;
    g_engine.status = rwENGINESTATUSOPENED;
    return true;
}

void RwEngineStandInRefuseStart(bool refuse) { g_refuseStart = refuse; }

bool RwEngineStart() {
    if (g_engine.status != rwENGINESTATUSOPENED || g_refuseStart) {
        return false;
    }
    // A started device draws from the default render states, whatever an
    // earlier start left set (fog, blending, the texture).
    RwRenderStateReset();
    g_engine.status = rwENGINESTATUSSTARTED;
    return true;
}

bool RwEngineStop() {
    if (g_engine.status != rwENGINESTATUSSTARTED) {
        return false;
    }
    // Only the status changes: the plug-in data and the chosen mode survive, and the engine can be
    // started again directly.
    g_engine.status = rwENGINESTATUSOPENED;
    return true;
}

bool RwEngineClose() {
    if (g_engine.status != rwENGINESTATUSOPENED) {
        return false;
    }
    // Destructors run before the free because they work on data inside the block.
    g_engineRegistry.Destruct(g_engine.instance);
    RwFree(g_engine.instance);
    g_engine.instance = nullptr;
    g_engine.status = rwENGINESTATUSINITED;
    return true;
}

bool RwEngineTerm() {
    if (g_engine.status != rwENGINESTATUSINITED) {
        return false;
    }
    // Objects still alive are logged but do not stop the shutdown; their registry is reset all the
    // same.
    for (RwPluginRegistry* r = RwPluginRegistry::First(); r != nullptr; r = r->Next()) {
        if (r->LiveObjects() != 0) {
            RwLogError("engine term with %d %s objects alive", r->LiveObjects(), r->ClassName());
        }
        r->Reset();
    }
    // Called while the memory functions given at init are still installed; they are replaced by
    // the host heap further down.
    RpWorldReleaseTieMemory();
    for (RwFreeListParams& p : g_engine.freeLists) {
        p = RwFreeListParams{};
    }
    RwEngineSetMemoryFunctions(nullptr);
    g_engine.status = rwENGINESTATUSIDLE;
    return true;
}

RwEngineStatus RwEngineGetStatus() {
    return g_engine.status;
}

RwInt32 RwEngineGetNumSubSystems() {
    return AtLeast(rwENGINESTATUSOPENED) ? kSubSystemCount : 0;
}

RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* info, RwInt32 index) {
    if (!AtLeast(rwENGINESTATUSOPENED) || index < 0 || index >= kSubSystemCount) {
        return nullptr;
    }
    // Clears the whole buffer first, so no old bytes are left behind the name.
    std::memset(info->name, 0, sizeof info->name);
    RwTextCopy(info->name, sizeof info->name, kSubSystems[index].name);
    return info;
}

RwInt32 RwEngineGetCurrentSubSystem() {
    return g_engine.subSystem;
}

bool RwEngineSetSubSystem(RwInt32 index) {
    if (g_engine.status != rwENGINESTATUSOPENED || index < 0 || index >= kSubSystemCount) {
        return false;
    }
    g_engine.subSystem = index;
    // A mode index has meaning only within its subsystem, so a new choice goes back to mode 0.
    g_engine.videoMode = 0;
    return true;
}

RwInt32 RwEngineGetNumVideoModes() {
    return AtLeast(rwENGINESTATUSOPENED) ? kSubSystems[g_engine.subSystem].modeCount : 0;
}

RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* mode, RwInt32 index) {
    // The count is 0 until the engine is opened, so this bound also turns away calls made too
    // early.
    if (index < 0 || index >= RwEngineGetNumVideoModes()) {
        return nullptr;
    }
    *mode = kSubSystems[g_engine.subSystem].modes[index];
    return mode;
}

RwInt32 RwEngineGetCurrentVideoMode() {
    return g_engine.videoMode;
}

bool RwEngineSetVideoMode(RwInt32 index) {
    // Stricter than the query above: a started engine can list its modes but not change them.
    if (g_engine.status != rwENGINESTATUSOPENED || index < 0 || index >= RwEngineGetNumVideoModes()) {
        return false;
    }
    g_engine.videoMode = index;
    return true;
}

RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor) {
    // Returns -1 outside the inited stage, since the data block is sized and built at open.
    if (g_engine.status != rwENGINESTATUSINITED) {
        return -1;
    }
    // No copy callback is passed; there is just the one engine instance.
    return g_engineRegistry.Register(size, pluginId, constructor, destructor, nullptr);
}

RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginId) {
    return g_engineRegistry.GetOffset(pluginId);
}

void* RwEngineInstance() {
    return g_engine.instance;
}

// Stores the sizes for a type. Bad arguments are ignored silently: a block needs at least one
// entry, while zero preallocated blocks is allowed. The values last until term clears them.
void RwEngineSetFreeListCreateParams(RwFreeListType type, RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks) {
    if (type < 0 || type >= rwFREELISTCOUNT || entriesPerBlock < 1 || preallocatedBlocks < 0) {
        return;
    }
    g_engine.freeLists[type] = RwFreeListParams{entriesPerBlock, preallocatedBlocks};
}

RwFreeListParams RwEngineGetFreeListCreateParams(RwFreeListType type) {
    if (type < 0 || type >= rwFREELISTCOUNT) {
        // An unknown type gives zeros, the same as a type that was never set.
        return RwFreeListParams{};
    }
    return g_engine.freeLists[type];
}

void RwFreeListPurgeAllFreeLists() {
    // Releases the world's tie memory, the same call that term makes.
    RpWorldReleaseTieMemory();
}

// These wrappers each bind one object type to the shared setter, so its argument checks apply to
// them too.
void RwTextureSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTTEXTURE, e, b); }
void RwFrameSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTFRAME, e, b); }
void RwCameraSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTCAMERA, e, b); }
void RwRasterSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTRASTER, e, b); }
void RwTexDictionarySetFreeListCreateParams(RwInt32 e, RwInt32 b) {
    RwEngineSetFreeListCreateParams(rwFREELISTTEXDICTIONARY, e, b);
}
void RwMatrixSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTMATRIX, e, b); }
void RpAtomicSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTATOMIC, e, b); }
void RpClumpSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTCLUMP, e, b); }
void RpLightSetFreeListCreateParams(RwInt32 e, RwInt32 b) { RwEngineSetFreeListCreateParams(rwFREELISTLIGHT, e, b); }
void RpMaterialSetFreeListCreateParams(RwInt32 e, RwInt32 b) {
    RwEngineSetFreeListCreateParams(rwFREELISTMATERIAL, e, b);
}
void RpGeometrySetFreeListCreateParams(RwInt32 e, RwInt32 b) {
    RwEngineSetFreeListCreateParams(rwFREELISTGEOMETRY, e, b);
}

namespace {
// Kept outside the engine state, so init and term do not reset it and the number goes on across
// engine runs.
RwUInt32 g_renderFrame = 0;
}

RwUInt32 RwEngineGetRenderFrame() {
    return g_renderFrame;
}

void RwEngineAdvanceRenderFrame() {
    // Unsigned, so after 0xFFFFFFFF it wraps to 0.
    ++g_renderFrame;
}
