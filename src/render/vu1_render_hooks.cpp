/*
 * Connects the renderer's hooks to the open VU1 packet and the entity pipeline. Installing copies
 * the current hook table, replaces four entries and stores it back, so hooks set earlier by others
 * stay in place.
 */
#include "render/vu1_render_hooks.h"

#include <cstring>

#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rx_pipeline.h"
#include "render/entity_pipeline.h"
#include "render/renderer_hooks.h"

namespace {

// Two 64-bit words make one quadword, so 3 quadwords copy 48 bytes. If the packet cannot reserve
// the space, the data is dropped without a report.
void WriteDmaPacket(const std::uint64_t* words, int quadwords) {
    if (words == nullptr || quadwords <= 0) return;
    GsQword* out = Vu1PacketReserve(static_cast<std::uint32_t>(quadwords));
    if (out == nullptr) return;
    std::memcpy(out, words, static_cast<std::size_t>(quadwords) * 16);
}

std::uint32_t PipelineDataWord(const RxPipeline* pipeline) { return pipeline != nullptr ? pipeline->pluginData : 0; }

// Atomics whose pipe is the entity pipe run through the game's pipeline.
void ExecuteEntityPipeline(RxPipeline*, RpAtomic* atomic) {
    // Without an entity pipeline, or when its run returns null, the atomic is drawn by the default
    // callback.
    if (GetEntityPipeline() == nullptr || RxPipelineExecute(GetEntityPipeline(), atomic, true) == nullptr) {
        RpAtomicDefaultRenderCallBack(atomic);
    }
}

}  // namespace

void InstallVu1RendererHooks() {
    RendererHooks hooks = GetRendererHooks();
    hooks.writeDmaPacket = WriteDmaPacket;
    hooks.pipelineDataWord = PipelineDataWord;
    hooks.executeEntityPipeline = ExecuteEntityPipeline;
    hooks.setBonesDirty = SetEntityBonesDirty;
    SetRendererHooks(hooks);
}
