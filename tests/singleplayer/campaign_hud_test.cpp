/*
 * Runs the campaign's HUD on a real engine, with the rig's fonts, textures, camera and settings,
 * and checks its element tree, item and weapon icons, pause and menu, objective list and compass
 * star. Tests change state through the HUD's hooks, the objective manager or the settings, step it
 * with Update(1.0f), one frame at a time, and read elements back. The list is read after a Render.
 * The engine has to be up before the rig starts, and the rig before the menus, since they draw
 * with its camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "campaign_hud_rig.h"
#include "core/settings_record.h"
#include "fonttool/font_writer.h"
#include "framework/camera_setup.h"
#include "framework/rw_object_plugins.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "input/controller_input.h"
#include "levelobjects/mission/objective_manager.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/font.h"
#include "shell/hud.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "singleplayer/hud/campaign_hud_form.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ui_font.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

namespace {

// An entity standing where the test puts it.
class CampaignStanding : public GameEntity {
public:
    // Makes its own frame and hands it to the base's root frame reference, so the entity's place
    // is the point given.
    explicit CampaignStanding(RwV3d at) {
        m_frame = RwFrameCreate();
        m_rootFrameRef.Set(m_frame);
        RwFrameTranslate(m_frame, &at, rwCOMBINEREPLACE);
        m_halfHeight = 0.0f;
    }
    ~CampaignStanding() override {
        // The reference is let go first, so that it never points at a destroyed frame.
        m_rootFrameRef.Set(nullptr);
        RwFrameDestroy(m_frame);
    }
    int UsesAsset(GodID) override { return 0; }

private:
    // Owned here: made in the constructor and destroyed in the destructor.
    RwFrame* m_frame = nullptr;
};

class CampaignHudTest : public RwEngineTest {
protected:
    // RenderWare takes plugins between the engine's init and its opening, so this is a hook of the
    // engine fixture and not part of SetUp.
    void AttachPlugins() override { ASSERT_TRUE(FrameLinkPluginAttach()); }
    void SetUp() override {
        RwEngineTest::SetUp();
        rig.Start();
        // An ASSERT inside the rig's Start returns from Start alone, so the failure has to be
        // looked for here before going on with a half-made rig.
        if (HasFatalFailure()) return;
        MenuInit();
        MenuRender(cam.camera);
        GodAssetPoolsInit();
        ObjectiveManager::Reset();
        EntityHandleTableClear();
    }
    void TearDown() override {
        // The level global is cleared while the entity still exists, then the entity goes while
        // the engine is still open, as its destructor destroys a frame. The rig and the engine
        // close last.
        LevelGlobalClearIf(player ? &*player : nullptr, 0);
        player.reset();
        ObjectiveManager::Reset();
        GodAssetPoolsShutdown();
        MenuCloseAll();
        MenuShutdown();
        EntityHandleTableClear();
        rig.Stop();
        RwEngineTest::TearDown();
    }
    // Registers a text asset and adds an objective under the same id, so n must differ within a
    // test. Objectives take slots in the order they are added, from 0. In flags 0x2 makes one
    // active, 0x4 complete and 0x8 failed.
    GodID AddObjective(std::uint32_t n, const char* text, std::uint32_t flags) {
        const GodID id{0x77, n};
        auto* t = static_cast<GodText*>(GodAssetCreate(id, GodText::kType));
        t->SetText(text);
        EXPECT_TRUE(GodAssetRegister(t));
        ObjectiveManager::AddObjective(id, flags, 0);
        return id;
    }
    void Stand(RwV3d at) {
        player.emplace(at);
        EntityHandleAllocate(&*player);
        LevelGlobalSet(&*player, 0);
    }
    // The alphas of the list's lines as the next render prints them.
    std::vector<int> ListAlphas() {
        // The list is what the last render printed, so render first. An empty result means no line
        // was listed.
        hud->Render(cam.camera);
        std::vector<int> alphas;
        for (int i = 0; i < hud->ListedObjectives(); ++i) alphas.push_back(static_cast<int>(hud->ListedAlpha(i)));
        return alphas;
    }

    // Declared before the references below, which bind to its members.
    CampaignHudRig rig;
    TestCamera& cam = rig.cam;
    DisplayShellSettings& settings = rig.settings;
    std::optional<Hud>& hud = rig.hud;
    std::optional<CampaignStanding> player;
};

TEST_F(CampaignHudTest, TheTreeIsTheCampaignsOwn) {
    const std::vector<int> rootChildren = {1, 3, 49, 97, 29, 75, 56, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 89, 91};
    const HudElement& root = hud->Element(0);
    EXPECT_EQ(std::vector<int>(root.children, root.children + root.childCount), rootChildren);
    EXPECT_EQ(hud->Element(17).parent, -1) << "the grenade count stands outside the ammo root";
    EXPECT_EQ(hud->Element(64).parent, 61);
    EXPECT_STREQ(hud->Element(64).name, "hud vehicle_armorbar");
    EXPECT_STREQ(hud->Element(91).name, "hid_hit_root");
    const struct {
        int index;
        float depth;
    } depths[] = {{5, 0.02f}, {6, 0.01f}, {31, 0.3f}, {62, 0.1f}, {28, 0.2f}, {99, 0.01f}};
    for (const auto& d : depths) EXPECT_FLOAT_EQ(hud->Element(d.index).depth, d.depth) << d.index;
    EXPECT_FLOAT_EQ(hud->Element(51).rotation, 180.0f);
    EXPECT_FLOAT_EQ(hud->Element(52).rotation, 270.0f);
    EXPECT_FLOAT_EQ(hud->Element(53).rotation, 90.0f);
    // The elements hidden after Init: 9 + 15 + 5 + 12 + 5 = 46 of the 101, with 82 left visible in
    // the middle of its range.
    std::set<int> hidden;
    for (int i = 20; i <= 28; ++i) hidden.insert(i);
    for (int i = 34; i <= 48; ++i) hidden.insert(i);
    for (int i : {54, 55, 56, 89, 97}) hidden.insert(i);
    for (int i = 76; i <= 88; ++i)
        if (i != 82) hidden.insert(i);
    for (int i = 92; i <= 96; ++i) hidden.insert(i);
    for (int i = 0; i < 101; ++i) EXPECT_EQ(hud->IsElementVisible(i), hidden.count(i) == 0) << "element " << i;
    // Nothing past the campaign's hundred and one.
    hud->SetElementVisible(101, true);
    // Valid indices run from 0 to 100, so 101 is the first one out: setting it does nothing and it
    // reads as hidden.
    EXPECT_FALSE(hud->IsElementVisible(101));
    EXPECT_EQ(hud->SetElementText(150, "x"), 2);
}

TEST_F(CampaignHudTest, TheItemsIconFollowsItsTypeAndTypeZeroShowsNothing) {
    const struct {
        int type, icon;
    } cases[] = {{5, 26}, {6, 23}, {7, 25}, {8, 24}, {9, 21}, {3, 22}, {12, 22}};
    // The cases run on one HUD without a reset, so each must also turn the previous icon off.
    // Types 5 to 9 have an icon of their own; 3 and 12 both fall back to 22.
    for (const auto& c : cases) {
        hud->InventoryHook(c.type);
        for (int i = 21; i <= 26; ++i) EXPECT_EQ(hud->IsElementVisible(i), i == c.icon) << c.type << " " << i;
        for (int i : {20, 27, 28}) EXPECT_TRUE(hud->IsElementVisible(i)) << c.type << " " << i;
        EXPECT_EQ(hud->Element(20).flash, 1);
    }
    // Follows a case that showed both 27 and 28, so what is still visible here was left on by that
    // case.
    hud->InventoryHook(0);
    for (int i = 21; i <= 27; ++i) EXPECT_FALSE(hud->IsElementVisible(i)) << i;
    EXPECT_TRUE(hud->IsElementVisible(28)) << "type 0 only hides the icons and the text";
}

TEST_F(CampaignHudTest, AMountableWeaponShowsTheMountIcon) {
    hud->SetMountableWeapon(3);
    EXPECT_TRUE(hud->IsElementVisible(87));
    EXPECT_EQ(hud->ActionIconKind(), 11);
    // -1 stands for no weapon and takes the icon away again.
    hud->SetMountableWeapon(-1);
    EXPECT_FALSE(hud->IsElementVisible(87));
}

TEST_F(CampaignHudTest, APauseDimsThenOpensTheMenuAfterTheDelay) {
    hud->Pause();
    // A frame is about 16.67 ms, so 29 updates make 483 ms, still short of the 490 ms delay. Full
    // dim is 255 * 0.5 = 127.5, approached in proportion to the timer: after one update it is
    // 16.67 / 490 * 127.5, about 4.3.
    for (int update = 1; update <= 29; ++update) {
        hud->Update(1.0f);
        EXPECT_FALSE(hud->PauseMenuOpened()) << update;
        EXPECT_NEAR(hud->PauseDimAlpha(), hud->PauseTimer() / 490.0f * 127.5f, 1e-3f) << update;
    }
    EXPECT_EQ(MenuTopPageKey(), -1);
    hud->Update(1.0f);
    EXPECT_TRUE(hud->PauseMenuOpened()) << "the 30th paused update passes 490 ms";
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause);
    // The timer now stands at about 500 ms, which in proportion would give 130; the dim stops at
    // its full value.
    EXPECT_FLOAT_EQ(hud->PauseDimAlpha(), 127.5f);
    // Resuming starts the next pause from the beginning.
    hud->Unpause();
    MenuCloseAll();
    EXPECT_FALSE(hud->PauseMenuOpened());
    EXPECT_FLOAT_EQ(hud->PauseDimAlpha(), 0.0f);

    // Without a controller the no-controller page opens instead.
    PadPresent = 0;
    // The earlier pause was ended above, so this one counts its full delay again before it picks a
    // page.
    hud->Pause();
    for (int update = 0; update < 30; ++update) hud->Update(1.0f);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyNoController);
}

TEST_F(CampaignHudTest, ADelayOfZeroOpensTheMenuAtOnceAtFullDim) {
    // The HUD was given a pointer to these settings, so a change after Init still reaches it.
    settings.setting173 = 0.0f;
    hud->Pause();
    hud->Update(1.0f);
    EXPECT_TRUE(hud->PauseMenuOpened());
    EXPECT_FLOAT_EQ(hud->PauseDimAlpha(), 127.5f);
    ObjectiveManager::SetLevelScriptTrigger(nullptr);  // the objective display on
    AddObjective(1, "first", 0x2);
    hud->Update(1.0f);
    const std::vector<int> alphas = ListAlphas();
    // Stops the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.front(), 255) << "a delay of 0 reveals at once";
}

TEST_F(CampaignHudTest, TheObjectivesFadeInOneAfterAnother) {
    ObjectiveManager::SetLevelScriptTrigger(nullptr);  // the objective display on
    AddObjective(1, "first", 0x2);
    AddObjective(2, "inactive", 0);
    AddObjective(3, "second", 0x2);
    AddObjective(4, "third", 0x2);
    hud->Pause();
    // Opens the menu first; the loop after it then watches the lines appear.
    for (int i = 0; i < 30; ++i) hud->Update(1.0f);
    ASSERT_TRUE(hud->PauseMenuOpened());
    std::vector<int> firstShown;  // the update at which each line first shows
    for (int update = 0; update < 40 && firstShown.size() < 3; ++update) {
        hud->Update(1.0f);
        const std::vector<int> alphas = ListAlphas();
        int lit = 0;
        for (int a : alphas)
            if (a > 0) ++lit;
        while (static_cast<int>(firstShown.size()) < lit) firstShown.push_back(update);
    }
    ASSERT_EQ(firstShown.size(), 3u);
    EXPECT_LT(firstShown[0], firstShown[1]);
    EXPECT_LT(firstShown[1], firstShown[2]);
    // The loop above ends as soon as the third line shows at all; these updates let it reach full
    // alpha.
    for (int update = 0; update < 10; ++update) {
        hud->Update(1.0f);
        ListAlphas();
    }
    EXPECT_EQ(hud->RevealCount(), 3);
    EXPECT_EQ(ListAlphas(), (std::vector<int>{255, 255, 255}));
    // The reveal time stops at the pause delay of 490 ms, where the line is fully shown.
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(0).reveal, 490.0f);
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(1).reveal, 0.0f) << "an inactive objective is not listed";
    // The options page covers the list.
    MenuOpenPage(kMenuKeyOptions, nullptr);
    EXPECT_TRUE(ListAlphas().empty());
    MenuCloseAll();
    hud->Unpause();
    // Resuming clears the reveal times, so that the next pause fades the list in from the start.
    for (int slot = 0; slot < 4; ++slot) EXPECT_FLOAT_EQ(ObjectiveManager::Slot(slot).reveal, 0.0f) << slot;
}

TEST_F(CampaignHudTest, OnLevelThirtyTheListLeavesCompleteObjectivesOut) {
    settings.setting173 = 0.0f;
    ObjectiveManager::SetLevelScriptTrigger(nullptr);
    // Flags 0x6, 0xA and 0x2. On level 30 the first is left out and the failed and open ones stay,
    // which makes 2; levels 29 and 31 check that the rule stops at its neighbours.
    AddObjective(1, "done", 0x2 | 0x4);
    AddObjective(2, "failed", 0x2 | 0x8);
    AddObjective(3, "open", 0x2);
    hud->Pause();
    hud->Update(1.0f);
    // Kept to be put back at the end, since the level is global and the fixture doesn't restore
    // it.
    const int level = GetCurrentLevel();
    const struct {
        int level;
        int listed;
    } cases[] = {{29, 3}, {30, 2}, {31, 3}};
    for (const auto& c : cases) {
        SetCurrentLevelSlot(c.level);
        // Each call renders again, so the list follows the new level without another Update.
        EXPECT_EQ(ListAlphas().size(), static_cast<std::size_t>(c.listed)) << c.level;
    }
    SetCurrentLevelSlot(level);
}

TEST_F(CampaignHudTest, TheStarPointsAtTheCompassObjectiveAndPulsesAfterACompletion) {
    ObjectiveManager::SetLevelScriptTrigger(nullptr);
    Stand({0, 0, 0});
    // Local entities standing 300 units from the player, one along z and one along x. An objective
    // finds its target through the entity's handle, so both need one before they are made targets.
    CampaignStanding first({0, 0, 300}), second({300, 0, 0});
    EntityHandleAllocate(&first);
    EntityHandleAllocate(&second);
    const GodID a = AddObjective(1, "first", 0x2), b = AddObjective(2, "second", 0x2);
    ObjectiveManager::SetObjectiveTargetEntity(b, &second);
    ObjectiveManager::SetObjectiveTargetEntity(a, &first);
    hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(32));
    EXPECT_FALSE(hud->IsElementVisible(33)) << "no pulse before a change";
    // The match's markers are the campaign's crosshair and tank: the compass leaves them be.
    for (int i = 49; i <= 53; ++i) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
    // The first completes through its message: the second pulses.
    ObjectiveManager::SetObjectiveFlags(a, 0x4);
    // The result is a slot: with the first objective complete, the choice moves on to slot 1, the
    // second.
    EXPECT_EQ(ObjectiveManager::PickCompassObjective(), 1);
    // The entity itself still exists; freeing its handle is enough for the lookup to fail and the
    // star to go.
    EntityHandleTableSlotFree(second.GetHandle());
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(32)) << "its entity is gone";
    // Freed before the local entity is destroyed, so the table keeps no pointer to it. The
    // second's handle was freed above.
    EntityHandleTableSlotFree(first.GetHandle());
}

}  // namespace
