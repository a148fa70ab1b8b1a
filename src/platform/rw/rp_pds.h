#pragma once
// The pipeline-delivery plug-in: pipe ids that level data names, each
// registered with a template that makes its pipeline. The templates here
// stand for the engine's own, one per template id the game uses; their
// pipeline draws with the engine's software renderer. A pipe's pipeline is
// made on first use and carries its pipe id as its plug-in data word.
// An atomic's stream may name its pipe (plug-in chunk 0x1F, "pipeline":
// u32 plug-in id 0x131, u32 pipe id).

#include "platform/rw/rx_pipeline.h"

using RpPDSPipeID = RwUInt32;

constexpr RwUInt32 rpPDSPLUGINID = 0x131;
constexpr RwUInt32 rwID_PIPELINESET = 0x1F;
constexpr int rpPDSMAXPIPES = 64;

struct RpPDSTemplate {
    RpPDSPipeID id;
    const RxNodeDefinition* node;
};

// The five words of a pipe registration.
struct RpPDSPipeDescriptor {
    const RpPDSTemplate* pipeTemplate;
    RpPDSPipeID parentId;  // 0: none
    RpPDSPipeID pipeId;
    RwUInt32 kind;  // 1 or 2
    RwUInt32 reserved;
};

// The engine's template carrying an id, or null when there is none.
const RpPDSTemplate* RpPDSGetTemplate(RpPDSPipeID templateId);

// False (with a log line) for a null or unknown template, a pipe id already
// registered, or a full table.
RwBool RpPDSRegisterPipe(const RpPDSPipeDescriptor* descriptor);
// The registered pipe's pipeline (made on first use), or null.
RxPipeline* RpPDSGetPipe(RpPDSPipeID pipeId);
RwInt32 RpPDSGetNumRegisteredPipes();
const RpPDSPipeDescriptor* RpPDSGetRegisteredPipe(RwInt32 index);
// Forgets every registration and destroys the pipelines made (engine stop).
void RpPDSReset();

// The atomic stream's pipeline chunk reader (attached with the plug-in).
RwBool RpPDSAtomicStreamAttach();
