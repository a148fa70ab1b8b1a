#include "render/entity_lighting.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_frame.h"
#include "render/camera_passes.h"
#include "render/renderer_hooks.h"
#include "world/game_entity.h"
#include "world/rw_object_owners.h"
#include "world/zones.h"

#include <cstring>

namespace {

EntityLightState g_state;

void SetColour(RpLight* light, float r, float g, float b, float a) {
    if (!light) return;
    const RwRGBAReal c{r, g, b, a};
    RpLightSetColor(light, &c);
}

std::uint64_t PackPair(float a, float b) {
    std::uint32_t wa, wb;
    std::memcpy(&wa, &a, 4);
    std::memcpy(&wb, &b, 4);
    return static_cast<std::uint64_t>(wa) | (static_cast<std::uint64_t>(wb) << 32);
}

void PutQuad(std::uint64_t* out, int index, float x, float y, float z, float w) {
    out[index * 2] = PackPair(x, y);
    out[index * 2 + 1] = PackPair(z, w);
}

void PublishWorldStyle(bool lightsOff) {
    const RendererHooks& hooks = GetRendererHooks();
    if (!hooks.uploadLightBlock) return;
    RpLight* first[8] = {};
    RpLight* second[8] = {};
    const EntityLightSave& save = GetEntityLightSave();
    if (lightsOff) {
        hooks.uploadLightBlock(nullptr, first, second);
        return;
    }
    for (int i = 0; i < 4; ++i) first[i] = save.slots[i].light;
    hooks.uploadLightBlock(save.ambient, first, second);
}

}  // namespace

EntityLightState& GetEntityLightState() { return g_state; }
void ResetEntityLightState() { g_state = EntityLightState{}; }

PipelineClass AtomicPipelineClass(const RpAtomic* atomic) {
    RxPipeline* pipeline = RpAtomicGetPipeline(atomic);
    const RendererHooks& hooks = GetRendererHooks();
    if (!pipeline || !hooks.pipelineDataWord) return ePipelineDefault;
    switch (hooks.pipelineDataWord(pipeline)) {
        case 0x5000b:
        case 0x50001:
            return ePipelineEntity;
        case 0x52005:
        case 0x52008:
            return ePipelineWorldStyle;
        default:
            return ePipelineDefault;
    }
}

void BuildEntityLightPacket(std::uint64_t out[kEntityLightPacketQuadwords * 2]) {
    const EntityLightSave& save = GetEntityLightSave();
    out[0] = 0x10000009ull;          // DMA cnt of 9 quadwords
    out[1] = 0x6c0903e301000404ull;  // STCYCL 4/4; UNPACK V4-32, 9 to 0x3e3
    if (save.ambient) {
        const RwRGBAReal* c = RpLightGetColor(save.ambient);
        PutQuad(out, 1, c->red, c->green, c->blue, c->alpha);
    } else {
        PutQuad(out, 1, 0, 0, 0, 0);
    }
    for (int i = 0; i < 4; ++i) {
        RpLight* light = save.slots[i].light;
        const RwRGBAReal c = light ? *RpLightGetColor(light) : RwRGBAReal{0, 0, 0, 0};
        PutQuad(out, 2 + i, c.red, c.green, c.blue, c.alpha);
        RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
        const RwV3d at = frame ? RwFrameGetLTM(frame)->at : RwV3d{0, 0, 0};
        PutQuad(out, 6 + i, at.x, at.y, at.z, 0.0f);
    }
}

void RenderEntityAtomic(RpAtomic* atomic, GameEntity* entity, const RwV3d* position) {
    (void)position;  // the zone blend follows the entity's zone tracker
    EntityLightSave& save = GetEntityLightSave();
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    const bool lightsOff = geometry && (geometry->flags & rpGEOMETRYPRELIT) && !RpSkinGeometryGetSkin(geometry) &&
                           save.ambient != nullptr;
    const PipelineClass pipelineClass = AtomicPipelineClass(atomic);
    const int wanted = (pipelineClass == ePipelineEntity ? 3 : pipelineClass == ePipelineWorldStyle ? 5 : 1) +
                       (lightsOff ? 1 : 0);
    if (!entity) entity = AtomicGetOwnerEntity(atomic);
    if (wanted == g_state.kind && (lightsOff || entity == g_state.entity)) return;

    if (lightsOff) {
        SetColour(save.ambient, 0, 0, 0, 0);
        for (EntityLightSlot& slot : save.slots) SetColour(slot.light, 0, 0, 0, 0);
    } else {
        ZoneLightList zone;
        bool zoned = false;
        if (entity && entity->HasState(eEntityEntityPass)) {
            ZoneBlendForRender(EntityZoneTracker(entity), &zone);
            zoned = zone.count >= 1;
        }
        if (zoned) {
            SetColour(save.ambient, zone.ambient[0], zone.ambient[1], zone.ambient[2], zone.ambient[3]);
            const int count = zone.count < 4 ? zone.count : 4;
            for (int i = 0; i < 4; ++i) {
                RpLight* light = save.slots[i].light;
                if (!light) continue;
                if (i < count) {
                    const ZoneLight& z = zone.lights[i];
                    SetColour(light, z.colour[0], z.colour[1], z.colour[2], z.colour[3]);
                    if (RwFrame* frame = RpLightGetFrame(light))
                        RwFrameGetLTM(frame)->at = RwV3d{z.direction[0], z.direction[1], z.direction[2]};
                } else {
                    SetColour(light, 0, 0, 0, 0);
                }
            }
        } else {
            if (save.ambient) RpLightSetColor(save.ambient, &save.ambientColour);
            for (EntityLightSlot& slot : save.slots) {
                if (!slot.light) continue;
                RpLightSetColor(slot.light, &slot.colour);
                if (RwFrame* frame = RpLightGetFrame(slot.light)) *RwFrameGetLTM(frame) = slot.matrix;
            }
        }
    }

    if (pipelineClass == ePipelineEntity) {
        std::uint64_t packet[kEntityLightPacketQuadwords * 2];
        BuildEntityLightPacket(packet);
        if (GetRendererHooks().writeDmaPacket) GetRendererHooks().writeDmaPacket(packet, kEntityLightPacketQuadwords);
    } else if (pipelineClass == ePipelineWorldStyle) {
        PublishWorldStyle(lightsOff);
    }
    g_state = EntityLightState{wanted, entity};
}

void RenderClumpAtomics(RpClump* clump, int keepBones) {
    if (!clump) return;
    const RendererHooks& hooks = GetRendererHooks();
    if (!keepBones && hooks.setBonesDirty) hooks.setBonesDirty();
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* atomic, void*) -> RpAtomic* {
            if (!(RpAtomicGetFlags(atomic) & rpATOMICRENDER)) return atomic;
            if (RwFrame* frame = RpAtomicGetFrame(atomic)) RwFrameGetLTM(frame);
            const RendererHooks& h = GetRendererHooks();
            RxPipeline* pipeline = RpAtomicGetPipeline(atomic);
            const std::uint32_t word = pipeline && h.pipelineDataWord ? h.pipelineDataWord(pipeline) : 0;
            const bool trueClip = word == 2 || word == 0x10002;
            if (trueClip) SelectTrueClipping(1);
            if (word == kEntityPipelineDataWord && h.executeEntityPipeline)
                h.executeEntityPipeline(pipeline, atomic);
            else
                RpAtomicDefaultRenderCallBack(atomic);
            if (trueClip) SelectTrueClipping(0);
            return atomic;
        },
        nullptr);
}
