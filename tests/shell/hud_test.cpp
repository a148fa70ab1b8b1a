/*
 * Drives a Hud without a real level and reads back its element states, its recorded draw calls or
 * the pixels it leaves. The base fixture writes fonts and a generated texture dictionary to a
 * temporary disc, opens the 2D device on a test camera and creates the Hud over settings that a
 * test may change at any time. The match fixture adds a scripted match, a main camera and a player
 * standing on a frame. A test sets its inputs, calls Update to advance time in frames, and calls
 * Render where drawing or projected positions matter. The settings record, match view, main
 * camera, level globals and handle table are global, so whatever a test puts there must be taken
 * out before its own objects go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actors/player/player_entity.h"
#include "core/settings_record.h"
#include "fonttool/font_writer.h"
#include "framework/camera_setup.h"
#include "input/controller_input.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/display_manager.h"
#include "shell/font.h"
#include "shell/hud.h"
#include "shell/hud_messages.h"
#include "shell/hud_match_view.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "framework/rw_object_plugins.h"
#include "levelobjects/mission/objective_manager.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/entity/level_globals.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ui_font.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

// The same file that WriteHudDictionary writes with forward slashes.
constexpr const char* kHudFile = "SHELL\\HUD\\INSTANCE\\SKY\\HUD_MP.TXD";

// A HUD dictionary with a 16 by 8 texture for every textured element but
// the ones named in `missing`.
void WriteHudDictionary(const TempDisc& disc, std::initializer_list<const char*> missing) {
    rwwriter::TexDictionaryDesc d;
    // A set, so a name shared by several elements is written once.
    std::set<std::string> names;
    const HudForm& form = MatchHudForm();
    for (int i = 0; i < form.elements; ++i) {
        const HudElementDef& def = form.defs[i];
        // Elements without a name or a texture of their own need no entry.
        if (def.name && def.textured) names.insert(def.name);
    }
    // Added besides the element table's names; hud_ctf_german is what the score test looks up for
    // the team frame. Inserting a name the table already gave changes nothing.
    for (const char* name : {"hud_person_buddy_health", "hud_m12_buddy_health", "hud_ctf_german", "hud_ctf_flag_icon_german"})
        names.insert(name);
    // Erased last, so that a missing name stays missing whichever of the two sources supplied it.
    for (const char* name : missing) names.erase(name);
    int n = 0;
    for (const std::string& name : names) {
        ++n;
        // The running number goes into the colour, which keeps the textures apart; cast to eight
        // bits, it would repeat after 255 names.
        d.textures.push_back(rwwriter::SolidTexture(name, 16, 8, static_cast<std::uint8_t>(n), 100, 100));
    }
    disc.Write("SHELL/HUD/INSTANCE/SKY/HUD_MP.TXD", rwwriter::WriteTexDictionary(d));
}

// Builds one Hud for each test on a 512 by 448 camera in the normal aspect. The Hud is given the
// address of the settings member, so a test can alter a setting after Init and see it take effect,
// and the settings have to outlive the Hud.
class HudTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        // Leaving out this texture keeps element 69 out of use, which the creation and drawing
        // tests rely on.
        WriteHudDictionary(*disc, {"hud_ctf_border"});
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        Rt2dOpen(cam.camera);
        Rt2dFontSetPath("SHELL\\FONTS\\");
        RwRenderStateReset();
        // The aspect and the pad's vibration are global; they are saved here before anything
        // changes them and put back in TearDown.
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
        // The Hud goes first, while the device, the camera and the disc still exist. Only then can
        // the two font counts be checked: anything above zero would be a handle the Hud kept.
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
        // Render narrows the recorded kinds to 2D draws and leaves them so, hence the reset to all
        // kinds here.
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
    // Records just this one render: old records are cleared, recording is on only around the call,
    // and the findings are copied out before the records are cleared again.
    Drawn Render() {
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
        RwDrawRecordEnable(true);
        hud->Render(cam.camera);
        RwDrawRecordEnable(false);
        Drawn d;
        for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
            const RwDrawRecord* r = RwDrawRecordGet(i);
            // Element quads arrive as triangle strips with a raster, glyphs as triangle lists.
            // Other primitives, such as the fans of the spectator's bands, are not counted here.
            if (r->primType == rwPRIMTYPETRISTRIP && r->object) d.rasters.insert(r->object);
            if (r->primType == rwPRIMTYPETRILIST) ++d.glyphLists;
        }
        RwDrawRecordClear();
        return d;
    }
    // Goes by raster, so two elements that share a texture cannot be told apart. An element
    // without a raster counts as not drawn, because null objects are never put into the set.
    bool Drew(const Drawn& d, int element) const { return d.rasters.count(hud->Element(element).raster) > 0; }
    // The mean of the four corners is the quad's centre, which stays the same when the quad turns
    // about it.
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
    // Slots are positions in the parent's child list. Root slot 18, for example, is the last of
    // its 19 children.
    for (const Child& c : {Child{0, 1, 0}, Child{0, 3, 1}, Child{0, 90, 2}, Child{0, 144, 3}, Child{0, 138, 18},
                           Child{14, 19, 2}, Child{14, 18, 3}, Child{20, 24, 5}, Child{122, 129, 11},
                           Child{144, 146, 0}, Child{65, 148, 4}, Child{99, 101, 1}}) {
        const HudElement& p = hud->Element(c.parent);
        // Asserted, not just expected, so that a list that came out too short ends the test before
        // the slot is read.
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
    // Unused after creation, which lets another test take 116 as an empty parent and 137 as an
    // element to define.
    for (int i : {116, 117, 121, 137}) EXPECT_FALSE(hud->Element(i).inUse) << i;
    EXPECT_FALSE(hud->Element(69).inUse) << "its texture is missing";
    EXPECT_TRUE(hud->Element(70).inUse);
    // Two of the crosshair's arms start turned; the vehicle mode test checks that these angles
    // survive.
    EXPECT_FLOAT_EQ(hud->Element(94).rotation, 90.0f);
    EXPECT_FLOAT_EQ(hud->Element(93).rotation, 270.0f);
    for (int i : {34, 82, 95, 123, 135, 136, 139, 144, 8, 20, 28}) EXPECT_FALSE(hud->IsElementVisible(i)) << i;
    for (int i : {0, 3, 4, 11, 90, 91}) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
    EXPECT_STREQ(hud->Element(67).text, "00");
    EXPECT_STREQ(hud->Element(66).text, ":");
    // Byte 20 stands inside the text and does not end it, so the length still comes to 15.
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
    // Element 98 is in the list as the counterexample: its group 97 starts hidden, so its own
    // texture does not get it drawn.
    for (int i : {5, 11, 19, 18, 30, 31, 91, 98 /*hidden in the tank group*/}) {
        const bool expected = i != 98;
        EXPECT_EQ(Drew(d, i), expected) << i;
    }
    EXPECT_FALSE(Drew(d, 123)) << "hidden";
    EXPECT_TRUE(Drew(d, 73)) << "a textured group draws its quad";
    // Hiding the parent is enough to stop 18 and 19, although their own visibility is not touched;
    // 5 belongs to another group and stays.
    hud->SetElementVisible(14, false);  // the ammo group hides its members
    d = Render();
    EXPECT_FALSE(Drew(d, 19));
    EXPECT_FALSE(Drew(d, 18));
    EXPECT_TRUE(Drew(d, 5));
    hud->SetElementVisible(14, true);

    // Texts: 17 has no parent and 70 sits below the border whose texture
    // is missing; neither is drawn whatever its text.
    auto glyphs = [this](int element, const char* text) {
        // Empties the texts that would print by themselves, then prints a single one and counts
        // the glyph batches. The text is emptied again afterwards so that each call starts alike.
        for (int i : {66, 67, 68, 70, 74, 79}) hud->SetElementText(i, "");
        hud->SetElementText(element, text);
        const int n = Render().glyphLists;
        hud->SetElementText(element, "");
        return n;
    };
    // The baseline is measured, not taken as zero, because other texts of the HUD may still print.
    // A text counts as drawn when it raises the count above this.
    const int none = glyphs(15, "");
    EXPECT_GT(glyphs(15, "12"), none) << "the ammunition count prints";
    EXPECT_EQ(glyphs(17, "12"), none);
    EXPECT_EQ(glyphs(70, "12"), none);
    EXPECT_GT(glyphs(74, "12"), none) << "a toolkit text of the team frame prints";
}

