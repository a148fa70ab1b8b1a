// Spans shaded four or eight pixels at a time, and triangles drawn in bands
// by worker threads, give the very pixels and depths of the pixel-at-a-time
// path on one thread, over every draw state and texture kind the fill
// chooses between.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"
#include "support/rw_engine_fixture.h"

namespace {

// RwRenderStateSet takes its value as a pointer, so a number or enum is carried in the pointer's
// bits; the result points at nothing and must not be followed.
void* Word(std::uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

// Holds copies, because each Draw paints over the same two camera rasters and a comparison needs
// both results at once.
struct Picture {
    std::vector<RwUInt8> colour;
    std::vector<RwUInt8> depth;
};

// One camera and four textures serve every draw of a test. Draw sets the renderer settings, the
// states and the cleared rasters afresh each time, so two calls with the same seed differ only by
// the arguments that were changed.
class SpanQuadsTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        RwRenderStateReset();
        // Taken before a test changes anything: Draw builds its settings from this copy and
        // TearDown puts it back, so a thread count does not leak into the next test.
        saved = RwSoftwareGetRendererSettings();
        // Odd sizes, so that spans end at the row's last pixel.
        testCamera = TestCamera::Create(61, 47, 1.0f, 100.0f);
        // A fixed seed, so every test samples the same texels.
        std::mt19937 texels(3);
        for (RwRaster*& t : textures) t = nullptr;
        // Two sizes with powers of two on both axes, one with none (6 by 5), and a single texel,
        // where every coordinate lands on the same one.
        const int sizes[][2] = {{8, 8}, {16, 4}, {6, 5}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            textures[i] = RwRasterCreate(sizes[i][0], sizes[i][1], 32, rwRASTERTYPETEXTURE);
            RwRaster* t = textures[i];
            for (int y = 0; y < t->height; ++y) {
                // x counts bytes, four to a texel, while rows start at multiples of the stride.
                for (int x = 0; x < t->width * 4; ++x) {
                    // Alphas of 0, 255 and between, as cut-out and blended textures have.
                    const unsigned value = texels() & 255u;
                    // Byte 3 of each texel is its alpha: a value of 40 becomes 0, 200 becomes 255
                    // and 100 stays. The colour bytes keep their value whatever it is.
                    t->pixels[y * t->stride + x] =
                        static_cast<RwUInt8>(x % 4 == 3 && value < 64 ? 0 : x % 4 == 3 && value > 160 ? 255 : value);
                }
            }
        }
    }
    void TearDown() override {
        // Closes an update that a test left open before the camera and its rasters go.
        if (RwCameraGetCurrentCamera() == testCamera.camera) RwCameraEndUpdate(testCamera.camera);
        for (RwRaster* t : textures) RwRasterDestroy(t);
        testCamera.Destroy();
        RwSoftwareSetRendererSettings(saved);
        RwRenderStateReset();
        RwEngineTest::TearDown();
    }

