#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rt_dict.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "support/rw_engine_fixture.h"
#include "world_fixtures.h"

namespace {

void* Word(std::uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

// A 64 by 64 camera at the origin looking along +z (camera space is world
// space), view window 1 by 1, near 1, far 100.
class RasteriserTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        RwRenderStateReset();
        RwDrawRecordClear();
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        testCamera = TestCamera::Create(64, 64, 1.0f, 100.0f);
        camera = testCamera.camera;
        frame = testCamera.frame;
        raster = testCamera.raster;
        zRaster = testCamera.zRaster;
        Clear();
    }
    void TearDown() override {
        if (RwCameraGetCurrentCamera() == camera) RwCameraEndUpdate(camera);
        testCamera.Destroy();
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        RwRenderStateReset();
        RwEngineTest::TearDown();
    }
    void Clear() {
        const RwRGBA black{0, 0, 0, 0};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    }
    const RwUInt8* Pixel(int x, int y) const { return raster->pixels + y * raster->stride + x * 4; }
    RwReal Depth(int x, int y) const {
        return reinterpret_cast<const RwReal*>(zRaster->pixels + y * zRaster->stride)[x];
    }
    void Additive() {
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Word(1));
        RwRenderStateSet(rwRENDERSTATESRCBLEND, Word(rwBLENDONE));
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, Word(rwBLENDONE));
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(0));
    }

    TestCamera testCamera;
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
    RwRaster* raster = nullptr;
    RwRaster* zRaster = nullptr;
};

RwSoftwareCameraVertex At(RwReal x, RwReal y, RwReal z, RwReal r = 255, RwReal g = 255, RwReal b = 255) {
    return RwSoftwareCameraVertex{RwV3d{x, y, z}, 0, 0, r, g, b, 255};
}

RwSoftwareVertex Screen(RwReal x, RwReal y, RwReal r = 10) {
    return RwSoftwareVertex{x, y, 0.5f, 0, 0, r, r, r, 255, 1.0f};
}

const RwSoftwareTexture kNoTexture{nullptr, 0, 0, 0};

// Where a camera-space point lands on the 64 by 64 screen.
RwV2d Project(RwV3d c) {
    return RwV2d{32.0f * (1.0f - c.x / c.z), 32.0f * (1.0f - c.y / c.z)};
}

// Signed distance of p from the edge a-b of a convex polygon, positive on the
// inner side (polygon given in either winding: the sign is fixed by orient).
RwReal EdgeDistance(RwV2d a, RwV2d b, RwV2d p, RwReal orient) {
    const RwReal dx = b.x - a.x;
    const RwReal dy = b.y - a.y;
    return orient * (dx * (p.y - a.y) - dy * (p.x - a.x)) / std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The corner behind the camera is cut away at the near plane: what is left
// is the quad of the two front corners and the two points where the edges
// pass z = 1, and exactly the pixels inside it are drawn.
TEST_F(RasteriserTest, ATriangleThroughTheNearPlaneCoversTheAnalyticQuad) {
    const RwV3d a{-2, -1, 4};
    const RwV3d b{2, -1, 4};
    const RwV3d c{0, 3, -4};
    // Edges b-c and c-a meet z = 1 at t = 3/8 from the front corner.
    const RwReal t = (b.z - 1.0f) / (b.z - c.z);
    const RwV3d bc{b.x + (c.x - b.x) * t, b.y + (c.y - b.y) * t, 1.0f};
    const RwV3d ca{a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t, 1.0f};
    const RwV2d quad[4] = {Project(a), Project(b), Project(bc), Project(ca)};
    const RwReal orient = (quad[1].x - quad[0].x) * (quad[2].y - quad[0].y) -
                                      (quad[1].y - quad[0].y) * (quad[2].x - quad[0].x) >
                                  0
                              ? 1.0f
                              : -1.0f;

    RwSoftwareDrawCameraTriangle(camera, At(a.x, a.y, a.z), At(b.x, b.y, b.z), At(c.x, c.y, c.z), kNoTexture);

    int inside = 0;
    int drawn = 0;
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const RwV2d p{x + 0.5f, y + 0.5f};
            RwReal nearest = 1e9f;
            for (int k = 0; k < 4; ++k) {
                nearest = std::fmin(nearest, EdgeDistance(quad[k], quad[(k + 1) % 4], p, orient));
            }
            const bool lit = Pixel(x, y)[0] == 255;
            drawn += lit;
            if (std::fabs(nearest) < 0.01f) continue;  // on an edge: the fill rule decides
            inside += nearest > 0.0f;
            wrong += lit != (nearest > 0.0f);
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(drawn, inside);

    // Nothing at all of a triangle wholly behind the near plane or past the far one.
    Clear();
    RwSoftwareDrawCameraTriangle(camera, At(-1, -1, 0.5f), At(1, -1, 0.5f), At(0, 1, 0.2f), kNoTexture);
    RwSoftwareDrawCameraTriangle(camera, At(-50, -50, 150), At(50, -50, 150), At(0, 50, 150), kNoTexture);
    int any = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) any += Pixel(x, y)[0] != 0;
    EXPECT_EQ(any, 0);

    // One reaching past the far plane keeps its near part; the depth written
    // there is the camera depth.
    RwSoftwareDrawCameraTriangle(camera, At(-20, -20, 50), At(20, -20, 50), At(0, 20, 300), kNoTexture);
    EXPECT_EQ(Pixel(32, 40)[0], 255);
    EXPECT_GT(Depth(32, 40), 50.0f);
    EXPECT_LE(Depth(32, 40), 100.0f);
    EXPECT_EQ(Pixel(32, 34)[0], 0);  // the part beyond z = 100 is gone
}

// Colour on a receding floor follows camera depth, not screen position: red
// rises linearly with depth from 0 at z = 2 to 255 at z = 10.
TEST_F(RasteriserTest, ColoursAreInterpolatedPerspectiveCorrectly) {
    RwSoftwareDrawCameraTriangle(camera, At(-4, -1, 2, 0, 0, 0), At(4, -1, 2, 0, 0, 0), At(0, -1, 10, 255, 0, 0),
                                 kNoTexture);
    int rows = 0;
    for (int y = 36; y < 48; ++y) {
        // Floor y = -1 seen at screen row centre sy: sy = 32 (1 + 1/z).
        const RwReal z = 32.0f / (y + 0.5f - 32.0f);
        if (z < 2.0f || z > 9.5f) continue;
        const RwReal expected = 255.0f * (z - 2.0f) / 8.0f;
        EXPECT_NEAR(Pixel(32, y)[0], expected, 2.0f) << "row " << y;
        EXPECT_NEAR(Depth(32, y), z, 0.05f * z) << "row " << y;
        ++rows;
    }
    EXPECT_GE(rows, 6);
}

