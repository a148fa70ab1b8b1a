/*
 * Checks how a frame is put together from its passes and what each kind of pass changes and gives
 * back. Worlds, entities and hooks leave labelled marks in the draw record, and Passes() turns
 * them into a list of names that is compared with the expected order. Other tests open and close
 * single passes and read render states, clip planes, lights or the camera in between. Render
 * settings, hooks and the level camera are shared state that the tests change directly before
 * drawing.
 */
#include "render/render_fixture.h"

#include "framework/level_camera.h"
#include "framework/level_lights.h"
#include "platform/rw/rp_light.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/camera_passes.h"
#include "render/fade.h"
#include "render/frame_renderer.h"
#include "render/frame_renderer_testing.h"
#include "render/host_view.h"
#include "render/render_plugins.h"
#include "render/render_settings.h"
#include "render/renderer_hooks.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstdint>

namespace {

using Names = std::vector<std::string>;

int g_pipeOpens = 0;
int g_pipeCloses = 0;

// Counts the texture cache flushes recorded since the record was last emptied. The count adds up
// over several frames unless the test clears the record between them.
int CacheFlushes() {
    int n = 0;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        n += r->kind == rwDRAWDRIVER && r->primType == rwDRIVERTEXTURECACHEFLUSH;
    }
    return n;
}

std::uintptr_t State(RwRenderState s) { return RwRenderStateValue(s); }
// The render state call takes its value as a pointer, so the integer is cast rather than its
// address passed.
void Set(RwRenderState s, std::uintptr_t v) { RwRenderStateSet(s, reinterpret_cast<void*>(v)); }

// Fixture that replaces the sector pipe and the clones with counters and marks, and can fill the
// section slots and the sky with labelled worlds.
class FrameRendererTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        g_pipeOpens = g_pipeCloses = 0;
        // The sorted sectors and the clones stood in for: each sector is
        // drawn as it comes, and the clones leave a marker.
        SetFrameRendererStandIns([](RwCamera*) { ++g_pipeOpens; },
                                 [] {
                                     ++g_pipeCloses;
                                     EXPECT_NE(RwCameraGetCurrentCamera(), nullptr)
                                         << "the queued meshes are drawn inside a camera update";
                                 },
                                 [] { Mark("clones"); });
        // Starts from empty hooks with the sprite marker alone. Tests that need more copy the
        // current hooks, add theirs and set the result, which keeps the "effects" mark in their
        // pass lists.
        RendererHooks hooks;
        hooks.drawQueuedSprites = [] { Mark("effects"); };
        SetRendererHooks(hooks);
    }
    void TearDown() override {
        SetFrameRendererStandIns(nullptr, nullptr, nullptr);
        RenderTest::TearDown();
    }
    // RenderWare plugins extend the objects they are registered for, so registration has to come
    // before such objects are created. The base fixture's plugins go first.
    void AttachPlugins() override {
        RenderTest::AttachPlugins();
        ASSERT_TRUE(RegisterRenderPlugins());
    }

    // Every slot and the sky in use: opaque worlds in all four slots, alpha
    // worlds in slots 0 and 2, an extra world in slot 1, an entity in each
    // opaque world and in the level slot.
    void LoadEverything() {
        // Loaded in index order 0, 1, 2, but drawn as 0, 2, 1: the alpha sky comes last.
        LoadSky(0, "sky");
        LoadSky(1, "alpha sky");
        LoadSky(2, "extra sky");
        for (int i = 0; i < 4; ++i) {
            RpWorld* opaque = MakeWorld("opaque " + std::to_string(i));
            // Leaving some slots without an alpha or extra world also covers the null case, in
            // which the slot adds no pass of that kind.
            RpWorld* alpha = i == 0 || i == 2 ? MakeWorld("alpha " + std::to_string(i)) : nullptr;
            RpWorld* extra = i == 1 ? MakeWorld("extra " + std::to_string(i)) : nullptr;
            LoadSlot(i, opaque, alpha, extra);
            MakeAtomic(opaque, RwV3d{0, -50, 200}, 10);
        }
        SectionSlot& level = GetLevelSlot();
        level.loaded = 1;
        // The level slot already has its world, so it is given a label instead of a new world.
        Label(level.opaque, "level");
        MakeAtomic(level.opaque, RwV3d{0, -50, 200}, 10);
    }
};

