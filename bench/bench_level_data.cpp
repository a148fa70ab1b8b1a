/*
 * Serializes each asset into a byte buffer, opens that buffer as a read-only memory stream and
 * parses it, so no file on disk is involved. The buffer must outlive its stream, which is closed
 * on success and failure alike.
 */
#include "bench_level_data.h"

#include "ai/paths/path_graph.h"
#include "framework/atomic_flag_plugin.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/clump_writer.h"

#include <cstdint>
#include <vector>

RpClump* ReadBenchBox(float half, const RwV3d& at) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(half));
    desc.frames[0].pos = at;
    desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    const std::vector<std::uint8_t> bytes = rwwriter::WriteClump(desc);
    // RwMemory takes a non-const pointer, hence the cast; the stream is opened for reading.
    RwMemory memory{const_cast<RwUInt8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return nullptr;
    RwUInt32 length = 0;
    // Without a clump chunk the result stays null, yet the stream below is still closed.
    RpClump* clump = RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr) ? RpClumpStreamRead(stream, length) : nullptr;
    RwStreamClose(stream, nullptr);
    return clump;
}

// Returning the atomic keeps RpClumpForAllAtomics going; null would end the walk.
RpAtomic* FlagForBullets(RpAtomic* atomic, void*) {
    SetAtomicFlag(atomic, 1);
    return atomic;
}

bool LoadBenchPathGraph(const pathgraph::GraphDesc& graph) {
    std::vector<std::uint8_t> bytes = pathgraph::WriteBlock(graph);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    const bool ok = stream && PathGraph::Load(stream);
    if (stream) RwStreamClose(stream, nullptr);
    return ok;
}