// Triangles sharing edges (a diagonal through pixel centres, and a fan around
// a point off the grid) add up to exactly one coat everywhere.
TEST_F(RasteriserTest, SharedEdgesAreDrawnOnceByTheTopLeftRule) {
    Additive();
    RwSoftwareDrawTriangle(camera, Screen(0, 0), Screen(16, 0), Screen(16, 16), nullptr);
    RwSoftwareDrawTriangle(camera, Screen(0, 0), Screen(16, 16), Screen(0, 16), nullptr);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int expected = (x < 16 && y < 16) ? 10 : 0;
            ASSERT_EQ(Pixel(x, y)[0], expected) << x << "," << y;
        }
    }

    // An octagon fan around (40.3, 40.7) with corners on pixel centres and
    // edges, both windings mixed.
    const RwReal cx = 40.3f;
    const RwReal cy = 40.7f;
    const RwReal ring[8][2] = {{30.5f, 30.5f}, {40.0f, 28.0f}, {50.5f, 30.5f}, {53.0f, 40.5f},
                               {50.5f, 50.5f}, {40.5f, 53.0f}, {30.5f, 50.5f}, {28.0f, 40.0f}};
    for (int k = 0; k < 8; ++k) {
        const auto& p = ring[k];
        const auto& q = ring[(k + 1) % 8];
        if (k % 2 == 0) {
            RwSoftwareDrawTriangle(camera, Screen(cx, cy), Screen(p[0], p[1]), Screen(q[0], q[1]), nullptr);
        } else {
            RwSoftwareDrawTriangle(camera, Screen(q[0], q[1]), Screen(p[0], p[1]), Screen(cx, cy), nullptr);
        }
    }
    int twice = 0;
    int holes = 0;
    for (int y = 26; y < 56; ++y) {
        for (int x = 26; x < 56; ++x) {
            twice += Pixel(x, y)[0] > 10;
            const RwReal dx = x + 0.5f - cx;
            const RwReal dy = y + 0.5f - cy;
            holes += dx * dx + dy * dy < 9.0f * 9.0f && Pixel(x, y)[0] == 0;
        }
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(holes, 0);
}

TEST_F(RasteriserTest, CullModesDropTheFacesTheyName) {
    const RwSoftwareVertex a = Screen(0, 0, 255);
    const RwSoftwareVertex b = Screen(16, 0, 255);
    const RwSoftwareVertex c = Screen(0, 16, 255);
    struct Case {
        RwCullMode mode;
        bool clockwiseDrawn;  // a, b, c on screen (y down)
        bool otherDrawn;
    } cases[] = {{rwCULLMODECULLNONE, true, true}, {rwCULLMODECULLBACK, false, true}, {rwCULLMODECULLFRONT, true, false}};
    for (const Case& k : cases) {
        RwRenderStateSet(rwRENDERSTATECULLMODE, Word(k.mode));
        Clear();
        RwSoftwareDrawTriangle(camera, a, b, c, nullptr);
        EXPECT_EQ(Pixel(2, 2)[0] == 255, k.clockwiseDrawn) << k.mode;
        Clear();
        RwSoftwareDrawTriangle(camera, a, c, b, nullptr);
        EXPECT_EQ(Pixel(2, 2)[0] == 255, k.otherDrawn) << k.mode;
    }
}

TEST_F(RasteriserTest, TheAlphaTestKeepsOrDropsPixelsBeforeColourAndDepth) {
    struct Case {
        RwAlphaTestFunction function;
        RwInt32 ref;
        bool drawn;  // for a source alpha of 100
    } cases[] = {
        {rwALPHATESTFUNCTIONNAALPHATESTFUNCTION, 200, true}, {rwALPHATESTFUNCTIONALWAYS, 200, true},
        {rwALPHATESTFUNCTIONNEVER, 0, false},                {rwALPHATESTFUNCTIONGREATER, 99, true},
        {rwALPHATESTFUNCTIONGREATER, 100, false},            {rwALPHATESTFUNCTIONGREATEREQUAL, 100, true},
        {rwALPHATESTFUNCTIONLESS, 100, false},               {rwALPHATESTFUNCTIONLESSEQUAL, 100, true},
        {rwALPHATESTFUNCTIONEQUAL, 100, true},               {rwALPHATESTFUNCTIONNOTEQUAL, 100, false},
    };
    for (const Case& k : cases) {
        Clear();
        RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION, Word(k.function));
        RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTIONREF, Word(static_cast<std::uintptr_t>(k.ref)));
        RwSoftwareVertex v[3] = {Screen(0, 0, 255), Screen(16, 0, 255), Screen(0, 16, 255)};
        for (RwSoftwareVertex& x : v) x.a = 100;
        RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], nullptr);
        EXPECT_EQ(Pixel(2, 2)[0] == 255, k.drawn) << k.function << " ref " << k.ref;
        EXPECT_EQ(Depth(2, 2) == 0.5f, k.drawn) << k.function << " ref " << k.ref;
    }
}

// A texture of two texels, black then white, read by each filter mode: the
// mip-mapped modes read the base level, point-sampled (3, 5) or linear (4, 6).
TEST_F(RasteriserTest, FilterAndAddressModesPickTheTexelsTheyName) {
    RwRaster* texture = RwRasterCreate(2, 1, 32, rwRASTERTYPETEXTURE);
    RwUInt8* px = texture->pixels;
    for (int k = 0; k < 4; ++k) {
        px[k] = 0;
        px[4 + k] = 255;
    }
    struct Case {
        RwUInt32 filter;
        RwUInt32 address;
        RwReal u;
        RwReal expected;  // 0..255
    } cases[] = {
        {rwFILTERNEAREST, rwTEXTUREADDRESSWRAP, 0.375f, 0},
        {rwFILTERNEAREST, rwTEXTUREADDRESSWRAP, 0.625f, 255},
        {rwFILTERLINEAR, rwTEXTUREADDRESSWRAP, 0.375f, 63.75f},
        {rwFILTERLINEAR, rwTEXTUREADDRESSWRAP, 0.5f, 127.5f},
        {rwFILTERLINEAR, rwTEXTUREADDRESSWRAP, 0.125f, 63.75f},  // wraps to the white texel on the left
        {rwFILTERLINEAR, rwTEXTUREADDRESSCLAMP, 0.125f, 0},      // clamps to the black one
        {rwFILTERLINEAR, rwTEXTUREADDRESSMIRROR, 0.125f, 0},     // mirrors to black
        {rwFILTERMIPNEAREST, rwTEXTUREADDRESSWRAP, 0.375f, 0},
        {rwFILTERLINEARMIPNEAREST, rwTEXTUREADDRESSWRAP, 0.625f, 255},
        {rwFILTERMIPLINEAR, rwTEXTUREADDRESSWRAP, 0.375f, 63.75f},
        {rwFILTERLINEARMIPLINEAR, rwTEXTUREADDRESSWRAP, 0.5f, 127.5f},
        {rwFILTERNEAREST, rwTEXTUREADDRESSWRAP, -0.25f, 255},
        {rwFILTERNEAREST, rwTEXTUREADDRESSCLAMP, 7.0f, 255},
        {rwFILTERNEAREST, rwTEXTUREADDRESSWRAP, 1.0e30f, 0},  // far out, still a texel
    };
    for (const Case& k : cases) {
        const RwSoftwareTexture set{texture, k.filter, k.address, k.address};
        RwReal rgba[4];
        RwSoftwareSample(set, k.u, 0.5f, rgba);
        EXPECT_NEAR(rgba[0] * 255.0f, k.expected, 0.6f) << "filter " << k.filter << " address " << k.address
                                                         << " u " << k.u;
    }

    // Immediate mode takes the filter from the render state.
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Word(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, Word(rwTEXTUREADDRESSCLAMP));
    RwSoftwareVertex v[3] = {Screen(0, 0, 255), Screen(32, 0, 255), Screen(0, 32, 255)};
    v[0].u = 0;
    v[1].u = 1;
    v[2].u = 0;
    RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], texture);
    EXPECT_EQ(Pixel(2, 1)[0], 0);
    EXPECT_EQ(Pixel(20, 1)[0], 255);
    RwRasterDestroy(texture);
}

