// The renderer as the game wires it, in the running demo level: a lit mesh
// batch that brings no lights of its own takes the level's ambient light and
// the renderer's entity light slot 0, so what that slot shines on is lit;
// an entity setting the renderer's clump flag has its bones uploaded again.

#include "running_demo.h"

#include "actors/player_entity.h"
#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_clock.h"
#include "framework/level_camera.h"
#include "framework/level_lights.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "god/god_database.h"
#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_display.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_pds.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "render/entity_lighting.h"
#include "render/entity_pipeline.h"
#include "render/host_view.h"
#include "render/mesh_batch.h"
#include "render/world_render.h"
#include "rwwriter/clump_writer.h"
#include "support/framework_fixture.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/entity_services.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr int kStoneBlockClone = 2;

// The demo level started as the program starts it, with inline loading,
// and run until its sections are in.
class RunningDemoTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 40 && !(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)); ++frame) {
            if (PlatformFrameBegin()) {
                GameFrameTick();
                PlatformFrameEnd();
            }
            LoaderPoll(false);
        }
        ASSERT_TRUE(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)) << m_session->Log().Text();
        // The level's ambient light, as a world light of the level data would list it.
        m_ambient = RpLightCreate(rpLIGHTAMBIENT);
        ASSERT_NE(m_ambient, nullptr);
        const RwRGBAReal grey{0.25f, 0.25f, 0.25f, 1.0f};
        RpLightSetColor(m_ambient, &grey);
        LevelLightAdd(m_ambient);
        ASSERT_EQ(LevelAmbientLight(), m_ambient);
    }
    void TearDown() override {
        if (m_ambient) {
            LevelLightRemove(m_ambient);
            RpLightDestroy(m_ambient);
        }
        RunningDemo::TearDown();
    }

    // Slot 0 of the entity lights shining along the camera's view with the
    // colour; its colour and matrix come back at the end of the test.
    void ShineSlotZero(const RwRGBAReal& colour) {
        RpLight* light = RendererLight(0);
        ASSERT_NE(light, nullptr);
        RwFrame* frame = RpLightGetFrame(light);
        ASSERT_NE(frame, nullptr);
        if (!m_saved) {
            m_savedColour = *RpLightGetColor(light);
            m_savedMatrix = *RwFrameGetMatrix(frame);
            m_saved = true;
        }
        RpLightSetColor(light, &colour);
        RwMatrix* m = RwFrameGetMatrix(frame);
        *m = *RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
        m->pos = RwV3d{0, 0, 0};
        RwFrameUpdateObjects(frame);
    }
    void RestoreSlotZero() {
        if (!m_saved) return;
        RpLight* light = RendererLight(0);
        RpLightSetColor(light, &m_savedColour);
        *RwFrameGetMatrix(RpLightGetFrame(light)) = m_savedMatrix;
        RwFrameUpdateObjects(RpLightGetFrame(light));
        m_saved = false;
    }

    // The stone block drawn alone by a lit batch that brings no lights,
    // standing in the middle of the view; the sum of the picture's colour.
    double DrawBlockAlone() {
        RwCamera* camera = GetLevelCamera();
        RpAtomic* block = CloneSlot(kStoneBlockClone);
        EXPECT_NE(block, nullptr);
        if (!camera || !block) return 0;
        const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(camera));
        const float distance = 6.0f * RpAtomicGetBoundingSphere(block)->radius + 50.0f;
        RwMatrix at;
        RwMatrixSetIdentity(&at);
        at.pos = RwV3d{view->pos.x + view->at.x * distance, view->pos.y + view->at.y * distance,
                       view->pos.z + view->at.z * distance};
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (!RwCameraBeginUpdate(camera)) return 0;
        MeshBatchBegin(block, eMeshBatchLit, nullptr, nullptr, nullptr, nullptr);
        MeshBatchAdd(&at, 1);
        MeshBatchFlush();
        RwCameraEndUpdate(camera);
        RwCameraShowRaster(camera, nullptr, 0);
        const Framebuffer& fb = GsFramebuffer();
        double sum = 0;
        for (int i = 0; i < fb.Width() * fb.Height(); ++i) sum += fb.Data()[i].r + fb.Data()[i].g + fb.Data()[i].b;
        return sum;
    }

    RpLight* m_ambient = nullptr;
    bool m_saved = false;
    RwRGBAReal m_savedColour{};
    RwMatrix m_savedMatrix{};
};

TEST_F(RunningDemoTest, ALitBatchWithoutLightsOfItsOwnTakesTheLevelAmbientAndEntitySlotZero) {
    ShineSlotZero(RwRGBAReal{0.8f, 0.6f, 0.4f, 1.0f});
    RpAtomic* block = CloneSlot(kStoneBlockClone);
    ASSERT_NE(block, nullptr);
    MeshBatchBegin(block, eMeshBatchLit, nullptr, nullptr, nullptr, nullptr);
    Vu1PacketKick();
    // The lit header in the vector unit: the level's ambient colour, then
    // slot 0's colour; the batch keeps slot 0's direction.
    const RwRGBAReal& a = *RpLightGetColor(LevelAmbientLight());
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress, 0), a.red);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress, 1), a.green);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress, 2), a.blue);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress + 1, 0), 0.8f);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress + 1, 1), 0.6f);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(kMeshBatchLitAddress + 1, 2), 0.4f);
    const RwV3d& seen = CurrentMeshBatch().lightDirection;
    const RwV3d& along = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()))->at;
    EXPECT_NEAR(seen.x, along.x, 1e-5f);
    EXPECT_NEAR(seen.y, along.y, 1e-5f);
    EXPECT_NEAR(seen.z, along.z, 1e-5f);
    MeshBatchFlush();
    RestoreSlotZero();
}