TEST_F(FrameRendererTest, AFrameDrawsItsPassesInTheirFixedOrder) {
    LoadEverything();
    // The "fade" mark needs a running fade; a fade in is at full black at its start, so its quad
    // is drawn in this frame.
    StartFade(0, 1.0f);
    // Drops whatever the setup recorded, so the list below holds this one frame.
    RwDrawRecordClear();
    EXPECT_EQ(RenderFrame(0), 1);
    // Sections are drawn in slot order, but entities go 2, 1, 3, 0 and then the level. Opaque
    // worlds precede the clones, and the extra and alpha worlds follow them, before the entities.
    EXPECT_EQ(Passes(), (Names{"sky", "extra sky", "alpha sky", "opaque 0", "opaque 1", "opaque 2", "opaque 3", "clones",
                             "extra 1", "alpha 0", "alpha 2", "entity opaque 2", "entity opaque 1", "entity opaque 3",
                             "entity opaque 0", "entity level", "effects", "fade", "flip"}));
    EXPECT_EQ(g_pipeOpens, 2) << "the sector pipe opens once for the opaque and once for the alpha worlds";
    EXPECT_EQ(g_pipeCloses, 2);
}

// A program that draws its menus again does so over the display manager's
// HUD and texts, unless the frame's skip flag is set; without the hook the
// menus are drawn once.
TEST_F(FrameRendererTest, TheMenusDrawAgainOverTheTextsUnlessTheFrameSkipsIt) {
    LoadEverything();
    RendererHooks hooks = GetRendererHooks();
    hooks.renderMenus = [](RwCamera*) { Mark("menus"); };
    hooks.renderDisplayManager = [] { Mark("hud, texts"); };
    // Draws one frame and keeps the three overlay marks, so the check does not depend on the other
    // passes. The argument goes to RenderFrame as its skip flag, the same one that keeps the
    // camera's field of view in the view model test.
    auto overlays = [this](int skip) {
        RwDrawRecordClear();
        RenderFrame(skip);
        Names out;
        for (const std::string& p : Passes())
            if (p == "menus" || p == "hud, texts" || p == "menus again") out.push_back(p);
        return out;
    };
    SetRendererHooks(hooks);
    EXPECT_EQ(overlays(0), (Names{"menus", "hud, texts"}));
    hooks.renderMenusOverTexts = [](RwCamera*) { Mark("menus again"); };
    // The changed hooks are set again, since the earlier call was made before the extra hook was
    // filled in.
    SetRendererHooks(hooks);
    EXPECT_EQ(overlays(0), (Names{"menus", "hud, texts", "menus again"}));
    EXPECT_EQ(overlays(1), (Names{"menus", "hud, texts"})) << "skip 1: once";
}

TEST_F(FrameRendererTest, WithoutASkyWorldTheScreenIsClearedBeforeTheSections) {
    LoadSlot(0, MakeWorld("opaque 0"));
    RenderFrame(0);
    EXPECT_EQ(Passes(), (Names{"clear", "opaque 0", "clones", "effects", "flip"}));
}

TEST_F(FrameRendererTest, WithRenderSectorsOffOnlySectorsAreLeftOut) {
    LoadEverything();
    // The skies are left out too, yet no "clear" appears in the list below: a loaded sky world
    // suppresses the clear even when it is not drawn.
    GetRenderSettings().renderSectors = 0;
    RenderFrame(0);
    EXPECT_EQ(Passes(), (Names{"clones", "entity opaque 2", "entity opaque 1", "entity opaque 3", "entity opaque 0",
                             "entity level", "effects", "flip"}));
}