// The left edge of the triangles the fill sees drawn with a raster that is
// none of the elements' (the glyphs).
float g_glyphLeft = 0.0f;
// The fill observer is a plain function with no context argument, so it finds the Hud under test
// here. It is dereferenced for each textured triangle and must be set before the observer is
// installed.
const Hud* g_observed = nullptr;
void ObserveGlyphs(const RwSoftwareVertex* const corners[3], const RwSoftwareTexture& texture) {
    if (!texture.raster) return;
    // A raster owned by an element marks a quad, which is left out; what remains are the glyphs.
    for (int i = 0; i < kHudElements; ++i)
        if (g_observed->Element(i).raster == texture.raster) return;
    // Keeps the smallest x of all corners. The test starts it at 1e9, so the first glyph corner
    // replaces it.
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
        // The pixel metric is set in the second pass and not undone within the loop, so the
        // default metric has to come first. Both passes must put the text's left edge near x 400.
        if (pixels) Rt2dDeviceSetMetric(0.0f, 0.0f, 512.0f, 448.0f);
        g_glyphLeft = 1e9f;
        Render();
        EXPECT_NEAR(g_glyphLeft, 400.0f, 3.0f) << (pixels ? "pixels" : "default metric");
    }
    // The observer is removed before the pointer is cleared, since it would dereference null on
    // the next textured triangle.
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
    // In wide screen the stored x is the given x times 1.3333, so 100 becomes 133.33. The rebuilt
    // centre is moved in from there by an amount that depends on the place: 19.36 at 100, but only
    // 2.66 at 200.
    for (const Case& c : {Case{false, 100.0f, 100.0f, 100.0f}, Case{true, 100.0f, 133.33f, 113.97f},
                          Case{true, 200.0f, 266.66f, 264.0f}, Case{true, 400.0f, 533.32f, 514.0f}}) {
        CameraSetWideScreen(c.wide);
        hud->SetElementPosition(98, c.x, 70.0f);
        // Group 97 starts hidden and is shown here, and PreUpdate has to run before the corners
        // are read.
        hud->SetElementVisible(97, true);
        hud->PreUpdate();
        EXPECT_NEAR(hud->Element(98).x, c.stored, 0.01f) << c.x;
        EXPECT_NEAR(MeanX(98), c.rebuilt, 0.05f) << c.x << (c.wide ? " wide" : "");
        // 70 times 448 / 392 is 80.
        EXPECT_NEAR(MeanY(98), 80.0f, 1e-3f) << "y is given in a space 392 high";
    }
    // Positions add up along the ancestors, rotations turn the corners.
    CameraSetWideScreen(false);
    hud->SetElementPosition(97, 10.0f, 7.0f);
    hud->SetElementPosition(98, 100.0f, 70.0f);
    // Angles wrap at a full turn: 370 is kept as 10.
    hud->SetElementRotation(98, 370.0f);
    EXPECT_FLOAT_EQ(hud->Element(98).rotation, 10.0f);
    hud->SetElementRotation(98, 90.0f);
    hud->PreUpdate();
    // The group at 10, 7 and its child at 100, 70 add up to 110, 77, and 77 times 448 / 392 is 88.
    // The quarter turn leaves the centre where it was.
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
    // The result is 3 for a stored text, 2 for a bad index, 1 for a text that is too long and 0
    // for a null one. 127 characters is the longest that fits. The order matters: the two refusals
    // for element 15 come after the text it must keep.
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
    // The root is checked because a bad index clamped to 0 would have hidden it or moved it to 1.
    EXPECT_TRUE(hud->IsElementVisible(0));
    EXPECT_EQ(hud->Element(0).x, 0.0f);
    // Names end at byte 31.
    const std::string longName(40, 'n');
    // A name of 40 characters is cut to 31, which leaves the 32nd byte for the terminator.
    hud->DefineElement(137, longName.c_str(), false, true, false, false, 0, 0);
    EXPECT_EQ(std::strlen(hud->Element(137).name), 31u);
    // The 41st child is refused.
    int linked = 0;
    // The children are 117 to 121, then 117 again, then 30 over and over. Repeats are accepted, so
    // the one refusal among the 41 calls can only come from the full list.
    for (int i = 0; i < 41; ++i) linked += hud->LinkElement(116, i < 6 ? 116 + 1 + (i % 5) : 30);
    EXPECT_EQ(linked, 40);
    EXPECT_EQ(hud->Element(116).childCount, 40);
}

TEST_F(HudTest, AlphaReachesTheChildrenAndTheGroupsItShares) {
    struct Case {
        int group;
        std::initializer_list<int> members;
    };
    // Element 17 has no parent, yet it takes the alpha of group 14, so the sharing goes beyond the
    // child lists.
    for (const Case& c : {Case{14, {15, 16, 17}}, Case{20, {21, 24, 28}}, Case{144, {146, 147}}, Case{7, {9}}}) {
        hud->SetElementAlpha(c.group, 0.5f);
        for (int m : c.members) EXPECT_FLOAT_EQ(hud->Element(m).alpha, 0.5f) << c.group << " " << m;
    }
    hud->SetElementAlpha(14, 0.5f);
    // Vertex alpha runs to 255 and is cut to a whole number: 0.5 times 255 is 127.5, stored as
    // 127.
    EXPECT_FLOAT_EQ(hud->Element(19).vertices[2].a, 127.0f) << "children in use take the vertex alpha";
    EXPECT_FLOAT_EQ(hud->Element(14).alpha, 0.5f);
}