// The mip-map K lives on the texture: read from the dictionary when it holds
// one, set and read through the driver calls.
TEST_F(RasteriserTest, TexturesKeepTheirMipmapK) {
    rwwriter::TexDictionaryDesc desc;
    desc.textures.push_back(rwwriter::SolidTexture("brick", 2, 2, 200, 0, 0));
    desc.textures.back().mipmapK = -2.5f;
    desc.textures.push_back(rwwriter::SolidTexture("plain", 2, 2, 0, 200, 0));
    RwTexDictionary* dict = ReadChunk(rwwriter::WriteTexDictionary(desc), rwID_TEXDICTIONARY,
                                      [](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s); });
    ASSERT_NE(dict, nullptr);
    RwTexture* brick = RwTexDictionaryFindNamedTexture(dict, "brick");
    RwTexture* plain = RwTexDictionaryFindNamedTexture(dict, "plain");
    ASSERT_NE(brick, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(RpSkyTextureGetMipmapK(brick), -2.5f);
    EXPECT_EQ(RpSkyTextureGetMipmapK(plain), rpSKYDEFAULTMIPMAPK);
    EXPECT_TRUE(RpSkyTextureSetMipmapK(plain, 3.0f));
    EXPECT_EQ(RpSkyTextureGetMipmapK(plain), 3.0f);
    EXPECT_FALSE(RpSkyTextureSetMipmapK(nullptr, 1.0f));
    RwTexDictionaryDestroy(dict);

    // A K that is not a number is logged and left at the default.
    desc.textures.resize(1);
    desc.textures[0].mipmapK = std::nanf("");
    dict = ReadChunk(rwwriter::WriteTexDictionary(desc), rwID_TEXDICTIONARY,
                     [](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s); });
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(RpSkyTextureGetMipmapK(RwTexDictionaryFindNamedTexture(dict, "brick")), rpSKYDEFAULTMIPMAPK);
    EXPECT_TRUE(LogContains("mip-map K is not a number"));
    RwTexDictionaryDestroy(dict);
}

// Vertex colours by the geometry flags: white, prelit, lit by an ambient of
// 0.2 and one light (0.6, 0.4, 0.2) at the given facing term, modulated by a
// material of (255, 128, 255, 255).
TEST(SoftwareLighting, VertexColoursFollowTheFlags) {
    RpMaterial material{};
    material.color = RwRGBA{255, 128, 255, 128};
    material.surfaceProps = RwSurfaceProperties{1.0f, 1.0f, 1.0f};
    const RwRGBA prelit{100, 50, 0, 255};
    RwSoftwareLights lights{};
    lights.ambient = RwRGBAReal{0.2f, 0.2f, 0.2f, 1.0f};
    lights.count = 1;
    lights.direction[0] = RwV3d{0, 0, 1};
    lights.colour[0] = RwRGBAReal{0.6f, 0.4f, 0.2f, 1.0f};
    const RwV3d facing{0, 0, -1};                   // term 1
    const RwV3d away{0, 0, 1};                      // term max(0, -1) = 0
    const RwV3d slanted{0, std::sqrt(0.75f), -0.5f};  // term 0.5
    struct Case {
        const char* name;
        RwUInt32 flags;
        const RwRGBA* prelit;
        const RwV3d* normal;
        RwReal r, g, b, a;
    } cases[] = {
        {"plain", 0, nullptr, nullptr, 255, 255, 255, 255},
        {"prelit", rpGEOMETRYPRELIT, &prelit, nullptr, 100, 50, 0, 255},
        {"prelit flag without colours", rpGEOMETRYPRELIT, nullptr, nullptr, 255, 255, 255, 255},
        {"modulated", rpGEOMETRYMODULATEMATERIALCOLOR, nullptr, nullptr, 255, 128, 255, 128},
        {"prelit modulated", rpGEOMETRYPRELIT | rpGEOMETRYMODULATEMATERIALCOLOR, &prelit, nullptr, 100, 25.1f, 0,
         128},
        {"lit facing", rpGEOMETRYLIGHT, nullptr, &facing, 204, 153, 102, 255},
        {"lit away", rpGEOMETRYLIGHT, nullptr, &away, 51, 51, 51, 255},
        {"lit slanted", rpGEOMETRYLIGHT, nullptr, &slanted, 127.5f, 102, 76.5f, 255},
        {"lit without normal", rpGEOMETRYLIGHT, nullptr, nullptr, 51, 51, 51, 255},
        {"lit modulated", rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR, nullptr, &facing, 204, 76.8f, 102, 128},
        {"lit prelit", rpGEOMETRYLIGHT | rpGEOMETRYPRELIT, &prelit, &facing, 255, 203, 102, 255},
    };
    for (const Case& k : cases) {
        RwReal out[4];
        RwSoftwareVertexColour(k.flags, &material, k.prelit, k.normal, &lights, out);
        EXPECT_NEAR(out[0], k.r, 0.6f) << k.name;
        EXPECT_NEAR(out[1], k.g, 0.6f) << k.name;
        EXPECT_NEAR(out[2], k.b, 0.6f) << k.name;
        EXPECT_NEAR(out[3], k.a, 0.6f) << k.name;
    }
    // Lit geometry with no lights at all is black.
    RwReal out[4];
    RwSoftwareVertexColour(rpGEOMETRYLIGHT, &material, nullptr, &facing, nullptr, out);
    EXPECT_EQ(out[0], 0.0f);
}