TEST_F(FrameRendererTest, NoLevelCameraDrawsNothing) {
    LoadEverything();
    SetLevelCamera(nullptr);
    EXPECT_EQ(RenderFrame(0), 0);
    // Not even a flip is recorded, so the frame ends before its first pass.
    EXPECT_EQ(RwDrawRecordGetCount(), 0);
    // Puts the fixture's camera back before teardown.
    SetLevelCamera(camera);
}

TEST_F(FrameRendererTest, ASkyOrEffectsPassWhoseBeginFailedRestoresTheStatesButEndsNoUpdate) {
    LoadSky(0, "sky");
    RpWorld* sky = GetSkyWorld(0);
    RwFrame* frame = RwCameraGetFrame(camera);
    // With a backdrop factor of 0.5, x = 100 should become 50 inside the sky pass and 100 again
    // after it.
    const RwV3d where{100, 20, -300};
    RwFrameTranslate(frame, &where, rwCOMBINEREPLACE);
    GetRenderSettings().backdropFactor = 0.5f;

    // A pass that began fills the save area.
    Set(rwRENDERSTATEFOGENABLE, 1);
    Set(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
    ASSERT_TRUE(BeginSkyPass(camera, sky));
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 0u);
    EXPECT_FLOAT_EQ(RwFrameGetMatrix(frame)->pos.x, 50.0f) << "the backdrop follows the viewer by the factor";
    EndSkyPass(camera, sky);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u);
    EXPECT_EQ(State(rwRENDERSTATECULLMODE), static_cast<std::uintptr_t>(rwCULLMODECULLBACK));

    // Another camera holds the update open: this begin fails.
    RwCamera* other = RwCameraCreate();
    RwCameraSetRaster(other, RwCameraGetRaster(camera));
    ASSERT_NE(RwCameraBeginUpdate(other), nullptr);
    RwDrawRecordClear();
    // Changed after the last successful save. A failed begin must not save these, so the end
    // brings back fog 1 and back-face culling from the earlier pass.
    Set(rwRENDERSTATEFOGENABLE, 0);
    Set(rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT);
    EXPECT_EQ(BeginSkyPass(camera, sky), 0);
    // The end is called although the begin failed. It restores the states and the position but
    // must not close the update, which belongs to the other camera.
    EndSkyPass(camera, sky);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u) << "the states come back from the area as last saved";
    EXPECT_EQ(State(rwRENDERSTATECULLMODE), static_cast<std::uintptr_t>(rwCULLMODECULLBACK));
    EXPECT_FLOAT_EQ(RwFrameGetMatrix(frame)->pos.x, 100.0f) << "the camera position is written back";
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    // The same pairing for the effects pass; the loop below covers both ends at once.
    EXPECT_EQ(BeginEffectsPass(camera, sky, 1), 0);
    EndEffectsPass(camera, sky);
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i)
        EXPECT_NE(RwDrawRecordGet(i)->kind, rwDRAWCAMERAEND) << "no update was ended";
    EXPECT_EQ(RwCameraGetCurrentCamera(), other) << "the other camera's update is left alone";

    // A whole frame with every begin failing draws nothing and ends nothing.
    LoadSlot(0, MakeWorld("opaque 0"));
    // Gives the entity pass something to draw, so its absence from the list is down to the failed
    // begin and not to an empty world.
    MakeAtomic(GetSectionSlot(0).opaque, RwV3d{0, -50, 200}, 10);
    RwDrawRecordClear();
    RenderFrame(0);
    EXPECT_EQ(Passes(), (Names{"flip"})) << "the sky world is there: no clear either";
    // Closes the foreign update before its camera gives back the borrowed raster and is destroyed.
    RwCameraEndUpdate(other);
    RwCameraSetRaster(other, nullptr);
    RwCameraDestroy(other);
}

