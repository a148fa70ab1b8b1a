#pragma once
// Lights: directional, ambient, point, spot and soft spot, placed by a frame,
// optionally in a clump and in a world.

#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpClump;
struct RpWorld;
struct RwFrame;
struct RwStream;

enum RpLightType : RwUInt8 {
    rpNALIGHTTYPE = 0,
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82,
};

enum RpLightFlag : RwUInt8 {
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02,
};

struct RpLight {
    RwObjectHasFrame object;  // object.subType is the light type
    RwReal radius;
    RwRGBAReal color;
    RwReal minusCosAngle;  // 1 - cos of the cone angle
    RpClump* clump;
    RpLight* clumpNext;
    RpLight* clumpPrev;
    RpWorld* world;
    RpLight* worldNext;
    RpLight* worldPrev;
};

using RpLightCallBack = RpLight* (*)(RpLight* light, void* data);

// Null for a type that is none of the five.
RpLight* RpLightCreate(RwInt32 type);
// Takes the light out of its world, clump and frame and destroys it.
bool RpLightDestroy(RpLight* light);
RpLight* RpLightClone(RpLight* light);

RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame);
inline RwFrame* RpLightGetFrame(const RpLight* light) { return static_cast<RwFrame*>(light->object.object.parent); }
inline RwInt32 RpLightGetType(const RpLight* light) { return light->object.object.subType; }
RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color);
inline const RwRGBAReal* RpLightGetColor(const RpLight* light) { return &light->color; }
RpLight* RpLightSetRadius(RpLight* light, RwReal radius);
inline RwReal RpLightGetRadius(const RpLight* light) { return light->radius; }
// Radians.
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight* light);
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags);
inline RwUInt32 RpLightGetFlags(const RpLight* light) { return light->object.object.flags; }
inline RpClump* RpLightGetClump(const RpLight* light) { return light->clump; }
inline RpWorld* RpLightGetWorld(const RpLight* light) { return light->world; }

// The body of a light chunk (type 18).
RpLight* RpLightStreamRead(RwStream* stream, RwUInt32 chunkLength);

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpLightGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpLightGetRegistry();
