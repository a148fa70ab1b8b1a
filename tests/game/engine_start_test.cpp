/*
 * Checks the engine's start and the small framework helpers that sit on it, each against values
 * worked out by hand. The fixture brings the whole engine up in one fixed video mode on a virtual
 * clock and shuts it down after each of its tests, so each starts from a fresh engine. The clock
 * and angle tests need no engine and run without the fixture. The camera test is the longest and
 * depends on its order: wide screen and zoom are set before the field of view is applied again,
 * and the frame count at the end holds only once everything made along the way is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/camera_setup.h"
#include "framework/framework_clock.h"
#include "framework/rw_object_resource_handler.h"
#include "framework/rw_utilities.h"
#include "game/engine_start.h"
#include "input/controller_input.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/render_plugins.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

// A failed start in SetUp skips the test's body, but gtest still runs TearDown.
struct EngineStartTest : ::testing::Test {
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        ASSERT_TRUE(EngineStartup(512, 448, 32, 0x203));
    }
    void TearDown() override { EngineShutdown(); }
};

// The view window is half the view's width at distance 1, so this is a horizontal field of view of
// 60 degrees.
constexpr float kTan30 = 0.57735026918962576f;

}  // namespace

TEST_F(EngineStartTest, StartsTheEngineWithEveryPlugInAndTheGamesMode) {
    EXPECT_EQ(RwEngineGetStatus(), rwENGINESTATUSSTARTED);
    RwVideoMode mode{};
    ASSERT_NE(RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()), nullptr);
    EXPECT_EQ(mode.width, 512);
    EXPECT_EQ(mode.height, 448);
    EXPECT_EQ(mode.depth, 32);
    EXPECT_EQ(mode.flags, 0x203u);
    // A plug-in that was never attached has a negative offset, so 0 or more proves the
    // registration.
    for (std::uint32_t id : {0x42B0u, 0x116u, 0x7FEu, 0x7FFu}) {
        EXPECT_GE(RpAtomicGetPluginOffset(id), 0) << std::hex << id;
    }
    EXPECT_GE(RpClumpGetPluginOffset(0x42B1), 0);
    EXPECT_GE(RwEngineGetPluginOffset(kRenderPluginId), 0);
    EXPECT_GE(RwTextureGetPluginOffset(kRenderPluginId), 0);
    EXPECT_EQ(RwEngineGetFreeListCreateParams(rwFREELISTTEXTURE).entriesPerBlock, 5);
    EXPECT_EQ(RwEngineGetFreeListCreateParams(rwFREELISTTEXTURE).preallocatedBlocks, 5);
    EXPECT_EQ(RwEngineGetFreeListCreateParams(rwFREELISTFRAME).entriesPerBlock, 1);
    RwMatrixTolerance tolerance{};
    RwMatrixGetTolerances(&tolerance);
    EXPECT_FLOAT_EQ(tolerance.Normal, 0.0015f);
    EXPECT_FLOAT_EQ(tolerance.Orthogonal, 0.001f);
    EXPECT_FLOAT_EQ(tolerance.Identity, 0.01f);
    // 2^24 - 1, the largest depth a 24-bit Z value can hold.
    EXPECT_EQ(RpSkyGetMaxZ(), 16777215u);
    EXPECT_TRUE(g_controllerInput.Started());
    EXPECT_EQ(RwPluginAttachId(0), 0x501u);
    // Checking the first and last entries catches a table that has been reordered at its ends or
    // changed in length.
    EXPECT_EQ(RwPluginAttachId(kRwPluginAttachCount - 1), 0x1FFu);
}

TEST_F(EngineStartTest, ExactModesWinAndTiesGoToTheSmallerArea) {
    // The game's mode scores 25 and beats every larger one.
    unsigned width = 512;
    unsigned height = 448;
    // RenderWare takes a new video mode only while the engine is open but not started, so it is
    // stopped before choosing and started again at the end, which leaves TearDown the state SetUp
    // made.
    RwEngineStop();
    ASSERT_TRUE(ChooseVideoMode(&width, &height, 32, 0x203));
    RwVideoMode mode{};
    RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode());
    EXPECT_EQ(mode.width, 512);
    EXPECT_EQ(mode.height, 448);
    EXPECT_EQ(mode.depth, 32);

    // 640 x 512 and 640 x 448 both score 21 for 600 x 400; the smaller wins,
    // and as an exclusive mode it replaces the requested size.
    width = 600;
    height = 400;
    ASSERT_TRUE(ChooseVideoMode(&width, &height, 32, 0x203));
    RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode());
    // 640 x 448 is 286720 pixels against 327680 for 640 x 512.
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 448);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 448u);
    ASSERT_TRUE(RwEngineStart());
}

TEST(FrameworkClock, CountsMillisecondsAcrossCounterOverflows) {
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    const std::uint32_t start = ReadClock();
    std::uint32_t last = start;
    // 7 ms steps cross the 16-bit counter's overflow (every 7.1 ms) almost every time.
    for (int i = 1; i <= 200; ++i) {
        // The source advances 147456 units a millisecond, sixteen for each of the counter's 9216
        // ticks. Seven milliseconds are 64512 ticks, just under the 65536 of an overflow, so one
        // step never crosses two.
        ClockSourceAdvance(147456 * 7);
        const std::uint32_t now = ReadClock();
        EXPECT_GE(now, last);
        last = now;
    }
    // 200 steps of 7 ms; a single lost overflow would leave the sum about 7 ms short.
    EXPECT_EQ(last - start, 1400u);
    ClockInterruptStop();
    // The count wraps at 2^32 milliseconds exactly.
    const std::uint64_t wrap = (std::uint64_t{1} << 32) * 9216;
    // Part milliseconds are dropped, so one tick before the wrap still reads as the last full
    // count.
    EXPECT_EQ(ClockTicksToMilliseconds(wrap - 1), 0xFFFFFFFFu);
    EXPECT_EQ(ClockTicksToMilliseconds(wrap), 0u);
    EXPECT_EQ(ClockTicksToMilliseconds(wrap + 9216), 1u);
}

TEST(RwUtilities, AngleDifferencesWrapIntoHalfOpenRange) {
    struct Case {
        float a;
        float b;
        float expected;
    };
    // The result is b - a brought into [-180, 180): 350 - 10 = 340 becomes -20, and exactly 180
    // becomes -180. For 1e9 the remainder after whole turns is 280, which becomes -80.
    for (const Case c : {Case{10, 350, -20}, Case{350, 10, 20}, Case{0, 180, -180}, Case{0, -180, -180},
                         Case{90, 90, 0}, Case{0, 1e9f, std::fmod(1e9f, 360.0f) - 360.0f}}) {
        EXPECT_NEAR(AngleDifferenceDeg(c.a, c.b), c.expected, 1e-3f) << c.a << " " << c.b;
    }
}

TEST_F(EngineStartTest, CamerasGetRastersClipPlanesAndViewWindows) {
    RwCamera* camera = CameraCreate(512, 448, 32);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(camera)), 512);
    EXPECT_EQ(RwRasterGetType(RwCameraGetZRaster(camera)), rwRASTERTYPEZBUFFER);
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 30.0f);
    EXPECT_EQ(RwCameraGetFarClipPlane(camera), 5000.0f);
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->x, kTan30, 1e-6f);
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->y, kTan30 * 448.0f / 512.0f, 1e-6f);
    EXPECT_TRUE(RwMatrixIsIdentity(RwFrameGetMatrix(RwCameraGetFrame(camera))));

    RwCamera* flat = CameraCreate(64, 0, 32);
    EXPECT_EQ(RwCameraGetViewWindow(flat)->x, 1.0f);  // the engine's default stays
    CameraDestroy(flat);

    // A sub-view draws into its part of the main camera's rasters.
    const CameraViewRect rect{256, 0, 256, 224};
    // The rectangle is x, y, width, height: the upper right quarter of the 512 x 448 picture.
    RwCamera* sub = CameraCreateSubView(&rect);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(sub)), 256);
    EXPECT_NEAR(RwCameraGetViewWindow(sub)->y, kTan30 * 224.0f / 256.0f, 1e-6f);
    const RwRGBA red{255, 0, 0, 255};
    RwCameraClear(sub, &red, rwCAMERACLEARIMAGE);
    const RwRaster* main = RwCameraGetRaster(camera);
    // Four bytes a pixel, red first. Row 10, column 300 lies inside the sub-view; column 100 is
    // left of it and row 300 below it, so both must stay unpainted.
    EXPECT_EQ(main->pixels[(10 * main->stride) + 300 * 4], 255);
    EXPECT_EQ(main->pixels[(10 * main->stride) + 100 * 4], 0);
    EXPECT_EQ(main->pixels[(300 * main->stride) + 300 * 4], 0);
    CameraDestroy(sub);

    // Field of view: 0.8 of the height ratio; wide screen widens x only; zoom scales both.
    CameraSetFieldOfView(camera, 0.5f);
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->x, 0.5f, 1e-6f);
    // 0.5 * 448 / 512 * 0.8 = 0.35.
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->y, 448.0f * 0.5f / 512.0f * 0.8f, 1e-6f);
    CameraSetWideScreen(true);
    CameraSetZoom(true, 0.5f);
    CameraSetFieldOfView(camera, 0.5f);
    // x is 0.5 * 1.33 * 0.5 = 0.3325, while y only halves, from 0.35 to 0.175.
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->x, 0.5f * 1.33f * 0.5f, 1e-6f);
    EXPECT_NEAR(RwCameraGetViewWindow(camera)->y, 448.0f * 0.5f / 512.0f * 0.8f * 0.5f, 1e-6f);
    // Neither setting names a camera, so both are put back before other cameras are set up.
    CameraSetWideScreen(false);
    CameraSetZoom(false, 1.0f);

    // Destroying keeps what hangs on the camera's frame where it stands.
    RwFrame* child = RwFrameCreate();
    RwFrameAddChild(RwCameraGetFrame(camera), child);
    const RwV3d ahead{0, 0, 9};
    RwFrameTranslate(RwCameraGetFrame(camera), &ahead, rwCOMBINEREPLACE);
    RpWorld* world = CreateEmptyWorld();
    RpWorldAddCamera(world, camera);
    CameraDestroy(camera);
    // The child is let go rather than destroyed with the camera, and its world position is kept as
    // its own, so it stays at z = 9. From here the test owns it.
    EXPECT_EQ(RwFrameGetParent(child), nullptr);
    EXPECT_NEAR(RwFrameGetLTM(child)->pos.z, 9.0f, 1e-6f);
    // CameraDestroy also takes the camera out of its world, which would otherwise keep a dangling
    // link.
    EXPECT_EQ(world->cameraFirst, nullptr);
    EXPECT_FLOAT_EQ(RpWorldGetBBox(world)->inf.y, -500000.0f);
    RwFrameDestroy(child);
    RpWorldDestroy(world);
    // Counts the frames of all three cameras too, so a frame leaked by any of them shows here.
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
}

TEST_F(EngineStartTest, ClumpFlagsAndSkinsAcrossAtomics) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    rwwriter::GeometryDesc skinned = rwwriter::BoxGeometry(1.0f);
    skinned.skin = rwwriter::SkinDesc{};
    desc.geometries.push_back(skinned);
    // Each atomic is frame, geometry, flags. Flags 5 are render (4) and collision test (1), so
    // both are on at the start, and only the second atomic has a skin.
    desc.atomics = {{0, 0, 5}, {0, 1, 5}};
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(ClumpHasSkin(clump), clump->atomicFirst->clumpNext);
    ClumpSetVisible(clump, 0);
    ClumpSetCollisionTest(clump, 0);
    // Each call clears its own bit: 5 becomes 1, then 0.
    EXPECT_EQ(RpAtomicGetFlags(clump->atomicFirst), 0u);
    ClumpSetVisible(clump, 1);
    // Looking at the second atomic shows that the change reaches past the first, and that
    // collision stays off.
    EXPECT_EQ(RpAtomicGetFlags(clump->atomicFirst->clumpNext), static_cast<RwUInt32>(rpATOMICRENDER));
    RpClumpDestroy(clump);
}

TEST_F(EngineStartTest, TheResourceHandlerTakesEngineObjectTypes) {
    RwObjectResourceHandler& handler = GetRwObjectResourceHandler();
    EXPECT_TRUE(handler.CanHandle("rwID_TEXDICTIONARY"));
    EXPECT_TRUE(handler.CanHandle("rwID_2DFONT"));
    // The right prefix is not enough; the type after it must be known as well.
    EXPECT_FALSE(handler.CanHandle("rwID_SPLINE"));
    EXPECT_FALSE(handler.CanHandle("rwXX_WORLD"));
    EXPECT_FALSE(handler.CanHandle("rwID"));
    EXPECT_FALSE(handler.CanHandle(nullptr));

    rwwriter::TexDictionaryDesc d;
    d.textures.push_back(rwwriter::SolidTexture("sky", 2, 2, 1, 2, 3));
    const std::vector<std::uint8_t> bytes = rwwriter::WriteTexDictionary(d);
    RwStream* stream = OpenMemory(bytes);
    // A size of 0 is refused without reading, so the next load can use the same stream from its
    // start.
    EXPECT_EQ(handler.Load("sky", "rwID_TEXDICTIONARY", "textures\\", stream, 0), nullptr);
    auto* dict = static_cast<RwTexDictionary*>(
        handler.Load("sky", "rwID_TEXDICTIONARY", "textures\\", stream, static_cast<std::uint32_t>(bytes.size())));
    RwStreamClose(stream, nullptr);
    ASSERT_NE(dict, nullptr);
    // Loading also makes the dictionary current, and unloading it below clears that again.
    EXPECT_EQ(RwTexDictionaryGetCurrent(), dict);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(dict, "sky"), nullptr);

    int font = 0;
    // The font type is accepted but its object is left alone, which is why the address of a plain
    // int will do here.
    EXPECT_TRUE(handler.Unload("rwID_2DFONT", &font));  // nothing destroyed
    EXPECT_FALSE(handler.Unload("rwID_BOGUS", &font));
    EXPECT_TRUE(handler.Unload("rwID_TEXDICTIONARY", dict));
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
}