TEST_F(FrameRendererTest, PassesApplyTheNearClipNeverBelowTwenty) {
    RpWorld* world = MakeWorld("w");
    // A reference to the live settings, so the later change of nearClip to 40 reaches the next
    // pass without another call.
    RenderSettings& s = GetRenderSettings();
    s.nearClip = 10.0f;
    s.farClip = 7000.0f;
    struct Case {
        const char* pass;
        // 0 asks for the near clip of the settings, raised to 20 if lower: a setting of 10 gives
        // 20. A nonzero value is taken as given, and for entities it may go under 20, as the 1.0
        // row shows. The effects pass takes no such argument, so its 0 is unused.
        float argument;
        float expected;
    } cases[] = {{"world", 0.0f, 20.0f}, {"world", 25.0f, 25.0f}, {"entity", 0.0f, 20.0f},
                 {"entity", 1.0f, 1.0f}, {"effects", 0.0f, 20.0f}};
    for (const Case& c : cases) {
        const std::string pass = c.pass;
        float inside = 0, farInside = 0;
        if (pass == "world") {
            ASSERT_TRUE(BeginWorldPass(camera, world, 0, 0, c.argument));
            // Read between begin and end, while the values of the pass are in force.
            inside = RwCameraGetNearClipPlane(camera);
            farInside = RwCameraGetFarClipPlane(camera);
            EndWorldPass(camera, world);
        } else if (pass == "entity") {
            ASSERT_TRUE(BeginEntityPass(camera, world, 0, c.argument));
            inside = RwCameraGetNearClipPlane(camera);
            farInside = RwCameraGetFarClipPlane(camera);
            EndEntityPass(camera, world);
        } else {
            ASSERT_TRUE(BeginEffectsPass(camera, world, 1));
            inside = RwCameraGetNearClipPlane(camera);
            farInside = RwCameraGetFarClipPlane(camera);
            EndEffectsPass(camera, world);
        }
        EXPECT_FLOAT_EQ(inside, c.expected) << c.pass << " " << c.argument;
        EXPECT_FLOAT_EQ(farInside, 7000.0f) << c.pass;
    }
    s.nearClip = 40.0f;
    ASSERT_TRUE(BeginWorldPass(camera, world, 0, 0, 0.0f));
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera), 40.0f) << "a setting above 20 stands";
    EndWorldPass(camera, world);
}

TEST_F(FrameRendererTest, WorldPassesLeaveFogAsTheySetItSkyAndEffectsRestoreIt) {
    RpWorld* world = MakeWorld("w");
    RenderSettings& s = GetRenderSettings();
    s.fogType = rwFOGTYPELINEAR;
    s.fogColour = 0x11223344;
    s.fogDistance = 1234.0f;
    // Fog starts off and the source blend at a value the pass does not use, so both the change
    // inside the pass and what remains after it can be seen.
    Set(rwRENDERSTATEFOGENABLE, 0);
    Set(rwRENDERSTATESRCBLEND, rwBLENDONE);
    ASSERT_TRUE(BeginWorldPass(camera, world, 0, 1, 0.0f));
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u);
    EXPECT_EQ(State(rwRENDERSTATEFOGTYPE), static_cast<std::uintptr_t>(rwFOGTYPELINEAR));
    EXPECT_EQ(State(rwRENDERSTATEFOGCOLOR), 0x11223344u);
    EXPECT_EQ(State(rwRENDERSTATESRCBLEND), 5u);
    EXPECT_EQ(State(rwRENDERSTATEVERTEXALPHAENABLE), 1u);
    // The fog distance is not a render state; it goes to the camera as its fog plane.
    EXPECT_FLOAT_EQ(camera->fogPlane, 1234.0f);
    EndWorldPass(camera, world);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u) << "the world pass leaves fog on";
    EXPECT_EQ(State(rwRENDERSTATESRCBLEND), static_cast<std::uintptr_t>(rwBLENDONE)) << "the other six come back";

    // Fog is still on from the world pass, so a value of 0 inside the entity pass shows that the
    // pass turned it off itself. It stays off after the end too.
    s.fogType = 0;
    ASSERT_TRUE(BeginEntityPass(camera, world, 0, 0.0f));
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 0u) << "fog type 0 turns fog off";
    EndEntityPass(camera, world);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 0u);

    // Switched on by hand, because the entity pass left it off and a restored 0 would look the
    // same as no restore.
    Set(rwRENDERSTATEFOGENABLE, 1);
    ASSERT_TRUE(BeginSkyPass(camera, world));
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 0u);
    EXPECT_EQ(State(rwRENDERSTATEZTESTENABLE), 0u);
    EndSkyPass(camera, world);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u) << "the sky pass restores fog";
    ASSERT_TRUE(BeginEffectsPass(camera, world, 1));
    // Fog is changed inside the open pass, so the 1 read afterwards can come from nothing but the
    // restore at the end.
    Set(rwRENDERSTATEFOGENABLE, 0);
    EndEffectsPass(camera, world);
    EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), 1u) << "the effects pass restores fog";
}

