#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "core/settings_record.h"
#include "fonttool/font_writer.h"
#include "framework/camera_setup.h"
#include "input/controller_input.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/display_manager.h"
#include "shell/font.h"
#include "shell/hud.h"
#include "shell/hud_messages.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ui_font.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

constexpr const char* kHudFile = "SHELL\\HUD\\INSTANCE\\SKY\\HUD_MP.TXD";

// A HUD dictionary with a 16 by 8 texture for every textured element but
// the ones named in `missing`.
void WriteHudDictionary(const TempDisc& disc, std::initializer_list<const char*> missing) {
    rwwriter::TexDictionaryDesc d;
    std::set<std::string> names;
    for (int i = 0; i < kHudElements; ++i) {
        const HudElementDef& def = HudElementDefinition(i);
        if (def.name && def.textured) names.insert(def.name);
    }
    for (const char* name : {"hud_person_buddy_health", "hud_m12_buddy_health"}) names.insert(name);
    for (const char* name : missing) names.erase(name);
    int n = 0;
    for (const std::string& name : names) {
        ++n;
        d.textures.push_back(rwwriter::SolidTexture(name, 16, 8, static_cast<std::uint8_t>(n), 100, 100));
    }
    disc.Write("SHELL/HUD/INSTANCE/SKY/HUD_MP.TXD", rwwriter::WriteTexDictionary(d));
}

class HudTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        WriteHudDictionary(*disc, {"hud_ctf_border"});
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        Rt2dOpen(cam.camera);
        Rt2dFontSetPath("SHELL\\FONTS\\");
        RwRenderStateReset();
        m_wide = CameraWideScreen();
        m_vibration = g_controllerInput.Ports()[0].vibration;
        CameraSetWideScreen(false);
        settings.defaultHudAlpha = 0.25f;  // resting
        settings.levelHudWord4 = 255;      // bright: 1.0
        settings.levelHudTime2Ms = 500.0f;  // flash hold
        settings.time100Ms = 1000.0f;       // hit arrows
        hud.emplace();
        ASSERT_EQ(hud->Init(cam.camera, &settings), 1);
        hud->LoadTextures(kHudFile);
        ASSERT_TRUE(hud->TexturesLoaded());
    }
    void TearDown() override {
        hud->LevelEnd();
        hud.reset();
        EXPECT_EQ(FontLiveHandles(), 0);
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        CameraSetWideScreen(m_wide);
        g_controllerInput.Ports()[0].vibration = m_vibration;
        Rt2dFontSetPath("");
        Rt2dClose();
        cam.Destroy();
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        RwDrawRecordClear();
        disc.reset();
        RwEngineTest::TearDown();
    }

    // The rasters of the quads one render draws, and its glyph batches.
    struct Drawn {
        std::set<const void*> rasters;
        int glyphLists = 0;
    };
    Drawn Render() {
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
        RwDrawRecordEnable(true);
        hud->Render(cam.camera);
        RwDrawRecordEnable(false);
        Drawn d;
        for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
            const RwDrawRecord* r = RwDrawRecordGet(i);
            if (r->primType == rwPRIMTYPETRISTRIP && r->object) d.rasters.insert(r->object);
            if (r->primType == rwPRIMTYPETRILIST) ++d.glyphLists;
        }
        RwDrawRecordClear();
        return d;
    }
    bool Drew(const Drawn& d, int element) const { return d.rasters.count(hud->Element(element).raster) > 0; }
    float MeanX(int element) const {
        float x = 0.0f;
        for (const RwIm2DVertex& v : hud->Element(element).vertices) x += v.x / 4.0f;
        return x;
    }
    float MeanY(int element) const {
        float y = 0.0f;
        for (const RwIm2DVertex& v : hud->Element(element).vertices) y += v.y / 4.0f;
        return y;
    }

    std::optional<TempDisc> disc;
    TestCamera cam;
    DisplayShellSettings settings{};
    std::optional<Hud> hud;
    bool m_wide = false;
    VibrationRecord m_vibration{};
};

