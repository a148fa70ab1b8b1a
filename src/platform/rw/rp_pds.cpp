/*
 * Keeps a fixed table of registered pipes and turns each into a drawing pipeline the first time it
 * is asked for. A registration points at a template, whose node draws the atomic with the software
 * renderer, either plainly or with the driver's light block. When an atomic is read from a stream,
 * the attached chunk reader looks up the pipe id found there and sets the pipeline on the atomic.
 * Pipes therefore have to be registered before the atomics that name them are read.
 */
#include "platform/rw/rp_pds.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_stream.h"

namespace {

// The templates' pipelines draw the whole atomic as the engine does.
RwBool TemplateBody(RxPipelineNode*, RxPS2AllPipeData* data) {
    RwSoftwareRenderAtomic(data->atomic);
    data->instances = 1;
    return true;
}

// The world-style pipes light the atomic from the driver's VU1 light block.
RwBool LightBlockTemplateBody(RxPipelineNode*, RxPS2AllPipeData* data) {
    // The light block is fetched at each draw, so the atomic gets the lights in force at that
    // moment.
    RwSoftwareRenderAtomicLit(data->atomic, RpSkyGetLightBlock());
    data->instances = 1;
    return true;
}

// Both definitions carry the same name, so only the body function tells them apart.
const RxNodeDefinition kTemplateNode{"nodePDSTemplate.csl", TemplateBody};
const RxNodeDefinition kLightBlockTemplateNode{"nodePDSTemplate.csl", LightBlockTemplateBody};

constexpr RpPDSPipeID kTemplateIds[] = {
    1,       2,       3,       4,       5,       6,       7,       0x10001, 0x10002, 0x10019, 0x1001a,
    0x1001b, 0x1001c, 0x1001d, 0x1001e, 0x10026, 0x10028, 0x50001, 0x50004, 0x5000b, 0x50015, 0x50016,
    0x5002f, 0x50038, 0x5003e, 0x50047, 0x52005, 0x52006, 0x52008, 0x5200a,
};
constexpr int kTemplateCount = static_cast<int>(sizeof kTemplateIds / sizeof kTemplateIds[0]);

struct Templates {
    RpPDSTemplate entries[kTemplateCount];
    Templates() {
        for (int i = 0; i < kTemplateCount; ++i) {
            // Just these two ids take the light block; neighbours such as 0x52006 and 0x5200a draw
            // plainly.
            const bool worldStyle = kTemplateIds[i] == 0x52005 || kTemplateIds[i] == 0x52008;
            entries[i] = RpPDSTemplate{kTemplateIds[i], worldStyle ? &kLightBlockTemplateNode : &kTemplateNode};
        }
    }
};

// Built on the first call and kept until the program ends, so template pointers held in registered
// descriptors stay valid.
const Templates& AllTemplates() {
    static const Templates templates;
    return templates;
}

// The descriptor is a copy of the caller's. The pipeline is null until RpPDSGetPipe makes it.
struct Registration {
    RpPDSPipeDescriptor descriptor;
    RxPipeline* pipeline;
};

// Only the first g_count entries are live. The array never moves, so descriptor pointers handed
// out stay put as more pipes are added.
Registration g_pipes[rpPDSMAXPIPES];
RwInt32 g_count = 0;

Registration* Find(RpPDSPipeID id) {
    for (RwInt32 i = 0; i < g_count; ++i) {
        if (g_pipes[i].descriptor.pipeId == id) return &g_pipes[i];
    }
    return nullptr;
}

// Returns null only when the stream itself fails; a foreign or unregistered id leaves the atomic's
// pipeline as it was and reading goes on.
RwStream* ReadPipelineChunk(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32) {
    RwInt32 words[2] = {0, 0};
    if (length < 8 || RwStreamReadInt32(stream, words, 8) == nullptr) {
        RwLogError("atomic pipeline chunk: payload cut short");
        return nullptr;
    }
    // The rest is skipped before the ids are looked at, so every successful return leaves the
    // stream at the end of the payload. A length of 12 reads 8 bytes and skips 4.
    if (length > 8 && RwStreamSkip(stream, static_cast<RwUInt32>(length - 8)) == nullptr) return nullptr;
    if (static_cast<RwUInt32>(words[0]) != rpPDSPLUGINID) return stream;
    const auto id = static_cast<RpPDSPipeID>(words[1]);
    RxPipeline* pipeline = RpPDSGetPipe(id);
    if (pipeline == nullptr) {
        // Drawn by the engine's own pipeline instead.
        RwLogError("atomic names pipe 0x%X, which is not registered", static_cast<unsigned>(id));
        return stream;
    }
    RpAtomicSetPipeline(static_cast<RpAtomic*>(object), pipeline);
    return stream;
}

}  // namespace

