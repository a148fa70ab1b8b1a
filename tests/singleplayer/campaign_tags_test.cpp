// The campaign's squad tags with a real local player and his camera entity:
// two squad mates ahead get their names over their heads (the skeleton's
// head node when the body has one), none while paused or while the player's
// camera is in another mode.

#include "actors/player_fixture.h"
#include "campaign_hud_rig.h"
#include "local_player_camera.h"

#include "actors/player/camera_entity.h"
#include "actors/player/player_entity.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_software_renderer.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A squad mate standing where the test puts it, with a name and, when given,
// a skeleton whose head node (425) lies `headRise` above it.
class SquadMate : public GameEntity {
public:
    SquadMate(RwV3d at, const char* name, float headRise) : m_name(name) {
        m_clump = RpClumpCreate();
        RwFrame* frame = RwFrameCreate();
        RpClumpSetFrame(m_clump, frame);
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        m_rootFrameRef.Set(frame);
        m_halfHeight = 0.0f;
        if (headRise > 0.0f) {
            const RwInt32 ids[2] = {1, 425};
            m_hierarchy = RpHAnimHierarchyCreate(2, nullptr, ids, 0, 0);
            for (int i = 0; i < 2; ++i) {
                RwMatrixSetIdentity(&m_hierarchy->pMatrixArray[i]);
                m_hierarchy->pMatrixArray[i].pos = RwV3d{at.x, at.y + (i ? headRise : 0.0f), at.z};
            }
            RpHAnimFrameSetHierarchy(frame, m_hierarchy);
        }
        m_renderClump.Set(m_clump);
        EntityHandleAllocate(this);
    }
    ~SquadMate() override {
        EntityHandleTableSlotFree(GetHandle());
        m_renderClump.Set(nullptr);
        m_rootFrameRef.Set(nullptr);
        if (m_hierarchy) RpHAnimHierarchyDestroy(m_hierarchy);
        RpClumpDestroy(m_clump);
    }
    int UsesAsset(GodID) override { return 0; }
    const char* GetCharacterName() override { return m_name.c_str(); }

private:
    std::string m_name;
    RpClump* m_clump = nullptr;
    RpHAnimHierarchy* m_hierarchy = nullptr;
};

constexpr int kFirstTag = 65;

class CampaignTagsTest : public PlayerTest {
protected:
    void AttachPlugins() override {
        PlayerTest::AttachPlugins();
        ASSERT_TRUE(RpHAnimPluginAttach());
    }
    void SetUp() override {
        PlayerTest::SetUp();
        rig.Start();
        if (HasFatalFailure()) return;
        m_camera = MakeLocalPlayersCamera(MakePlayer());
        ASSERT_NE(m_camera, nullptr);
    }
    void TearDown() override {
        if (player) player->m_cameraEntity = nullptr;
        if (m_camera) GameEntity::DestroyNow(m_camera);
        m_camera = nullptr;
        rig.Stop();
        PlayerTest::TearDown();
    }
    // The tags as the next frame draws them.
    void Draw() {
        rig.hud->Update(1.0f);
        rig.hud->Render(rig.cam.camera);
    }
    const HudElement& Tag(int i) const { return rig.hud->Element(kFirstTag + i); }
    bool Shown(int i) const { return rig.hud->IsElementVisible(kFirstTag + i); }

    CampaignHudRig rig;
    CameraEntity* m_camera = nullptr;
};

TEST_F(CampaignTagsTest, TwoSquadMatesAheadCarryTheirNamesOverTheirHeads) {
    ASSERT_EQ(m_camera->Mode(), CameraEntity::eFollowOwner);
    // Left and right of the view at the same depth; the right one's body
    // has its head node 80 above where it stands.
    SquadMate baker({-100.0f, 0.0f, 400.0f}, "Baker", 0.0f), dawson({100.0f, 0.0f, 400.0f}, "Dawson", 80.0f);
    rig.hud->TagPlayer(&baker);
    rig.hud->TagPlayer(&dawson);
    Draw();
    ASSERT_TRUE(Shown(0));
    ASSERT_TRUE(Shown(1));
    EXPECT_STREQ(Tag(0).text, "Baker");
    EXPECT_STREQ(Tag(1).text, "Dawson");
    EXPECT_GT(std::fabs(Tag(0).x - 256.0f), 20.0f);
    EXPECT_NEAR(Tag(0).x + Tag(1).x, 512.0f, 1.0f) << "mirrored about the middle";
    // Each stands where the renderer draws the point over its mate: a mate
    // on the view's left gets his label on the left.
    const auto drawnAt = [&](RwV3d p) {
        RwSoftwareVertex v{};
        EXPECT_TRUE(RwSoftwareProject(rig.cam.camera, &p, &v));
        return v;
    };
    const RwSoftwareVertex overBaker = drawnAt({-100.0f, rig.settings.render12, 400.0f});
    const RwSoftwareVertex overDawson = drawnAt({100.0f, 80.0f + rig.settings.render12, 400.0f});
    EXPECT_NEAR(Tag(0).x, overBaker.x, 1.0f);
    EXPECT_NEAR(Tag(0).y, overBaker.y, 1.0f);
    EXPECT_NEAR(Tag(1).x, overDawson.x, 1.0f);
    EXPECT_NEAR(Tag(1).y, overDawson.y, 1.0f);
    EXPECT_LT(Tag(0).y, 224.0f) << "raised by the tags' height over the eye's level";
    EXPECT_LT(Tag(1).y, Tag(0).y - 20.0f) << "over the head node, not where the body stands";
    for (int i = 2; i < 10; ++i) EXPECT_FALSE(Shown(i)) << i;

    // Paused: no tags; playing again, they are back.
    rig.hud->Pause();
    Draw();
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    rig.hud->Unpause();
    Draw();
    EXPECT_TRUE(Shown(0));

    // Another camera mode is no view through the player's own eye.
    m_camera->SetMode(CameraEntity::eGlide);
    Draw();
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    m_camera->SetMode(CameraEntity::eFollowOwner);
    Draw();
    EXPECT_TRUE(Shown(1));
}

// A mate behind the player, or beyond the far plane, gets no label; one
// gone from the world leaves its slot unshown.
TEST_F(CampaignTagsTest, AMateOutsideTheClipRangeOrGoneShowsNoTag) {
    SquadMate behind({0.0f, 0.0f, -400.0f}, "Behind", 0.0f), far({0.0f, 0.0f, 5000.0f}, "Far", 0.0f);
    rig.hud->TagPlayer(&behind);
    rig.hud->TagPlayer(&far);
    {
        SquadMate gone({0.0f, 0.0f, 300.0f}, "Gone", 0.0f);
        rig.hud->TagPlayer(&gone);
        Draw();
        EXPECT_TRUE(Shown(2)) << "ahead and in range";
    }
    Draw();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(i)) << i;
        EXPECT_STREQ(Tag(i).text, "") << i;
    }
}

}  // namespace