// A lit atomic takes the ambient and directional lights of its world; the
// direction is the light frame's at-axis.
TEST_F(RasteriserTest, LitAtomicsTakeTheLightsOfTheirWorld) {
    rwwriter::MaterialDesc white;
    rwwriter::GeometryDesc g;
    g.vertices = {{-5, -5, 10}, {5, -5, 10}, {0, 5, 10}};
    g.triangles = {0, 1, 2, 0};
    g.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    g.flags = rpGEOMETRYLIGHT;
    g.materials.push_back(white);
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(g);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    const RwBBox box{RwV3d{100, 100, 100}, RwV3d{-100, -100, -100}};
    RpWorld* world = RpWorldCreate(&box);
    ASSERT_NE(world, nullptr);
    RpWorldAddClump(world, clump);

    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RpLight* point = RpLightCreate(rpLIGHTPOINT);  // left out of the drawing
    RwFrame* sunFrame = RwFrameCreate();
    RpLightSetFrame(sun, sunFrame);
    const RwRGBAReal dim{0.2f, 0.2f, 0.2f, 1.0f};
    const RwRGBAReal warm{0.6f, 0.4f, 0.2f, 1.0f};
    RpLightSetColor(ambient, &dim);
    RpLightSetColor(sun, &warm);
    RpWorldAddLight(world, ambient);
    RpWorldAddLight(world, sun);
    RpWorldAddLight(world, point);

    const RwV3d xAxis0{1, 0, 0};
    struct Case {
        RwReal degrees;  // the sun's frame turned about x
        RwUInt8 r;
    } cases[] = {{0, 204}, {60, 128}, {180, 51}};
    for (const Case& k : cases) {
        const RwV3d xAxis{1, 0, 0};
        RwFrameRotate(sunFrame, &xAxis, k.degrees, rwCOMBINEREPLACE);
        Clear();
        ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
        RpClumpRender(clump);
        RwCameraEndUpdate(camera);
        EXPECT_NEAR(Pixel(32, 32)[0], k.r, 1) << k.degrees;
    }
    // A selector may hand the atomic the driver's light block instead.
    const RpLight* slots[rpSKYLIGHTLISTSIZE] = {sun};
    RpSkyUploadLightBlock(nullptr, slots, nullptr);
    RwSoftwareSetAtomicLightsSelect([](RpAtomic*) { return RpSkyGetLightBlock(); });
    Clear();
    RwCameraBeginUpdate(camera);
    RpClumpRender(clump);
    RwCameraEndUpdate(camera);
    RwSoftwareSetAtomicLightsSelect(nullptr);
    EXPECT_EQ(Pixel(32, 32)[0], 0);  // the sun faces away now and the block has no ambient
    RwFrameRotate(sunFrame, &xAxis0, 0.0f, rwCOMBINEREPLACE);
    RpSkyUploadLightBlock(nullptr, slots, nullptr);
    RwSoftwareSetAtomicLightsSelect([](RpAtomic*) { return RpSkyGetLightBlock(); });
    Clear();
    RwCameraBeginUpdate(camera);
    RpClumpRender(clump);
    RwCameraEndUpdate(camera);
    RwSoftwareSetAtomicLightsSelect(nullptr);
    EXPECT_NEAR(Pixel(32, 32)[0], 153, 1);  // the sun alone: 0.6

    // Out of the world the same atomic is lit by the camera's world, here none: black.
    RpWorldRemoveClump(world, clump);
    Clear();
    RwCameraBeginUpdate(camera);
    RpClumpRender(clump);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(Pixel(32, 32)[0], 0);
    EXPECT_EQ(Pixel(32, 32)[3], 255);

    RpLightDestroy(ambient);
    RpLightDestroy(sun);
    RpLightDestroy(point);
    RwFrameDestroy(sunFrame);
    RpClumpDestroy(clump);
    RpWorldDestroy(world);
}

// Lit world sectors take their world's lights with the triangle's own normal.
TEST_F(RasteriserTest, LitWorldSectorsUseFaceNormals) {
    rwwriter::WorldDesc desc;
    desc.vertices = {{-20, -20, 10}, {20, -20, 10}, {20, 20, 10}, {-20, 20, 10}};
    // Wound so that (b - a) x (c - a) faces the camera (-z).
    desc.triangles = {{{0, 3, 2}, 0}, {{0, 2, 1}, 0}};
    desc.materials.resize(1);
    desc.materials[0].colour[1] = 0;
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    world->flags |= rpWORLDLIGHT | rpWORLDMODULATEMATERIALCOLOR;
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* sunFrame = RwFrameCreate();
    RpLightSetFrame(sun, sunFrame);
    const RwRGBAReal half{0.5f, 0.5f, 0.5f, 1.0f};
    RpLightSetColor(sun, &half);
    RpWorldAddLight(world, sun);
    RpWorldAddCamera(world, camera);

    RwDrawRecordEnable(true);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RpWorldRender(world);
    RwCameraEndUpdate(camera);
    RwDrawRecordEnable(false);
    EXPECT_NEAR(Pixel(32, 32)[0], 128, 1);
    ASSERT_GE(RwDrawRecordGetCount(), 3);
    EXPECT_EQ(RwDrawRecordGet(0)->kind, rwDRAWCAMERABEGIN);
    EXPECT_EQ(RwDrawRecordGet(0)->object, world);  // a pass is told by the world its camera is in
    EXPECT_EQ(Pixel(32, 32)[1], 0);  // modulated by the material's green of 0

    // A light flagged for atomics only does not light the world.
    RpLightSetFlags(sun, rpLIGHTLIGHTATOMICS);
    Clear();
    RwCameraBeginUpdate(camera);
    RpWorldRender(world);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(Pixel(32, 32)[0], 0);

    RpWorldRemoveCamera(world, camera);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpWorldDestroy(world);
}

TEST_F(RasteriserTest, CameraPlanesBoundTheViewAndTheGuardBand) {
    const RwV3d ahead{0, 0, 10};
    RwFrameTranslate(frame, &ahead, rwCOMBINEREPLACE);  // the camera now stands at z = 10
    RwCameraUpdatePlanes(camera);
    auto outside = [](const RwFrustumPlane* planes, RwV3d p) {
        int n = 0;
        for (int k = 0; k < rwCAMERAPLANES; ++k) {
            n += RwV3dDotProduct(&planes[k].plane.normal, &p) - planes[k].plane.distance > 0.0f;
        }
        return n;
    };
    const RwFrustumPlane* view = RwCameraGetFrustumPlanes(camera);
    const RwFrustumPlane* guard = RwCameraGetGuardPlanes(camera);
    EXPECT_EQ(outside(view, RwV3d{0, 0, 20}), 0);
    EXPECT_EQ(outside(view, RwV3d{0, 0, 10.5f}), 1);  // before the near plane
    EXPECT_EQ(outside(view, RwV3d{0, 0, 111}), 1);    // past the far plane
    EXPECT_EQ(outside(view, RwV3d{15, 0, 20}), 1);    // 1.5 view windows to the side
    EXPECT_EQ(outside(guard, RwV3d{15, 0, 20}), 0);   // but inside the guard band
    EXPECT_EQ(outside(guard, RwV3d{25, 0, 20}), 1);
    EXPECT_NEAR(view[0].plane.distance, -11.0f, 1e-4f);
    // The corner reaching furthest out: the near plane faces -z, so the box's inf.
    EXPECT_EQ(view[0].closestZ, 1);
    EXPECT_EQ(view[1].closestZ, 0);
}