TEST_F(HudTest, ChangedHealthFlashesHoldsThenFadesToResting) {
    // A changed value only raises the flash request; the next Update takes the request, makes the
    // groups bright and starts the hold.
    hud->SetHealth(0.5f);
    for (int i : {4, 14, 7}) EXPECT_TRUE(hud->Element(i).flash) << i;
    EXPECT_FLOAT_EQ(hud->Health(), 0.5f);
    hud->Update(1.0f);  // the request takes: bright, hold 500 ms
    for (int i : {4, 14, 7}) EXPECT_FALSE(hud->Element(i).flash);
    // Without this rule, a caller that reports the health each frame would keep the groups bright
    // for good.
    hud->SetHealth(0.5f);
    EXPECT_FALSE(hud->Element(4).flash) << "the same value flashes nothing";
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f);
    EXPECT_FLOAT_EQ(hud->Element(4).holdMs, 500.0f);
    // An Update of 1.0 is one frame of a sixtieth of a second, so 30 of them use up the 500 ms
    // hold. The alpha is still full at that point, since the fade begins on the following frame.
    for (int i = 0; i < 30; ++i) hud->Update(1.0f);  // 500 ms
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f);
    EXPECT_LE(hud->Element(4).holdMs, 0.0f);
    // Ten frames at 0.01 each take the alpha from 1.0 to 0.9.
    for (int i = 0; i < 10; ++i) hud->Update(1.0f);
    EXPECT_NEAR(hud->Element(4).alpha, 0.9f, 1e-4f) << "dt / 100 a frame";
    // Only 65 more frames are needed from 0.9 down to 0.25; the surplus shows that the fade stops
    // at the resting value.
    for (int i = 0; i < 200; ++i) hud->Update(1.0f);
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 0.25f) << "resting";
    // 0.25 times 255 is 63.75, cut to 63.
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
    // Each entry gives the action, the icon kind it maps to and the element that kind shows. Kind
    // 0 shows none, so its -1 matches no index in the loop below and the whole range must be
    // hidden.
    for (const Action& a : {Action{1, 8, 130}, Action{7, 4, 127}, Action{15, 1, 125}, Action{2, 9, 131},
                            Action{12, 6, 124}, Action{3, 0, -1}, Action{19, 0, -1}}) {
        const int kind = Hud::ActionIconKindOf(a.action, 0);
        EXPECT_EQ(kind, a.kind) << a.action;
        hud->SetActionIcon(kind);
        for (int i = 123; i <= 135; ++i) {
            // 129 is the action text, not an icon; kind 6 shows it together with 124 and is
            // checked separately.
            if (i == 129) continue;
            EXPECT_EQ(hud->IsElementVisible(i), i == a.element) << a.action << " " << i;
        }
    }
    hud->SetActionIcon(6);
    EXPECT_TRUE(hud->IsElementVisible(124));
    EXPECT_TRUE(hud->IsElementVisible(129)) << "kind 6 shows the action text";
    // The second argument is the kind already on show. Action 9 gives 5 when that is 0, but leaves
    // an icon of kind 8 in place.
    EXPECT_EQ(Hud::ActionIconKindOf(9, 0), 5);
    EXPECT_EQ(Hud::ActionIconKindOf(9, 8), 8) << "action 9 only while no icon is shown";

    struct Weapon {
        int weaponClass, style;
    };
    // The styles do not rise with the class: 3 and 23 share style 2, with other styles between
    // them.
    for (const Weapon& w : {Weapon{3, 2}, Weapon{7, 1}, Weapon{11, 0}, Weapon{12, 4}, Weapon{30, 4}, Weapon{23, 2}}) {
        hud->SetWeaponClass(w.weaponClass);
        EXPECT_EQ(hud->CrosshairStyle(), w.style) << w.weaponClass;
    }
    // The marker is shown first, so that mode 3 has something to hide. A second hit then checks
    // that the mode also blocks a new marker.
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
    // One attacker position more than there are arrows, so the last hit finds all five slots
    // taken.
    const RwV3d from[6] = {{100, 0, 0}, {0, 0, 100}, {-100, 0, 0}, {0, 0, -100}, {50, 0, 50}, {9, 0, 9}};
    // The hit shakes the pad only if the player's record allows it, so a local record with
    // vibration on takes the global one's place. It must be swapped back before this function
    // returns, or the global pointer would outlive the record.
    SettingsRecord* savedRecord = GetSettingsRecord();
    SettingsRecord record{};
    record.vibration = 1;
    SetSettingsRecord(&record);
    // Emptied first, so that the level of 185 can only come from these hits.
    g_controllerInput.Ports()[0].vibration = VibrationRecord{};
    for (const RwV3d& p : from) hud->ShowHitIndicator(nullptr, &p);
    EXPECT_EQ(g_controllerInput.Port(0).vibration.level, 185) << "a hit shakes the first pad";
    SetSettingsRecord(savedRecord);
    for (int i = 139; i <= 143; ++i) EXPECT_TRUE(hud->IsElementVisible(i)) << i;
    EXPECT_FLOAT_EQ(hud->HitTimeLeft(4), 1000.0f);
    EXPECT_TRUE(hud->FlashActive());
    hud->Update(6.0f);  // 100 ms
    // Six frames are 100 ms, which leaves 900 of 1000; the alpha is that same share, 0.9.
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f);
    EXPECT_NEAR(hud->Element(139).alpha, 0.9f, 1e-4f);
    hud->Pause();
    EXPECT_TRUE(hud->IsElementVisible(136));
    hud->Update(6.0f);
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f) << "paused arrows stand still";
    EXPECT_FLOAT_EQ(hud->Element(4).alpha, 1.0f) << "paused elements show bright";
    hud->Unpause();
    EXPECT_FALSE(hud->IsElementVisible(136));
    // 60 frames are 1000 ms, more than the 900 ms the first arrow still had and just enough for
    // the others.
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
    // Zero, negative and NaN durations must end within one frame with a finite alpha. The last
    // case lasts one second and shows that the flash does run when it has a length.
    for (const Case& c : {Case{0.0f, false}, Case{-1.0f, false}, Case{std::nanf(""), false}, Case{1.0f, true}}) {
        hud->LevelSettings().flashSeconds = c.seconds;
        hud->LevelSettings().flashColour[3] = 0.8f;
        hud->ShowHitIndicator(nullptr, &p);
        hud->Update(1.0f);
        EXPECT_EQ(hud->FlashActive(), c.activeAfterAFrame) << c.seconds;
        EXPECT_TRUE(std::isfinite(hud->FlashAlpha()));
        if (c.activeAfterAFrame) {
            // One frame of a one-second flash takes a sixtieth off the starting alpha: 0.8 times
            // 0.98333 is about 0.787.
            EXPECT_NEAR(hud->FlashAlpha(), 0.8f * (1.0f - 0.0166667f), 1e-4f);
        }
        // Starts the level afresh, so that a case does not inherit the previous one's flash.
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
    // Six updates of a ten-frame marker leave 0.5 and not 0.4, so the alpha shown is one update
    // behind the count.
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
    // The percent signs would be expanded, or worse, if the line were ever used as a format; it
    // has to come back unchanged.
    char line[64] = "Sgt Baker: %s%n the bridge %d";
    hud->SetElementText(kHudSubtitleText, line);
    // Overwrites the caller's buffer after the call, which would show through if the HUD had kept
    // only the pointer.
    std::strcpy(line, "gone");
    ASSERT_NE(hud->Subtitle(), nullptr);
    EXPECT_STREQ(hud->Subtitle(), "Sgt Baker: %s%n the bridge %d") << "kept, not the caller's buffer";
    EXPECT_STREQ(hud->Speaker(), "Sgt Baker");
    hud->Update(1.0f);
    // Update leaves the subtitle in place and Render uses it up, so a caller who wants it to stay
    // must set it again for each frame.
    const int withText = Render().glyphLists;
    EXPECT_EQ(hud->Subtitle(), nullptr);
    const int without = Render().glyphLists;
    EXPECT_GT(withText, without) << "drawn only on the frame that set it";
    record.subtitles = 0;  // the player's option hides it
    hud->SetSubtitle("Sgt Baker: again");
    // The option is read when rendering: a subtitle set while it is off is still held, but adds no
    // glyphs.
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
    // The height of one line as a share of the 448-line screen, the unit in which the box and the
    // offset are given.
    const float h = FontGetHeight(hud->HudFont()) / 448.0f;
    settings.subtitleBox[0] = 1.0f;
    settings.subtitleBox[1] = 2.0f * h;  // two lines of five
    hud->Update(1.0f);
    struct Case {
        float perLine, scrollTime, offset;
    };
    // The offset in lines is the time divided by the time per line, less the two lines the box
    // holds, and not below zero. Three at 1.0 gives 3 - 2 = 1 line, and two at 0.5 gives 4 - 2 =
    // 2. A time per line of zero, below zero or NaN does not scroll.
    for (const Case& c : {Case{1.0f, 0.0f, 0.0f}, Case{1.0f, 3.0f, h}, Case{0.5f, 2.0f, 2.0f * h},
                          Case{0.0f, 3.0f, 0.0f}, Case{-1.0f, 3.0f, 0.0f}, Case{std::nanf(""), 3.0f, 0.0f}}) {
        settings.subtitleScroll = c.perLine;
        // Set again for each case, because the render at the end of the previous one dropped it.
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
    // Other holders keep a pointer to the handle, so a new font has to arrive behind the same
    // pointer. The unchanged count shows that no second handle was opened or left over.
    hud->LoadFont("t12");
    EXPECT_EQ(hud->HudFont(), before);
    EXPECT_EQ(FontLiveHandles(), handles);
    hud->LoadFont("no_such_font");  // falls back to t10
    EXPECT_EQ(hud->HudFont(), before);
    // The handle still has a font behind it even after the name that could not be found.
    EXPECT_NE(before->font, nullptr);
}

TEST_F(HudTest, VehicleModeNeedsAVehicleAndKindsTwoAndThreeTurnNothing) {
    hud->EnterVehicleMode(1, nullptr, 1);
    EXPECT_FALSE(hud->InVehicleMode());
    for (int i = 0; i < kHudElements; ++i) {
        // Three of the crosshair's arms are placed by rotation; every other element must still
        // stand at 0 after the refused call.
        const float turned = i == 92 ? 180.0f : i == 93 ? 270.0f : i == 94 ? 90.0f : 0.0f;
        EXPECT_EQ(hud->Element(i).rotation, turned) << i;
    }
}

// An attacker that stands where the test puts it.
class Attacker : public GameEntity {
public:
    explicit Attacker(RwV3d at) : m_at(at) {}
    // Hands out the address of its own member, so this entity has a place in the world without
    // needing a frame.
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
    // 100 ms pass between the two hits of the same attacker. A refreshed arrow would read 1000
    // again, an untouched one 900.
    hud->Update(6.0f);
    hud->ShowHitIndicator(&first, nullptr);
    EXPECT_NEAR(hud->HitTimeLeft(0), 900.0f, 0.01f) << "the arrow keeps its time";
    EXPECT_FALSE(hud->IsElementVisible(140)) << "and no second arrow";
    hud->ShowHitIndicator(&second, nullptr);
    EXPECT_EQ(hud->HitSlotOf(&second), 1);
    EXPECT_TRUE(hud->FlashActive()) << "every hit flashes";
    hud->LevelStart();
    // Both attackers are locals, so the table has to let go of them before they are destroyed.
    EntityHandleTableClear();
}

class HudMessageTest : public HudTest {};

TEST_F(HudMessageTest, KindsReachTheirElements) {
    struct Case {
        int kind, element;
    };
    // A result of -1 means the kind has no element, as for 5 and for the values outside the range.
    // Kind 0 leads to element 2, the subtitle, which is why its text is read back through Subtitle
    // below.
    for (const Case& c : {Case{0, 2}, Case{1, 15}, Case{2, 16}, Case{3, 17}, Case{4, 27}, Case{5, -1}, Case{6, 129},
                          Case{7, 9}, Case{8, -1}, Case{-1, -1}})
        EXPECT_EQ(HudMessageElement(c.kind), c.element) << c.kind;

    // Messages go to the display manager's own Hud and not to the fixture's. The manager outlives
    // the test, so the test ends by calling Init again without a camera, which leaves no HUD.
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
    // A copy of every element's text, so that a kind without an element is shown to write nowhere
    // at all, and not merely to miss one place.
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

// ---- the match displays ----

namespace {

// A match the test sets field by field.
class TestMatch final : public HudMatchView {
public:
    bool connected = true, host = true, timerRunning = false, carrying = false, planting = false;
    // A status of 2 or 4 is the local player's team. The tests use type 1 for deathmatch, 2 for
    // team scores, 4 for carried flags and 8 for bomb sites.
    int local = 0, status = 2, type = 1, round = 0, followed = -1, attacking = 2;
    float timeLeft = 0.0f, elapsed = 0.0f, action = 0.0f;
    int nationality[2] = {0, 3};  // team 2, team 4
    int scores[16] = {}, team2 = 0, team4 = 0;
    bool isConnected() const override { return connected; }
    bool isHost() const override { return host; }
    int localPlayerIndex() const override { return local; }
    // The player index is ignored, so all players share one status.
    int playerStatus(int) const override { return status; }
    int gameType() const override { return type; }
    bool isRoundTimerRunning() const override { return timerRunning; }
    float roundTimeLeft() const override { return timeLeft; }
    float elapsedTime() const override { return elapsed; }
    int roundNumber() const override { return round; }
    // Any team but 4 reads the first entry, which belongs to team 2.
    int teamNationality(int team) const override { return nationality[team == 4 ? 1 : 0]; }
    int playerScore(int player) const override { return player >= 0 && player < 16 ? scores[player] : 0; }
    int teamScore(int team) const override { return team == 2 ? team2 : team4; }
    bool isPlayerCarrying(int) const override { return carrying; }
    bool isPlayerPlantingOrDefusing(int) const override { return planting; }
    float actionTime(int) const override { return action; }
    int siteState = 0;
    int siteDisplayState(int) const override { return siteState; }
    int followedPlayer() const override { return followed; }
    // Holds a format specifier and a dollar sign, so that a name used as a format would give
    // itself away.
    const char* playerName(int) const override { return "%s$Bob"; }
    int attackingTeam() const override { return attacking; }
    void mapHintText(char* out, std::size_t size) const override { std::snprintf(out, size, "hint"); }
};

// A player the test stands where it likes, looking where the camera looks.
class Standing : public GameEntity {
public:
    // The entity stands on a frame that this object owns. With a half height of zero nothing is
    // added for the body, so its place is exactly the point given.
    explicit Standing(RwV3d at) {
        m_frame = RwFrameCreate();
        m_rootFrameRef.Set(m_frame);
        MoveTo(at);
        m_halfHeight = 0.0f;
    }
    ~Standing() override {
        // The entity's reference goes before the frame does, so that the base class is not left
        // holding a destroyed frame.
        m_rootFrameRef.Set(nullptr);
        RwFrameDestroy(m_frame);
    }
    // Replaces the frame's matrix, so the point is absolute and repeated moves do not add up.
    void MoveTo(RwV3d at) { RwFrameTranslate(m_frame, &at, rwCOMBINEREPLACE); }
    int UsesAsset(GodID) override { return 0; }
    // Longer than the 31 characters a tag keeps, so that the cut can be tested.
    const char* GetCharacterName() override { return "A name of more than thirty-one characters"; }

private:
    RwFrame* m_frame = nullptr;
};

// The HUD fixture inside a match. The base SetUp runs first because it makes the camera that
// becomes the main one, and the base TearDown runs last.
class HudMatchTest : public HudTest {
protected:
    // Entities stand on frames the test makes.
    void AttachPlugins() override {
        // RenderWare takes its plugins before the objects that carry their data are created, so
        // they cannot wait until SetUp makes its frames.
        ASSERT_TRUE(FrameLinkPluginAttach());
        ASSERT_TRUE(ClumpLinkPluginAttach());
        ASSERT_TRUE(RpHAnimPluginAttach());
        ASSERT_TRUE(AtomicLinkPluginAttach());
    }
    void SetUp() override {
        HudTest::SetUp();
        m_savedView = GetHudMatchView();
        SetHudMatchView(&match);
        m_savedCamera = MainCamera();
        SetMainCamera(cam.camera);
        EntityHandleTableClear();
    }
    void TearDown() override {
        // The level global points into the optional, so it is cleared before the player is
        // destroyed. A test that never called Stand passes null.
        LevelGlobalClearIf(player ? &*player : nullptr, 0);
        player.reset();
        SetMainCamera(m_savedCamera);
        SetHudMatchView(m_savedView);
        EntityHandleTableClear();
        HudTest::TearDown();
    }
    // The camera looks along the heading (degrees from +x toward +z).
    void Look(float degrees) {
        // 57.295776 degrees are one radian. Heading 0 looks along +x and 90 along +z.
        const float a = degrees / 57.295776f;
        RwMatrix* m = RwFrameGetMatrix(cam.frame);
        m->at = {std::cos(a), 0.0f, std::sin(a)};
        m->up = {0.0f, 1.0f, 0.0f};
        // The cross product of up and at, which keeps the three axes at right angles: looking
        // along +z it gives +x.
        m->right = {m->up.y * m->at.z, 0.0f, -m->up.y * m->at.x};
        // The matrix was written directly, so the frame has to be told that it changed.
        RwFrameUpdateObjects(cam.frame);
    }
    void Stand(RwV3d at) {
        // Makes the player, gives him a handle and enters him as level global 0. A second call
        // would destroy the first player in place.
        player.emplace(at);
        EntityHandleAllocate(&*player);
        LevelGlobalSet(&*player, 0);
    }
    // At the origin looking along +z, tags shown for 100 frames, fading
    // from 50, and fully opaque out to 10000 units.
    void StandLookingAlongZWithTagsShown() {
        Stand({0, 0, 0});
        Look(90.0f);
        settings.update13Frames = 100.0f;
        settings.update14Frames = 50.0f;
        // Distances are compared squared: 1.0e8 is 10000 units, and the fade with distance ends at
        // 20000.
        settings.distance15Squared = 1.0e8f;
        settings.distance16Squared = 4.0e8f;
    }
    // The distance of a compass marker from the compass's centre, as its position is relative to
    // its parent.
    float Radius(int element) const {
        const float x = hud->Element(element).x, y = hud->Element(element).y;
        return std::sqrt(x * x + y * y);
    }

    TestMatch match;
    std::optional<Standing> player;
    const HudMatchView* m_savedView = nullptr;
    RwCamera* m_savedCamera = nullptr;
};

}  // namespace

TEST_F(HudMatchTest, TheTimerWritesWholeMinutesAColonAndTwoDigitSeconds) {
    struct Case {
        float seconds;
        const char *minutes, *rest;
    } cases[] = {{125.0f, "2", "05"}, {125.9f, "2", "05"}, {59.0f, "0", "59"}, {0.0f, "0", "00"},
                 {600.0f, "10", "00"}, {NAN, "0", "00"}, {INFINITY, "0", "00"}};
    // Seconds are cut, not rounded, so 125.9 still reads 2:05. NaN and infinity read as zero,
    // since neither could be turned into whole minutes.
    for (const Case& c : cases) {
        hud->SetTimer(c.seconds);
        EXPECT_STREQ(hud->Element(67).text, c.minutes) << c.seconds;
        EXPECT_STREQ(hud->Element(66).text, ":") << c.seconds;
        EXPECT_STREQ(hud->Element(68).text, c.rest) << c.seconds;
    }
    // The running round shows the time left, else the elapsed time; at 0 the timer hides.
    match.timerRunning = true;
    match.timeLeft = 65.0f;
    hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(66));
    EXPECT_STREQ(hud->Element(67).text, "1");
    EXPECT_STREQ(hud->Element(68).text, "05");
    match.timerRunning = false;
    // With the round timer stopped, the elapsed time counts; it is still 0 here, so the timer
    // hides.
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(66));
    match.elapsed = 3.0f;
    hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(66));
    EXPECT_STREQ(hud->Element(68).text, "03");
}

