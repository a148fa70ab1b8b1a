/*
 * Builds the PS2All render pipeline for entities and the material pipeline its meshes are grouped
 * under, and hooks both to callbacks that run while an atomic is drawn. Object set-up lets the
 * engine classify the atomic first, then fills the shared palette if the bones are dirty and
 * writes the skin upload into the open packet. The node body then passes its meshes through the
 * part mask filter. The dirty flag links callers to that upload: it has to be set again whenever a
 * new pose should reach the palette, because a successful skinned upload clears it.
 */
#include "render/entity_pipeline.h"

#include "core/host_log.h"
#include "framework/rw_object_plugins.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rx_pipeline.h"
#include "render/vu1_programs.h"
#include "render/vu1_uploads.h"

namespace {

// File scope: the one entity pipeline, its node and palette, built once and reached from engine callbacks.
RxPipeline* g_pipeline = nullptr;
// The material pipeline the entity meshes go through: it holds the entity
// program, in the place of the engine's skinning code.
RxPipeline* g_materialPipeline = nullptr;
// Starts set, so the first skinned atomic uploads its palette without anyone asking.
int g_bonesDirty = 1;
// Keeps counting when the pipeline is destroyed and built again.
int g_skinsRefused = 0;
bool g_refusalLogged = false;
RxNodeDefinition g_node{};

// Shared by all skins: it holds the bones of the last skin built, and entries past that skin's
// bone count are left over from earlier ones.
alignas(16) RwMatrix g_palette[kMaxPaletteBones];

// A mesh without a material, or whose material has no game data, counts as part 0 and so passes
// whatever the mask is.
RwBool MeshFilter(RxPS2AllPipeData* data, const RpMesh* mesh) {
    const MaterialSurfaceData* part = mesh->material != nullptr ? MaterialGameData(mesh->material) : nullptr;
    return EntityMeshPartVisible(part != nullptr ? part->m_value : 0, AtomicGetGameValue(data->atomic));
}

RwBool EntityNodeBody(RxPipelineNode* self, RxPS2AllPipeData* data) { return RxPS2AllNodeBody(self, data, MeshFilter); }

// Each entry takes a vertex from skin space to bone space and then through the bone's pose.
// World-space poses are also multiplied by the inverse LTM, which brings the result back to atomic
// space: with the atomic at x = 10 and a bone at x = 12, the unrotated entry ends up at 2.
// Hierarchies flagged as local space skip that step.
void BuildPalette(RpAtomic* atomic, const RpSkin* skin, int bones, const RwMatrix* ltm) {
    const RpHAnimHierarchy* hierarchy = RpSkinAtomicGetHAnimHierarchy(atomic);
    RwMatrix toAtomic;
    const bool worldSpace =
        hierarchy != nullptr && (hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) == 0;
    // Inverted once for the whole loop; toAtomic stays unset otherwise, so it may be read only
    // under the same worldSpace test.
    if (worldSpace) RwMatrixInvert(&toAtomic, ltm);
    for (int b = 0; b < bones; ++b) {
        const RwMatrix* skinToBone = &skin->skinToBoneMatrices[b];
        if (hierarchy == nullptr || hierarchy->pMatrixArray == nullptr || b >= hierarchy->numNodes) {
            // No pose for the bone: the bind pose.
            RwMatrixSetIdentity(&g_palette[b]);
            continue;
        }
        RwMatrixMultiply(&g_palette[b], skinToBone, &hierarchy->pMatrixArray[b]);
        if (worldSpace) {
            // The destination is also the left operand, so the product is copied before it is
            // overwritten.
            const RwMatrix posed = g_palette[b];
            RwMatrixMultiply(&g_palette[b], &posed, &toAtomic);
        }
    }
}

// The entity object set-up: the engine's (classification and transform),
// then the skin upload.
RwBool EntityObjectSetup(RxPS2AllPipeData* data, const RwMatrix** transform) {
    // When the engine's set-up declines the atomic, nothing is uploaded and the dirty flag keeps
    // its value.
    if (!RpAtomicPS2AllObjectSetupCallBack(data, transform)) return false;
    RpAtomic* atomic = data->atomic;
    const RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic));
    const int bones = skin != nullptr ? skin->numBones : 0;
    if (bones < 0 || bones > kMaxPaletteBones) {
        // The palette holds 64 matrices: the atomic is not drawn.
        ++g_skinsRefused;
        // Logged once only, while the counter goes on for every refused atomic.
        if (!g_refusalLogged) {
            HostLog("entity pipeline: a skin of %d bones is more than the palette's %d; not drawn\n",
                         bones, kMaxPaletteBones);
            g_refusalLogged = true;
        }
        // Leaves before the flag is cleared, so the next accepted skin still gets its palette.
        return false;
    }
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    RwFrame* frame = RpAtomicGetFrame(atomic);
    const RwMatrix* ltm = frame != nullptr ? RwFrameGetLTM(frame) : &identity;
    // A rigid atomic's LTM goes up every time: no palette places it.
    const bool upload = g_bonesDirty != 0 || skin == nullptr;
    if (skin != nullptr && g_bonesDirty != 0) BuildPalette(atomic, skin, bones, ltm);
    // The first word carries the bone count, which is 0 for a rigid atomic.
    const std::uint32_t words[4] = {static_cast<std::uint32_t>(bones), 0, 0, 0};
    // The reserved size and the write below must be given the same bones and upload values, or the
    // packet would not match its reservation.
    GsQword* out = Vu1PacketReserve(SkinUploadQwords(bones, upload));
    if (out == nullptr) return false;
    WriteSkinUpload(out, words, bones, upload, g_palette, ltm);
    // A rigid atomic carries no palette, so it leaves the flag for the skin that still needs it. A
    // failed reservation returns earlier and leaves it set as well.
    if (skin != nullptr) g_bonesDirty = 0;
    return true;
}

}  // namespace

