// The clone clump (level record 15) on arbitrary bytes: read as the
// record, then drawn from a table naming every clone id once.

#include "input_balance.h"
#include "platform/rw/rw_stream.h"
#include "render/world_render.h"
#include "render_engine.h"
#include "rwwriter/visibility_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Draws clones from a fixed visibility table after reading the input as a clone clump. The first
// input starts the engine and serialises the table into these bytes, which later inputs reuse.
// Each input then loads the table afresh, reads the clump and renders, twice over, and ends the
// level.
std::vector<std::uint8_t> g_table;

RwCamera* Setup() {
    RwCamera* camera = StartRenderEngine();
    rwwriter::VisibilityTableDesc table;
    table.lists.emplace_back();
    // Ids run from 1 to 499 with the mode alternating: id 1 gets 1, id 2 gets 0.
    for (std::uint32_t id = 1; id < 500; ++id) {
        rwwriter::VisibilityEntryDesc e;
        e.cloneId = id;
        e.mode = static_cast<std::int16_t>(id & 1);
        e.matrices = {rwwriter::InstanceMatrix({0, 0, 20})};
        table.lists[0].push_back(e);
    }
    g_table = rwwriter::WriteVisibilityTable(table);
    return camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs before the balance is taken, so the engine and table made here do not count against the
    // first input.
    static RwCamera* camera = Setup();
    const InputBalance balance;
    WorldRenderInit();
    RwMemory table{g_table.data(), static_cast<RwUInt32>(g_table.size())};
    RwStream* t = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &table);
    ReadVisibilityTable(t, static_cast<std::uint32_t>(g_table.size()));
    RwStreamClose(t, nullptr);
    for (int pass = 0; pass < 2; ++pass) {  // the second clump turns clones off
        RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ReadCloneClump(s);
        RwStreamClose(s, nullptr);
        RwCameraBeginUpdate(camera);
        RenderClones(0);
        RwCameraEndUpdate(camera);
    }
    // Has to precede the return, where the balance compares heap bytes and live objects with those
    // at the start.
    WorldRenderLevelEnd();
    return 0;
}