    // The same seeded mix of triangles and states, drawn with quads on or off;
    // with allStates, blends by any two factors and linear fog too.
    Picture Draw(bool quads, unsigned seed, RwReal uvReach, int threads = 1, bool allStates = false,
                 bool wide = true) {
        // Starts from the saved settings, not the current ones, which still hold what the previous
        // Draw chose.
        RwSoftwareRendererSettings settings = saved;
        settings.quadSpans = quads;
        settings.wideSpans = wide;
        settings.threads = threads;
        RwSoftwareSetRendererSettings(settings);
        // The last triangle of the previous Draw leaves its states set. Fog, for one, is set only
        // with allStates and would otherwise carry over.
        RwRenderStateReset();
        const RwRGBA grey{90, 60, 30, 128};
        // Both buffers still hold the previous picture, and depths left in them would decide this
        // draw's depth tests.
        RwCameraClear(testCamera.camera, &grey, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        // How many numbers are drawn, and in which order, must not depend on quads, wide or
        // threads; otherwise two pictures with one seed would show different triangles.
        std::mt19937 random(seed);
        // The remainder runs from 0 to 100000, so both ends can come up: 0 gives lo, 50000 the
        // middle and 100000 hi.
        const auto real = [&random](RwReal lo, RwReal hi) {
            return lo + (hi - lo) * static_cast<RwReal>(random() % 100001u) / 100000.0f;
        };
        const auto pick = [&random](unsigned n) { return random() % n; };
        // The alpha pair stands twice, so pick(4) chooses it for about half of the triangles.
        const std::uintptr_t blends[][2] = {{rwBLENDSRCALPHA, rwBLENDINVSRCALPHA},
                                            {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA},
                                            {rwBLENDONE, rwBLENDONE},
                                            {rwBLENDDESTCOLOR, rwBLENDZERO}};
        // pick(11) below relies on there being eleven entries; a factor added here needs that
        // number raised too.
        const std::uintptr_t factors[] = {rwBLENDZERO,         rwBLENDONE,          rwBLENDSRCCOLOR,
                                          rwBLENDINVSRCCOLOR,  rwBLENDSRCALPHA,     rwBLENDINVSRCALPHA,
                                          rwBLENDDESTALPHA,    rwBLENDINVDESTALPHA, rwBLENDDESTCOLOR,
                                          rwBLENDINVDESTCOLOR, rwBLENDSRCALPHASAT};
        // Draw does not put these camera values back, so draws with and without allStates should
        // not be mixed on one camera. The far plane at 40 still lies behind the deepest corner, at
        // 30.
        if (allStates) {
            // Fog from a third of the way to the triangles' farthest.
            RwCameraSetFogDistance(testCamera.camera, 10.0f);
            RwCameraSetFarClipPlane(testCamera.camera, 40.0f);
        }
        const RwUInt32 addresses[] = {rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSCLAMP, rwTEXTUREADDRESSMIRROR,
                                      rwTEXTUREADDRESSNATEXTUREADDRESS};
        const RwUInt32 filters[] = {rwFILTERNEAREST, rwFILTERLINEAR, rwFILTERMIPNEAREST, rwFILTERLINEARMIPLINEAR};
        RwCameraBeginUpdate(testCamera.camera);
        // Declared outside the loop so that a triangle can take over the positions of the one
        // before.
        RwSoftwareCameraVertex v[3] = {};
        // More triangles than a batch of the band workers.
        for (int n = 0; n < 700; ++n) {
            RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(pick(4) != 0));
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, Word(pick(4) != 0));
            RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Word(pick(2)));
            const auto* blend = blends[pick(4)];
            RwRenderStateSet(rwRENDERSTATESRCBLEND, Word(blend[0]));
            RwRenderStateSet(rwRENDERSTATEDESTBLEND, Word(blend[1]));
            // These replace the pair set just above, whose pick has been drawn from the generator
            // all the same.
            if (allStates) {
                RwRenderStateSet(rwRENDERSTATESRCBLEND, Word(factors[pick(11)]));
                RwRenderStateSet(rwRENDERSTATEDESTBLEND, Word(factors[pick(11)]));
                RwRenderStateSet(rwRENDERSTATEFOGENABLE, Word(pick(2)));
                RwRenderStateSet(rwRENDERSTATEFOGTYPE, Word(rwFOGTYPELINEAR));
                RwRenderStateSet(rwRENDERSTATEFOGCOLOR, Word(random() & 0xFFFFFFFFu));
            }
            // A third of the triangles get function 0; the others are spread over 1 to 8.
            RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION, Word(pick(3) == 0 ? 0 : 1 + pick(8)));
            RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTIONREF, Word(pick(256)));
            // Now and then the last triangle's corners again: depths equal to the drawn ones.
            const bool again = n > 0 && pick(4) == 0;
            for (RwSoftwareCameraVertex& c : v) {
                const RwReal z = real(0.5f, 30.0f);
                // Scaling by z cancels the perspective divide, so corners spread alike over the
                // view at any depth: 1.2 times a z of 10 is x = 12, and 12 / 10 is 1.2 again. The
                // braces evaluate left to right, which fixes which random number goes to x and
                // which to y.
                if (!again) c.position = RwV3d{real(-1.5f, 1.5f) * z, real(-1.5f, 1.5f) * z, z};
                // Coordinates and colours are new even for repeated positions, so whether the
                // equal depths pass the test shows in the colours.
                c.u = real(-uvReach, uvReach);
                c.v = real(-uvReach, uvReach);
                c.r = real(0, 255);
                c.g = real(0, 255);
                c.b = real(0, 255);
                c.a = pick(3) == 0 ? 255.0f : real(0, 255);
            }
            // One triangle in five or so keeps the null raster and is drawn untextured.
            RwSoftwareTexture texture{nullptr, 0, 0, 0};
            if (pick(5) != 0) {
                texture = RwSoftwareTexture{textures[pick(4)], filters[pick(4)], addresses[pick(4)],
                                            addresses[pick(4)]};
            }
            RwSoftwareDrawCameraTriangle(testCamera.camera, v[0], v[1], v[2], texture);
        }
        // Worker threads may still have triangles queued, so the rasters' bytes are read only once
        // the update has ended.
        RwCameraEndUpdate(testCamera.camera);
        const RwRaster* colour = testCamera.raster;
        const RwRaster* depth = testCamera.zRaster;
        Picture p;
        // Takes whole rows by stride, so any bytes between the width and the stride are compared
        // as well.
        p.colour.assign(colour->pixels, colour->pixels + colour->stride * colour->height);
        p.depth.assign(depth->pixels, depth->pixels + depth->stride * depth->height);
        return p;
    }

    TestCamera testCamera;
    RwRaster* textures[4] = {};
    RwSoftwareRendererSettings saved;
};