const RpPDSTemplate* RpPDSGetTemplate(RpPDSPipeID templateId) {
    for (const RpPDSTemplate& t : AllTemplates().entries) {
        if (t.id == templateId) return &t;
    }
    return nullptr;
}

// A second registration of an id is refused rather than replacing the first, so a pipeline already
// handed out keeps matching its descriptor.
RwBool RpPDSRegisterPipe(const RpPDSPipeDescriptor* descriptor) {
    if (descriptor == nullptr || descriptor->pipeTemplate == nullptr) {
        RwLogError("pipe registration without a template refused");
        return false;
    }
    if (Find(descriptor->pipeId) != nullptr) {
        RwLogError("pipe 0x%X registered twice", static_cast<unsigned>(descriptor->pipeId));
        return false;
    }
    if (g_count == rpPDSMAXPIPES) {
        RwLogError("pipe 0x%X refused: the pipe table is full", static_cast<unsigned>(descriptor->pipeId));
        return false;
    }
    // Writing the whole slot with a null pipeline also clears what an earlier use, before
    // RpPDSReset, left there.
    g_pipes[g_count++] = Registration{*descriptor, nullptr};
    return true;
}

RxPipeline* RpPDSGetPipe(RpPDSPipeID pipeId) {
    Registration* r = Find(pipeId);
    if (r == nullptr) return nullptr;
    // If creation fails the slot stays null, and the next call tries again.
    if (r->pipeline == nullptr) {
        RxPipeline* pipeline = RxPipelineCreate();
        if (pipeline == nullptr) return nullptr;
        // The fragment is added between lock and unlock, and the pipeline is stored in the table
        // only once it is complete.
        RxPipelineLock(pipeline);
        RxLockedPipeAddFragment(pipeline, nullptr, r->descriptor.pipeTemplate->node);
        RxLockedPipeUnlock(pipeline);
        pipeline->pluginId = rpPDSPLUGINID;
        pipeline->pluginData = pipeId;
        r->pipeline = pipeline;
    }
    return r->pipeline;
}

RwInt32 RpPDSGetNumRegisteredPipes() { return g_count; }

const RpPDSPipeDescriptor* RpPDSGetRegisteredPipe(RwInt32 index) {
    return index >= 0 && index < g_count ? &g_pipes[index].descriptor : nullptr;
}

// Pipelines obtained from RpPDSGetPipe end here, so no atomic may draw through one afterwards.
void RpPDSReset() {
    for (RwInt32 i = 0; i < g_count; ++i) RxPipelineDestroy(g_pipes[i].pipeline);
    g_count = 0;
}

RwBool RpPDSAtomicStreamAttach() {
    RwInt32 offset = RpAtomicGetPluginOffset(rwID_PIPELINESET);
    // A plug-in of size 0 adds no data to the atomic; it only gives the stream reader an id to
    // hang on. An existing registration is reused.
    if (offset < 0) offset = RpAtomicRegisterPlugin(0, rwID_PIPELINESET, nullptr, nullptr, nullptr);
    return offset >= 0 && RpAtomicRegisterPluginStream(rwID_PIPELINESET, ReadPipelineChunk, nullptr, nullptr) >= 0;
}
