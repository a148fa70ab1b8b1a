/*
 * Recolours the entity pass's lights for the entity about to be drawn and sends them to the
 * pipeline that will draw it. RenderEntityAtomic works out which set-up is wanted, returns early
 * if the last one still fits, and otherwise writes the colours into the lights and publishes them.
 * The lights and their defaults come from the save that BeginEntityPass fills, so that pass must
 * be open. RenderClumpAtomics does the drawing and sets no lights itself. Renderer hooks, where
 * installed, take the place of the direct uploads and pipeline calls.
 */
#include "render/entity_lighting.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rx_pipeline.h"
#include "render/camera_passes.h"
#include "render/entity_pipeline.h"
#include "render/renderer_hooks.h"
#include "render/vu1_uploads.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/zones.h"


namespace {

// File scope: one light state, published to the pipeline between entities; engine callbacks carry no context.
EntityLightState g_state;

void SetColour(RpLight* light, float r, float g, float b, float a) {
    if (!light) return;
    const RwRGBAReal c{r, g, b, a};
    RpLightSetColor(light, &c);
}

// Reads the colours back from the lights, so it must run after they have been set for the entity.
// A missing light gives black and a zero direction, and a light without a frame gives a zero
// direction.
void PublishEntityPacket() {
    const EntityLightSave& save = GetEntityLightSave();
    const RwRGBAReal ambient = save.ambient ? *RpLightGetColor(save.ambient) : RwRGBAReal{0, 0, 0, 0};
    RwRGBAReal colours[4];
    RwV3d directions[4];
    for (int i = 0; i < 4; ++i) {
        RpLight* light = save.slots[i].light;
        colours[i] = light ? *RpLightGetColor(light) : RwRGBAReal{0, 0, 0, 0};
        RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
        directions[i] = frame ? RwFrameGetLTM(frame)->at : RwV3d{0, 0, 0};
    }
    if (GetRendererHooks().writeDmaPacket) {
        // The packet lives on the stack, so the hook has to use it up before it returns.
        GsQword packet[kEntityLightPacketQwords];
        WriteEntityLightPacket(packet, ambient, colours, directions);
        GetRendererHooks().writeDmaPacket(&packet[0].lo, kEntityLightPacketQwords);
        return;
    }
    UploadEntityLights(ambient, colours, directions);
}

void UploadLights(RpLight* ambient, RpLight* const first[rpSKYLIGHTLISTSIZE], RpLight* const second[rpSKYLIGHTLISTSIZE]) {
    if (GetRendererHooks().uploadLightBlock) {
        GetRendererHooks().uploadLightBlock(ambient, first, second);
        return;
    }
    const RpLight* a[rpSKYLIGHTLISTSIZE];
    const RpLight* b[rpSKYLIGHTLISTSIZE];
    // Copied one by one because C++ does not convert an array of light pointers to an array of
    // pointers to const lights.
    for (int i = 0; i < rpSKYLIGHTLISTSIZE; ++i) {
        a[i] = first[i];
        b[i] = second[i];
    }
    RpSkyUploadLightBlock(ambient, a, b);
}

// Gives 0 for no pipeline. An installed hook decides the word in place of the pipeline's own
// field.
std::uint32_t PipeId(const RxPipeline* pipeline) {
    if (!pipeline) return 0;
    return GetRendererHooks().pipelineDataWord ? GetRendererHooks().pipelineDataWord(pipeline) : pipeline->pluginData;
}

// With lights off the block is sent with no lights at all, so the zeroed colours are not needed
// here. Otherwise the four slots fill the start of the first list, and the second stays empty.
void PublishWorldStyle(bool lightsOff) {
    RpLight* first[rpSKYLIGHTLISTSIZE] = {};
    RpLight* second[rpSKYLIGHTLISTSIZE] = {};
    const EntityLightSave& save = GetEntityLightSave();
    if (lightsOff) {
        UploadLights(nullptr, first, second);
        return;
    }
    for (int i = 0; i < 4; ++i) first[i] = save.slots[i].light;
    UploadLights(save.ambient, first, second);
}

}  // namespace

EntityLightState& GetEntityLightState() { return g_state; }
// Kind 0 matches no wanted set-up, so the next RenderEntityAtomic call does the full work.
void ResetEntityLightState() { g_state = EntityLightState{}; }