// Destroys the previous pair first, so calling it again does not leak. g_pipeline is set only at
// the end: if the entity pipeline cannot be built, GetEntityPipeline returns null. If only the
// material pipeline fails, the entity pipeline is still published, without grouped meshes.
void CreateEntityPipeline() {
    DestroyEntityPipeline();
    // Works on a copy, so replacing the body does not alter the engine's own definition.
    g_node = *RxNodeDefinitionGetPS2All();
    g_node.body = EntityNodeBody;
    RxPipeline* pipeline = RxPipelineCreate();
    RxPipeline* locked = pipeline != nullptr ? RxPipelineLock(pipeline) : nullptr;
    if (locked == nullptr || RxLockedPipeAddFragment(locked, nullptr, &g_node) == nullptr ||
        RxLockedPipeUnlock(locked) == nullptr) {
        RxPipelineDestroy(pipeline);
        return;
    }
    pipeline->pluginData = kEntityPipeId;
    // The callback belongs on the pipeline's own node, not on the definition in g_node, hence the
    // lookup by name.
    RxPipelineNode* node = RxPipelineFindNodeByName(pipeline, g_node.name, nullptr, nullptr);
    RxPipelineNodePS2AllSetCallBack(node, rxPS2ALLCALLBACKOBJECTSETUP, EntityObjectSetup);

    RxPipeline* material = RxPipelineCreate();
    RxPipeline* lockedMaterial = material != nullptr ? RxPipelineLock(material) : nullptr;
    if (lockedMaterial != nullptr &&
        RxLockedPipeAddFragment(lockedMaterial, nullptr, RxNodeDefinitionGetPS2AllMat()) != nullptr &&
        RxLockedPipeUnlock(lockedMaterial) != nullptr) {
        RxPipelineNode* matNode = &material->node;
        const RxVu1Program code[1] = {Vu1EntityProgram};
        RxPipelineNodePS2AllMatSetVU1CodeArray(matNode, code, 1);
        RxPipelineNodePS2AllMatSetCallBack(matNode, rxPS2ALLMATCALLBACKBRIDGE, RpMeshPS2AllBridgeCallBack);
        RxPipelineNodePS2AllGroupMeshes(node, material);
        g_materialPipeline = material;
    } else {
        RxPipelineDestroy(material);
    }
    g_pipeline = pipeline;
    g_bonesDirty = 1;
}

// Both pointers are cleared so that a second destroy, or the one at the start of
// CreateEntityPipeline, does not free the same pipelines twice.
void DestroyEntityPipeline() {
    RxPipelineDestroy(g_pipeline);
    RxPipelineDestroy(g_materialPipeline);
    g_pipeline = nullptr;
    g_materialPipeline = nullptr;
}

RxPipeline* GetEntityPipeline() { return g_pipeline; }

void SetEntityBonesDirty() { g_bonesDirty = 1; }
bool EntityBonesDirty() { return g_bonesDirty != 0; }

// Part 3 tests bit 2: mask 0b0100 shifted right by 2 gives 1 and shows it, 0b0011 gives 0 and
// hides it. Indices above 32 are hidden, and testing that first also keeps the shift below the
// width of the mask, where it would be undefined.
bool EntityMeshPartVisible(std::uint32_t partIndex, std::uint32_t partMask) {
    if (partIndex == 0) return true;
    return partIndex <= 32 && ((partMask >> (partIndex - 1)) & 1u) != 0;
}

// The packet is reserved whole before anything is written, so a failure leaves no partial light
// block.
bool UploadEntityLights(const RwRGBAReal& ambient, const RwRGBAReal colours[4], const RwV3d directions[4]) {
    GsQword* out = Vu1PacketReserve(kEntityLightPacketQwords);
    if (out == nullptr) return false;
    WriteEntityLightPacket(out, ambient, colours, directions);
    return true;
}

int EntitySkinsRefused() { return g_skinsRefused; }
