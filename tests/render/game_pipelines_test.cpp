/*
 * Checks the entity pipeline, the mesh batch pipelines and the pipe table by drawing small
 * generated models and reading back what the draws left behind. Each model is described in code,
 * streamed in through the fixture and run through a pipeline, directly or by way of the renderer
 * hooks. The tests then compare VU1 memory, the unpack trace, the program statistics, the draw
 * record or raster pixels. That VU1 state is shared and adds up from draw to draw, so it is reset
 * wherever an exact count matters, and uploads have to come before the execution that reads them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/host_log.h"
#include "framework/rw_object_plugins.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_pds.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_plugin_attach.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rx_pipeline.h"
#include "render/entity_lighting.h"
#include "render/entity_pipeline.h"
#include "render/mesh_batch.h"
#include "render/mesh_batch_testing.h"
#include "render/mesh_batch_pipelines.h"
#include "render/pds_pipes.h"
#include "render/render_plugins.h"
#include "render/renderer_hooks.h"
#include "render/vu1_programs.h"
#include "render/vu1_render_hooks.h"
#include "render/vu1_uploads.h"
#include "rwwriter/clump_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

// A started engine with the game's atomic and material data, the pipe
// registrations as the engine start makes them, and a camera at the origin
// looking along +z, open for drawing.
class GamePipelinesTest : public RwEngineTest {
protected:
    // The first test compares each registration index with its table row, so the order of the two
    // RegisterPdsPipelines calls matters: the seven rows whose after flag is clear have to hold
    // the first seven places.
    void AttachPlugins() override {
        ASSERT_TRUE(AtomicLinkPluginAttach());
        ASSERT_TRUE(MaterialSurfacePluginAttach());
        ASSERT_TRUE(RpPDSPluginAttach(7));
        RegisterPdsPipelines(false);
        RegisterPdsPipelines(true);
    }
    // VU1 memory and the statistics start clean because several tests expect absolute counts, such
    // as 12 triangles or 3 executions, and not differences. With the clip planes at 1 and 1000,
    // models placed at z = 10, 20 and 40 lie well inside the depth range.
    void SetUp() override {
        RwEngineTest::SetUp();
        Vu1Reset();
        ResetVu1ProgramStats();
        camera = RwCameraCreate();
        cameraFrame = RwFrameCreate();
        RwCameraSetFrame(camera, cameraFrame);
        raster = RwRasterCreate(64, 48, 32, rwRASTERTYPECAMERA);
        RwCameraSetRaster(camera, raster);
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 1000.0f);
        // The update stays open for the whole test body and is closed in TearDown, so a test can
        // execute a pipeline without a begin and end of its own.
        ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
        CreateEntityPipeline();
        CreateMeshBatchPipelines();
    }
    // Hooks and batch backend are put back first, before the pipelines they draw through are
    // destroyed. The camera update opened in SetUp has to end before the camera, its frame and its
    // raster go.
    void TearDown() override {
        SetRendererHooks(RendererHooks{});
        MeshBatchResetBackend();
        DestroyMeshBatchPipelines();
        DestroyEntityPipeline();
        for (RpClump* c : clumps) RpClumpDestroy(c);
        RwCameraEndUpdate(camera);
        RwCameraDestroy(camera);
        RwFrameDestroy(cameraFrame);
        RwRasterDestroy(raster);
        RwEngineTest::TearDown();
    }

    // Turns the description into stream bytes and loads them with the clump stream reader, so
    // plugin data such as an atomic's pipe id takes the same route as in a loaded model. The
    // fixture destroys the result in TearDown, so a test must not. A failed read returns null and
    // is not kept.
    RpClump* Read(const rwwriter::ClumpDesc& desc) {
        RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), 0x10,
                                   [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
        if (clump != nullptr) clumps.push_back(clump);
        return clump;
    }

    // A clump of `atomics` boxes at z = 10, each skinned with `bones` bones
    // (0: rigid) and split into a part-0 half and a half of part index `part`.
    RpClump* Boxes(int atomics, int bones, std::uint32_t part) {
        rwwriter::ClumpDesc desc;
        desc.frames[0].pos = RwV3d{0, 0, 10};
        for (int a = 0; a < atomics; ++a) {
            rwwriter::MaterialDesc plain;
            plain.surface = 0;
            rwwriter::GeometryDesc g = rwwriter::BoxGeometry(1.0f, plain);
            rwwriter::MaterialDesc parted;
            parted.surface = part;
            g.materials.push_back(parted);
            // A triangle is four numbers: three vertex indices and a material index. Triangles 6
            // to 11 of the box's 12 move to material 1, starting with element 6 * 4 + 3 = 27, so
            // each material ends up with six triangles.
            for (std::size_t t = 6; t < 12; ++t) g.triangles[t * 4 + 3] = 1;
            if (bones > 0) {
                rwwriter::SkinDesc skin;
                skin.numBones = bones;
                for (std::size_t v = 0; v < g.vertices.size(); ++v) {
                    // The first four vertices follow bone 0 and the others bone 1, each at full
                    // weight, so a skinned box needs at least two bones. Further bones move no
                    // vertex but still take their place in the palette.
                    skin.indices.push_back(v < 4 ? 0 : 1);
                    skin.weights.insert(skin.weights.end(), {1, 0, 0, 0});
                }
                for (int b = 0; b < bones; ++b) {
                    // With identity skin-to-bone matrices, a palette entry depends just on the
                    // bone matrix set below and the clump's position, which keeps the expected
                    // values easy to work out.
                    skin.skinToBone.insert(skin.skinToBone.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
                }
                g.skin = skin;
            }
            desc.geometries.push_back(g);
            rwwriter::AtomicDesc atomic;
            atomic.geometry = static_cast<std::uint32_t>(a);
            desc.atomics.push_back(atomic);
        }
        RpClump* clump = Read(desc);
        if (clump == nullptr) return nullptr;
        if (bones > 0) {
            // World-space bone matrices: bone b sits b units along x from the clump.
            hierarchy = RpHAnimHierarchyCreate(bones, nullptr, nullptr, 0, 0);
            for (int b = 0; b < bones; ++b) {
                RwMatrixSetIdentity(&hierarchy->pMatrixArray[b]);
                hierarchy->pMatrixArray[b].pos = RwV3d{static_cast<float>(b), 0, 10};
            }
            RpHAnimFrameSetHierarchy(RpClumpGetFrame(clump), hierarchy);
        }
        // The description names no pipe for these atomics, so the entity pipeline is set by hand.
        // A test that wants the registered pipe replaces it afterwards.
        for (RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
            RpAtomicSetPipeline(a, GetEntityPipeline());
            if (hierarchy != nullptr) RpSkinAtomicSetHAnimHierarchy(a, hierarchy);
        }
        return clump;
    }

    std::vector<RpClump*> clumps;
    // Set by the latest skinned Boxes call; null as long as a test has built nothing but rigid
    // boxes.
    RpHAnimHierarchy* hierarchy = nullptr;
    RwCamera* camera = nullptr;
    RwFrame* cameraFrame = nullptr;
    RwRaster* raster = nullptr;
};

// Counts the traced unpacks that wrote to exactly this start address since the trace was last
// cleared. UnpackCount can run past the number of entries the trace keeps, hence the second bound.
int UnpacksTo(std::uint32_t address) {
    int n = 0;
    const Vif1& vif = Vu1Vif();
    for (int i = 0; i < vif.UnpackCount() && i < Vif1::kTraceSize; ++i) n += vif.Unpack(i).address == address;
    return n;
}

}  // namespace

TEST_F(GamePipelinesTest, ThePipeTableRegistersItsThirtyFiveRowsInOrder) {
    ASSERT_EQ(RpPDSGetNumRegisteredPipes(), kPdsPipeRowCount);
    const PdsPipeRow* rows = PdsPipeRows();
    // The seven "before" rows come first, then the 28 after the attaches.
    int before = 0;
    // The expected count follows from the flags in the table itself, so moving a row from one
    // group to the other fails here before the row by row comparison.
    for (int i = 0; i < kPdsPipeRowCount; ++i) before += rows[i].after ? 0 : 1;
    EXPECT_EQ(before, 7);
    for (int i = 0; i < kPdsPipeRowCount; ++i) {
        const RpPDSPipeDescriptor* d = RpPDSGetRegisteredPipe(i);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->pipeTemplate, nullptr) << i;
        EXPECT_EQ(d->pipeId, rows[i].pipeId) << i;
        EXPECT_EQ(d->parentId, rows[i].parentId) << i;
        EXPECT_EQ(d->kind, rows[i].kind) << i;
        EXPECT_EQ(d->pipeTemplate->id, rows[i].templateId) << i;
        EXPECT_EQ(d->reserved, 0u);
    }
    EXPECT_EQ(rows[0].pipeId, 4097u);
    EXPECT_EQ(rows[34].pipeId, 0x1001au);
    // Reused templates.
    EXPECT_EQ(RpPDSGetRegisteredPipe(28)->pipeId, 0x11002u);
    // Row 28 shows that a pipe need not have a template of its own id: pipe 0x11002 is built from
    // template 0x5000b and has 0x11001 as parent.
    EXPECT_EQ(RpPDSGetRegisteredPipe(28)->pipeTemplate->id, 0x5000bu);
    EXPECT_EQ(RpPDSGetRegisteredPipe(28)->parentId, 0x11001u);
    // A pipe id twice, or an unknown template, is refused.
    EXPECT_FALSE(RegisterPdsPipesAfter());
    const RpPDSPipeDescriptor unknown{RpPDSGetTemplate(0x99999), 0, 0x99999, 1, 0};
    EXPECT_FALSE(RpPDSRegisterPipe(&unknown));
    // The refused registrations must leave nothing behind, so the count is still the table's.
    EXPECT_EQ(RpPDSGetNumRegisteredPipes(), kPdsPipeRowCount);
}

// Here the pipeline comes from the streamed plugin data alone; nothing sets it by hand. The first
// atomic names a registered pipe, the second an id that no row has.
TEST_F(GamePipelinesTest, AnAtomicNamingAPipeIsDrawnThroughThatPipesPipeline) {
    rwwriter::ClumpDesc desc;
    desc.frames[0].pos = RwV3d{0, 0, 10};
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    desc.atomics.resize(2);
    desc.atomicPlugins = {{rwwriter::AtomicPipeChunk(0x11002)}, {rwwriter::AtomicPipeChunk(0x777)}};
    RpClump* clump = Read(desc);
    ASSERT_NE(clump, nullptr);
    RxPipeline* pipe = RpPDSGetPipe(0x11002);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->pluginData, 0x11002u);
    EXPECT_EQ(RpAtomicGetPipeline(clump->atomicFirst), pipe);
    // An unknown pipe id does not fail the load: the clump is read, the atomic is left without a
    // pipeline, and the id is written to the log.
    EXPECT_EQ(RpAtomicGetPipeline(clump->atomicFirst->clumpNext), nullptr);
    EXPECT_TRUE(LogContains("pipe 0x777"));
    // The default render runs the atomic's pipeline.
    RpAtomicRender(clump->atomicFirst);
    EXPECT_EQ(pipe->executions, 1);
}

// Part index p is tested against bit p - 1 of the mask, so part 3 needs 0x4. Part 0 has no bit and
// is drawn whatever the mask holds, which is why six triangles remain in the hidden cases.
TEST_F(GamePipelinesTest, AMeshOfPartIndexThreeIsDrawnOnlyWhileBitTwoOfThePartMaskIsSet) {
    RpClump* clump = Boxes(1, 0, 3);
    ASSERT_NE(clump, nullptr);
    RpAtomic* atomic = clump->atomicFirst;
    struct Case {
        std::uint32_t mask;
        int triangles;
    };
    // The masks try bit 2 alone, no bits, just the bits below it, everything except it, and
    // everything. 0x3 would show part 3 if the index were taken as a bit pattern, and it must not.
    for (const Case c : {Case{0x4, 12}, Case{0x0, 6}, Case{0x3, 6}, Case{0xFFFFFFFB, 6}, Case{0xFFFFFFFF, 12}}) {
        ResetVu1ProgramStats();
        AtomicSetGameValue(atomic, c.mask);
        ASSERT_NE(RxPipelineExecute(GetEntityPipeline(), atomic, true), nullptr);
        EXPECT_EQ(GetVu1ProgramStats().triangles, c.triangles) << std::hex << c.mask;
    }
    // Drawn where the LTM from VU1 memory puts it: ahead of the camera.
    const RwUInt8* centre = raster->pixels + 24 * raster->stride + 32 * 4;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(raster->pixels[0], 0);
    EXPECT_TRUE(EntityMeshPartVisible(0, 0));
    // A 32-bit mask has room for parts 1 to 32. Part 33 is hidden even with every bit set, while
    // part 32 uses the top bit.
    EXPECT_FALSE(EntityMeshPartVisible(33, 0xFFFFFFFF));
    EXPECT_TRUE(EntityMeshPartVisible(32, 0x80000000));
}

// All three atomics share one clump and one hierarchy, so the bone palette and the LTM need
// uploading once per clump draw, while the skin words go up again for each atomic.
TEST_F(GamePipelinesTest, ThreeSkinnedAtomicsUploadThePaletteAndLtmOnce) {
    RpClump* clump = Boxes(3, 2, 0);
    ASSERT_NE(clump, nullptr);
    // On the entity pipe, drawn as an entity draws its clump.
    for (RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
        RpAtomicSetPipeline(a, RpPDSGetPipe(kEntityPipeId));
    }
    InstallVu1RendererHooks();
    Vu1Vif().ClearStats();
    RenderClumpAtomics(clump, 0);
    // Although the atomics carry the registered pipe, the executions are counted on the pipeline
    // that GetEntityPipeline returns.
    EXPECT_EQ(GetEntityPipeline()->executions, 3);
    EXPECT_EQ(UnpacksTo(kVu1SkinWords), 3);
    EXPECT_EQ(UnpacksTo(kVu1BonePalette), 1);
    EXPECT_EQ(UnpacksTo(kVu1AtomicLtm), 1);
    EXPECT_FALSE(EntityBonesDirty());
    // Bone 1 stands one unit along x of the clump: its palette entry, in the
    // atomic's space, is that translation.
    EXPECT_EQ(Vu1ReadFloat(kVu1BonePalette + 4 + 3, 0), 1.0f);
    EXPECT_EQ(Vu1ReadFloat(kVu1BonePalette + 4 + 3, 2), 0.0f);
    // A matrix takes four quadwords with the position in the last, so + 3 addresses the position
    // and component 2 is z. The value 10 is the clump's frame, while the palette entry above has 0
    // there because it is relative to the atomic.
    EXPECT_EQ(Vu1ReadFloat(kVu1AtomicLtm + 3, 2), 10.0f);
    EXPECT_EQ(GetVu1ProgramStats().triangles, 36);

    // Kept bones upload nothing more; the next clump drawn without sets the
    // flag again.
    RenderClumpAtomics(clump, 1);
    EXPECT_EQ(UnpacksTo(kVu1BonePalette), 1);
    RenderClumpAtomics(clump, 0);
    EXPECT_EQ(UnpacksTo(kVu1BonePalette), 2);
    // The trace was not cleared between the draws, so the counts add up: three draws of three
    // atomics give nine skin word uploads against two palette uploads.
    EXPECT_EQ(UnpacksTo(kVu1SkinWords), 9);
}

// 64 bones are the most the palette takes. The larger skin has to be refused before anything is
// sent, not cut down to fit.
TEST_F(GamePipelinesTest, ASkinOfSixtyFiveBonesIsNotDrawnAndNeverWritesPastThePalette) {
    const std::string logPath = ::testing::TempDir() + "vu1_skin_log.txt";
    ASSERT_TRUE(HostLogOpen(logPath.c_str()));
    RpClump* fits = Boxes(1, 64, 0);
    RpClump* tooMany = Boxes(1, 65, 0);
    ASSERT_NE(fits, nullptr);
    ASSERT_NE(tooMany, nullptr);
    SetEntityBonesDirty();
    Vu1Vif().ClearStats();
    RxPipelineExecute(GetEntityPipeline(), fits->atomicFirst, true);
    EXPECT_EQ(GetVu1ProgramStats().triangles, 12);
    // Entry 1 of the trace is the palette upload: 64 bones of 4 quadwords make 256. The last bone
    // starts at 4 * 63 and stands 63 units along x.
    EXPECT_EQ(Vu1Vif().Unpack(1).count, 256u);
    EXPECT_EQ(Vu1ReadFloat(kVu1BonePalette + 4 * 63 + 3, 0), 63.0f);

    // The draw that fitted has filled the palette. Clearing memory, trace and statistics here
    // means that anything found below was written by the refused skin.
    Vu1Reset();
    ResetVu1ProgramStats();
    // The refusal counter outlives a single test, so the check uses a difference. The starting
    // value also decides whether the log line can still be expected.
    const int refusedBefore = EntitySkinsRefused();
    for (int i = 0; i < 2; ++i) {
        SetEntityBonesDirty();
        RxPipelineExecute(GetEntityPipeline(), tooMany->atomicFirst, true);
    }
    EXPECT_EQ(EntitySkinsRefused(), refusedBefore + 2);
    EXPECT_EQ(GetVu1ProgramStats().runs, 0);
    EXPECT_EQ(Vu1Vif().UnpackCount(), 0);
    // Looks at the first word of each quadword from the palette's start through the LTM. A 65th
    // bone would have needed quadwords 256 to 259 of the palette.
    for (std::uint32_t a = kVu1BonePalette; a < kVu1AtomicLtm + 4; ++a) EXPECT_EQ(Vu1ReadWord(a, 0), 0u) << a;
    HostLogOpen(nullptr);
    std::ifstream log(logPath);
    int lines = 0;
    for (std::string line; std::getline(log, line);) lines += line.find("65 bones") != std::string::npos;
    // Once per run, however many atomics.
    if (refusedBefore == 0) {
        EXPECT_EQ(lines, 1);
    } else {
        // A refusal earlier in the same process has already used up the single log line, so this
        // test's file must hold none.
        EXPECT_EQ(lines, 0);
    }
    std::remove(logPath.c_str());
}

TEST_F(GamePipelinesTest, MeshBatchPipelinesHoldTheirLayoutsAndDrawTheirInstanceBlocks) {
    struct Layout {
        std::uint32_t clusters;
        RwInt32 stride, strip, list, vifOffset;
    };
    // The numbers depend on each other. The stride is the number of bits set in the cluster mask
    // (0x1d has four, 0x16 three), the list count is a third of the strip count rounded down (52
    // gives 17), and the VIF offset is stride times strip count (4 * 52 = 208).
    const Layout layouts[3] = {{0x1d, 4, 52, 17, 208}, {0x1d, 4, 68, 22, 272}, {0x16, 3, 60, 20, 180}};
    for (int i = 0; i < kMeshBatchPipelineCount; ++i) {
        ASSERT_NE(GetMeshBatchPipeline(i), nullptr);
        const RxPipelineNode& m = GetMeshBatchMaterialPipeline(i)->node;
        EXPECT_EQ(GetMeshBatchPipeline(i)->node.groupedMatPipe, GetMeshBatchMaterialPipeline(i));
        EXPECT_EQ(m.clusters, layouts[i].clusters) << i;
        EXPECT_EQ(m.strideOfInputCluster, layouts[i].stride) << i;
        EXPECT_EQ(m.vuTSVertexMaxCount, layouts[i].strip) << i;
        EXPECT_EQ(m.vuTLTriMaxCount, layouts[i].list) << i;
        EXPECT_EQ(m.vifOffset, layouts[i].vifOffset) << i;
        EXPECT_EQ(m.vu1CodeCount, rxVU1CODEARRAYSIZE);
        // Every slot of the code array must hold the same program, so whichever slot is picked,
        // the same code runs.
        for (int k = 1; k < rxVU1CODEARRAYSIZE; ++k) EXPECT_EQ(m.vu1Code[k], m.vu1Code[0]);
    }

    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = Read(desc);
    ASSERT_NE(clump, nullptr);
    RpAtomic* atomic = clump->atomicFirst;
    // Writes one instance block into the open packet and leaves it there for the next pipeline
    // execution. The instances stand at x = -1, 0 and 1 in turn, at z = 20.
    auto block = [](int n, std::uint32_t address) {
        std::vector<InstanceRecord> records;
        const float tint[4] = {1, 1, 1, 1};
        for (int i = 0; i < n; ++i) {
            RwMatrix m{};
            m.right = {1, 0, 0};
            m.up = {0, 1, 0};
            m.at = {0, 0, 1};
            m.pos = {static_cast<float>(i % 3) - 1.0f, 0, 20};
            records.push_back(MakeInstanceRecord(m, 2, tint));
        }
        GsQword* out = Vu1PacketReserve(InstanceBlockQwords(n));
        ASSERT_NE(out, nullptr);
        WriteInstanceBlock(out, records.data(), n, address);
    };
    struct Run {
        int pipeline;
        int n;
        std::uint32_t address;
        int drawn;
    };
    // The batch header accepts up to 46 instances, the single header one. Two instances at the
    // single header are therefore refused as a block, with nothing drawn and the set-up word left
    // at 0.
    for (const Run r : {Run{0, 46, kVu1BatchHeader, 46}, Run{0, 8, kVu1BatchHeader, 8}, Run{1, 1, kVu1SingleHeader, 1},
                        Run{1, 2, kVu1SingleHeader, 0}, Run{2, 3, kVu1BatchHeader, 3}}) {
        ResetVu1ProgramStats();
        // The lit pipeline also needs ambient, colour and direction, and these go into the packet
        // ahead of the instance block.
        if (r.pipeline == 2) {
            GsQword* lit = Vu1PacketReserve(kLitHeaderQwords);
            WriteLitHeader(lit, RwRGBAReal{0.25f, 0.25f, 0.25f, 1}, RwRGBAReal{1, 1, 1, 1}, RwV3d{0, 0, 1});
        }
        block(r.n, r.address);
        ASSERT_NE(RxPipelineExecute(GetMeshBatchPipeline(r.pipeline), atomic, true), nullptr);
        EXPECT_EQ(GetVu1ProgramStats().instances, r.drawn) << r.pipeline << " " << r.n;
        EXPECT_EQ(GetVu1ProgramStats().refusedBlocks, r.drawn == 0 ? 1 : 0);
        // The program marks its set-up done in the header's z word.
        EXPECT_EQ(Vu1ReadWord(r.address, 2), r.drawn != 0 ? 1u : 0u);
    }
    // A header read from level data that claims more than the area holds.
    ResetVu1ProgramStats();
    // The count is written straight into VU1 memory with no packet, so the program itself has to
    // check it: 47 is one more than a block may hold, and the whole block is dropped.
    Vu1WriteWord(kVu1BatchHeader, 0, 47);
    RxPipelineExecute(GetMeshBatchPipeline(0), atomic, true);
    EXPECT_EQ(GetVu1ProgramStats().instances, 0);
    EXPECT_EQ(GetVu1ProgramStats().refusedBlocks, 1);
}

TEST_F(GamePipelinesTest, TheRenderersHooksDrawBatchesAndEntitiesThroughTheGamesPipelines) {
    InstallVu1RendererHooks();
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    // The first atomic has no plugin data and serves as the batch model; the second names the
    // entity pipe.
    desc.atomicPlugins = {{}, {rwwriter::AtomicPipeChunk(kEntityPipeId)}};
    RpClump* clump = Read(desc);
    ASSERT_NE(clump, nullptr);
    RpAtomic* model = clump->atomicFirst;

    // 100 instances well inside the view: executions of 46, 46 and 8.
    std::vector<RwMatrix> matrices(100);
    for (int i = 0; i < 100; ++i) {
        RwMatrixSetIdentity(&matrices[static_cast<std::size_t>(i)]);
        matrices[static_cast<std::size_t>(i)].pos = RwV3d{static_cast<float>(i % 10) - 4.5f, 0, 40};
    }
    ResetVu1ProgramStats();
    RwDrawRecordClear();
    RwDrawRecordEnable(true);
    // Limiting the record to pipeline runs keeps other kinds of draw out of the count of three.
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWPIPELINE));
    MeshBatchBegin(model, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
    MeshBatchAdd(matrices.data(), 100);
    MeshBatchFlush();
    // The draw record has each run of pipeline 0 with its instances.
    ASSERT_EQ(RwDrawRecordGetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RwDrawRecordGet(i)->kind, rwDRAWPIPELINE);
        EXPECT_EQ(RwDrawRecordGet(i)->primType, 0);
        EXPECT_EQ(RwDrawRecordGet(i)->count, i < 2 ? 46 : 8);
        EXPECT_EQ(RwDrawRecordGet(i)->object, model);
    }
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordEnable(false);
    EXPECT_EQ(GetVu1ProgramStats().runs, 3);
    EXPECT_EQ(GetVu1ProgramStats().instances, 100);
    EXPECT_EQ(GetMeshBatchPipeline(0)->executions, 3);
    // Each block overwrites the one before at the same address, so the header still shows the last
    // count, 100 - 46 - 46 = 8.
    EXPECT_EQ(Vu1ReadWord(kVu1BatchHeader, 0), 8u);

    // A lit batch: its header reaches 0x2fd before the instances.
    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1};
    const float colour[4] = {1, 1, 1, 1};
    const float direction[3] = {0, 0, 1};
    ResetVu1ProgramStats();
    MeshBatchBegin(model, eMeshBatchLit, nullptr, ambient, colour, direction);
    MeshBatchAdd(matrices.data(), 3);
    MeshBatchFlush();
    EXPECT_EQ(GetMeshBatchPipeline(2)->executions, 1);
    EXPECT_EQ(GetVu1ProgramStats().instances, 3);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kVu1LitAmbient, 1), 0.5f);

    // An atomic on the entity pipe goes through the entity pipeline.
    RpAtomic* entity = clump->atomicFirst->clumpNext;
    ASSERT_EQ(RpAtomicGetPipeline(entity), RpPDSGetPipe(kEntityPipeId));
    // Clearing the flags takes the batch model out of the clump draw, so the single execution and
    // the single uploads below belong to the entity atomic.
    RpAtomicSetFlags(model, 0);
    Vu1Vif().ClearStats();
    const int before = GetEntityPipeline()->executions;
    RenderClumpAtomics(clump, 0);
    EXPECT_EQ(GetEntityPipeline()->executions, before + 1);
    EXPECT_EQ(UnpacksTo(kVu1SkinWords), 1);
    EXPECT_EQ(UnpacksTo(kVu1AtomicLtm), 1);  // a rigid atomic's LTM

    SetRendererHooks(RendererHooks{});
    MeshBatchResetBackend();
}

TEST_F(GamePipelinesTest, TheEntityProgramLightsFromTheLightPacket) {
    // Culling is off so that the quad's winding cannot decide the result; the test is about
    // colour.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(rwCULLMODECULLNONE)));
    rwwriter::ClumpDesc desc;
    desc.frames[0].pos = RwV3d{0, 0, 10};
    rwwriter::GeometryDesc quad;
    quad.vertices = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}};
    quad.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    quad.triangles = {0, 1, 2, 0, 0, 2, 3, 0};
    quad.materials.push_back(rwwriter::MaterialDesc{});
    quad.flags = 0x20;  // lit
    desc.geometries.push_back(quad);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = Read(desc);
    ASSERT_NE(clump, nullptr);
    RpAtomic* atomic = clump->atomicFirst;
    const RwUInt8* centre = raster->pixels + 24 * raster->stride + 32 * 4;
    struct Case {
        RwV3d direction;
        int red;
    };
    // The term is max(0, -n.at): a light whose at-axis runs into the face.
    for (const Case c : {Case{{0, 0, 1}, 255}, Case{{0, 0, -1}, 26}}) {
        const RwRGBAReal ambient{0.1f, 0.1f, 0.1f, 1};
        // One red light and three black ones, so red shows ambient plus light while green shows
        // ambient alone.
        const RwRGBAReal colours[4] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        const RwV3d directions[4] = {c.direction, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        // The lights have to be in VU1 memory before the draw. With n = (0, 0, -1), a light along
        // +z gives a term of 1, and 0.1 + 1 is clamped to 255. Along -z the term is 0, leaving 0.1
        // * 255, about 26.
        ASSERT_TRUE(UploadEntityLights(ambient, colours, directions));
        RxPipelineExecute(GetEntityPipeline(), atomic, true);
        EXPECT_NEAR(centre[0], c.red, 1) << c.direction.z;
        EXPECT_NEAR(centre[1], 26, 1);
    }
}
