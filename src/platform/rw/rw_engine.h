#pragma once
// The engine's life: init (memory functions), plug-in attachment, open
// (device), subsystem and video-mode choice, start; and back down through
// stop, close and term. Engine-wide plug-in data lives from open to close.

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_types.h"

enum RwEngineStatus : RwInt32 {
    rwENGINESTATUSIDLE = 0,
    rwENGINESTATUSINITED = 1,
    rwENGINESTATUSOPENED = 2,
    rwENGINESTATUSSTARTED = 3,
};

struct RwEngineOpenParams {
    RwInt32 displayID;
};

struct RwSubSystemInfo {
    char name[80];
};

// Video-mode flags: 0x1 exclusive (the mode's size replaces the requested
// one), 0x2 interlaced, 0x4 field-rendered (the frame is twice the raster's
// height), 0x200 the software framebuffer of this stand-in.
enum RwVideoModeFlag : RwUInt32 {
    rwVIDEOMODEEXCLUSIVE = 0x1,
    rwVIDEOMODEINTERLACE = 0x2,
    rwVIDEOMODEFFINTERLACE = 0x4,
    rwVIDEOMODEFRAMEBUFFER = 0x200,
};

struct RwVideoMode {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwUInt32 flags;
    RwInt32 refRate;
};

// Null memory functions: the host heap.
bool RwEngineInit(const RwMemoryFunctions* memoryFunctions, RwUInt32 initFlags, RwUInt32 resourceArenaSize);
bool RwEngineOpen(const RwEngineOpenParams* params);
bool RwEngineStart();
// Stand-in control (tests): while set, RwEngineStart fails as a device that
// does not come up would, and the engine stays opened.
void RwEngineStandInRefuseStart(bool refuse);
bool RwEngineStop();
bool RwEngineClose();
bool RwEngineTerm();
RwEngineStatus RwEngineGetStatus();

RwInt32 RwEngineGetNumSubSystems();
RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* info, RwInt32 index);
RwInt32 RwEngineGetCurrentSubSystem();
bool RwEngineSetSubSystem(RwInt32 index);

RwInt32 RwEngineGetNumVideoModes();
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* mode, RwInt32 index);
RwInt32 RwEngineGetCurrentVideoMode();
bool RwEngineSetVideoMode(RwInt32 index);

// The render frame: a number that every camera update that begins moves on,
// so that objects can be stamped as seen once per update.
RwUInt32 RwEngineGetRenderFrame();
void RwEngineAdvanceRenderFrame();

// Engine-wide plug-in data: registered before open, built at open.
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor);
RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginId);
void* RwEngineInstance();

// Object types whose free-list sizes may be set before the engine opens.
enum RwFreeListType : RwInt32 {
    rwFREELISTTEXTURE,
    rwFREELISTFRAME,
    rwFREELISTCAMERA,
    rwFREELISTRASTER,
    rwFREELISTTEXDICTIONARY,
    rwFREELISTMATRIX,
    rwFREELISTATOMIC,
    rwFREELISTCLUMP,
    rwFREELISTLIGHT,
    rwFREELISTMATERIAL,
    rwFREELISTGEOMETRY,
    rwFREELISTCOUNT,
};

struct RwFreeListParams {
    RwInt32 entriesPerBlock;
    RwInt32 preallocatedBlocks;
};

void RwEngineSetFreeListCreateParams(RwFreeListType type, RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
RwFreeListParams RwEngineGetFreeListCreateParams(RwFreeListType type);
// Gives the engine's unused free-list blocks back to the heap.
void RwFreeListPurgeAllFreeLists();
void RwTextureSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RwFrameSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RwCameraSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RwRasterSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RwTexDictionarySetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RwMatrixSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RpAtomicSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RpClumpSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RpLightSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RpMaterialSetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
void RpGeometrySetFreeListCreateParams(RwInt32 entriesPerBlock, RwInt32 preallocatedBlocks);