TEST_F(HudTest, CreationLinksTheTreeWithItsDepthsAndFirstSettings) {
    struct Child {
        int parent, index, slot;
    };
    for (const Child& c : {Child{0, 1, 0}, Child{0, 3, 1}, Child{0, 90, 2}, Child{0, 144, 3}, Child{0, 138, 18},
                           Child{14, 19, 2}, Child{14, 18, 3}, Child{20, 24, 5}, Child{122, 129, 11},
                           Child{144, 146, 0}, Child{65, 148, 4}, Child{99, 101, 1}}) {
        const HudElement& p = hud->Element(c.parent);
        ASSERT_LT(c.slot, p.childCount);
        EXPECT_EQ(p.children[c.slot], c.index) << c.parent;
        EXPECT_EQ(hud->Element(c.index).parent, c.parent);
    }
    EXPECT_EQ(hud->Element(0).childCount, 19);
    EXPECT_EQ(hud->Element(17).parent, -1);  // defined, outside the tree
    struct Depth {
        int index;
        float depth;
    };
    for (const Depth& d : {Depth{5, 0.02f}, Depth{31, 0.3f}, Depth{86, 1.0f}, Depth{2, 0.02f}, Depth{91, 0.02f},
                           Depth{40, 0.1f}, Depth{147, 0.01f}, Depth{4, 0.0f}})
        EXPECT_FLOAT_EQ(hud->Element(d.index).depth, d.depth) << d.index;
    // Depth 1.0 lies at the far screen depth.
    EXPECT_FLOAT_EQ(hud->Element(86).vertices[0].z, RwIm2DGetFarScreenZ());
    for (int i : {116, 117, 121, 137}) EXPECT_FALSE(hud->Element(i).inUse) << i;
    EXPECT_FALSE(hud->Element(69).inUse) << "its texture is missing";
    EXPECT_TRUE(hud->Element(70).inUse);
    EXPECT_FLOAT_EQ(hud->Element(94).rotation, 90.0f);
    EXPECT_FLOAT_EQ(hud->Element(93).rotation, 270.0f);
    for (int i : {34, 82, 95, 123, 135, 136, 139, 144, 8, 20, 28}) EXPECT_FALSE(hud->IsElementVisible(i)) << i;
    for (int i : {0, 3, 4, 11, 90, 91}) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
    EXPECT_STREQ(hud->Element(67).text, "00");
    EXPECT_STREQ(hud->Element(66).text, ":");
    EXPECT_EQ(std::strlen(hud->Element(88).text), 15u);
    EXPECT_EQ(hud->Element(88).text[6], 20);
    EXPECT_TRUE(hud->Element(70).toolkit);
    EXPECT_EQ(hud->Element(67).align, 2);
    EXPECT_EQ(hud->Element(66).align, 1);
    EXPECT_FALSE(hud->Element(89).large);
    EXPECT_EQ(hud->Element(5).storedA, 1);
    EXPECT_EQ(hud->Element(19).storedB, 1);
    EXPECT_EQ(hud->Element(19).storedA, 0);
    // Sizes default to the texture's.
    EXPECT_FLOAT_EQ(hud->Element(5).width, 16.0f);
    EXPECT_FLOAT_EQ(hud->Element(5).height, 8.0f);
}

TEST_F(HudTest, OnlyElementsInUseUnderVisibleGroupsAreDrawn) {
    Drawn d = Render();
    for (int i : {5, 11, 19, 18, 30, 31, 91, 98 /*hidden in the tank group*/}) {
        const bool expected = i != 98;
        EXPECT_EQ(Drew(d, i), expected) << i;
    }
    EXPECT_FALSE(Drew(d, 123)) << "hidden";
    EXPECT_TRUE(Drew(d, 73)) << "a textured group draws its quad";
    hud->SetElementVisible(14, false);  // the ammo group hides its members
    d = Render();
    EXPECT_FALSE(Drew(d, 19));
    EXPECT_FALSE(Drew(d, 18));
    EXPECT_TRUE(Drew(d, 5));
    hud->SetElementVisible(14, true);

    // Texts: 17 has no parent and 70 sits below the border whose texture
    // is missing; neither is drawn whatever its text.
    auto glyphs = [this](int element, const char* text) {
        for (int i : {66, 67, 68, 70, 74, 79}) hud->SetElementText(i, "");
        hud->SetElementText(element, text);
        const int n = Render().glyphLists;
        hud->SetElementText(element, "");
        return n;
    };
    const int none = glyphs(15, "");
    EXPECT_GT(glyphs(15, "12"), none) << "the ammunition count prints";
    EXPECT_EQ(glyphs(17, "12"), none);
    EXPECT_EQ(glyphs(70, "12"), none);
    EXPECT_GT(glyphs(74, "12"), none) << "a toolkit text of the team frame prints";
}

