// A model's clump stream on arbitrary bytes: the hit boxes of its animation
// skeleton, in each mode, against segments and boxes.

#include "core/host_log.h"
#include "input_balance.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_stream.h"
#include "world/collision/hit_boxes.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

// Reads a clump from the input and, when its root frame carries a skeleton that attaches, poses it
// and tests its hit boxes. The engine is started once; an input that yields no clump ends early.
// Matrices are filled from the frames before boxes are built, and each mode's boxes are built
// before they are queried in that mode. The clump is destroyed after the hierarchy's last use and
// before the balance counts objects.
bool Setup() {
    HostLogOpen("/dev/null");
    RwLogSetSink([](const char*) {});
    RwEngineInit(nullptr, 0, 0x10000);
    // RenderWare takes plugins only between RwEngineInit and RwEngineOpen, since they extend
    // object sizes that are fixed once it opens.
    RpCollisionPluginAttach();
    RpHAnimPluginAttach();
    RpSkinPluginAttach();
    RpUserDataPluginAttach();
    RpMatFXPluginAttach();
    const RwEngineOpenParams params{0};
    RwEngineOpen(&params);
    return RwEngineStart();
}

// The skeleton's matrices from where its frames stand.
void Pose(RpHAnimHierarchy* h) {
    RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(h);
    if (!matrices) return;
    for (RwInt32 i = 0; i < h->numNodes; ++i) {
        RwFrame* frame = h->pNodeInfo[i].pFrame;
        if (frame) matrices[i] = *RwFrameGetLTM(frame);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    if (!ready) return 0;
    const InputBalance balance;
    RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RwUInt32 length = 0;
    RpClump* clump = RwStreamFindChunk(s, rwID_CLUMP, &length, nullptr) ? RpClumpStreamRead(s, length) : nullptr;
    RwStreamClose(s, nullptr);
    if (!clump) return 0;
    RwFrame* root = RpClumpGetFrame(clump);
    RpHAnimHierarchy* h = root ? RpHAnimFrameGetHierarchy(root) : nullptr;
    if (h && RpHAnimHierarchyAttach(h)) {
        Pose(h);
        const RwLine segments[] = {{{0, 170, -100}, {0, 170, 100}}, {{0, 50, 0}, {0, 50, 0}}, {{-1e30f, 0, 0}, {1e30f, 0, 0}}};
        // RwBBox puts the upper corner first: this spans -20 to 20 in x and z and 0 to 200 in y.
        const RwBBox box{{20, 200, 20}, {-20, 0, -20}};
        for (int mode : {0, 1, 2}) {
            BuildHitBoxes(h, mode);
            HitBoxHit hit;
            for (const RwLine& segment : segments) HitBoxesIntersectSegment(13, h, &segment, mode, &hit);
            HitBoxesIntersectVolume(13, h, &box, mode, &hit);
        }
        BuildHitBoxes(nullptr, 1);
        BuildHitBoxes(nullptr, 2);
    }
    RpClumpDestroy(clump);
    return 0;
}