// Services the renderer calls that draw nothing: each is kept and recorded.
TEST_F(RasteriserTest, DriverServicesAreKeptAndRecorded) {
    RwDrawRecordEnable(true);
    const RwUInt32 before = RwEngineGetRenderFrame();
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(RwEngineGetRenderFrame(), before + 1);
    RpSkyCameraRecord(camera);
    RpSkyTextureCacheFlush();
    RpSkySelectTrueTSClipper(true);
    RpSkySelectTrueTLClipper(false);
    EXPECT_TRUE(RpSkyGetTrueTSClipper());
    EXPECT_FALSE(RpSkyGetTrueTLClipper());
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    const RpLight* first[rpSKYLIGHTLISTSIZE] = {sun, nullptr, sun};
    RpSkyUploadLightBlock(ambient, first, nullptr);
    EXPECT_EQ(RpSkyGetLightBlock()->count, 2);
    EXPECT_EQ(RpSkyGetLightBlock()->ambient.red, 1.0f);
    RpSkyUploadLightBlock(nullptr, nullptr, nullptr);
    EXPECT_EQ(RpSkyGetLightBlock()->count, 0);
    RwDrawRecordPass(7, true, nullptr);
    RwDrawRecordPipeline(2, 46, nullptr);
    RwDrawRecordPass(7, false, nullptr);
    RwCameraEndUpdate(camera);

    struct Expect {
        RwDrawRecordKind kind;
        RwInt32 primType;
        RwInt32 count;
    } expected[] = {
        {rwDRAWCAMERABEGIN, 0, 0},
        {rwDRAWDRIVER, rwDRIVERCAMERARECORD, 0},
        {rwDRAWDRIVER, rwDRIVERTEXTURECACHEFLUSH, 0},
        {rwDRAWDRIVER, rwDRIVERTRUETSCLIPPER, 1},
        {rwDRAWDRIVER, rwDRIVERTRUETLCLIPPER, 0},
        {rwDRAWLIGHTUPLOAD, 1, 2},
        {rwDRAWLIGHTUPLOAD, 0, 0},
        {rwDRAWPASS, 7, 1},
        {rwDRAWPIPELINE, 2, 46},
        {rwDRAWPASS, 7, 0},
        {rwDRAWCAMERAEND, 0, 0},
    };
    ASSERT_EQ(RwDrawRecordGetCount(), static_cast<RwInt32>(std::size(expected)));
    EXPECT_EQ(RwDrawRecordGet(0)->object, nullptr);  // the camera is in no world
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        EXPECT_EQ(RwDrawRecordGet(i)->kind, expected[i].kind) << i;
        EXPECT_EQ(RwDrawRecordGet(i)->primType, expected[i].primType) << i;
        EXPECT_EQ(RwDrawRecordGet(i)->count, expected[i].count) << i;
    }

    // A kind mask keeps only what a test looks at.
    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWPASS));
    RwCameraBeginUpdate(camera);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, Word(1));
    RwDrawRecordPass(3, true, nullptr);
    RwCameraEndUpdate(camera);
    ASSERT_EQ(RwDrawRecordGetCount(), 1);
    EXPECT_EQ(RwDrawRecordGet(0)->primType, 3);
    RpLightDestroy(ambient);
    RpLightDestroy(sun);
}

// Flip 1 shows the frame at the vertical blank, flip 0 at once; under the
// virtual clock each is a sixtieth of a second, so time never stands still.
TEST_F(RasteriserTest, ShowRasterWaitsForTheVerticalBlankOnlyWhenAsked) {
    ASSERT_EQ(ClockSourceMode(), ClockMode::Virtual);
    const unsigned shown = GsPresentedFrames();
    const std::uint64_t start = ClockSourceNow();
    EXPECT_NE(RwCameraShowRaster(camera, nullptr, rwRASTERFLIPWAITVSYNC), nullptr);
    EXPECT_EQ(GsPresentedFrames(), shown + 1);
    const std::uint64_t afterWait = ClockSourceNow();
    EXPECT_GT(afterWait, start);
    EXPECT_NE(RwCameraShowRaster(camera, nullptr, 0), nullptr);
    EXPECT_EQ(GsPresentedFrames(), shown + 2);
    EXPECT_EQ(ClockSourceNow(), afterWait + kBusCyclesPerFrame);
    EXPECT_EQ(RwCameraShowRaster(nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(GsPresentedFrames(), shown + 2);

    // A camera with no raster to show still flips, so the loop keeps its pace.
    RwCamera* bare = RwCameraCreate();
    EXPECT_EQ(RwCameraShowRaster(bare, nullptr, rwRASTERFLIPWAITVSYNC), nullptr);
    EXPECT_EQ(GsPresentedFrames(), shown + 3);
    EXPECT_GT(ClockSourceNow(), afterWait);
    RwCameraDestroy(bare);
}

// Sectors are handed out by distance in the world's render order.
TEST_F(RasteriserTest, SectorWalksFollowTheWorldRenderOrder) {
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(GridWorld(8, 10.0f, 16)));
    ASSERT_NE(world, nullptr);
    const RwV3d back{0, 20, -60};
    RwFrameTranslate(frame, &back, rwCOMBINEREPLACE);
    RpWorldAddCamera(world, camera);
    static std::vector<RwReal> distances;
    static RwCamera* seenBy = nullptr;
    seenBy = camera;
    auto walk = [&](RwInt32 order) {
        distances.clear();
        RpWorldSetRenderOrder(world, order);
        RwCameraForAllSectorsInFrustum(
            camera,
            [](RpWorldSector* sector, void*) -> RpWorldSector* {
                const RwBBox& b = sector->boundingBox;
                const RwV3d c{(b.sup.x + b.inf.x) / 2, (b.sup.y + b.inf.y) / 2, (b.sup.z + b.inf.z) / 2};
                const RwV3d d = RwCameraWorldToCameraSpace(seenBy, &c);
                distances.push_back(RwV3dDotProduct(&d, &d));
                return sector;
            },
            nullptr);
        return distances;
    };
    const std::vector<RwReal> far = walk(rpWORLDRENDERBACK2FRONT);
    ASSERT_GT(far.size(), 2u);
    EXPECT_TRUE(std::is_sorted(far.rbegin(), far.rend()));
    const std::vector<RwReal> nearFirst = walk(rpWORLDRENDERFRONT2BACK);
    EXPECT_TRUE(std::is_sorted(nearFirst.begin(), nearFirst.end()));
    EXPECT_EQ(walk(rpWORLDRENDERNARENDERORDER).size(), far.size());
    RpWorldRemoveCamera(world, camera);
    RpWorldDestroy(world);
}

// A material's UV animation moves its texture coordinates by the key frames
// around the time reached; time wraps at the duration.
TEST(MaterialUVAnim, TimeAndUpdateGiveTheInterpolatedTransform) {
    RpMaterial* material = RpMaterialCreate();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(RpMaterialUVAnimGetTransform(material), nullptr);
    RpUVAnim* anim = RpUVAnimCreate("scroll", 2, 2.0f);
    anim->frames[0] = RpUVAnimKeyFrame{0.0f, 1, 1, 0, 0.0f, 0.0f, 0};
    anim->frames[1] = RpUVAnimKeyFrame{2.0f, 1, 1, 0, 1.0f, 0.5f, 0};
    ASSERT_TRUE(RpMaterialUVAnimSet(material, anim));
    RpUVAnimDestroy(anim);  // the material holds its own reference
    ASSERT_TRUE(RpMaterialUVAnimAddAnimTime(material, 0.5f));
    ASSERT_TRUE(RpMaterialUVAnimApplyUpdate(material));
    const RwReal* m = RpMaterialUVAnimGetTransform(material);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[2], 0.25f, 1e-6f);
    EXPECT_NEAR(m[5], 0.125f, 1e-6f);
    RpMaterialUVAnimAddAnimTime(material, 2.0f);  // 2.5 wraps to 0.5
    RpMaterialUVAnimApplyUpdate(material);
    EXPECT_NEAR(RpMaterialUVAnimGetTransform(material)[2], 0.25f, 1e-6f);
    EXPECT_FALSE(RpMaterialUVAnimAddAnimTime(material, std::nanf("")));
    EXPECT_FALSE(RpMaterialUVAnimAddAnimTime(nullptr, 1.0f));
    RpMaterialDestroy(material);
}