PipelineClass AtomicPipelineClass(const RpAtomic* atomic) {
    const RxPipeline* pipeline = RpAtomicGetPipeline(atomic);
    if (!pipeline) return ePipelineDefault;
    switch (PipeId(pipeline)) {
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

void RenderEntityAtomic(RpAtomic* atomic, GameEntity* entity, const RwV3d* position) {
    (void)position;  // the zone blend follows the entity's zone tracker
    EntityLightSave& save = GetEntityLightSave();
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    // Prelit geometry brings its light in its vertex colours, so the lights go dark for it.
    // Skinned geometry is excepted, and so is a pass without an ambient light.
    const bool lightsOff = geometry && (geometry->flags & rpGEOMETRYPRELIT) && !RpSkinGeometryGetSkin(geometry) &&
                           save.ambient != nullptr;
    const PipelineClass pipelineClass = AtomicPipelineClass(atomic);
    // The odd base is the lit kind, and 1 is added for lights off: a prelit, unskinned atomic on
    // the entity pipeline gives 3 + 1 = 4.
    const int wanted = (pipelineClass == ePipelineEntity ? 3 : pipelineClass == ePipelineWorldStyle ? 5 : 1) +
                       (lightsOff ? 1 : 0);
    if (!entity) entity = AtomicGetOwnerEntity(atomic);
    // With lights off the entity doesn't matter, since the lights are black for all of them. The
    // skip assumes the lights still hold what the last call wrote; once EndEntityPass has put the
    // colours back, ResetEntityLightState is needed to force a new set-up.
    if (wanted == g_state.kind && (lightsOff || entity == g_state.entity)) return;

    if (lightsOff) {
        SetColour(save.ambient, 0, 0, 0, 0);
        for (EntityLightSlot& slot : save.slots) SetColour(slot.light, 0, 0, 0, 0);
    } else {
        ZoneLightList zone;
        bool zoned = false;
        // Zones are looked up only for an entity with the entity pass state. Others, and entities
        // whose blend yields no light, get the defaults.
        if (entity && entity->HasState(eEntityEntityPass)) {
            ZoneBlendForRender(EntityZoneTracker(entity), &zone);
            zoned = zone.count >= 1;
        }
        if (zoned) {
            SetColour(save.ambient, zone.ambient[0], zone.ambient[1], zone.ambient[2], zone.ambient[3]);
            // Zone lights beyond the fourth are dropped. With a count of 2, slots 0 and 1 take the
            // zone's lights, and slots 2 and 3 go black so that nothing from the previous entity
            // shines on.
            const int count = zone.count < 4 ? zone.count : 4;
            for (int i = 0; i < 4; ++i) {
                RpLight* light = save.slots[i].light;
                if (!light) continue;
                if (i < count) {
                    const ZoneLight& z = zone.lights[i];
                    SetColour(light, z.colour[0], z.colour[1], z.colour[2], z.colour[3]);
                    // Only the at-axis of the LTM is changed, not the frame's own matrix. The
                    // saved slot matrix undoes it later.
                    if (RwFrame* frame = RpLightGetFrame(light))
                        RwFrameGetLTM(frame)->at = RwV3d{z.direction[0], z.direction[1], z.direction[2]};
                } else {
                    SetColour(light, 0, 0, 0, 0);
                }
            }
        } else {
            // Goes back to the values saved at the start of the pass, which clears the zone
            // colours and directions of the entity before.
            if (save.ambient) RpLightSetColor(save.ambient, &save.ambientColour);
            for (EntityLightSlot& slot : save.slots) {
                if (!slot.light) continue;
                RpLightSetColor(slot.light, &slot.colour);
                if (RwFrame* frame = RpLightGetFrame(slot.light)) *RwFrameGetLTM(frame) = slot.matrix;
            }
        }
    }

    if (pipelineClass == ePipelineEntity) {
        PublishEntityPacket();
    } else if (pipelineClass == ePipelineWorldStyle) {
        PublishWorldStyle(lightsOff);
    }
    // Recorded last, once the lights and the published data match it.
    g_state = EntityLightState{wanted, entity};
}

void RenderClumpAtomics(RpClump* clump, int keepBones) {
    if (!clump) return;
    // The bones are marked once for the whole clump, before the first atomic is drawn.
    if (!keepBones) {
        if (GetRendererHooks().setBonesDirty)
            GetRendererHooks().setBonesDirty();
        else
            SetEntityBonesDirty();
    }
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* atomic, void*) -> RpAtomic* {
            // Returning the atomic keeps the walk going; a null would stop it at the first hidden
            // atomic.
            if (!(RpAtomicGetFlags(atomic) & rpATOMICRENDER)) return atomic;
            // Called for its effect: it brings a changed frame's LTM up to date before the draw.
            if (RwFrame* frame = RpAtomicGetFrame(atomic)) RwFrameGetLTM(frame);
            RxPipeline* pipeline = RpAtomicGetPipeline(atomic);
            const std::uint32_t word = PipeId(pipeline);
            const bool trueClip = word == 2 || word == 0x10002;
            // Turned on just for this atomic. Afterwards it is set to off, not to what it was
            // before.
            if (trueClip) SelectTrueClipping(1);
            // The engine's callback draws whatever is not on the entity pipeline. It also steps in
            // when executing that pipeline fails, so the atomic is still drawn.
            if (word != kEntityPipeId)
                RpAtomicDefaultRenderCallBack(atomic);
            else if (GetRendererHooks().executeEntityPipeline)
                GetRendererHooks().executeEntityPipeline(pipeline, atomic);
            else if (!RxPipelineExecute(pipeline, atomic, true))
                RpAtomicDefaultRenderCallBack(atomic);
            if (trueClip) SelectTrueClipping(0);
            return atomic;
        },
        nullptr);
}
