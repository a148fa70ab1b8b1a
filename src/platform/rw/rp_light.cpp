/*
 * Creates, copies, streams in and destroys lights whose memory block also holds plug-in records
 * laid out by a shared registry. Cloning and stream reading both start from RpLightCreate, so a
 * light has a known type and constructed plug-in data before its settings are filled in, and both
 * hand the light to RpLightDestroy when a later step fails. Plug-ins have to register before the
 * first light is created, because the block size is taken from the registry at that moment.
 */
#include "platform/rw/rp_light.h"

#include <cmath>
#include <new>

#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

RwPluginRegistry g_registry("light", sizeof(RpLight));

// Tested on the full value before it is narrowed to the 8-bit subType: 0x180 is refused here,
// while the cast alone would turn it into 0x80, a point light.
bool KnownType(RwInt32 type) {
    return type == rpLIGHTDIRECTIONAL || type == rpLIGHTAMBIENT || type == rpLIGHTPOINT || type == rpLIGHTSPOT ||
           type == rpLIGHTSPOTSOFT;
}

struct LightStruct {
    RwReal radius;
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal minusCosAngle;
    RwUInt16 flags;
    RwUInt16 type;
};
static_assert(sizeof(LightStruct) == 24, "light struct is 24 bytes");

}  // namespace

RwPluginRegistry& RpLightGetRegistry() {
    return g_registry;
}

RpLight* RpLightCreate(RwInt32 type) {
    if (!KnownType(type)) {
        return nullptr;
    }
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* light = new (memory) RpLight{};
    light->object.object.type = rpLIGHT;
    light->object.object.subType = static_cast<RwUInt8>(type);
    light->object.object.flags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
    light->color = RwRGBAReal{1.0f, 1.0f, 1.0f, 1.0f};
    if (!g_registry.Construct(light)) {
        RwFree(memory);
        return nullptr;
    }
    return light;
}

bool RpLightDestroy(RpLight* light) {
    if (light == nullptr) {
        return false;
    }
    // Plug-in destructors run first, while the light still has its world, clump and frame. Those
    // links are undone before the memory is freed, so none of them is left pointing at it.
    g_registry.Destruct(light);
    if (light->world != nullptr) {
        RpWorldRemoveLight(light->world, light);
    }
    if (light->clump != nullptr) {
        RpClumpRemoveLight(light->clump, light);
    }
    RwObjectHasFrameSetFrame(&light->object, nullptr);
    light->~RpLight();
    RwFree(light);
    return true;
}

RpLight* RpLightClone(RpLight* source) {
    RpLight* light = RpLightCreate(source->object.object.subType);
    if (light == nullptr) {
        return nullptr;
    }
    // Frame, clump and world are not carried over; the clone starts with these links null and the
    // caller has to place it.
    light->object.object.flags = source->object.object.flags;
    light->radius = source->radius;
    light->color = source->color;
    light->minusCosAngle = source->minusCosAngle;
    if (!g_registry.Copy(light, source)) {
        RpLightDestroy(light);
        return nullptr;
    }
    return light;
}

RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame) {
    RwObjectHasFrameSetFrame(&light->object, frame);
    return light;
}

RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color) {
    light->color = *color;
    return light;
}

RpLight* RpLightSetRadius(RpLight* light, RwReal radius) {
    light->radius = radius;
    return light;
}

RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle) {
    // A 60 degree cone (about 1.047) stores 1 - 0.5 = 0.5, and the getter's acos(1 - 0.5) gives
    // the angle back. Only angles from 0 to pi survive the round trip, since acos returns no
    // others.
    light->minusCosAngle = 1.0f - std::cos(angle);
    return light;
}

RwReal RpLightGetConeAngle(const RpLight* light) {
    return std::acos(1.0f - light->minusCosAngle);
}

RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags) {
    light->object.object.flags = static_cast<RwUInt8>(flags);
    return light;
}

RpLight* RpLightStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "light");
    LightStruct fixed{};
    if (!chunk.ReadStruct(&fixed, sizeof fixed)) {
        return nullptr;
    }
    RpLight* light = RpLightCreate(fixed.type);
    if (light == nullptr) {
        chunk.Fail("unknown light type");
        return nullptr;
    }
    light->radius = fixed.radius;
    // The chunk carries three colour channels, so alpha is filled in as 1.
    light->color = RwRGBAReal{fixed.red, fixed.green, fixed.blue, 1.0f};
    light->minusCosAngle = fixed.minusCosAngle;
    light->object.object.flags = static_cast<RwUInt8>(fixed.flags);
    if (!chunk.ReadExtension(g_registry, light) || !chunk.Finish()) {
        RpLightDestroy(light);
        return nullptr;
    }
    return light;
}

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpLightGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