// The local player's field of view, as a view-window value.
float g_viewWindow = 0;

TEST_F(FrameRendererTest, MipKFollowsTheFieldOfViewInWholeDegrees) {
    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexture* mip = RwTextureCreate(nullptr);
    RwTexture* plain = RwTextureCreate(nullptr);
    // The low byte of the word is the filter mode; the mask keeps the addressing bits above it.
    mip->filterAddressing = (mip->filterAddressing & ~0xFFu) | 4;  // mip linear
    plain->filterAddressing = (plain->filterAddressing & ~0xFFu) | 2;
    RwTexDictionaryAddTexture(dict, mip);
    RwTexDictionaryAddTexture(dict, plain);

    // The mip-linear texture's base K, as its dictionary gave it.
    RpSkyTextureSetMipmapK(mip, 2.0f);
    SetTextureExtValue(mip);
    RendererHooks hooks = GetRendererHooks();
    hooks.playerFieldOfView = [](GameEntity*) { return g_viewWindow; };
    SetRendererHooks(hooks);

    struct Case {
        int degrees;
        float k;
    } cases[] = {{70, 2.0f}, {60, 2.5f}, {22, 40.0f}, {20, 40.0f}, {90, 2.0f / 1.4f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ScaleTextureMipK(mip, c.degrees), c.k) << c.degrees;
    EXPECT_EQ(ScaleTextureMipK(plain, 20), 0.0f) << "only mip-linear textures";

    GameEntity* player = MakeEntity();
    LevelGlobalSet(player, 0);
    // The view window is the tangent of half the angle; dividing by 360 instead of 180 does the
    // halving. 70.2 degrees becomes tan(35.1 degrees), about 0.703.
    auto view = [](float degrees) { return std::tan(degrees * 3.14159265f / 360.0f); };
    EXPECT_EQ(LastMipKDegrees(), 0);
    RwDrawRecordClear();
    g_viewWindow = view(70.2f);
    RenderWorld(camera);
    EXPECT_EQ(LastMipKDegrees(), 70);
    EXPECT_FLOAT_EQ(RpSkyTextureGetMipmapK(mip), 2.0f);
    EXPECT_EQ(CacheFlushes(), 1);
    // Rounding would make this 71 and flush again; the fraction is dropped, so it is still 70. The
    // flush count is the total since the record was cleared.
    g_viewWindow = view(70.8f);
    RenderWorld(camera);
    EXPECT_EQ(CacheFlushes(), 1) << "less than a whole degree of change leaves mip K alone";
    g_viewWindow = view(22.3f);
    RenderWorld(camera);
    EXPECT_EQ(LastMipKDegrees(), 22);
    EXPECT_FLOAT_EQ(RpSkyTextureGetMipmapK(mip), 40.0f) << "20 times the base";
    EXPECT_EQ(CacheFlushes(), 2);
    // Setting the remembered degrees to 0 makes the first real angle count as a change, even if it
    // equals the last one used.
    RendererInit();
    EXPECT_EQ(LastMipKDegrees(), 0) << "a new game rescales at its first frame";
    ClearLevelGlobals();
    // Destroying a dictionary destroys the textures in it, so the two are not destroyed one by
    // one.
    RwTexDictionaryDestroy(dict);
}

TEST_F(FrameRendererTest, TheHostViewPlacesTheCameraUntilSomethingElseMovesIt) {
    // The fields are position x, y, z, then yaw and pitch in degrees.
    const HostView view{10, 200, -30, 90, 0};
    SetHostView(&view);
    RenderFrame(0);
    RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(camera));
    EXPECT_FLOAT_EQ(m->pos.y, 200.0f);
    EXPECT_NEAR(m->at.x, 1.0f, 1e-5f) << "yaw 90 looks along +x";
    EXPECT_NEAR(m->at.z, 0.0f, 1e-5f);
    EXPECT_NEAR(m->up.y, 1.0f, 1e-5f);
    // Nothing moved the camera since the last frame, so the renderer must recognise its own
    // placement and keep the view active.
    RenderFrame(0);
    EXPECT_TRUE(HostViewActive());
    const RwV3d moved{500, 0, 0};
    // A direct move of the frame, as game code would make it. The next frame finds the camera away
    // from where the view put it and gives the view up.
    RwFrameTranslate(RwCameraGetFrame(camera), &moved, rwCOMBINEREPLACE);
    RenderFrame(0);
    EXPECT_FALSE(HostViewActive()) << "a camera moved by someone else stays where it was put";
    EXPECT_FLOAT_EQ(RwFrameGetMatrix(RwCameraGetFrame(camera))->pos.x, 500.0f);

    const HostView down{0, 0, 0, 0, 30};
    // Setting a view again makes it take effect after it was given up. At a pitch of 30 degrees,
    // the y part of the view direction is sin 30 = 0.5.
    SetHostView(&down);
    RenderFrame(0);
    m = RwFrameGetMatrix(RwCameraGetFrame(camera));
    EXPECT_NEAR(m->at.y, 0.5f, 1e-5f) << "pitch raises the view";
    // The view is global and would otherwise place the camera in later tests.
    SetHostView(nullptr);
}