TEST_F(HudMatchTest, ScoresGoToTheFramesOfTheGameType) {
    // Index 3, so that a HUD which always read the first player would show 0 instead of 7.
    match.local = 3;
    match.scores[3] = 7;
    match.team2 = 4;
    match.team4 = 9;
    hud->Update(1.0f);
    EXPECT_STREQ(hud->Element(70).text, "7") << "deathmatch: the own score";
    EXPECT_TRUE(hud->IsElementVisible(69));
    EXPECT_FALSE(hud->IsElementVisible(71));
    match.type = 2;
    hud->Update(1.0f);
    EXPECT_STREQ(hud->Element(74).text, "4") << "the own team's";
    EXPECT_STREQ(hud->Element(79).text, "9") << "the enemy's";
    EXPECT_TRUE(hud->IsElementVisible(71));
    EXPECT_FALSE(hud->IsElementVisible(69));
    match.status = 4;  // on team 4 the sides swap
    hud->Update(1.0f);
    EXPECT_STREQ(hud->Element(74).text, "9");
    EXPECT_STREQ(hud->Element(79).text, "4");
    // Team frames by nationality; one outside 0..3 gives no texture.
    const RwTexture* ownFrame = hud->Element(73).texture;
    ASSERT_NE(ownFrame, nullptr);
    EXPECT_EQ(hud->Element(73).texture, RwTexDictionaryFindNamedTexture(hud->Dictionary(), "hud_ctf_german"))
        << "team 4: German";
    // 9 and -1 lie on either side of the valid range. No texture is found for them, and the frame
    // keeps the one it had.
    match.nationality[1] = 9;
    match.nationality[0] = -1;
    hud->Update(1.0f);
    EXPECT_EQ(hud->Element(73).texture, ownFrame) << "kept";
    // Outside a connected session nothing changes.
    match.connected = false;
    match.team4 = 50;
    hud->Update(1.0f);
    // Still the 9 from before: the new score of 50 must not arrive while disconnected.
    EXPECT_STREQ(hud->Element(74).text, "9");
}