// The left edge of the triangles the fill sees drawn with a raster that is
// none of the elements' (the glyphs).
float g_glyphLeft = 0.0f;
const Hud* g_observed = nullptr;
void ObserveGlyphs(const RwSoftwareVertex* const corners[3], const RwSoftwareTexture& texture) {
    if (!texture.raster) return;
    for (int i = 0; i < kHudElements; ++i)
        if (g_observed->Element(i).raster == texture.raster) return;
    for (int k = 0; k < 3; ++k) g_glyphLeft = std::fmin(g_glyphLeft, corners[k]->x);
}

// A text stands where its element is placed on the 512 by 448 screen,
// whatever the 2D units span: the default metric (the aspect by one) and
// a metric of pixels.
TEST_F(HudTest, ATextStartsAtItsElementsPlaceUnderEveryMetric) {
    for (int i : {66, 67, 68, 70, 74, 79}) hud->SetElementText(i, "");
    hud->SetElementText(15, "12");
    hud->SetElementPosition(15, 400.0f, 200.0f);
    g_observed = &*hud;
    RwSoftwareSetFillObserver(ObserveGlyphs);
    for (bool pixels : {false, true}) {
        if (pixels) Rt2dDeviceSetMetric(0.0f, 0.0f, 512.0f, 448.0f);
        g_glyphLeft = 1e9f;
        Render();
        EXPECT_NEAR(g_glyphLeft, 400.0f, 3.0f) << (pixels ? "pixels" : "default metric");
    }
    RwSoftwareSetFillObserver(nullptr);
    g_observed = nullptr;
}

TEST_F(HudTest, GeometryFollowsTheAspectRules) {
    struct Case {
        bool wide;
        float x;
        float stored;
        float rebuilt;
    };
    for (const Case& c : {Case{false, 100.0f, 100.0f, 100.0f}, Case{true, 100.0f, 133.33f, 113.97f},
                          Case{true, 200.0f, 266.66f, 264.0f}, Case{true, 400.0f, 533.32f, 514.0f}}) {
        CameraSetWideScreen(c.wide);
        hud->SetElementPosition(98, c.x, 70.0f);
        hud->SetElementVisible(97, true);
        hud->PreUpdate();
        EXPECT_NEAR(hud->Element(98).x, c.stored, 0.01f) << c.x;
        EXPECT_NEAR(MeanX(98), c.rebuilt, 0.05f) << c.x << (c.wide ? " wide" : "");
        EXPECT_NEAR(MeanY(98), 80.0f, 1e-3f) << "y is given in a space 392 high";
    }
    // Positions add up along the ancestors, rotations turn the corners.
    CameraSetWideScreen(false);
    hud->SetElementPosition(97, 10.0f, 7.0f);
    hud->SetElementPosition(98, 100.0f, 70.0f);
    hud->SetElementRotation(98, 370.0f);
    EXPECT_FLOAT_EQ(hud->Element(98).rotation, 10.0f);
    hud->SetElementRotation(98, 90.0f);
    hud->PreUpdate();
    EXPECT_NEAR(MeanX(98), 110.0f, 1e-3f);
    EXPECT_NEAR(MeanY(98), 88.0f, 1e-3f);
    // A 16 by 8 quad turned a quarter is 8 wide.
    const HudElement& e = hud->Element(98);
    float minX = 1e9f, maxX = -1e9f;
    for (const RwIm2DVertex& v : e.vertices) minX = std::fmin(minX, v.x), maxX = std::fmax(maxX, v.x);
    EXPECT_NEAR(maxX - minX, 8.0f, 1e-3f);
}

