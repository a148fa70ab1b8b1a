/*
 * Writes a model as one outer chunk with the clump and up to three optional chunks nested in it,
 * in a fixed order. Each Begin needs its own End, and the outer chunk is closed last, just before
 * the bytes are taken.
 */
#include "animwriter/model_container_writer.h"

#include "rwwriter/chunk_writer.h"
#include "rwwriter/object_writers.h"

namespace animwriter {

namespace {

constexpr std::uint32_t kContainer = 0x4210;
constexpr std::uint32_t kAttachPoints = 0x4211;
constexpr std::uint32_t kDefaultTranslations = 0x4212;
constexpr std::uint32_t kValues = 0x4213;

}  // namespace

Bytes WriteModelContainer(const ModelContainer& model) {
    rwwriter::ChunkWriter w;
    w.Begin(kContainer);
    w.U32(0);
    rwwriter::WriteClump(w, model.clump);
    // Only an unset list leaves the chunk out; an empty one still writes it, with a count of 0.
    if (model.attachPoints) {
        w.Begin(kAttachPoints);
        w.U32(model.attachPointCount.value_or(static_cast<std::uint32_t>(model.attachPoints->size())));
        for (const AttachPointDesc& p : *model.attachPoints) {
            w.U32(p.tag);
            w.U32(p.node);
            if (p.offset) rwwriter::WriteMatrix(w, *p.offset);
        }
        w.End();
    }
    if (model.defaultTranslations) {
        w.Begin(kDefaultTranslations);
        // No count precedes these floats, unlike the other two lists.
        for (float f : *model.defaultTranslations) w.F32(f);
        w.End();
    }
    if (model.values) {
        w.Begin(kValues);
        w.U32(static_cast<std::uint32_t>(model.values->size()));
        for (std::uint32_t v : *model.values) w.U32(v);
        w.End();
    }
    w.End();
    return w.Take();
}

RwMatrix Translation(float x, float y, float z) {
    RwMatrix m = rwwriter::TranslationMatrix(x, y, z);
    // Replaces the flags that came with the matrix.
    m.flags = 3;
    return m;
}

}  // namespace animwriter