TEST_F(HudMatchTest, ACarriersEnemyFlagIconTogglesEveryHalfSecond) {
    match.type = 4;
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(80)) << "no carrier, no icon";
    match.carrying = true;
    const bool before = hud->IsElementVisible(80);
    int toggles = 0;
    bool last = before;
    for (int frame = 0; frame < 90; ++frame) {
        hud->Update(1.0f);
        if (hud->IsElementVisible(80) != last) ++toggles, last = !last;
    }
    EXPECT_EQ(toggles, 3) << "90 frames are 1.5 s: three half-periods";
    // Three toggles from hidden leave the icon on show, so hiding it here is a real change.
    match.carrying = false;
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(80));
}

TEST_F(HudMatchTest, TheBombBarShowsWhileTheLocalPlayerPlantsOrDefuses) {
    match.type = 8;
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(148));
    match.planting = true;
    match.action = 2.0f;
    hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(148));
    // The bar fills over four seconds, so an action time of 2 gives half and 9 is held at full.
    EXPECT_NEAR(hud->Element(150).transform.m[3], 0.5f, 1e-5f) << "2 s of 4";
    match.action = 9.0f;
    hud->Update(1.0f);
    EXPECT_NEAR(hud->Element(150).transform.m[3], 1.0f, 1e-5f) << "full, not beyond";
    match.planting = false;
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(148));
}

TEST_F(HudMatchTest, ASpectatorSeesStopSpectatingInRoundZeroThenTheWaitingTextOfHisSide) {
    // Mode 1 is the spectator's view. In round 0 host and client read the same text; from round 1
    // on, the host flag chooses between the two waiting texts.
    hud->SetHudMode(1);
    struct Case {
        int round;
        bool host;
        const char* text;
    } cases[] = {{0, true, "HUD_STOPSPECTATING_PS2"},
                 {0, false, "HUD_STOPSPECTATING_PS2"},
                 {1, true, "HUD_WAITINGFORHOST_HOST"},
                 {2, false, "HUD_WAITINGFORHOST_CLIENT"}};
    for (const Case& c : cases) {
        match.round = c.round;
        match.host = c.host;
        hud->Update(1.0f);
        EXPECT_STREQ(hud->Element(88).text, c.text) << c.round << c.host;
        EXPECT_TRUE(hud->IsElementVisible(88));
        EXPECT_TRUE(hud->IsElementVisible(85));
        EXPECT_FALSE(hud->IsElementVisible(kHudCompass));
    }
    match.timerRunning = true;
    hud->Update(1.0f);
    EXPECT_FALSE(hud->IsElementVisible(88)) << "hidden while the round timer runs";
    // The follow line: the map's hint, or the followed player's name as
    // it stands (no format, no pad token).
    EXPECT_STREQ(hud->Element(89).text, "hint");
    match.followed = 2;
    hud->Update(1.0f);
    // Without the text tables the format is its key, which has no "%1".
    EXPECT_STREQ(hud->Element(89).text, "HUD_FOLLOWING");
    EXPECT_TRUE(hud->IsElementVisible(89));
}