TEST_F(HudTest, ElementOperationsRefuseBadIndicesLongTextsAndAFortyFirstChild) {
    const std::string text127(127, 'a'), text128(128, 'b');
    struct Case {
        int index;
        const char* text;
        int result;
    };
    for (const Case& c : {Case{15, text127.c_str(), 3}, Case{15, text128.c_str(), 1}, Case{151, "x", 2},
                          Case{-1, "x", 2}, Case{15, nullptr, 0}})
        EXPECT_EQ(hud->SetElementText(c.index, c.text), c.result) << c.index;
    EXPECT_EQ(std::string(hud->Element(15).text), text127) << "a refused text leaves the last one";
    // Out-of-range indices change nothing (and never reach past the table).
    for (int bad : {-1, 151, 1000, -7}) {
        hud->SetElementPosition(bad, 1.0f, 1.0f);
        hud->SetElementVisible(bad, false);
        hud->SetElementAlpha(bad, 0.5f);
        hud->FlashElement(bad);
        hud->SetElementRotation(bad, 1.0f);
        EXPECT_FALSE(hud->IsElementVisible(bad));
    }
    EXPECT_TRUE(hud->IsElementVisible(0));
    EXPECT_EQ(hud->Element(0).x, 0.0f);
    // Names end at byte 31.
    const std::string longName(40, 'n');
    hud->DefineElement(137, longName.c_str(), false, true, false, false, 0, 0);
    EXPECT_EQ(std::strlen(hud->Element(137).name), 31u);
    // The 41st child is refused.
    int linked = 0;
    for (int i = 0; i < 41; ++i) linked += hud->LinkElement(116, i < 6 ? 116 + 1 + (i % 5) : 30);
    EXPECT_EQ(linked, 40);
    EXPECT_EQ(hud->Element(116).childCount, 40);
}

TEST_F(HudTest, AlphaReachesTheChildrenAndTheGroupsItShares) {
    struct Case {
        int group;
        std::initializer_list<int> members;
    };
    for (const Case& c : {Case{14, {15, 16, 17}}, Case{20, {21, 24, 28}}, Case{144, {146, 147}}, Case{7, {9}}}) {
        hud->SetElementAlpha(c.group, 0.5f);
        for (int m : c.members) EXPECT_FLOAT_EQ(hud->Element(m).alpha, 0.5f) << c.group << " " << m;
    }
    hud->SetElementAlpha(14, 0.5f);
    EXPECT_FLOAT_EQ(hud->Element(19).vertices[2].a, 127.0f) << "children in use take the vertex alpha";
    EXPECT_FLOAT_EQ(hud->Element(14).alpha, 0.5f);
}

TEST_F(HudTest, ChangedHealthFlashesHoldsThenFadesToResting) {
    hud->SetHealth(0.5f);
    for (int i : {4, 14, 7}) EXPECT_TRUE(hud->Element(i).flash) << i;
    EXPECT_FLOAT_EQ(hud->Health(), 0.5f);
    hud->Update(1.0f);  // the request takes: bright, hold 500 ms
    for (int i : {4, 14, 7}) EXPECT_FALSE(hud->Element(i).flash);
    hud->SetHealth(0.5f);
    EXPECT_FALSE(hud->Element(4).flash) << "the same value flashes nothing";
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f);
    EXPECT_FLOAT_EQ(hud->Element(4).holdMs, 500.0f);
    for (int i = 0; i < 30; ++i) hud->Update(1.0f);  // 500 ms
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f);
    EXPECT_LE(hud->Element(4).holdMs, 0.0f);
    for (int i = 0; i < 10; ++i) hud->Update(1.0f);
    EXPECT_NEAR(hud->Element(4).alpha, 0.9f, 1e-4f) << "dt / 100 a frame";
    for (int i = 0; i < 200; ++i) hud->Update(1.0f);
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 0.25f) << "resting";
    EXPECT_FLOAT_EQ(hud->Element(5).vertices[0].a, 63.0f) << "the group's quads fade with it";
    EXPECT_FLOAT_EQ(hud->Element(14).alpha, 0.25f);
    EXPECT_FLOAT_EQ(hud->Element(15).alpha, 0.25f) << "and its texts";
    EXPECT_FLOAT_EQ(hud->Element(3).alpha, 1.0f) << "elements that do not fade stay bright";

    // A non-finite health counts as 0; the bar scales to the clamped value.
    hud->SetHealth(std::nanf(""));
    EXPECT_FLOAT_EQ(hud->Health(), 0.0f);
    hud->SetHealth(2.0f);
    EXPECT_FLOAT_EQ(hud->Health(), 1.0f);
    EXPECT_FLOAT_EQ(hud->Element(6).transform.m[3], 1.0f);
}

