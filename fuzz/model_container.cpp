// A model container from a file: the clump with its attach points, default
// translations and value list, then every attach point looked up, with the
// clump's own hierarchy and through a clone.

#include "input_balance.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/attach_points.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_helpers.h"

#include <cstddef>
#include <cstdint>

namespace {

bool StartEngine() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    RpCollisionPluginAttach();
    RpHAnimPluginAttach();
    RpSkinPluginAttach();
    RpUserDataPluginAttach();
    RpMatFXPluginAttach();
    ModelExtPluginAttach();
    const RwEngineOpenParams params{0};
    return RwEngineOpen(&params) && RwEngineStart();
}

void LookUp(RpClump* clump, const ModelExtData* d) {
    if (!d || !d->attachPoints) return;
    for (std::uint32_t i = 0; i < d->attachPoints->count; ++i) {
        RwMatrix m;
        AttachPointGetMatrix(clump, &m, d->attachPoints->entries[i].tag, static_cast<int>(i & 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngine();
    if (!started) return 0;
    const InputBalance balance;
    RwMemory memory{const_cast<std::uint8_t*>(data), static_cast<RwUInt32>(size)};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return 0;
    RwUInt32 length = 0;
    RpClump* clump = nullptr;
    if (RwStreamFindChunk(stream, kModelContainerChunk, &length, nullptr)) {
        bool ok = false;
        clump = AttachPointsStreamRead(stream, &ok);
    }
    RwStreamClose(stream, nullptr);
    if (!clump) return 0;
    AnimBindClumpHierarchy(clump, nullptr);
    LookUp(clump, ClumpModelExtData(clump));
    if (RpClump* clone = RpClumpClone(clump)) {
        LookUp(clone, ClumpModelExtData(clone));
        (void)ClumpGetDefaultTranslations(clone);
        RpClumpDestroy(clone);
    }
    // The clone's hierarchy came without the game's interpolator; the model's own goes with it.
    AnimReleaseHierarchyInterpolator(ClumpGetAnimHierarchy(clump));
    RpClumpDestroy(clump);
    return 0;
}