TEST_F(HudMatchTest, NameTagsFadeAfterTheFadeStartAndTakeTheirSidesColour) {
    Stand({0, 0, 0});
    settings.update13Frames = 100.0f;  // show time
    settings.update14Frames = 50.0f;   // fade start
    settings.distance15Squared = 1.0e6f;
    settings.distance16Squared = 4.0e6f;
    Standing other({100, 0, 0});
    EntityHandleAllocate(&other);
    hud->TagPlayer(&other);
    EXPECT_EQ(hud->NameTagSlot(0).active, 1);
    // The 31 characters kept end with the space after "one".
    EXPECT_STREQ(hud->NameTagSlot(0).name, "A name of more than thirty-one ");
    EXPECT_EQ(std::strlen(hud->NameTagSlot(0).name), 31u);
    hud->TagPlayer(&other);
    EXPECT_EQ(hud->NameTagSlot(1).active, 0) << "tagged again: the same slot";
    // 25 frames lie before the fade start of 50, so the tag is still opaque.
    hud->Update(25.0f);
    EXPECT_FLOAT_EQ(hud->NameTagSlot(0).tint[3], 1.0f);
    hud->Update(50.0f);  // time 75: halfway through the fade
    // At 75 the share left is (100 - 75) / (100 - 50) = 0.5.
    EXPECT_NEAR(hud->NameTagSlot(0).tint[3], 0.5f, 1e-5f);
    // The stand-in player is not a player entity: nobody says enemy.
    EXPECT_FLOAT_EQ(hud->NameTagSlot(0).tint[1], 0.75f);
    EXPECT_FLOAT_EQ(hud->NameTagSlot(0).tint[0], 0.0f);
    // The total is now 105, past the show time of 100.
    hud->Update(30.0f);
    EXPECT_EQ(hud->NameTagSlot(0).active, 0) << "gone after its show time";
}

TEST_F(HudMatchTest, NameTagSpansOfZeroOrLessDivideByNothing) {
    Stand({0, 0, 0});
    struct Case {
        float show, fadeStart, nearSq, farSq, at, time, alpha;
    } cases[] = {
        {100, 100, 1e6f, 4e6f, 100, 90, 1.0f},    // no fade span: opaque to the show time
        {100, 200, 1e6f, 4e6f, 100, 90, 1.0f},    // a negative one too
        {100, 0, 100, 100, 50, 10, 0.9f},         // within near: the fade alone
        {100, 0, 100, 100, 50.0f * 3, 10, 0.0f},  // no distance span: gone beyond near
        {100, 0, 100, 50, 50.0f * 3, 10, 0.0f},
    };
    // The fade divides by show time less fade start and by far less near; the cases bring each of
    // these to zero or below. In the third, ten of 100 frames have passed and the distance adds
    // nothing, which gives 0.9.
    for (const Case& c : cases) {
        settings.update13Frames = c.show;
        settings.update14Frames = c.fadeStart;
        settings.distance15Squared = c.nearSq;
        settings.distance16Squared = c.farSq;
        // Distances above 60 are used as they are. The 50 of the third case becomes 5, whose
        // square of 25 lies within its near limit of 100.
        Standing other({c.at > 60 ? c.at : 5.0f, 0, 0});
        EntityHandleAllocate(&other);
        // Drops the previous case's tag, so that the new one is again found in slot 0.
        hud->LevelStart();
        hud->TagPlayer(&other);
        hud->Update(c.time);
        EXPECT_TRUE(std::isfinite(hud->NameTagSlot(0).tint[3]));
        EXPECT_NEAR(hud->NameTagSlot(0).tint[3], c.alpha, 1e-5f) << c.show << " " << c.fadeStart << " " << c.nearSq;
        EntityHandleTableSlotFree(other.GetHandle());
    }
}

TEST_F(HudMatchTest, ATurnMovesTheCardPartWayThenItSettles) {
    Stand({0, 0, 0});
    Look(0.0f);
    // Lets the card come to rest at 0 before the turn, so that the movement measured next belongs
    // to the turn alone.
    for (int i = 0; i < 300; ++i) hud->Update(1.0f);
    EXPECT_NEAR(hud->DisplayedHeading(), 0.0f, 0.01f);
    Look(10.0f);
    hud->Update(1.0f);
    // The heading itself follows at once; only the displayed one lags behind.
    EXPECT_NEAR(hud->CompassHeading(), 10.0f, 1e-3f);
    EXPECT_GT(hud->DisplayedHeading(), 0.0f);
    EXPECT_LT(hud->DisplayedHeading(), 10.0f) << "only part of the turn at once";
    for (int i = 0; i < 600; ++i) hud->Update(1.0f);
    EXPECT_NEAR(hud->DisplayedHeading(), 10.0f, 0.05f);
    EXPECT_NEAR(hud->Element(31).rotation, -10.0f, 0.1f) << "the card turns back by the heading";
    // North's offset counts off the heading.
    settings.compassNorth = 30.0f;
    hud->Update(1.0f);
    // 10 less the 30 of north gives -20, and the heading goes below zero without being wrapped.
    EXPECT_NEAR(hud->CompassHeading(), -20.0f, 1e-3f);
}

TEST_F(HudMatchTest, SubTargetsSitOnTheRimAtAHundredRangesAndHalfwayAtHalf) {
    Stand({0, 0, 0});
    Look(90.0f);
    ObjectiveManager::Reset();
    hud->SetCompassRange(5.0f);
    const float rim = hud->Element(31).height * 0.35f;
    // With a rim of zero, every radius below would match without proving anything.
    ASSERT_GT(rim, 0.0f);
    struct Case {
        float distance, range, radius;
    } cases[] = {{500, 5, 1.0f}, {1000, 5, 1.0f}, {250, 5, 0.5f}, {250, 0, 1.0f}, {250, -2, 1.0f}};
    // The marker's share of the rim is the distance over a hundred times the range: 250 / 500 is a
    // half, and 1000 / 500 is held at the rim. A range of zero or less puts the marker on the rim
    // too, without a division.
    for (const Case& c : cases) {
        Standing target({0, 0, c.distance});
        EntityHandleAllocate(&target);
        ASSERT_EQ(ObjectiveManager::AddSubObjectiveTarget(&target), 1);
        hud->SetCompassRange(c.range);
        hud->Update(1.0f);
        EXPECT_TRUE(hud->IsElementVisible(34));
        EXPECT_NEAR(Radius(34), rim * c.radius, 1e-3f) << c.distance << " range " << c.range;
        // The target lives for one pass of the loop, so the manager has to forget it and its
        // handle has to be freed before the pass ends.
        ObjectiveManager::ClearAllSubObjectiveTargets();
        hud->Update(1.0f);
        EXPECT_FALSE(hud->IsElementVisible(34)) << "no target, no marker";
        EntityHandleTableSlotFree(target.GetHandle());
    }
}

TEST_F(HudMatchTest, ATargetStraightAboveKeepsTheMarkersLastAngle) {
    Stand({0, 0, 0});
    Look(90.0f);
    ObjectiveManager::Reset();
    Standing target({300, 0, 0});
    EntityHandleAllocate(&target);
    ASSERT_EQ(ObjectiveManager::AddSubObjectiveTarget(&target), 1);
    // Two seconds of updates let the marker come to rest before its direction is noted.
    for (int i = 0; i < 120; ++i) hud->Update(1.0f);
    const float x = hud->Element(34).x, y = hud->Element(34).y;
    ASSERT_GT(std::fabs(x) + std::fabs(y), 0.0f);
    // Straight above, the horizontal offset is zero and gives no angle to compute.
    target.MoveTo({0, 400, 0});
    hud->Update(1.0f);
    EXPECT_TRUE(std::isfinite(hud->Element(34).x));
    const float r = std::sqrt(x * x + y * y), r2 = Radius(34);
    // Divided by the radius, only the direction is compared, since the distance changed from 300
    // to 400. This needs the marker to stay off the centre, where the radius would be zero.
    EXPECT_NEAR(hud->Element(34).x / r2, x / r, 1e-4f) << "same direction";
    EXPECT_NEAR(hud->Element(34).y / r2, y / r, 1e-4f);
    ObjectiveManager::Reset();
    EntityHandleTableSlotFree(target.GetHandle());
}