TEST_F(HudTest, ActionsIconsWeaponClassesAndCrosshairModes) {
    struct Action {
        int action, kind, element;
    };
    for (const Action& a : {Action{1, 8, 130}, Action{7, 4, 127}, Action{15, 1, 125}, Action{2, 9, 131},
                            Action{12, 6, 124}, Action{3, 0, -1}, Action{19, 0, -1}}) {
        const int kind = Hud::ActionIconKindOf(a.action, 0);
        EXPECT_EQ(kind, a.kind) << a.action;
        hud->SetActionIcon(kind);
        for (int i = 123; i <= 135; ++i) {
            if (i == 129) continue;
            EXPECT_EQ(hud->IsElementVisible(i), i == a.element) << a.action << " " << i;
        }
    }
    hud->SetActionIcon(6);
    EXPECT_TRUE(hud->IsElementVisible(124));
    EXPECT_TRUE(hud->IsElementVisible(129)) << "kind 6 shows the action text";
    EXPECT_EQ(Hud::ActionIconKindOf(9, 0), 5);
    EXPECT_EQ(Hud::ActionIconKindOf(9, 8), 8) << "action 9 only while no icon is shown";

    struct Weapon {
        int weaponClass, style;
    };
    for (const Weapon& w : {Weapon{3, 2}, Weapon{7, 1}, Weapon{11, 0}, Weapon{12, 4}, Weapon{30, 4}, Weapon{23, 2}}) {
        hud->SetWeaponClass(w.weaponClass);
        EXPECT_EQ(hud->CrosshairStyle(), w.style) << w.weaponClass;
    }
    hud->ShowEnemyHit(true);
    EXPECT_TRUE(hud->IsElementVisible(96));
    hud->SetCrosshairMode(3);
    for (int i : {91, 94, 95, 96}) EXPECT_FALSE(hud->IsElementVisible(i)) << i;
    hud->ShowEnemyHit(true);
    EXPECT_FALSE(hud->IsElementVisible(96)) << "mode 3 shows no hit marker";
    hud->SetCrosshairMode(0);
    for (int i : {91, 92, 93, 94}) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
}

TEST_F(HudTest, HitArrowsTakeFiveSlotsFadeAndFreezeWhilePaused) {
    const RwV3d from[6] = {{100, 0, 0}, {0, 0, 100}, {-100, 0, 0}, {0, 0, -100}, {50, 0, 50}, {9, 0, 9}};
    SettingsRecord* savedRecord = GetSettingsRecord();
    SettingsRecord record{};
    record.vibration = 1;
    SetSettingsRecord(&record);
    g_controllerInput.Ports()[0].vibration = VibrationRecord{};
    for (const RwV3d& p : from) hud->ShowHitIndicator(nullptr, &p);
    EXPECT_EQ(g_controllerInput.Port(0).vibration.level, 185) << "a hit shakes the first pad";
    SetSettingsRecord(savedRecord);
    for (int i = 139; i <= 143; ++i) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
    EXPECT_FLOAT_EQ(hud->HitTimeLeft(4), 1000.0f);
    EXPECT_TRUE(hud->FlashActive());
    hud->Update(6.0f);  // 100 ms
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f);
    EXPECT_NEAR(hud->Element(139).alpha, 0.9f, 1e-4f);
    hud->Pause();
    EXPECT_TRUE(hud->IsElementVisible(136));
    hud->Update(6.0f);
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f) << "paused arrows stand still";
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f) << "paused elements show bright";
    hud->Unpause();
    EXPECT_FALSE(hud->IsElementVisible(136));
    for (int i = 0; i < 60; ++i) hud->Update(1.0f);
    for (int i = 139; i <= 143; ++i) EXPECT_FALSE(hud->IsElementVisible(i)) << i;
    // A display time of 0 ends an arrow at once, without dividing by it.
    settings.time100Ms = 0.0f;
    hud->ShowHitIndicator(nullptr, &from[0]);
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(139));
    EXPECT_TRUE(std::isfinite(hud->Element(139).alpha));
}