// The view model's hooks: what the player's view weapon saw.
struct ViewModelRecord {
    // The first four fields are inputs that the test sets to steer the hooks; drawnWith and
    // particles are written by the hooks while a frame is drawn.
    bool draws = true;
    bool mounted = false;
    bool gunHasKind = true;
    GameEntity* gun = nullptr;
    float drawnWith = 0;
    std::vector<std::pair<int, int>> particles;
};
// Global because the hooks are lambdas without captures and could not reach a local record.
ViewModelRecord g_view;

TEST_F(FrameRendererTest, TheViewModelDrawsWithItsFieldOfViewAfterADepthClear) {
    GameEntity* player = MakeEntity();
    LevelGlobalSet(player, 0);
    RpWorld* weaponWorld = MakeWorld("weapon");
    // A lambda without captures can use a static local but not an ordinary one. It is assigned
    // separately because an initialiser would run once and keep a stale world if the test were
    // repeated.
    static RpWorld* s_weaponWorld;
    s_weaponWorld = weaponWorld;
    g_view = ViewModelRecord{};
    RendererHooks hooks = GetRendererHooks();
    hooks.playerHasViewModel = [](GameEntity*) { return true; };
    hooks.playerDrawsViewModel = [](GameEntity*) { return g_view.draws; };
    hooks.playerFieldOfView = [](GameEntity*) { return 0.7f; };
    hooks.playerWeaponViewFieldOfView = [](GameEntity*) { return 0.4f; };
    hooks.playerOnMountedGun = [](GameEntity*) { return g_view.mounted; };
    hooks.playerMountedGun = [](GameEntity*) { return g_view.gun; };
    hooks.mountedGunFieldOfView = [](GameEntity*, float* out) {
        *out = 0.3f;
        // The value is written even when the answer is false, so the later case shows that the
        // renderer goes by the return value and ignores 0.3.
        return g_view.gunHasKind;
    };
    hooks.playerViewWeaponWorld = [](GameEntity*) { return s_weaponWorld; };
    hooks.renderViewWeapon = [](GameEntity*, RwCamera* c) {
        // Taken at the moment of drawing, because the camera has the player's own field of view
        // again once the frame is over.
        g_view.drawnWith = RwCameraGetViewWindow(c)->x;
        EXPECT_EQ(RwCameraGetWorld(c), s_weaponWorld);
        Mark("view model");
    };
    hooks.renderParticles = [](int pass, int flags) { g_view.particles.emplace_back(pass, flags); };
    SetRendererHooks(hooks);

    RwDrawRecordClear();
    RenderFrame(0);
    EXPECT_FLOAT_EQ(g_view.drawnWith, 0.4f) << "the current weapon's view-model field of view";
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->x, 0.7f) << "the player's own afterwards";
    EXPECT_EQ(g_view.particles, (std::vector<std::pair<int, int>>{{1, 0}, {0, 64}}))
        << "particles pass 1 in the effects pass, pass 2 with the view model";
    EXPECT_EQ(Passes(), (Names{"clear", "clones", "effects", "view model", "flip"}));
    bool depthOnly = false;
    // The depth clear has no name in Passes(), so it is looked up in the record. The exact
    // comparison rules out a clear that includes the image as well.
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i)
        depthOnly |= RwDrawRecordGet(i)->kind == rwDRAWCLEAR && RwDrawRecordGet(i)->primType == rwCAMERACLEARZ;
    EXPECT_TRUE(depthOnly) << "the view model starts from a depth-only clear";

    g_view.mounted = true;
    // The hook that gives the field of view ignores which entity it gets, so the player can serve
    // as a non-null gun.
    g_view.gun = player;
    RenderFrame(0);
    EXPECT_FLOAT_EQ(g_view.drawnWith, 0.3f) << "the mounted gun kind's field of view";
    g_view.gunHasKind = false;
    RenderFrame(0);
    EXPECT_FLOAT_EQ(g_view.drawnWith, 0.7f) << "a gun kind without a record leaves the player's own";
    g_view.gun = nullptr;
    RenderFrame(0);
    EXPECT_FLOAT_EQ(g_view.drawnWith, 0.7f) << "so does a gun that is gone";

    g_view.mounted = false;
    // Differs from both the player's 0.7 and the weapon's 0.4, so 0.9 can come from the camera
    // alone.
    const RwV2d wide{0.9f, 0.6f};
    RwCameraSetViewWindow(camera, &wide);
    RenderFrame(1);
    EXPECT_FLOAT_EQ(g_view.drawnWith, 0.9f) << "keepFieldOfView leaves the camera's field of view alone";
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->x, 0.9f);

    g_view.draws = false;
    // Cleared by hand, since the 0.9 of the previous frame would stay if the hook did not run.
    g_view.drawnWith = 0;
    RenderFrame(0);
    EXPECT_EQ(g_view.drawnWith, 0.0f) << "the draw switch off draws no view model";
    ClearLevelGlobals();
}