// Where two pictures first differ, as "x,y" of the colour raster, or "".
std::string FirstDifference(const std::vector<RwUInt8>& a, const std::vector<RwUInt8>& b, int stride) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // With a stride of 244, byte 500 is in row 2 (500 / 244), 12 bytes in, which is pixel 3:
        // "3,2".
        if (a[i] != b[i]) return std::to_string(i % stride / 4) + "," + std::to_string(i / stride);
    }
    // The shared length matched, so only a difference in size is left to report.
    return a.size() == b.size() ? "" : "sizes";
}

}  // namespace

TEST_F(SpanQuadsTest, GiveThePixelsAndDepthsOfThePixelLoop) {
    // Texture positions near the texture, and far out, where clamped axes
    // leave the 32-bit lanes to the pixel loop.
    for (const RwReal reach : {3.0f, 40000.0f}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            // The reference: one pixel at a time on one thread.
            const Picture single = Draw(false, seed, reach);
            // Four at a time, and eight where the processor can.
            for (const bool wide : {false, true}) {
                const Picture quads = Draw(true, seed, reach, 1, false, wide);
                // Comparing with "" makes a failure print the first differing pixel instead of two
                // whole rasters.
                EXPECT_EQ(FirstDifference(single.colour, quads.colour, testCamera.raster->stride), "")
                    << "colour, seed " << seed << " reach " << reach << " wide " << wide;
                EXPECT_EQ(FirstDifference(single.depth, quads.depth, testCamera.zRaster->stride), "")
                    << "depth, seed " << seed << " reach " << reach << " wide " << wide;
            }
            // The mix draws something.
            EXPECT_NE(std::vector<RwUInt8>(single.colour.size(), single.colour[0]), single.colour);
        }
    }
}

TEST_F(SpanQuadsTest, EveryBlendOfTwoFactorsAndFogGiveThePixelsOfThePixelLoop) {
    for (const unsigned seed : {11u, 12u, 13u, 14u}) {
        const Picture single = Draw(false, seed, 3.0f, 1, true);
        for (const bool wide : {false, true}) {
            const Picture quads = Draw(true, seed, 3.0f, 1, true, wide);
            EXPECT_EQ(FirstDifference(single.colour, quads.colour, testCamera.raster->stride), "")
                << "colour, seed " << seed << " wide " << wide;
            EXPECT_EQ(FirstDifference(single.depth, quads.depth, testCamera.zRaster->stride), "")
                << "depth, seed " << seed << " wide " << wide;
        }
        EXPECT_NE(std::vector<RwUInt8>(single.colour.size(), single.colour[0]), single.colour);
    }
}