TEST_F(HudTest, FlashesAndEnemyHitsOfNoDurationEndAtOnce) {
    struct Case {
        float seconds;
        bool activeAfterAFrame;
    };
    const RwV3d p{1, 0, 0};
    for (const Case& c : {Case{0.0f, false}, Case{-1.0f, false}, Case{std::nanf(""), false}, Case{1.0f, true}}) {
        hud->LevelSettings().flashSeconds = c.seconds;
        hud->LevelSettings().flashColour[3] = 0.8f;
        hud->ShowHitIndicator(nullptr, &p);
        hud->Update(1.0f);
        EXPECT_EQ(hud->FlashActive(), c.activeAfterAFrame) << c.seconds;
        EXPECT_TRUE(std::isfinite(hud->FlashAlpha()));
        if (c.activeAfterAFrame) {
            EXPECT_NEAR(hud->FlashAlpha(), 0.8f * (1.0f - 0.0166667f), 1e-4f);
        }
        hud->LevelStart();
    }
    for (float frames : {0.0f, -5.0f}) {
        hud->LevelSettings().enemyHitFrames = frames;
        hud->ShowEnemyHit(true);
        hud->Update(1.0f);
        EXPECT_FALSE(hud->IsElementVisible(96)) << frames;
    }
    hud->LevelSettings().enemyHitFrames = 10.0f;
    hud->ShowEnemyHit(true);
    for (int i = 0; i < 6; ++i) hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(96));
    EXPECT_NEAR(hud->Element(96).alpha, 0.5f, 1e-4f);
}

TEST_F(HudTest, TheSubtitleIsACopyShownOnlyOnTheFrameThatSetIt) {
    settings.subtitleBox[0] = 0.8f;
    settings.subtitleBox[1] = 0.1f;
    settings.subtitleText = {255, 255, 255, 255};
    SettingsRecord* saved = GetSettingsRecord();
    SettingsRecord record{};
    record.subtitles = 1;
    SetSettingsRecord(&record);
    char line[64] = "Sgt Baker: %s%n the bridge %d";
    hud->SetElementText(kHudSubtitleText, line);
    std::strcpy(line, "gone");
    ASSERT_NE(hud->Subtitle(), nullptr);
    EXPECT_STREQ(hud->Subtitle(), "Sgt Baker: %s%n the bridge %d") << "kept, not the caller's buffer";
    EXPECT_STREQ(hud->Speaker(), "Sgt Baker");
    hud->Update(1.0f);
    const int withText = Render().glyphLists;
    EXPECT_EQ(hud->Subtitle(), nullptr);
    const int without = Render().glyphLists;
    EXPECT_GT(withText, without) << "drawn only on the frame that set it";
    record.subtitles = 0;  // the player's option hides it
    hud->SetSubtitle("Sgt Baker: again");
    EXPECT_EQ(Render().glyphLists, without);
    SetSettingsRecord(saved);
    // A very long subtitle is cut to 255 characters.
    const std::string longLine(400, 'w');
    hud->SetSubtitle(longLine.c_str());
    EXPECT_EQ(std::strlen(hud->Subtitle()), 255u);
}

TEST_F(HudTest, ALongSubtitleScrollsByItsTimePerLine) {
    SettingsRecord* saved = GetSettingsRecord();
    SettingsRecord record{};
    record.subtitles = 1;
    SetSettingsRecord(&record);
    const float h = FontGetHeight(hud->HudFont()) / 448.0f;
    settings.subtitleBox[0] = 1.0f;
    settings.subtitleBox[1] = 2.0f * h;  // two lines of five
    hud->Update(1.0f);
    struct Case {
        float perLine, scrollTime, offset;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 0.0f}, Case{1.0f, 3.0f, h}, Case{0.5f, 2.0f, 2.0f * h},
                          Case{0.0f, 3.0f, 0.0f}, Case{-1.0f, 3.0f, 0.0f}, Case{std::nanf(""), 3.0f, 0.0f}}) {
        settings.subtitleScroll = c.perLine;
        hud->SetSubtitle("A\nB\nC\nD\nE");
        hud->SetSubtitleScrollTime(c.scrollTime);
        Render();
        EXPECT_NEAR(hud->SubtitleOffset(), c.offset, 1e-5f) << c.perLine << " " << c.scrollTime;
    }
    SetSettingsRecord(saved);
}