TEST_F(RunningDemoTest, WhatEntitySlotZeroShinesOnIsLitInTheFrame) {
    ShineSlotZero(RwRGBAReal{0, 0, 0, 1});
    const double dark = DrawBlockAlone();
    ShineSlotZero(RwRGBAReal{1, 1, 1, 1});
    const double lit = DrawBlockAlone();
    RestoreSlotZero();
    EXPECT_GT(dark, 0) << "the block is in view, lit by the level's ambient light";
    EXPECT_GT(lit, dark * 1.2) << "slot 0 shining on its faces brightens them";
}

TEST_F(RunningDemoTest, AnEntitySettingTheClumpFlagHasItsBonesUploadedAgain) {
    // A skinned box of two bones on the entity pipeline.
    rwwriter::GeometryDesc box = rwwriter::BoxGeometry(10.0f, rwwriter::MaterialDesc{});
    rwwriter::SkinDesc skin;
    skin.numBones = 2;
    for (std::size_t v = 0; v < box.vertices.size(); ++v) {
        skin.indices.push_back(v < 4 ? 0 : 1);
        skin.weights.insert(skin.weights.end(), {1, 0, 0, 0});
    }
    for (int b = 0; b < 2; ++b) skin.skinToBone.insert(skin.skinToBone.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    box.skin = skin;
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(box);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), 0x10,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(2, nullptr, nullptr, 0, 0);
    for (int b = 0; b < 2; ++b) RwMatrixSetIdentity(&hierarchy->pMatrixArray[b]);
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(clump), hierarchy);
    RpAtomic* atomic = clump->atomicFirst;
    ASSERT_NE(atomic, nullptr);
    ASSERT_NE(GetEntityPipeline(), nullptr) << "the start list made the entity pipeline";
    RpAtomicSetPipeline(atomic, RpPDSGetPipe(kEntityPipeId));
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);

    // In the middle of the view.
    RwCamera* camera = GetLevelCamera();
    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(camera));
    RwFrame* frame = RpClumpGetFrame(clump);
    RwFrameGetMatrix(frame)->pos =
        RwV3d{view->pos.x + view->at.x * 300, view->pos.y + view->at.y * 300, view->pos.z + view->at.z * 300};
    RwFrameUpdateObjects(frame);
    for (int b = 0; b < 2; ++b) hierarchy->pMatrixArray[b].pos = RwFrameGetMatrix(frame)->pos;
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    // Drawn keeping its bones: the upload clears the flag.
    RenderClumpAtomics(clump, 1);
    EXPECT_FALSE(EntityBonesDirty()) << "the bones went up with the atomic";
    RenderClumpAtomics(clump, 1);
    EXPECT_FALSE(EntityBonesDirty());
    ASSERT_NE(GetEntityServices().setRenderClumpFlag, nullptr);
    GetEntityServices().setRenderClumpFlag(1);
    EXPECT_TRUE(EntityBonesDirty()) << "the next atomic uploads the bones again";
    RenderClumpAtomics(clump, 1);
    EXPECT_FALSE(EntityBonesDirty());
    RwCameraEndUpdate(camera);

    RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(clump), nullptr);
    RpHAnimHierarchyDestroy(hierarchy);
    RpClumpDestroy(clump);
    SetEntityBonesDirty();  // as a start leaves it
}

// The host's view stands until the player's eye moves the camera, which it
// does before the level's first frame is drawn: no drawn frame of the
// player's level looks from the host's view, and the view does not come back.
class HostViewTest : public RunningDemo {};

TEST_F(HostViewTest, NoFrameDrawnOnceThePlayerIsMadeLooksFromTheHostsView) {
    for (int frame = 0; frame < 60 && !Player(); ++frame) {
        Frame();
        if (!Player()) {
            EXPECT_TRUE(HostViewActive()) << "before the player, frame " << frame;
        }
    }
    ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
    const RwV3d host{kDemoView.x, kDemoView.y, kDemoView.z};
    int drawn = 0;
    for (int frame = 0; frame < 40 && drawn < 5; ++frame) {
        const unsigned presented = GsPresentedFrames();
        Frame();
        if (GsPresentedFrames() == presented) continue;  // none drawn (a frame that waited for its time)
        ++drawn;
        const RwV3d seen = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()))->pos;
        RwMatrix eye;
        Player()->EyeMatrix(&eye);
        EXPECT_NEAR(seen.x, eye.pos.x, 1.0f) << "frame " << frame;
        EXPECT_NEAR(seen.y, eye.pos.y, 1.0f) << "frame " << frame;
        EXPECT_NEAR(seen.z, eye.pos.z, 1.0f) << "frame " << frame;
        EXPECT_GT(std::fabs(seen.x - host.x) + std::fabs(seen.y - host.y) + std::fabs(seen.z - host.z), 50.0f)
            << "frame " << frame;
    }
    EXPECT_EQ(drawn, 5);
    EXPECT_FALSE(HostViewActive());
}

}  // namespace