TEST_F(FrameRendererTest, BlankAndFlushScreensFlipTwice) {
    BlankScreen(camera);
    // Clearing and flipping twice blanks both buffers of a double-buffered display; a single round
    // would leave the old picture in the other one.
    EXPECT_EQ(Passes(), (Names{"clear", "flip", "clear", "flip"}));
    EXPECT_EQ(CacheFlushes(), 2);
    RwDrawRecordClear();
    EXPECT_EQ(FlushScreen(camera, 1), 1) << "keeping the cache returns the flip's result";
    EXPECT_EQ(Passes(), (Names{"flip"}));
    EXPECT_EQ(CacheFlushes(), 0);
    // Without the keep flag, the result is 0 rather than the flip's, and two cache flushes are
    // recorded.
    EXPECT_EQ(FlushScreen(camera, 0), 0);
    EXPECT_EQ(CacheFlushes(), 2);
    EXPECT_EQ(ShowRaster(nullptr), 0);
}

TEST_F(FrameRendererTest, SectionWorldFlagsFollowTheSettingsWhereTheWorldWasMadeWithThem) {
    RpWorld* opaque = MakeWorld("o");
    RpWorld* alpha = MakeWorld("a");
    LoadSlot(1, opaque, alpha);
    SectionSlot& slot = GetSectionSlot(1);
    // The slot remembers the flags its worlds were made with, index 0 for the opaque and 1 for the
    // alpha world. A setting can bring a flag back only where it is remembered here, which is why
    // the alpha entry omits prelit.
    slot.worldFlags[0] = rpWORLDPRELIT | rpWORLDLIGHT;
    slot.worldFlags[1] = rpWORLDLIGHT;
    opaque->flags |= rpWORLDPRELIT | rpWORLDLIGHT;
    alpha->flags &= ~static_cast<RwUInt32>(rpWORLDPRELIT);
    alpha->flags |= rpWORLDLIGHT;
    // Switched off before on, so the flag has really gone from the opaque world when the second
    // call has to bring it back.
    GetRenderSettings().sectionsPrelit = 0;
    SetSectionWorldsPrelit();
    EXPECT_EQ(opaque->flags & rpWORLDPRELIT, 0u);
    EXPECT_EQ(alpha->flags & rpWORLDPRELIT, 0u);
    GetRenderSettings().sectionsPrelit = 1;
    SetSectionWorldsPrelit();
    EXPECT_NE(opaque->flags & rpWORLDPRELIT, 0u);
    EXPECT_EQ(alpha->flags & rpWORLDPRELIT, 0u) << "a world made without prelit colours stays without";
    // Both worlds were made with the light flag, so both must lose it.
    GetRenderSettings().sectionsLit = 0;
    SetSectionWorldsLit();
    EXPECT_EQ(opaque->flags & rpWORLDLIGHT, 0u);
    EXPECT_EQ(alpha->flags & rpWORLDLIGHT, 0u);
}

TEST_F(FrameRendererTest, WorldPassesTakeTheWorldLightsAndGiveThemBack) {
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    RpLightSetFrame(light, RwFrameCreate());
    // Enters the light in the level's list; the pass then puts it into the world it draws and
    // takes it out at the end.
    LevelLightAdd(light);
    RpWorld* world = MakeWorld("w");
    ASSERT_TRUE(BeginWorldPass(camera, world, 0, 0, 0.0f));
    EXPECT_EQ(RpLightGetWorld(light), world);
    EXPECT_EQ(RwCameraGetWorld(camera), world);
    EXPECT_EQ(RpWorldGetRenderOrder(world), 2) << "the world takes the render order of the settings";
    EndWorldPass(camera, world);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    // Leaves the list before the light is destroyed, so that no later pass finds a dead pointer.
    LevelLightRemove(light);
    // Destroying a light does not destroy its frame, so the frame is fetched while still attached,
    // then detached and destroyed on its own.
    RwFrame* frame = RpLightGetFrame(light);
    RpLightSetFrame(light, nullptr);
    RwFrameDestroy(frame);
    RpLightDestroy(light);
}

}  // namespace