TEST_F(HudMatchTest, ObjectiveMarkersFollowTheGameTypeAndFlagFourPulsesWithoutOne) {
    GodAssetPoolsInit();
    ObjectiveManager::Reset();
    Stand({0, 0, 0});
    Look(90.0f);
    Standing target({0, 0, 250});
    EntityHandleAllocate(&target);
    const GodID first{0x68, 1}, second{0x68, 2};
    // Both objectives share one target and differ only in their slot, so each case lights the two
    // markers of one pair.
    for (const GodID& id : {first, second}) {
        auto* text = static_cast<GodText*>(GodAssetCreate(id, GodText::kType));
        text->SetText("objective");
        ASSERT_TRUE(GodAssetRegister(text));
        ObjectiveManager::AddObjective(id, 0, 0);
        ObjectiveManager::SetObjectiveTargetEntity(id, &target);
    }
    ASSERT_EQ(ObjectiveManager::SlotOf(first), 0);
    struct Case {
        int type, attacking;
        std::uint32_t flags;
        int firstMarker, secondMarker;  // -1 none
    } cases[] = {
        {8, 2, 0, 51, 52},      {8, 4, 0, 49, 50},     {8, 2, 0x2, 53, 54}, {8, 2, 0x80, 55, 56},
        {8, 2, 0x82, 57, 58},   {4, 2, 0, 59, 62},     {1, 2, 0, -1, -1},   {2, 2, 0, -1, -1},
        {8, 2, 0x4, -1, -1},    {8, 2, 0x6, -1, -1},
    };
    // The local player is on team 2. An attacking team of 2 therefore gives the attacker's pair 51
    // and 52, and 4 gives the defender's pair 49 and 50. With flag 0x4 set there is no marker,
    // even together with 0x2.
    for (const Case& c : cases) {
        match.type = c.type;
        match.attacking = c.attacking;
        for (const GodID& id : {first, second}) {
            // The bits of the previous case are cleared first, so that none carries over into this
            // one.
            ObjectiveManager::ClearObjectiveFlags(id, 0x2 | 0x4 | 0x80);
            ObjectiveManager::SetObjectiveFlags(id, c.flags);
        }
        hud->Update(1.0f);
        std::vector<int> shown;
        // Scans the whole marker range, so that a marker left on from the case before fails the
        // comparison as well.
        for (int i = 49; i <= 62; ++i)
            if (hud->IsElementVisible(i)) shown.push_back(i);
        std::vector<int> want;
        if (c.firstMarker >= 0) want = {c.firstMarker, c.secondMarker};
        EXPECT_EQ(shown, want) << "type " << c.type << " flags " << c.flags;
    }
    // A pulse shows at the marker's place while the objective's timer runs,
    // with or without its marker.
    EXPECT_FALSE(hud->IsElementVisible(63));
    // The last case left flag 0x4 set, so the pulse is seen here without its marker. Only the
    // first objective's timer is started, and the second pulse stays hidden.
    ObjectiveManager::SetNagTimerActive(first, true);
    hud->Update(1.0f);
    EXPECT_TRUE(hud->IsElementVisible(63)) << "flag 0x4: the pulse";
    EXPECT_FALSE(hud->IsElementVisible(64));
    EXPECT_FALSE(hud->IsElementVisible(51)) << "and no marker";
    EXPECT_NEAR(std::sqrt(hud->Element(63).x * hud->Element(63).x + hud->Element(63).y * hud->Element(63).y),
                hud->Element(31).height * 0.35f * 0.5f, 1e-3f)
        << "halfway out at half the range";
    ObjectiveManager::Reset();
    EntityHandleTableSlotFree(target.GetHandle());
    GodAssetPoolsShutdown();
}

TEST_F(HudMatchTest, TheSpectatorsBandsAndTheSitesLinesDrawAndABadStateDrawsNoText) {
    const auto fans = [] {
        int n = 0;
        for (int i = 0; i < RwDrawRecordGetCount(); ++i)
            if (RwDrawRecordGet(i)->primType == rwPRIMTYPETRIFAN) ++n;
        return n;
    };
    // Unlike the fixture's Render, this leaves the records in place, because the fans are counted
    // from them afterwards.
    const auto render = [&] {
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
        RwDrawRecordEnable(true);
        hud->Render(cam.camera);
        RwDrawRecordEnable(false);
    };
    render();
    EXPECT_EQ(fans(), 0) << "playing: no bands";
    hud->SetHudMode(1);
    hud->Update(1.0f);
    render();
    EXPECT_EQ(fans(), 2) << "the top and the bottom band";
    RwDrawRecordClear();
    hud->SetHudMode(0);

    match.type = 8;
    hud->Update(1.0f);
    ASSERT_TRUE(hud->IsElementVisible(82));
    const int shown = Render().glyphLists;
    // Both 7 and -1 lie outside the states, one on each side, and must give the same lower count
    // of glyph batches.
    match.siteState = 7;  // no such state: its text stays away
    const int bad = Render().glyphLists;
    match.siteState = -1;
    EXPECT_EQ(Render().glyphLists, bad);
    EXPECT_LT(bad, shown) << "the two state texts are gone, the labels stay";
}

// A body for an entity: a skeleton of the nodes' ids, each node's matrix at
// its point; gone with the entity's reference to it.
class Skeleton {
public:
    // Builds the hierarchy from the ids alone and writes each node's matrix by hand, so no
    // animation has to run to place the nodes. It hangs on the clump's frame, and the entity then
    // takes the clump as its body.
    Skeleton(GameEntity& e, const std::vector<std::pair<RwInt32, RwV3d>>& nodes) : m_entity(e) {
        std::vector<RwInt32> ids;
        for (const auto& n : nodes) ids.push_back(n.first);
        m_clump = RpClumpCreate();
        RpClumpSetFrame(m_clump, RwFrameCreate());
        m_hierarchy = RpHAnimHierarchyCreate(static_cast<RwInt32>(ids.size()), nullptr, ids.data(), 0, 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            RwMatrixSetIdentity(&m_hierarchy->pMatrixArray[i]);
            m_hierarchy->pMatrixArray[i].pos = nodes[i].second;
        }
        RpHAnimFrameSetHierarchy(RpClumpGetFrame(m_clump), m_hierarchy);
        e.m_renderClump.Set(m_clump);
    }
    ~Skeleton() {
        // The entity lets go of the clump before the clump is destroyed. As the entity is held by
        // reference, it has to outlive the skeleton.
        m_entity.m_renderClump.Set(nullptr);
        RpHAnimHierarchyDestroy(m_hierarchy);
        RpClumpDestroy(m_clump);
    }

private:
    GameEntity& m_entity;
    RpClump* m_clump = nullptr;
    RpHAnimHierarchy* m_hierarchy = nullptr;
};

// A tag stands over the skeleton's node 425, wherever the body's root is; a
// skeleton without that node, like a body without one, carries it over the
// entity's own place.
TEST_F(HudMatchTest, ATagStandsOverTheSkeletonsHeadNode) {
    StandLookingAlongZWithTagsShown();
    const RwV3d head{40.0f, 60.0f, 300.0f};
    // Tags 106, 107 and 108: one standing at the head's place, one whose
    // skeleton holds node 425 there, one whose skeleton has none.
    Standing there(head), skinned({0, 0, 300}), headless({0, 0, 300});
    const Skeleton withHead(skinned, {{7, RwV3d{0, 0, 300}}, {425, head}, {426, RwV3d{-40, 0, 300}}});
    // Both of its nodes are at the head's place, so taking some other node in place of 425 would
    // show up as a tag off the middle.
    const Skeleton withoutHead(headless, {{7, head}, {424, head}});
    for (Standing* e : {&there, &skinned, &headless}) {
        EntityHandleAllocate(e);
        hud->TagPlayer(e);
    }
    hud->Update(1.0f);
    Render();
    for (int element : {106, 107, 108}) EXPECT_TRUE(hud->IsElementVisible(element)) << element;
    const HudElement& expected = hud->Element(106);
    // If the head were projected onto the middle, the tags with and without a head node could not
    // be told apart by x.
    ASSERT_GT(std::abs(expected.x - 256.0f), 10.0f) << "the head's place lies off the middle";
    EXPECT_NEAR(hud->Element(107).x, expected.x, 0.01f);
    EXPECT_NEAR(hud->Element(107).y, expected.y, 0.01f);
    EXPECT_NEAR(hud->Element(108).x, 256.0f, 1.0f) << "no node 425: over the entity itself";
    // Screen y grows downward, so the tag at the entity's own height stands lower than the one 60
    // units up.
    EXPECT_GT(hud->Element(108).y, expected.y + 10.0f);
    for (Standing* e : {&there, &skinned, &headless}) EntityHandleTableSlotFree(e->GetHandle());
}