TEST_F(RasteriserTest, OnlyLinearFogIsAcceptedAndItFollowsCameraDepth) {
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGTYPE, Word(rwFOGTYPELINEAR)));
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATEFOGTYPE, Word(rwFOGTYPEEXPONENTIAL)));
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEFOGTYPE), static_cast<std::uintptr_t>(rwFOGTYPELINEAR));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGCOLOR, Word(0xFF8040C0u)));
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEFOGCOLOR), 0xFF8040C0u);
    RwCameraSetFogDistance(camera, 50.0f);
    auto wall = [this](RwReal z) {
        Clear();
        RwSoftwareDrawCameraTriangle(camera, At(-z, -z, z), At(z, -z, z), At(0, z, z), kNoTexture);
        const RwUInt8* p = Pixel(32, 32);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Off: a white wall stays white however far.
    EXPECT_EQ(wall(90.0f), (std::vector<int>{255, 255, 255, 255}));
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGENABLE, Word(1)));
    struct Case {
        RwReal z;
        RwReal clear;  // of the wall's own colour
    };
    for (const Case& c : {Case{20.0f, 1.0f}, Case{50.0f, 1.0f}, Case{75.0f, 0.5f}, Case{90.0f, 0.2f}}) {
        const std::vector<int> p = wall(c.z);
        EXPECT_NEAR(p[0], 255.0f * c.clear + 0x80 * (1.0f - c.clear), 1.0f) << c.z;
        EXPECT_NEAR(p[1], 255.0f * c.clear + 0x40 * (1.0f - c.clear), 1.0f) << c.z;
        EXPECT_NEAR(p[2], 255.0f * c.clear + 0xC0 * (1.0f - c.clear), 1.0f) << c.z;
        EXPECT_EQ(p[3], 255) << "alpha is the wall's";
    }
    // Along a receding floor the fog grows pixel by pixel with depth (fog
    // from 2 to a far plane of 30).
    RwCameraSetFogDistance(camera, 2.0f);
    RwCameraSetFarClipPlane(camera, 30.0f);
    Clear();
    RwSoftwareDrawCameraTriangle(camera, At(-40, -1, 2), At(40, -1, 2), At(0, -1, 99), kNoTexture);
    int rows = 0;
    for (int y = 33; y < 64; ++y) {
        const RwReal z = 32.0f / (y + 0.5f - 32.0f);
        if (z < 2.0f) continue;
        const RwReal clear = std::clamp((30.0f - z) / 28.0f, 0.0f, 1.0f);
        EXPECT_NEAR(Pixel(32, y)[1], 255.0f * clear + 0x40 * (1.0f - clear), 2.0f) << "row " << y;
        ++rows;
    }
    EXPECT_GE(rows, 12);
    // Screen-space drawing (depth 1) takes no fog.
    Clear();
    RwSoftwareDrawTriangle(camera, Screen(0, 0, 200), Screen(16, 0, 200), Screen(0, 16, 200), nullptr);
    EXPECT_EQ(Pixel(2, 2)[0], 200);
}

// A geometry drawn at a matrix of its own, tinted, with a material filter:
// how batches and part masks hand their instances to the renderer.
TEST_F(RasteriserTest, GeometriesDrawAtAGivenMatrixWithTintAndFilter) {
    rwwriter::MaterialDesc kept;
    rwwriter::MaterialDesc skipped;
    skipped.colour[0] = 1;  // tells the two apart
    rwwriter::GeometryDesc g;
    g.vertices = {{-3, -3, 0}, {3, -3, 0}, {0, 3, 0}, {-3, -3, 1}, {3, -3, 1}, {0, 3, 1}};
    g.triangles = {0, 1, 2, 0, 3, 4, 5, 1};
    g.materials = {kept, skipped};
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(g);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    RpAtomic* atomic = clump->atomicFirst;
    RwMatrix place{};
    RwMatrixSetIdentity(&place);
    place.pos = RwV3d{0, 0, 20};
    const RwReal tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    RwSoftwareGeometryDraw draw{};
    draw.geometry = RpAtomicGetGeometry(atomic);
    draw.world = &place;
    draw.tint = tint;
    draw.filter = [](const RpMaterial* m, void*) { return m->color.red != 1; };
    draw.record = atomic;
    RwDrawRecordEnable(true);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RwSoftwareRenderGeometry(draw);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(Pixel(32, 32)[0], 255);
    EXPECT_NEAR(Pixel(32, 32)[1], 128, 1);
    EXPECT_NEAR(Pixel(32, 32)[2], 64, 1);
    EXPECT_NEAR(Depth(32, 32), 20.0f, 1e-3f);  // the filtered triangle behind it at 21 never drew
    bool recorded = false;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        recorded = recorded || (RwDrawRecordGet(i)->kind == rwDRAWATOMIC && RwDrawRecordGet(i)->object == atomic);
    }
    EXPECT_TRUE(recorded);
    // Without the filter the farther triangle is drawn too: with the depth
    // test off it lands last, on top.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(0));
    draw.filter = nullptr;
    Clear();
    RwCameraBeginUpdate(camera);
    RwSoftwareRenderGeometry(draw);
    RwCameraEndUpdate(camera);
    EXPECT_NEAR(Depth(32, 32), 21.0f, 1e-3f);
    RpClumpDestroy(clump);
}

TEST(SoftwareLighting, TheEntityLightPacketGivesAmbientAndFourSlots) {
    RwReal packet[rwSOFTWARELIGHTPACKETQUADWORDS][4] = {
        {0.1f, 0.2f, 0.3f, 1.0f},  // ambient
        {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0, 0, 0, 0}, {0, 0, 0, 0},  // slots 0..3
        {0.0f, 0.0f, 2.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}, {1, 0, 0, 0}, {1, 0, 0, 0},  // their at-axes
    };
    RwSoftwareLights lights{};
    RwSoftwareLightsFromPacket(&lights, packet);
    EXPECT_EQ(lights.ambient.green, 0.2f);
    ASSERT_EQ(lights.count, 2);  // the black slots light nothing
    EXPECT_EQ(lights.direction[0].z, 1.0f);
    EXPECT_EQ(lights.direction[1].y, -1.0f);
    EXPECT_EQ(lights.colour[1].green, 1.0f);
    RwSoftwareLightsFromPacket(&lights, nullptr);
    EXPECT_EQ(lights.count, 0);
}

TEST(RasterFormat, DepthGivesTheFormatWithItsAlpha) {
    RwRaster* texture = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE);
    RwRaster* shallow = RwRasterCreate(4, 4, 16, rwRASTERTYPETEXTURE);
    RwRaster* z = RwRasterCreate(4, 4, 32, rwRASTERTYPEZBUFFER);
    EXPECT_EQ(RwRasterGetFormat(texture), rwRASTERFORMAT8888);
    EXPECT_EQ(RwRasterGetFormat(shallow), rwRASTERFORMAT1555);
    EXPECT_EQ(RwRasterGetFormat(z), rwRASTERFORMAT32);
    EXPECT_EQ(RwRasterGetFormat(nullptr), rwRASTERFORMATDEFAULT);
    RwRasterDestroy(texture);
    RwRasterDestroy(shallow);
    RwRasterDestroy(z);
}