TEST_F(SpanQuadsTest, BandsOnWorkerThreadsGiveThePixelsOfOneThread) {
    for (const int threads : {2, 3}) {
        for (const bool quads : {false, true}) {
            // Drawn with the same quads value as the banded picture, so the thread count is the
            // only difference.
            const Picture one = Draw(quads, 5, 3.0f);
            const Picture bands = Draw(quads, 5, 3.0f, threads);
            EXPECT_EQ(FirstDifference(one.colour, bands.colour, testCamera.raster->stride), "")
                << "colour, threads " << threads << " quads " << quads;
            EXPECT_EQ(FirstDifference(one.depth, bands.depth, testCamera.zRaster->stride), "")
                << "depth, threads " << threads << " quads " << quads;
        }
    }
    // Draw leaves its settings in force, so this reads the count of the last one, taken as given.
    EXPECT_EQ(RwSoftwareGetRendererSettings().threads, 3);
    RwSoftwareRendererSettings settings = saved;
    settings.threads = 1000;
    RwSoftwareSetRendererSettings(settings);
    EXPECT_EQ(RwSoftwareGetRendererSettings().threads, rwSOFTWAREMAXTHREADS) << "a thread count is bounded";
}

// A queued triangle lands before a clear, so the clear wins, and before a
// raster it reads goes.
TEST_F(SpanQuadsTest, QueuedTrianglesDrawBeforeAClearOrTheirTextureGoes) {
    RwSoftwareRendererSettings settings = saved;
    // With a second thread triangles are queued, which the order checked below depends on.
    settings.threads = 2;
    RwSoftwareSetRendererSettings(settings);
    RwRaster* texture = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE);
    // Four opaque texels of 200 (0xc8). i / 2 is the row and i % 2 the column, so i = 3 fills row
    // 1, column 1.
    for (int i = 0; i < 4; ++i) std::memcpy(texture->pixels + (i / 2) * texture->stride + (i % 2) * 4, "\xc8\xc8\xc8\xff", 4);
    // No depth clear comes first, so the depth test is off to let every triangle land.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(0));
    const RwSoftwareTexture set{texture, rwFILTERNEAREST, rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSWRAP};
    // White, opaque corners leave the texel's 200 unchanged in the picture.
    const auto corner = [](RwReal x, RwReal y) { return RwSoftwareVertex{x, y, 0.5f, 0, 0, 255, 255, 255, 255, 1}; };
    // Points into the live raster, so each check reads the pixel as it is then. Pixel (20, 20)
    // lies in the first triangle: 20 / 61 + 20 / 47 is about 0.75, below 1.
    const RwUInt8* centre = testCamera.raster->pixels + 20 * testCamera.raster->stride + 20 * 4;
    RwCameraBeginUpdate(testCamera.camera);
    RwSoftwareDrawTriangleTextured(testCamera.camera, corner(0, 0), corner(61, 0), corner(0, 47), set);
    RwSoftwareDrawTriangleTextured(testCamera.camera, corner(61, 0), corner(61, 47), corner(0, 47), set);
    // Destroyed with the update still open, so only the destruction itself can force the queued
    // triangles out before the texels go.
    RwRasterDestroy(texture);
    EXPECT_EQ(centre[0], 200) << "drawn before its texture went";
    // A white triangle: if it landed after the clear below, the pixel would read 255 instead of 0.
    RwSoftwareDrawTriangle(testCamera.camera, corner(0, 0), corner(61, 0), corner(0, 47), nullptr);
    const RwRGBA black{0, 0, 0, 0};
    RwCameraClear(testCamera.camera, &black, rwCAMERACLEARIMAGE);
    RwCameraEndUpdate(testCamera.camera);
    EXPECT_EQ(centre[0], 0) << "the clear comes after the queued triangle";
}