TEST_F(HudTest, AFontChangeKeepsTheHandleOthersHold) {
    Font* before = hud->HudFont();
    ASSERT_NE(before, nullptr);
    const int handles = FontLiveHandles();
    hud->LoadFont("t12");
    EXPECT_EQ(hud->HudFont(), before);
    EXPECT_EQ(FontLiveHandles(), handles);
    hud->LoadFont("no_such_font");  // falls back to t10
    EXPECT_EQ(hud->HudFont(), before);
    EXPECT_NE(before->font, nullptr);
}

TEST_F(HudTest, VehicleModeNeedsAVehicleAndKindsTwoAndThreeTurnNothing) {
    hud->EnterVehicleMode(1, nullptr, 1);
    EXPECT_FALSE(hud->InVehicleMode());
    for (int i = 0; i < kHudElements; ++i) {
        const float turned = i == 92 ? 180.0f : i == 93 ? 270.0f : i == 94 ? 90.0f : 0.0f;
        EXPECT_EQ(hud->Element(i).rotation, turned) << i;
    }
}

// An attacker that stands where the test puts it.
class Attacker : public GameEntity {
public:
    explicit Attacker(RwV3d at) : m_at(at) {}
    RwV3d* GetWorldPosition() override { return &m_at; }
    int UsesAsset(GodID) override { return 0; }

private:
    RwV3d m_at;
};

TEST_F(HudTest, AnAttackerAlreadyShownRefreshesNothing) {
    EntityHandleTableClear();
    Attacker first({100, 0, 0}), second({0, 0, 100});
    EntityHandleAllocate(&first);
    EntityHandleAllocate(&second);
    hud->ShowHitIndicator(&first, nullptr);
    EXPECT_EQ(hud->HitSlotOf(&first), 0);
    hud->Update(6.0f);
    hud->ShowHitIndicator(&first, nullptr);
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f) << "the arrow keeps its time";
    EXPECT_FALSE(hud->IsElementVisible(140)) << "and no second arrow";
    hud->ShowHitIndicator(&second, nullptr);
    EXPECT_EQ(hud->HitSlotOf(&second), 1);
    EXPECT_TRUE(hud->FlashActive()) << "every hit flashes";
    hud->LevelStart();
    EntityHandleTableClear();
}

class HudMessageTest : public HudTest {};

TEST_F(HudMessageTest, KindsReachTheirElements) {
    struct Case {
        int kind, element;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 15}, Case{2, 16}, Case{3, 17}, Case{4, 27}, Case{5, -1}, Case{6, 129},
                          Case{7, 9}, Case{8, -1}, Case{-1, -1}})
        EXPECT_EQ(HudMessageElement(c.kind), c.element) << c.kind;

    DisplayManager& dm = DisplayManager::Get();
    dm.Init(4, cam.camera);
    dm.LoadHudTextures();
    Hud* shown = dm.GetHud();
    ASSERT_NE(shown, nullptr);
    HudShowMessage("42", 1);
    HudShowMessage("3", 7);
    HudShowMessage("Cpl Ames: move up", 0);
    EXPECT_STREQ(shown->Element(15).text, "42");
    EXPECT_STREQ(shown->Element(9).text, "3");
    EXPECT_STREQ(shown->Subtitle(), "Cpl Ames: move up");
    char before[kHudElements][kHudTextMax + 1];
    for (int i = 0; i < kHudElements; ++i) std::memcpy(before[i], shown->Element(i).text, sizeof before[i]);
    HudShowMessage("nothing", 5);
    HudShowMessage("nothing", 8);
    for (int i = 0; i < kHudElements; ++i) EXPECT_STREQ(shown->Element(i).text, before[i]) << i;
    dm.LevelEnd();
    dm.Init(0, nullptr);
    HudShowMessage("no HUD", 1);  // nothing to write into
}

}  // namespace
