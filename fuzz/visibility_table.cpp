// The visibility table (level record 7) on arbitrary bytes: read as the
// record, looked up, and drawn with three clones through the mesh batches'
// software path, with two section slots loaded.

#include "framework/level_sections.h"
#include "input_balance.h"
#include "platform/rw/rw_stream.h"
#include "render/world_render.h"
#include "render_engine.h"
#include "rwwriter/clone_clump_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

RwCamera* Setup() {
    RwCamera* camera = StartRenderEngine();
    WorldRenderInit();
    const std::vector<std::uint8_t> clump = rwwriter::WriteCloneClump(
        {{1, rwwriter::BoxGeometry(0.5f)}, {2, rwwriter::BoxGeometry(1.0f)}, {3, rwwriter::BoxGeometry(2.0f)}});
    RwMemory memory{const_cast<RwUInt8*>(clump.data()), static_cast<RwUInt32>(clump.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadCloneClump(s);
    RwStreamClose(s, nullptr);
    GetSectionSlot(0).loaded = 1;
    GetSectionSlot(0).sectionId = 1;
    GetSectionSlot(1).loaded = 1;
    GetSectionSlot(1).sectionId = 2;
    return camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RwCamera* camera = Setup();
    const InputBalance balance;
    RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadVisibilityTable(s, static_cast<std::uint32_t>(size));
    RwStreamClose(s, nullptr);
    for (int index : {-1, 0, 1, 2, 3, 1 << 20}) VisibilityLookup(index);
    RwCameraBeginUpdate(camera);
    RenderClones(1);
    RwCameraEndUpdate(camera);
    return 0;
}