// One material of a sector at a time, in a colour given for it: how the
// texture-sorted drawing sends its meshes.
TEST_F(RasteriserTest, SectorsDrawOneMaterialInAGivenColour) {
    rwwriter::WorldDesc desc;
    desc.vertices = {{-20, -20, 10}, {0, -20, 10}, {0, 20, 10}, {-20, 20, 10}, {20, -20, 10}, {20, 20, 10}};
    desc.triangles = {{{0, 3, 2}, 0}, {{0, 2, 1}, 0}, {{1, 2, 5}, 1}, {{1, 5, 4}, 1}};
    desc.materials.resize(2);
    desc.materials[1].colour[0] = 10;
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    RpWorldAddCamera(world, camera);
    RwDrawRecordEnable(true);
    const RwRGBA green{0, 255, 0, 255};
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RwInt32 triangles = 0;
    for (RwInt32 s = 0; s < world->numWorldSectors; ++s) {
        RwSoftwareRenderWorldSectorMaterial(world->sectors[s], 1, &green);
    }
    RwCameraEndUpdate(camera);
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        if (RwDrawRecordGet(i)->kind == rwDRAWWORLDSECTOR) triangles += RwDrawRecordGet(i)->count;
    }
    EXPECT_EQ(triangles, 2);
    // Camera x runs to the screen's left: the material-1 quad (x > 0) is on the left half.
    EXPECT_EQ(Pixel(16, 32)[1], 255);
    EXPECT_EQ(Pixel(16, 32)[0], 0);
    EXPECT_EQ(Pixel(48, 32)[1], 0);
    // Without a colour, and a world that does not modulate, the material colour is not used.
    Clear();
    RwCameraBeginUpdate(camera);
    for (RwInt32 s = 0; s < world->numWorldSectors; ++s) {
        RwSoftwareRenderWorldSectorMaterial(world->sectors[s], 1, nullptr);
    }
    RwCameraEndUpdate(camera);
    EXPECT_EQ(Pixel(16, 32)[0], 255);
    EXPECT_EQ(Pixel(48, 32)[0], 0);
    RpWorldRemoveCamera(world, camera);
    RpWorldDestroy(world);
}

// Materials name their UV animation in the current dictionary; after an
// update the renderer draws their texture coordinates moved by it.
class UVAnimatedMaterialTest : public RasteriserTest {
protected:
    void AttachPlugins() override { ASSERT_TRUE(RpUVAnimPluginAttach()); }
};

TEST_F(UVAnimatedMaterialTest, MaterialsPlayTheAnimationTheyName) {
    RtDictSchema* schema = RpUVAnimGetDictSchema();
    const std::vector<rwwriter::UvAnimDesc> anims = {{"scroll", 2.0f, {{0, 1, 1, 0, 0, 0}, {2, 1, 1, 0, 1, 0}}}};
    rwwriter::ChunkWriter out;
    rwwriter::WriteUvAnimDictionary(out, anims);
    RtDict* dict = ReadChunk(out.Take(), rwID_UVANIMDICT, [schema](RwStream* st, RwUInt32 length) {
        return RtDictSchemaStreamReadDict(schema, st, length);
    });
    ASSERT_NE(dict, nullptr);
    RtDictSchemaSetCurrentDict(schema, dict);

    // A black and white texture across a quad facing the camera, u from 0 to 0.5.
    rwwriter::TexDictionaryDesc textures;
    textures.textures.push_back(rwwriter::SolidTexture("halves", 2, 1, 0, 0, 0));
    textures.textures[0].pixels = {0, 0, 0, 255, 255, 255, 255, 255};
    textures.textures[0].filterAddressing = 0x1101;  // nearest, wrap
    RwTexDictionary* txd = ReadChunk(rwwriter::WriteTexDictionary(textures), rwID_TEXDICTIONARY,
                                     [](RwStream* st, RwUInt32) { return RwTexDictionaryStreamRead(st); });
    ASSERT_NE(txd, nullptr);
    RwTexDictionarySetCurrent(txd);
    rwwriter::MaterialDesc moving;
    moving.texture = "halves";
    moving.filterAddressing = 0x1101;
    moving.effects = rpMATFXEFFECTUVTRANSFORM;
    moving.uvAnims = {"scroll"};
    rwwriter::MaterialDesc lost = moving;
    lost.uvAnims = {"nowhere"};
    rwwriter::GeometryDesc g;
    g.vertices = {{-30, -30, 10}, {30, -30, 10}, {30, 30, 10}, {-30, 30, 10}};
    g.triangles = {0, 1, 2, 0, 0, 2, 3, 0};
    g.texCoords = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    g.materials = {moving, lost};
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(g);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* st, RwUInt32 length) { return RpClumpStreamRead(st, length); });
    ASSERT_NE(clump, nullptr);
    EXPECT_TRUE(LogContains("\"nowhere\" is in no current dictionary"));
    RpGeometry* geometry = RpAtomicGetGeometry(clump->atomicFirst);
    RpMaterial* material = RpGeometryGetMaterial(geometry, 0);
    ASSERT_NE(material->uvAnim.anim, nullptr);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 1)->uvAnim.anim, nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTUVTRANSFORM);

    auto draw = [&] {
        Clear();
        RwCameraBeginUpdate(camera);
        RpClumpRender(clump);
        RwCameraEndUpdate(camera);
    };
    // Screen x runs against camera x: u = 0.05 (black) is drawn on the right.
    draw();
    EXPECT_EQ(Pixel(60, 32)[0], 0);
    // Half way through, u is offset by 0.5: the white texel.
    RpMaterialUVAnimAddAnimTime(material, 1.0f);
    RpMaterialUVAnimApplyUpdate(material);
    draw();
    EXPECT_EQ(Pixel(60, 32)[0], 255);
    RpClumpDestroy(clump);
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(txd);
    RtDictSchemaSetCurrentDict(schema, nullptr);
    RtDictDestroy(dict);
}

// Triangles from bad data (not numbers, infinities, huge or flat ones) draw
// nothing wrong and never reach outside the rasters.
TEST_F(RasteriserTest, ExtremeTrianglesAreHandledSafely) {
    const RwReal nan = std::nanf("");
    const RwReal inf = HUGE_VALF;
    const RwSoftwareCameraVertex cases[][3] = {
        {At(nan, 0, 5), At(1, 0, 5), At(0, 1, 5)},
        {At(inf, 0, 5), At(1, 0, 5), At(0, 1, 5)},
        {At(-1e30f, -1e30f, 5), At(1e30f, -1e30f, 5), At(0, 1e30f, 5)},
        {At(-1e6f, -1e6f, 1.0001f), At(1e6f, -1e6f, 1.0001f), At(0, 1e6f, 99)},
        {At(0, 0, 5), At(1, 1, 5), At(2, 2, 5)},        // flat
        {At(0, 0, -5), At(1, 0, -5), At(0, 1, -1e30f)},  // all behind
        {At(0, 0, 1), At(0, 0, 1), At(0, 0, 1)},          // a point on the near plane
    };
    for (const auto& t : cases) {
        RwSoftwareDrawCameraTriangle(camera, t[0], t[1], t[2], kNoTexture);
    }
    const RwSoftwareVertex screen[][3] = {
        {Screen(nan, 0), Screen(10, 0), Screen(0, 10)},
        {Screen(-1e7f, 0), Screen(1e7f, 0), Screen(0, 10)},
        {Screen(-5e5f, -5e5f), Screen(5e5f, -5e5f), Screen(0, 5e5f)},
    };
    for (const auto& t : screen) {
        RwSoftwareDrawTriangle(camera, t[0], t[1], t[2], nullptr);
    }
    // The huge screen triangle that fits the limit covers the raster.
    EXPECT_EQ(Pixel(0, 63)[0], 10);
    EXPECT_EQ(Pixel(63, 0)[0], 10);
    // A triangle naming a vertex past the geometry's array is skipped.
    RpGeometry* g = RpGeometryCreate(3, 2, 0);
    ASSERT_NE(g, nullptr);
    g->vertices[0] = RwV3d{-5, -5, 10};
    g->vertices[1] = RwV3d{5, -5, 10};
    g->vertices[2] = RwV3d{0, 5, 10};
    g->triangles[0] = RpTriangle{{0, 1, 7}, 0};
    g->triangles[1] = RpTriangle{{0, 1, 2}, 0};
    RwMatrix identity{};
    RwMatrixSetIdentity(&identity);
    RwSoftwareGeometryDraw draw{};
    draw.geometry = g;
    draw.world = &identity;
    Clear();
    RwCameraBeginUpdate(camera);
    RwSoftwareRenderGeometry(draw);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(Pixel(32, 32)[0], 255);  // the good triangle is drawn
    RpGeometryDestroy(g);

    // A camera with no raster draws nothing and does not fail.
    RwCamera* bare = RwCameraCreate();
    RwSoftwareDrawCameraTriangle(bare, At(-1, -1, 5), At(1, -1, 5), At(0, 1, 5), kNoTexture);
    RwSoftwareDrawTriangle(bare, Screen(0, 0), Screen(10, 0), Screen(0, 10), nullptr);
    RwSoftwareDrawTriangle(nullptr, Screen(0, 0), Screen(10, 0), Screen(0, 10), nullptr);
    RwCameraDestroy(bare);
}

