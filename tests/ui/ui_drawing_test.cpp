/*
 * Checks the 2D drawing path from single vertices up to whole components. The quad and batch tests
 * need no engine: they read the built vertices directly, converting back to layout units with
 * UiVertexX and UiVertexY. The context and component tests run inside a camera update with the
 * draw recorder on, and judge the code by the render states and primitives it sent. Setup traffic
 * is drained with Taken, so each count covers only the calls made since the previous drain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "support/rw_engine_fixture.h"
#include "ui/ui_component.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_image_file.h"
#include "ui/ui_quad.h"
#include "ui/ui_sprite_batch.h"

namespace {

// Layout x runs 0 to 640 and is scaled by 0.8 to the 512 pixel screen, while y is passed through
// unchanged. The colour holds alpha in its top byte and red in its lowest: 0x80402010 gives a 128,
// b 64, g 32, r 16.
TEST(UiQuad, SixVerticesInTheTriangleOrderWithScaledX) {
    cUiQuad quad;
    quad.build(sUiRect{0, 0, 640, 480}, sUiRect{0.1f, 0.2f, 0.3f, 0.4f}, 0x80402010u, 1.0f, kUiRecipZ);
    const RwIm2DVertex* v = quad.vertices();
    // (x0,y0) (x0,y1) (x1,y0) (x0,y1) (x1,y1) (x1,y0), screen x 0..512.
    const float xs[6] = {0, 0, 512, 0, 512, 512};
    const float ys[6] = {0, 480, 0, 480, 480, 0};
    const float us[6] = {0.1f, 0.1f, 0.3f, 0.1f, 0.3f, 0.3f};
    const float vs[6] = {0.2f, 0.4f, 0.2f, 0.4f, 0.4f, 0.2f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
        EXPECT_EQ(v[i].recipZ, kUiRecipZ);
        EXPECT_EQ(v[i].r, 16);
        EXPECT_EQ(v[i].g, 32);
        EXPECT_EQ(v[i].b, 64);
        EXPECT_EQ(v[i].a, 128);
    }
    // UiVertexX undoes the 0.8 scale, so the stored 512 reads back as 640.
    EXPECT_FLOAT_EQ(UiVertexX(v[2]), 640.0f);
}

// moveTo takes an absolute position and shifts the vertices by its difference from the stored
// origin. For the 10 by 20 quad, moving to (100, 50) puts the far corner, vertex 4, at (110, 70);
// moving on to (90, 60) shifts everything by (-10, +10).
TEST(UiQuad, MovesRelativeToItsOriginAndParksOffScreen) {
    cUiQuad quad;
    quad.build(sUiRect{0, 0, 10, 20}, sUiRect{}, 0xFFFFFFFFu, 1.0f, kUiRecipZ);
    quad.moveTo(100, 50);
    EXPECT_FLOAT_EQ(UiVertexX(quad.vertices()[4]), 110.0f);
    EXPECT_FLOAT_EQ(UiVertexY(quad.vertices()[4]), 70.0f);
    quad.moveTo(100, 50);  // again: nothing moves
    EXPECT_FLOAT_EQ(UiVertexX(quad.vertices()[4]), 110.0f);
    EXPECT_FLOAT_EQ(UiVertexY(quad.vertices()[4]), 70.0f);
    quad.moveTo(90, 60);
    EXPECT_FLOAT_EQ(UiVertexX(quad.vertices()[0]), 90.0f);
    EXPECT_FLOAT_EQ(UiVertexY(quad.vertices()[0]), 60.0f);
    quad.setColour(0x11223344u);
    EXPECT_EQ(quad.vertices()[5].r, 0x44);
    EXPECT_EQ(quad.vertices()[5].a, 0x11);
    quad.park();
    // Parking overwrites the position, depth and alpha of all six vertices, so the quad neither
    // covers the screen nor adds colour.
    for (const RwIm2DVertex& v : std::vector<RwIm2DVertex>(quad.vertices(), quad.vertices() + 6)) {
        EXPECT_FLOAT_EQ(UiVertexX(v), -1000.0f);
        EXPECT_EQ(v.y, -1000.0f);
        EXPECT_EQ(v.z, 1.0f);
        EXPECT_EQ(v.a, 0.0f);
    }
    EXPECT_EQ(quad.originX(), 90.0f) << "parking keeps the origin";
    quad.clearOrigin();
    EXPECT_EQ(quad.originX(), 0.0f);
}

TEST(UiSpriteBatch, GrowsByDoublingFromSixAndClearsToNothing) {
    cUiSpriteBatch batch;
    // A quad takes six vertices. The third needs 18 and doubles 12 to 24, the fourth fills 24
    // exactly without growing, and the fifth needs 30 and doubles to 48.
    const int capacities[] = {6, 12, 24, 24, 48};
    for (int i = 0; i < 5; ++i) {
        batch.addQuad(sUiRect{float(i), 0, float(i) + 1, 1}, sUiRect{}, 0xFFFFFFFFu, 1.0f, kUiRecipZ);
        EXPECT_EQ(batch.capacity(), capacities[i]) << "after quad " << i + 1;
        EXPECT_EQ(batch.count(), 6 * (i + 1));
    }
    // The copies on growth kept the earlier quads.
    EXPECT_FLOAT_EQ(UiVertexX(batch.vertices()[6 * 2]), 2.0f);
    // The batch keeps one origin for all its quads, so repeating the move adds nothing: quad 2
    // starts at x 2 and ends at 12, not 22.
    batch.moveTo(10, 5);
    batch.moveTo(10, 5);
    EXPECT_FLOAT_EQ(UiVertexX(batch.vertices()[6 * 2]), 12.0f);
    // Vertex 13 is quad 2's lower left corner, whose y of 1 moves down by 5.
    EXPECT_FLOAT_EQ(UiVertexY(batch.vertices()[6 * 2 + 1]), 6.0f);
    batch.clear();
    EXPECT_EQ(batch.count(), 0);
    // Clearing gives up the storage as well as the count, and puts the origin back to zero so that
    // later quads are not moved by a stale offset.
    EXPECT_EQ(batch.capacity(), 0);
    EXPECT_EQ(batch.vertices(), nullptr);
    EXPECT_EQ(batch.originX(), 0.0f);
    cUiSpriteBatch sized(30);
    // A size given to the constructor is used as it is, not rounded to a doubling step, and a
    // first quad that fits leaves it alone.
    EXPECT_EQ(sized.capacity(), 30);
    sized.addQuad(sUiRect{0, 0, 1, 1}, sUiRect{}, 0, 1.0f, kUiRecipZ);
    EXPECT_EQ(sized.capacity(), 30);
}

TEST(UiSpriteBatch, StopsGrowingAtItsLimitAndDropsFurtherQuads) {
    cUiSpriteBatch batch;
    // Reserving the limit up front fills the batch without any growth on the way. The three extra
    // quads must then be dropped whole, leaving the count a multiple of six.
    batch.reserve(cUiSpriteBatch::kMaxVertices);
    const int quads = cUiSpriteBatch::kMaxVertices / 6;
    for (int i = 0; i < quads + 3; ++i) batch.addQuad(sUiRect{0, 0, 1, 1}, sUiRect{}, 0, 1.0f, kUiRecipZ);
    EXPECT_EQ(batch.count(), quads * 6);
    EXPECT_EQ(batch.capacity(), cUiSpriteBatch::kMaxVertices);
}

// Fixture for code that draws: it opens a camera update, creates two textures to switch between,
// and records immediate-mode primitives and render state changes in one list, which keeps their
// order relative to each other.
class UiDrawTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        RwRenderStateReset();
        texture = RwRasterCreate(128, 64, 32, rwRASTERTYPETEXTURE);
        ASSERT_NE(texture, nullptr);
        other = RwRasterCreate(16, 16, 32, rwRASTERTYPETEXTURE);
        ASSERT_NE(other, nullptr);
        RwCameraBeginUpdate(cam.camera);
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D) | RwDrawRecordKindBit(rwDRAWRENDERSTATE));
        RwDrawRecordEnable(true);
    }
    void TearDown() override {
        // Recording stops and its filter is reset before the camera update ends, and the rasters
        // are destroyed only after the update that may have drawn with them.
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        RwDrawRecordClear();
        RwCameraEndUpdate(cam.camera);
        RwRenderStateReset();
        RwRasterDestroy(other);
        RwRasterDestroy(texture);
        cam.Destroy();
        RwEngineTest::TearDown();
    }
    // The records since the last call, then cleared.
    std::vector<RwDrawRecord> Taken() {
        std::vector<RwDrawRecord> out;
        // Records are copied by value because the clear below discards the recorder's own.
        for (int i = 0; i < RwDrawRecordGetCount(); ++i) out.push_back(*RwDrawRecordGet(i));
        RwDrawRecordClear();
        return out;
    }
    static int StateSets(const std::vector<RwDrawRecord>& records, RwRenderState state) {
        int n = 0;
        // In a render state record, primType holds the state's number rather than a primitive
        // type, so the kind has to be checked first.
        for (const RwDrawRecord& r : records) n += r.kind == rwDRAWRENDERSTATE && r.primType == state;
        return n;
    }
    static int Primitives(const std::vector<RwDrawRecord>& records) {
        int n = 0;
        for (const RwDrawRecord& r : records) n += r.kind == rwDRAWIM2D;
        return n;
    }

    TestCamera cam;
    RwRaster* texture = nullptr;
    RwRaster* other = nullptr;
};

TEST_F(UiDrawTest, BeginSendsItsNineStatesInOrderAndBuildsTheDim) {
    cUiDrawContext context;
    context.begin();
    const std::vector<RwDrawRecord> records = Taken();
    const std::vector<int> expected = {rwRENDERSTATESHADEMODE,         rwRENDERSTATETEXTUREFILTER,
                                       rwRENDERSTATESRCBLEND,          rwRENDERSTATEDESTBLEND,
                                       rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZTESTENABLE,
                                       rwRENDERSTATEZWRITEENABLE,      rwRENDERSTATECULLMODE,
                                       rwRENDERSTATEFOGENABLE};
    std::vector<int> states;
    for (const RwDrawRecord& r : records) states.push_back(r.primType);
    // Comparing the whole list also proves that begin sends nothing else, neither a raster nor a
    // primitive.
    EXPECT_EQ(states, expected);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTUREFILTER), std::uintptr_t{rwFILTERNEAREST});
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEZTESTENABLE), 0u);

    // The dim covers (0, 0)-(640, 576) untextured in 0xA0000000.
    const RwIm2DVertex* v = context.dimQuad().vertices();
    EXPECT_FLOAT_EQ(UiVertexX(v[4]), 640.0f);
    EXPECT_FLOAT_EQ(v[4].y, 576.0f);
    EXPECT_EQ(v[0].a, 0xA0);
    EXPECT_EQ(v[0].r, 0);
    EXPECT_EQ(v[4].u, 0.0f);
    // A texture is set first so that drawDim has something to switch away from; with no raster
    // current, the change to null might not be sent and the count of one would prove nothing.
    context.setRaster(texture);
    Taken();
    context.drawDim(cUiDrawContext::kDimColour);
    const std::vector<RwDrawRecord> dim = Taken();
    EXPECT_EQ(StateSets(dim, rwRENDERSTATETEXTURERASTER), 1);
    ASSERT_EQ(Primitives(dim), 1);
    EXPECT_EQ(dim.back().object, nullptr) << "drawn without a texture";
    EXPECT_EQ(context.raster(), nullptr);
}

TEST_F(UiDrawTest, RasterAndFilterAreSentOnlyWhenTheyChange) {
    cUiDrawContext context;
    context.begin();
    Taken();
    // The rows run in sequence, each starting from the filter the previous one left. The first
    // expects no send because begin already chose nearest for filter 0; 7 stands for a value other
    // than 0 and 1 and gives no filtering.
    const struct {
        int filter;
        bool sent;
        std::uintptr_t value;
    } filters[] = {{0, false, rwFILTERNEAREST},
                   {1, true, rwFILTERLINEAR},
                   {1, false, rwFILTERLINEAR},
                   {7, true, rwFILTERNAFILTERMODE},
                   {0, true, rwFILTERNEAREST}};
    for (const auto& f : filters) {
        context.setFilter(f.filter);
        const std::vector<RwDrawRecord> r = Taken();
        EXPECT_EQ(StateSets(r, rwRENDERSTATETEXTUREFILTER), f.sent ? 1 : 0) << f.filter;
        EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTUREFILTER), f.value) << f.filter;
    }
    context.setRaster(texture);
    context.setRaster(texture);
    context.setRaster(other);
    // Three calls but two changes, since the repeated texture is not sent again.
    EXPECT_EQ(StateSets(Taken(), rwRENDERSTATETEXTURERASTER), 2);
    context.end();
    // end sends a null raster, so the state no longer refers to a texture that may be destroyed
    // afterwards.
    EXPECT_EQ(StateSets(Taken(), rwRENDERSTATETEXTURERASTER), 1);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTURERASTER), 0u);
}

TEST_F(UiDrawTest, AnEmptyBatchStillDraws) {
    cUiSpriteBatch batch;
    batch.draw();
    const std::vector<RwDrawRecord> r = Taken();
    ASSERT_EQ(Primitives(r), 1);
    // The primitive is the first record, so draw sets no render state itself, and it goes out even
    // with zero vertices.
    EXPECT_EQ(r[0].count, 0);
    EXPECT_EQ(r[0].primType, rwPRIMTYPETRILIST);
}

// Adds an image list whose single image covers part of a 128 by 64 texture. The image points at
// the file and the list at the image, so these members must outlive the components made in the
// tests.
class UiComponentTest : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        // The file owns a raster of the fixture texture's size.
        cUiTextureHolder holder;
        holder.adoptRaster(RwRasterCreate(128, 64, 32, rwRASTERTYPETEXTURE));
        file.emplace("test", std::move(holder));
        image.uv = sUiRect{0.25f, 0.5f, 0.75f, 1.0f};
        image.file = &*file;
        list.images[kUiStateNormal] = &image;
        // Fill gives the other states the normal image too, so a test may switch state and still
        // have something to draw.
        list.fill();
        context.begin();
        // Drops the nine states sent by begin, so they do not enter the tests' counts.
        Taken();
    }
    std::optional<cUiImageFile> file;
    cUiImage image;
    cUiImageList list;
    cUiDrawContext context;
};

TEST_F(UiComponentTest, TheFilterDecidesHowTheTextureRectangleShifts) {
    const float hu = 0.5f / 128, hv = 0.5f / 64;
    EXPECT_FLOAT_EQ(file->halfTexelU(), hu);
    EXPECT_FLOAT_EQ(file->halfTexelV(), hv);
    const struct {
        int filter;
        float u0, v0, u1, v1;
    } cases[] = {{0, 0.25f + hu, 0.5f + hv, 0.75f + hu, 1.0f + hv}, {1, 0.25f + 2 * hu, 0.5f + 2 * hv, 0.75f, 1.0f}};
    for (const auto& c : cases) {
        list.filter = c.filter;
        // A fresh component starts dirty, so its quad is built with this case's filter.
        cUiComponent component(&list);
        component.setRect(sUiRect{100, 40, 200, 80});
        component.draw(&context);
        const RwIm2DVertex* v = component.quad().vertices();
        EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.filter;
        EXPECT_FLOAT_EQ(v[0].v, c.v0) << c.filter;
        EXPECT_FLOAT_EQ(v[4].u, c.u1) << c.filter;
        EXPECT_FLOAT_EQ(v[4].v, c.v1) << c.filter;
        EXPECT_FLOAT_EQ(UiVertexX(v[0]), 100.0f);
        EXPECT_FLOAT_EQ(UiVertexY(v[4]), 80.0f);
        EXPECT_EQ(v[0].r, 255);
        EXPECT_EQ(context.filter(), c.filter);
    }
}

// Dirty means the quad must be rebuilt at the next draw. A change of position alone is applied to
// the built vertices at once, while a change of size waits for the draw.
TEST_F(UiComponentTest, OnlyANewImageStateOrSizeRebuildsTheQuad) {
    cUiComponent component(&list);
    EXPECT_TRUE(component.dirty());
    component.setRect(sUiRect{10, 10, 50, 30});
    component.draw(&context);
    EXPECT_FALSE(component.dirty());
    component.setState(kUiStateNormal);
    EXPECT_FALSE(component.dirty()) << "the same state";
    // Still 40 by 20, so only the origin differs; the next rectangle is 50 wide and forces a
    // rebuild.
    component.setRect(sUiRect{20, 30, 60, 50});
    EXPECT_FALSE(component.dirty()) << "a move alone";
    EXPECT_FLOAT_EQ(UiVertexX(component.quad().vertices()[0]), 20.0f);
    EXPECT_FLOAT_EQ(UiVertexY(component.quad().vertices()[4]), 50.0f);
    component.setRect(sUiRect{20, 30, 70, 50});
    EXPECT_TRUE(component.dirty()) << "a new width";
    component.draw(&context);
    // Pressing borrows the same image as normal here, so it is the change of state that marks the
    // component, not a change of picture.
    component.setState(kUiStatePressing);
    EXPECT_TRUE(component.dirty());
    component.draw(&context);
    // Setting a list marks the component dirty even when it is the same list.
    component.setImageList(&list);
    EXPECT_TRUE(component.dirty());
}

TEST_F(UiComponentTest, TwoComponentsOfOneTextureSetTheRasterOnce) {
    cUiComponent a(&list), b(&list);
    a.setRect(sUiRect{0, 0, 10, 10});
    b.setRect(sUiRect{20, 0, 30, 10});
    a.draw(&context);
    b.draw(&context);
    const std::vector<RwDrawRecord> r = Taken();
    // The context remembers the current raster, so the second draw skips the state change but
    // still sends its own primitive of six vertices.
    EXPECT_EQ(StateSets(r, rwRENDERSTATETEXTURERASTER), 1);
    EXPECT_EQ(Primitives(r), 2);
    EXPECT_EQ(r.back().object, file->raster());
    EXPECT_EQ(r.back().count, 6);
}

TEST_F(UiComponentTest, AStateWithoutAnImageOrANonFiniteSizeDrawsNoQuad) {
    // This list is never filled, so its states have no image to draw.
    cUiImageList empty;
    cUiComponent none(&empty);
    none.setRect(sUiRect{0, 0, 10, 10});
    none.draw(&context);
    EXPECT_EQ(Primitives(Taken()), 0);

    cUiComponent huge(&list);
    // An infinite width cannot give usable vertices, so the quad is parked rather than built from
    // it.
    huge.setRect(sUiRect{0, 0, std::numeric_limits<float>::infinity(), 10});
    huge.draw(&context);
    // Drawn parked: every vertex off screen.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(huge.quad().vertices()[i].y, -1000.0f);
}

// Missing states borrow from the nearest relative that is set: the alternate highlight and
// pressing take the highlight, and the highlighted disabled state takes disabled. With only normal
// set, each state ends up with the normal image.
TEST(UiImageList, FillBorrowsTheMissingStates) {
    cUiImage normal, highlight, disabled;
    cUiImageList justNormal;
    justNormal.images[kUiStateNormal] = &normal;
    justNormal.fill();
    for (int s = 0; s < kUiStateCount; ++s) EXPECT_EQ(justNormal.images[s], &normal) << s;

    cUiImageList some;
    some.images[kUiStateNormal] = &normal;
    some.images[kUiStateHighlight] = &highlight;
    some.images[kUiStateDisabled] = &disabled;
    some.fill();
    EXPECT_EQ(some.images[kUiStateHighlightAlt], &highlight);
    EXPECT_EQ(some.images[kUiStatePressing], &highlight);
    EXPECT_EQ(some.images[kUiStateDisHighlight], &disabled);
}

}  // namespace