TEST_F(HudMatchTest, ATagInFrontOfTheCameraShowsItsNameAndOneBehindShowsNothing) {
    StandLookingAlongZWithTagsShown();
    Standing ahead({0, 0, 300}), behind({0, 0, -300});
    EntityHandleAllocate(&ahead);
    EntityHandleAllocate(&behind);
    hud->TagPlayer(&ahead);
    hud->TagPlayer(&behind);
    hud->Update(1.0f);
    // Tags are put on the screen while rendering, so their visibility, text and place are read
    // after it.
    Render();
    EXPECT_TRUE(hud->IsElementVisible(106));
    EXPECT_STREQ(hud->Element(106).text, hud->NameTagSlot(0).name);
    EXPECT_NEAR(hud->Element(106).x, 256.0f, 1.0f) << "straight ahead: the middle";
    EXPECT_FALSE(hud->IsElementVisible(107));
    EXPECT_STREQ(hud->Element(107).text, "");
    // The handle goes while the tag is still running, and no Update follows, so Render itself has
    // to notice that the entity is gone.
    EntityHandleTableSlotFree(ahead.GetHandle());
    Render();
    EXPECT_FALSE(hud->IsElementVisible(106)) << "a tagged player gone is not drawn";
    EntityHandleTableSlotFree(behind.GetHandle());
}

// The sites' state texts draw in their states' colours: white for the
// first five until the level's layout sets them, nothing seen for the
// last two until it does, and the labels stay white.
TEST_F(HudMatchTest, TheSitesStateTextsTakeTheirStatesColours) {
    match.type = 8;
    hud->Update(1.0f);
    ASSERT_TRUE(hud->IsElementVisible(82));
    // Moves the labels into the left half and the state texts into the right, so that the pixels
    // of each can be counted apart.
    hud->SetElementPositionRaw(82, 20.0f, 100.0f);
    hud->SetElementPositionRaw(83, 300.0f, 100.0f);
    // Pixels of the colour left of the middle (the labels) or right of it
    // (the states' texts).
    const auto count = [&](bool states, RwUInt8 r, RwUInt8 g, RwUInt8 b) {
        int n = 0;
        for (int y = 0; y < 448; ++y)
            for (int x = states ? 256 : 0; x < (states ? 512 : 256); ++x) {
                const RwUInt8* p = cam.raster->pixels + y * cam.raster->stride + x * 4;
                // A pixel counts when all three channels are within 40 of the colour, so slightly
                // blended ones still match.
                if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++n;
            }
        return n;
    };
    struct Case {
        int state;
        std::uint32_t word;  // 0: the level sets none
        RwUInt8 r, g, b;
        bool seen;
    };
    // The word's lowest byte is red and its highest alpha: 0xFF0000FF is opaque red and 0xFF00FF00
    // opaque green. State 5 with no word set must leave nothing to see.
    const Case cases[] = {
        {2, 0, 255, 255, 255, true},
        {4, 0, 255, 255, 255, true},
        {2, 0xFF0000FFu, 255, 0, 0, true},
        {5, 0, 255, 255, 255, false},
        {6, 0xFF00FF00u, 0, 255, 0, true},
    };
    const HudLevelSettings defaults = hud->LevelSettings();
    for (const Case& c : cases) {
        // Restored for each case, so that a colour set for one state does not stay for the next.
        hud->LevelSettings() = defaults;
        if (c.word) hud->LevelSettings().colourWords[c.state] = c.word;
        match.siteState = c.state;
        // Blackens the picture directly, or the text of the previous case would be counted again.
        std::memset(cam.raster->pixels, 0, static_cast<std::size_t>(cam.raster->stride) * 448);
        Render();
        EXPECT_EQ(count(true, c.r, c.g, c.b) > 0, c.seen) << "state " << c.state;
        EXPECT_GT(count(false, 255, 255, 255), 0) << "\"A:\" and \"B:\" in white";
        if (c.word) {
            // A text drawn in white as well as in its colour would pass the count above, so white
            // must be absent from that half.
            EXPECT_EQ(count(true, 255, 255, 255), 0) << "state " << c.state << " is not white";
        }
    }
    hud->LevelSettings() = defaults;
}

// A zoomed player sees the tags where his zoomed view shows the tagged:
// twice as far from the middle at twice the zoom. A tag stays while its
// name reaches onto the zoomed screen, on either side alike, and the
// camera keeps its own window.
TEST_F(HudMatchTest, TagsFollowTheViewedPlayersZoom) {
    Look(90.0f);
    CameraSetFieldOfView(cam.camera, 0.5f);
    // Copied by value, since a pointer to the camera's window would show any change on both sides
    // of the later comparison.
    const RwV2d window = *RwCameraGetViewWindow(cam.camera);
    // A real player entity, as the field of view and the zoom factor are set on it directly.
    PlayerEntity viewer(nullptr);
    LevelGlobalSet(&viewer, 0);
    settings.update13Frames = 100.0f;
    settings.update14Frames = 50.0f;
    settings.distance15Squared = 1.0e8f;
    settings.distance16Squared = 4.0e8f;
    // Where each tagged stands, as a share of the unzoomed half-width
    // (looking along +z, world x runs to the screen's left), and whether
    // his tag shows unzoomed and at twice the zoom.
    struct Tagged {
        float share;
        bool unzoomed, zoomed;
    };
    const Tagged tagged[] = {{0.25f, true, true}, {0.9f, true, true}, {-0.9f, true, true}, {1.4f, true, false}};
    std::vector<std::unique_ptr<Standing>> standing;
    for (const Tagged& t : tagged) {
        // With a view window of 0.5, half the screen spans 300 units at a distance of 600, so a
        // share of 0.25 stands at x -75.
        standing.push_back(std::make_unique<Standing>(RwV3d{-t.share * 0.5f * 600.0f, 0, 600}));
        EntityHandleAllocate(standing.back().get());
        hud->TagPlayer(standing.back().get());
    }
    float offset[2] = {};
    const float zooms[2] = {1.0f, 2.0f};
    // Zooming doubles the shares: 0.9 becomes 1.8 and part of the name still reaches the screen,
    // while 1.4 becomes 2.8 and is gone. At no zoom 1.4 already stands past the edge, but its name
    // reaches in.
    for (int k = 0; k < 2; ++k) {
        viewer.m_fov = 0.5f / zooms[k];
        viewer.m_zoomFactor = zooms[k];
        hud->Update(1.0f);
        Render();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(hud->IsElementVisible(106 + i), k == 0 ? tagged[i].unzoomed : tagged[i].zoomed)
                << "share " << tagged[i].share << ", zoom " << zooms[k];
        offset[k] = hud->Element(106).x - 256.0f;
        EXPECT_EQ(RwCameraGetViewWindow(cam.camera)->x, window.x) << "the camera keeps its own window";
    }
    // A quarter of the 256-pixel half-width is 64, which doubles at twice the zoom.
    EXPECT_NEAR(offset[0], 64.0f, 2.0f) << "standing at -x: on the screen's right, where he is drawn";
    EXPECT_NEAR(offset[1], 2.0f * offset[0], 2.0f);
    // The viewer is a local, so the level global must stop pointing at him before he is destroyed.
    LevelGlobalClearIf(&viewer, 0);
    for (auto& s : standing) EntityHandleTableSlotFree(s->GetHandle());
}