// Two triangles of a quad whose shared edge passes through the near plane
// are cut at the same point: one coat, no gap along the edge.
TEST_F(RasteriserTest, TrianglesCutAtTheNearPlaneStillShareTheirEdge) {
    Additive();
    auto c = [](RwReal x, RwReal y, RwReal z) { return At(x, y, z, 10, 10, 10); };
    const RwSoftwareCameraVertex q0 = c(-3, -1, 6), q1 = c(3, -1, 6), q2 = c(3, 1.2f, -2), q3 = c(-3, 1.2f, -2);
    RwSoftwareDrawCameraTriangle(camera, q0, q1, q2, kNoTexture);
    RwSoftwareDrawCameraTriangle(camera, q2, q3, q0, kNoTexture);
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < 64; ++x) {
            ASSERT_LE(Pixel(x, y)[0], 10) << x << "," << y;
            if (Pixel(x, y)[0] == 10) {
                if (first < 0) first = x;
                last = x;
                ++lit;
            }
        }
        for (int x = first; first >= 0 && x <= last; ++x) {
            ASSERT_EQ(Pixel(x, y)[0], 10) << "gap at " << x << "," << y;
        }
    }
    EXPECT_GT(lit, 300);
}

TEST_F(UVAnimatedMaterialTest, AMaterialChunkClaimingTooManySlotsIsRefused) {
    rwwriter::MaterialDesc bad;
    bad.plugins.push_back(rwwriter::PluginChunk{0x135, {9, 0, 0, 0}});
    rwwriter::GeometryDesc g = rwwriter::BoxGeometry(1.0f, bad);
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(g);
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    EXPECT_EQ(ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                        [](RwStream* st, RwUInt32 length) { return RpClumpStreamRead(st, length); }),
              nullptr);
    EXPECT_TRUE(LogContains("material UV animation: 9 slots"));
}

// Sector triangles go in runs; a run wholly outside the view is skipped
// before its corners are transformed, but one that reaches the screen's
// edge pixels by a fraction still draws them, and the draw record still
// counts every triangle the sector was asked to draw.
TEST_F(RasteriserTest, SectorRunsOutsideTheViewAreSkippedAndTheEdgesStillDrawn) {
    rwwriter::WorldDesc desc;
    desc.maxTrianglesPerSector = 1000;
    desc.materials.resize(1);
    // At depth 10 the screen spans camera x and y from 10 (column and row 0)
    // to -10; pixel centres 0.5 in lie at 9.84375.
    const auto add = [&desc](RwV3d a, RwV3d b, RwV3d c) {
        const auto n = static_cast<RwUInt16>(desc.vertices.size());
        desc.vertices.insert(desc.vertices.end(), {a, b, c});
        desc.triangles.push_back({{n, static_cast<RwUInt16>(n + 1), static_cast<RwUInt16>(n + 2)}, 0});
    };
    // A first run wholly to the side of the view, then one whose single
    // triangle just covers column 0's centres, then one just covering row 0's.
    for (int i = 0; i < rwSOFTWARESECTORRUN; ++i) add({30, -5, 10}, {40, -5, 10}, {35, 5, 10});
    add({9.83f, -10, 10}, {9.83f, 10, 10}, {12, 0, 10});
    for (int i = 1; i < rwSOFTWARESECTORRUN; ++i) add({30, 30, 10}, {40, 30, 10}, {35, 40, 10});
    add({-10, 9.83f, 10}, {10, 9.83f, 10}, {0, 12, 10});
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->numWorldSectors, 1);
    RpWorldAddCamera(world, camera);
    RwDrawRecordEnable(true);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RwSoftwareRenderWorldSector(world->sectors[0]);
    RwCameraEndUpdate(camera);
    RwDrawRecordEnable(false);
    RwInt32 recorded = 0;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        if (RwDrawRecordGet(i)->kind == rwDRAWWORLDSECTOR) recorded += RwDrawRecordGet(i)->count;
    }
    EXPECT_EQ(recorded, 2 * rwSOFTWARESECTORRUN + 1);
    EXPECT_EQ(Pixel(0, 32)[0], 255) << "column 0";
    EXPECT_EQ(Pixel(1, 32)[0], 0);
    EXPECT_EQ(Pixel(32, 0)[0], 255) << "row 0";
    EXPECT_EQ(Pixel(32, 1)[0], 0);
    EXPECT_EQ(Pixel(32, 32)[0], 0);
    RpWorldRemoveCamera(world, camera);
    RpWorldDestroy(world);
}

// The span loops' accesses are not checked one by one under the address
// sanitizer: a span whose colour row, depth row or texture reaches outside
// its buffer must still stop the program, as a checked access would.
TEST_F(RasteriserTest, ASpanReachingOutsideItsBuffersStopsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RwSoftwareVertex v[3] = {Screen(0, 0, 255), Screen(64, 0, 255), Screen(0, 64, 255)};
    const char* const fault = "outside its buffer|heap-buffer-overflow";
    // The colour buffer holds half its rows.
    EXPECT_DEATH(
        {
            raster->pixels = static_cast<RwUInt8*>(std::malloc(static_cast<std::size_t>(raster->stride) * 32));
            RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], nullptr);
        },
        fault);
    // So does the depth buffer.
    EXPECT_DEATH(
        {
            RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(1));
            zRaster->pixels = static_cast<RwUInt8*>(std::malloc(static_cast<std::size_t>(zRaster->stride) * 32));
            RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], nullptr);
        },
        fault);
    // A texture whose texels were freed.
    RwRaster* texture = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE);
    EXPECT_DEATH(
        {
            RwFree(texture->pixels);
            RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Word(rwFILTERNEAREST));
            RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], texture);
        },
        "outside its buffer|heap-use-after-free");
    RwRasterDestroy(texture);
#else
    GTEST_SKIP() << "only the address sanitizer's build leaves the span loops unchecked";
#endif
}
