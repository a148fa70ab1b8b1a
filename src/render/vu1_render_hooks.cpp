#include "render/vu1_render_hooks.h"

#include <cstring>

#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rx_pipeline.h"
#include "render/entity_pipeline.h"
#include "render/mesh_batch.h"
#include "render/mesh_batch_pipelines.h"
#include "render/renderer_hooks.h"

namespace {

void WriteDmaPacket(const std::uint64_t* words, int quadwords) {
    if (words == nullptr || quadwords <= 0) return;
    GsQword* out = Vu1PacketReserve(static_cast<std::uint32_t>(quadwords));
    if (out == nullptr) return;
    std::memcpy(out, words, static_cast<std::size_t>(quadwords) * 16);
}

std::uint32_t PipelineDataWord(const RxPipeline* pipeline) { return pipeline != nullptr ? pipeline->pluginData : 0; }

// Atomics whose pipe is the entity pipe run through the game's pipeline.
void ExecuteEntityPipeline(RxPipeline*, RpAtomic* atomic) {
    if (GetEntityPipeline() == nullptr || RxPipelineExecute(GetEntityPipeline(), atomic, true) == nullptr) {
        RpAtomicDefaultRenderCallBack(atomic);
    }
}

void OpenPacket(const std::uint8_t* qwords, int count) {
    if (qwords == nullptr || count <= 0) return;
    GsQword* out = Vu1PacketReserve(static_cast<std::uint32_t>(count));
    if (out != nullptr) std::memcpy(out, qwords, static_cast<std::size_t>(count) * 16);
}

// A chain of cnt tags, ref tags whose addresses are offsets from base, and
// an end tag. Each referenced run is mapped on its own: the caller has
// checked it against its block. Copied into the open packet and kicked.
void Kick(const std::uint8_t* chain, int qwords, std::uint32_t, const std::uint8_t* base) {
    if (chain == nullptr || qwords <= 0) return;
    GsQword* out = Vu1PacketReserve(static_cast<std::uint32_t>(qwords));
    if (out == nullptr) return;
    std::memcpy(out, chain, static_cast<std::size_t>(qwords) * 16);
    for (int at = 0; at < qwords;) {
        const std::uint64_t lo = out[at].lo;
        const auto id = static_cast<DmaTagId>((lo >> 28) & 7);
        const auto qwc = static_cast<std::uint32_t>(lo & 0xFFFF);
        if (id == DMA_CNT) {
            at += 1 + static_cast<int>(qwc);
            continue;
        }
        if ((id == DMA_REF || id == DMA_REFS) && base != nullptr) {
            const auto offset = static_cast<std::uint32_t>(lo >> 32);
            std::uint32_t address = 0;
            if (!Vu1PacketMapBlock(base + offset, std::size_t{qwc} * 16, &address)) address = 0xFFFFFFF0u;
            out[at].lo = DmaTag(id, qwc, address);
            ++at;
            continue;
        }
        break;
    }
    Vu1PacketKick();
}

void Execute(int pipeline, RpAtomic* atomic) {
    if (atomic == nullptr) return;
    if (pipeline < 0) {
        RpAtomicDefaultRenderCallBack(atomic);
        return;
    }
    // An unset pipeline draws nothing.
    if (RxPipeline* p = GetMeshBatchPipeline(pipeline)) RxPipelineExecute(p, atomic, true);
}

}  // namespace

MeshBatchBackend Vu1MeshBatchBackend() {
    MeshBatchBackend backend;
    backend.openPacket = OpenPacket;
    backend.kick = Kick;
    backend.execute = Execute;
    backend.createPipelines = CreateMeshBatchPipelines;
    backend.destroyPipelines = DestroyMeshBatchPipelines;
    return backend;
}

void InstallVu1RendererHooks() {
    RendererHooks hooks = GetRendererHooks();
    hooks.writeDmaPacket = WriteDmaPacket;
    hooks.pipelineDataWord = PipelineDataWord;
    hooks.executeEntityPipeline = ExecuteEntityPipeline;
    hooks.setBonesDirty = SetEntityBonesDirty;
    SetRendererHooks(hooks);
    MeshBatchSetBackend(Vu1MeshBatchBackend());
}
