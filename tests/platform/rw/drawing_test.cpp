/*
 * Draws into a small camera raster and checks the outcome in two ways: by the pixels left in the
 * raster and by the list of recorded draw calls. The fixture starts each test with an empty,
 * running record and default render states. Immediate and clump drawing has to lie between the
 * camera's begin and end of update, while clearing is done before it. The last test covers the
 * frustum test for spheres and the way from the camera's raster to the shown frame and a PNG file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/gs/framebuffer.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_im3d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "rwwriter/clump_writer.h"
#include "support/rw_engine_fixture.h"
#include "support/test_folders.h"

namespace {

// Holds a 64 by 48 camera for each test. The four plain pointers only repeat members of
// testCamera, so they must not be used after its Destroy in TearDown.
class DrawingTest : public RwEngineTest {
protected:
    void SetUp() override {
        // The base class goes first because the calls below need its engine. TearDown runs the
        // other way round and gives up the camera before the engine.
        RwEngineTest::SetUp();
        // The tests compare exact record counts and positions, so calls left from an earlier test
        // must go.
        RwDrawRecordClear();
        RwDrawRecordEnable(true);
        RwRenderStateReset();
        testCamera = TestCamera::Create(64, 48, 1.0f, 1000.0f);
        camera = testCamera.camera;
        frame = testCamera.frame;
        raster = testCamera.raster;
        zRaster = testCamera.zRaster;
    }
    void TearDown() override {
        testCamera.Destroy();
        RwDrawRecordEnable(false);
        RwEngineTest::TearDown();
    }
    // Four bytes a pixel with red first, so [0], [1] and [2] are red, green and blue. Rows are
    // stride bytes apart, and y counts down from the top. Keep x below 64 and y below 48.
    const RwUInt8* Pixel(int x, int y) const { return raster->pixels + y * raster->stride + x * 4; }

    TestCamera testCamera;
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
    RwRaster* raster = nullptr;
    RwRaster* zRaster = nullptr;
};

RwIm2DVertex Vertex(float x, float y, int r, int g, int b, int a) {
    // Fields that are not set below stay zero.
    RwIm2DVertex v{};
    RwIm2DVertexSetScreenX(&v, x);
    RwIm2DVertexSetScreenY(&v, y);
    RwIm2DVertexSetIntRGBA(&v, r, g, b, a);
    return v;
}

}  // namespace

TEST_F(DrawingTest, UpdatesClearAndImmediateTrianglesAreDrawnAndRecorded) {
    const RwRGBA blue{0, 0, 255, 255};
    RwCameraClear(camera, &blue, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    EXPECT_EQ(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, nullptr, 0), false);  // no update open
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);  // one at a time
    // As a fan the four corners make two triangles that cover x 0 to 32 and y 0 to 24. Pixel (5,
    // 5) lies inside and (5, 40) below it.
    RwIm2DVertex quad[4] = {Vertex(0, 0, 255, 0, 0, 255), Vertex(0, 24, 255, 0, 0, 255),
                            Vertex(32, 24, 255, 0, 0, 255), Vertex(32, 0, 255, 0, 0, 255)};
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, quad, 4));
    // Half-transparent green over the right half, blended source-alpha.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(1));
    RwIm2DVertex tri[3] = {Vertex(32, 0, 0, 255, 0, 128), Vertex(64, 0, 0, 255, 0, 128),
                           Vertex(64, 48, 0, 255, 0, 128)};
    const RwImVertexIndex indices[3] = {0, 1, 2};
    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, tri, 3, indices, 3));
    // Three vertices allow indices 0 to 2, so 3 makes the whole call fail.
    const RwImVertexIndex bad[3] = {0, 1, 3};
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, tri, 3, bad, 3));
    RwCameraEndUpdate(camera);

    EXPECT_EQ(Pixel(5, 5)[0], 255);
    EXPECT_EQ(Pixel(5, 5)[2], 0);
    EXPECT_EQ(Pixel(5, 40)[2], 255);  // untouched: the clear colour
    // Alpha 128 of 255 gives green 255 * 128 / 255 = 128 and leaves blue 255 * 127 / 255 = 127.
    // The tolerance of 1 allows for rounding. The pixel is inside the triangle, whose slanted edge
    // is at y = 42 for x = 60.
    EXPECT_NEAR(Pixel(60, 5)[1], 128, 1);
    EXPECT_NEAR(Pixel(60, 5)[2], 127, 1);

    // Clear, begin, fan, render state, indexed triangle, end. The three refused calls above leave
    // no record, or the count and the positions below would shift.
    ASSERT_EQ(RwDrawRecordGetCount(), 6);
    EXPECT_EQ(RwDrawRecordGet(0)->kind, rwDRAWCLEAR);
    EXPECT_EQ(RwDrawRecordGet(1)->kind, rwDRAWCAMERABEGIN);
    EXPECT_EQ(RwDrawRecordGet(2)->kind, rwDRAWIM2D);
    EXPECT_EQ(RwDrawRecordGet(2)->primType, rwPRIMTYPETRIFAN);
    EXPECT_EQ(RwDrawRecordGet(2)->count, 4);
    EXPECT_EQ(RwDrawRecordGet(3)->kind, rwDRAWRENDERSTATE);
    // A render state record reuses the fields: primType holds the state and count its new value.
    EXPECT_EQ(RwDrawRecordGet(3)->primType, rwRENDERSTATEVERTEXALPHAENABLE);
    EXPECT_EQ(RwDrawRecordGet(3)->count, 1);
    EXPECT_EQ(RwDrawRecordGet(4)->count, 3);
    EXPECT_EQ(RwDrawRecordGet(5)->kind, rwDRAWCAMERAEND);
}

TEST_F(DrawingTest, AtomicsAndImmediate3DGoThroughTheCameraWithDepth) {
    rwwriter::MaterialDesc red;
    red.colour[1] = red.colour[2] = 0;
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(5.0f, red));
    desc.geometries.back().flags = rpGEOMETRYMODULATEMATERIALCOLOR;  // drawn in the material's red
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    // Straight ahead of the camera and nearer than the triangle at depth 80 drawn later.
    const RwV3d ahead{0, 0, 50};
    RwFrameTranslate(RpClumpGetFrame(clump), &ahead, rwCOMBINEREPLACE);

    const RwRGBA black{0, 0, 0, 255};
    // Depth has to be cleared along with the image, since the checks below depend on the depth
    // test.
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RpClumpRender(clump);
    // A green triangle behind the box, in world space: hidden where the box is.
    RwIm3DVertex behind[3] = {};
    RwIm3DVertexSetPos(&behind[0], -100, -100, 80);
    RwIm3DVertexSetPos(&behind[1], 100, -100, 80);
    RwIm3DVertexSetPos(&behind[2], 0, 100, 80);
    for (RwIm3DVertex& v : behind) RwIm3DVertexSetRGBA(&v, 0, 255, 0, 255);
    // Opens a batch that lasts until RwIm3DEnd. The refused second call must leave this one
    // usable, as it is still rendered below.
    ASSERT_NE(RwIm3DTransform(behind, 3, nullptr, 0), nullptr);
    EXPECT_EQ(RwIm3DTransform(behind, 3, nullptr, 0), nullptr);  // one batch at a time
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_TRUE(RwIm3DEnd());
    RwCameraEndUpdate(camera);

    EXPECT_EQ(Pixel(32, 24)[0], 255);  // box in the middle, in front
    // The triangle is drawn after the box, so drawing order alone would leave green here. Zero
    // shows that the depth test kept the nearer box.
    EXPECT_EQ(Pixel(32, 24)[1], 0);
    EXPECT_EQ(Pixel(32, 40)[1], 255);  // the triangle below the box
    EXPECT_EQ(Pixel(1, 1)[1], 0);      // outside both

    bool atomicRecorded = false;
    // Searches by kind instead of by position, so further records around the atomic do not matter.
    // The count of 12 is the box's triangles.
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->kind == rwDRAWATOMIC) {
            atomicRecorded = r->object == clump->atomicFirst && r->count == 12;
        }
    }
    EXPECT_TRUE(atomicRecorded);

    // Hidden atomics are not drawn by the clump.
    RpAtomicSetFlags(clump->atomicFirst, rpATOMICCOLLISIONTEST);
    RwDrawRecordClear();
    RwCameraBeginUpdate(camera);
    RpClumpRender(clump);
    RwCameraEndUpdate(camera);
    // Only the begin and the end of the update remain.
    EXPECT_EQ(RwDrawRecordGetCount(), 2);
    RpClumpDestroy(clump);
}

TEST_F(DrawingTest, FrustumSpheresAndTheShownFrameAsPng) {
    // With 0.5 the view is half as wide to each side as it is deep: at depth 100 it reaches x =
    // 50. The edge sphere has its centre on that side plane and so straddles it.
    RwV2d window{0.5f, 0.5f};
    RwCameraSetViewWindow(camera, &window);
    const RwSphere inside{RwV3d{0, 0, 100}, 1};
    const RwSphere edge{RwV3d{50, 0, 100}, 2};
    const RwSphere outside{RwV3d{0, 0, -10}, 5};
    // The far plane is at 1000, and this sphere starts at 1200 - 5 = 1195. The one before it ends
    // at -10 + 5 = -5, short of the near plane at 1.
    const RwSphere beyond{RwV3d{0, 0, 1200}, 5};
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &inside), rwSPHEREINSIDE);
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &edge), rwSPHEREBOUNDARY);
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &outside), rwSPHEREOUTSIDE);
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &beyond), rwSPHEREOUTSIDE);

    const RwRGBA grey{90, 90, 90, 255};
    RwCameraClear(camera, &grey, rwCAMERACLEARIMAGE);
    RwCameraShowRaster(camera, nullptr, 0);
    // Read from the shown frame, not from the camera's raster, so this proves that showing carried
    // the pixels over.
    EXPECT_EQ(GsFramebuffer().Pixel(10, 10).r, 90);
    const std::string path = std::string(GameBinaryDir()) + "/drawing_test.png";
    EXPECT_TRUE(GsFramebuffer().WritePng(path.c_str()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG file starts with eight fixed bytes, of which the second to fourth spell PNG.
    EXPECT_EQ(signature[1], 'P');
    std::remove(path.c_str());
    // A file that cannot be opened must be reported by the return value.
    EXPECT_FALSE(GsFramebuffer().WritePng("/no/such/folder/x.png"));
}
