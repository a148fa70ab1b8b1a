// Ground shadows: what a queued shadow takes from the collision ground in
// front of the level camera (at the origin, looking along +z), how it fades
// with distance, what it refuses, the slot's cap, reusing the shared list,
// and the draw that empties the slots.
#include "render/render_fixture.h"

#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/ground_shadows.h"
#include "render/particle_definitions.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "world/collision/contact_triangle_list.h"

#include <cmath>

namespace {

const RwV3d kDown{0.0f, -1.0f, 0.0f};
const RwV3d kForward{0.0f, 0.0f, 1.0f};

class GroundShadowsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A floor at y = -100 in front of the camera, and beside it a
        // 45-degree slope rising along x from x = 1000.
        rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
        rwwriter::AddFloor(desc, -500.0f, -500.0f, 500.0f, 4000.0f, -100.0f, 9);
        rwwriter::AddQuad(desc, {1000.0f, -100.0f, 0.0f}, {1000.0f, -100.0f, 4000.0f}, {1400.0f, 300.0f, 4000.0f},
                          {1400.0f, 300.0f, 0.0f});
        desc.box = RwBBox{{3000.0f, 3000.0f, 6000.0f}, {-3000.0f, -1000.0f, -1000.0f}};
        m_world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                            [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
        ASSERT_NE(m_world, nullptr);
        GetSectionSlot(1).collision = m_world;
        GetSectionSlot(1).loaded = 1;
        GetShadowTriangles().Reset();
        FreeSpriteBuffers();
    }
    void TearDown() override {
        FreeSpriteBuffers();
        // A dictionary handed over belongs to the particle module.
        if (m_dict && ParticleTexDictionary() != m_dict) RwTexDictionaryDestroy(m_dict);
        SetParticleTexDictionary(nullptr);
        GetShadowTriangles().Reset();
        GetSectionSlot(1).collision = nullptr;
        GetSectionSlot(1).loaded = 0;
        if (m_world) RpWorldDestroy(m_world);
        RenderTest::TearDown();
    }

    // A character's shadow: 50 above the point, looking down, 100 by 100.
    static void Queue(const RwV3d& at, int slot = kCharacterShadowSlot, int reuse = 0, float size = 100.0f) {
        RwV3d down = kDown;
        const RwV3d position{at.x, at.y, at.z};
        QueueSprite(&position, &down, &kForward, slot, reuse, size, size);
    }
    static int Count(int slot = kCharacterShadowSlot) { return GetShadowSlot(slot).count; }

    RpWorld* m_world = nullptr;
    RwTexDictionary* m_dict = nullptr;
};

TEST_F(GroundShadowsTest, AShadowFadesWithDistanceAndStopsAtTheDrawDistance) {
    struct Case {
        float z;
        bool queued;
        int alpha;
    };
    const Case cases[] = {
        {1000.0f, true, 255}, {1500.0f, true, 255}, {2000.0f, true, 170}, {3000.0f, true, 0},
        {3001.0f, false, 0},  {-10.0f, false, 0},   // behind the camera
    };
    for (const Case& c : cases) {
        Queue({0.0f, -50.0f, c.z});
        const ShadowSlot& slot = GetShadowSlot(kCharacterShadowSlot);
        ASSERT_EQ(slot.count > 0, c.queued) << "z " << c.z;
        if (c.queued) {
            for (int i = 0; i < slot.count * 3; ++i) {
                const RwIm3DVertex& v = slot.triangles[i];
                ASSERT_EQ(v.color.alpha, c.alpha) << "z " << c.z;
                ASSERT_EQ(v.color.red, 128);
                // Lifted off the floor by 5.
                ASSERT_FLOAT_EQ(v.objVertex.y, -95.0f);
                // Texture coordinates across the 100 by 100 square round the
                // hit: u along the shadow's right (+x), v along its at,
                // which is up x right (-z).
                ASSERT_NEAR(v.u, v.objVertex.x / 100.0f + 0.5f, 1e-4f);
                ASSERT_NEAR(v.v, (c.z - v.objVertex.z) / 100.0f + 0.5f, 1e-4f);
            }
        }
        FreeSpriteBuffers();
    }
}

TEST_F(GroundShadowsTest, SteepGroundAndBadRequestsQueueNothing) {
    // Over the 45-degree slope: the probe hits it, but it is steeper than
    // the limit and gives no triangles.
    Queue({1200.0f, 400.0f, 2000.0f});
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(GetShadowTriangles().count, ShadowTriangleList::kFirst);

    struct Case {
        const char* what;
        int slot;
        float size;
        RwV3d direction;
        RwV3d forward;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"slot -1", -1, 100.0f, kDown, kForward},
        {"slot 10", 10, 100.0f, kDown, kForward},
        {"size 0", 1, 0.0f, kDown, kForward},
        {"size -5", 1, -5.0f, kDown, kForward},
        {"size NaN", 1, nan, kDown, kForward},
        {"zero direction", 1, 100.0f, {0.0f, 0.0f, 0.0f}, kForward},
        {"forward along the direction", 1, 100.0f, kDown, {0.0f, 1.0f, 0.0f}},
        {"direction not a number", 1, 100.0f, {nan, -1.0f, 0.0f}, kForward},
    };
    for (const Case& c : cases) {
        RwV3d direction = c.direction;
        const RwV3d position{0.0f, -50.0f, 1000.0f};
        QueueSprite(&position, &direction, &c.forward, c.slot, 0, c.size, c.size);
        for (int s = 0; s < kShadowSlots; ++s) EXPECT_EQ(Count(s), 0) << c.what;
    }
    // No ground below: nothing either.
    Queue({0.0f, -500.0f, 1000.0f});
    EXPECT_EQ(Count(), 0);

    // A slot buffer that cannot be had skips the call, and the next call
    // that can have one queues.
    FreeSpriteBuffers();
    RwMemoryFunctions* memory = RwOsGetMemoryInterface();
    const RwMemoryFunctions saved = *memory;
    static void* (*s_malloc)(std::size_t, RwUInt32) = nullptr;
    s_malloc = saved.rwmalloc;
    memory->rwmalloc = [](std::size_t size, RwUInt32 hint) -> void* {
        return hint == 0x34250 ? nullptr : s_malloc(size, hint);
    };
    Queue({0.0f, -50.0f, 1000.0f});
    *memory = saved;
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).triangles, nullptr);
    EXPECT_EQ(Count(), 0);
    Queue({0.0f, -50.0f, 1000.0f});
    EXPECT_GT(Count(), 0);
}

TEST_F(GroundShadowsTest, ASlotHoldsAtMost350AndReuseTakesTheSharedList) {
    Queue({0.0f, -50.0f, 1000.0f});
    const int one = Count();
    ASSERT_GT(one, 0);
    const int gathered = GetShadowTriangles().count - ShadowTriangleList::kFirst;
    EXPECT_EQ(one, gathered) << "every gathered floor triangle is near enough";

    // Reusing: over the slope, whose own gathering gives nothing, the
    // triangles the last gathering left are taken again.
    Queue({1200.0f, 400.0f, 2000.0f}, kCharacterShadowSlot, 1);
    EXPECT_EQ(Count(), 2 * one);
    EXPECT_EQ(GetShadowTriangles().count - ShadowTriangleList::kFirst, gathered) << "nothing gathered again";
    GetShadowTriangles().Reset();
    Queue({0.0f, -50.0f, 1000.0f}, kCharacterShadowSlot, 1);
    EXPECT_EQ(Count(), 2 * one) << "an empty shared list gives a reusing caller nothing";

    for (int i = 0; i < 400; ++i) Queue({0.0f, -50.0f, 1000.0f});
    EXPECT_EQ(Count(), kShadowSlotTriangles);
    EXPECT_EQ(Count(kTankShadowSlot), 0) << "slots are their own";
}

TEST_F(GroundShadowsTest, TheDrawTakesTheSlotTextureAndEmptiesTheSlots) {
    m_dict = RwTexDictionaryCreate();
    RwTexture* texture = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE));
    RwTextureSetName(texture, "charactershadow");
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    RwTexDictionaryAddTexture(m_dict, texture);

    Queue({0.0f, -50.0f, 1000.0f});  // no dictionary yet: untextured, looked up again next time
    Queue({0.0f, -50.0f, 1000.0f}, kTankShadowSlot);
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).raster, nullptr);
    SetParticleTexDictionary(m_dict);
    Queue({0.0f, -50.0f, 1000.0f});
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).raster, texture->raster);
    EXPECT_EQ(texture->filterAddressing & 0xFFu, static_cast<RwUInt32>(rwFILTERLINEAR));
    EXPECT_EQ(GetShadowSlot(kTankShadowSlot).raster, nullptr) << "the dictionary has no tank shadow";

    const int characters = Count();
    const int tanks = Count(kTankShadowSlot);
    RwDrawRecordClear();
    DrawQueuedSprites();
    EXPECT_EQ(Count(), characters) << "outside a camera update the transform fails and the triangles stay";

    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RwDrawRecordClear();
    DrawQueuedSprites();
    RwCameraEndUpdate(camera);
    std::vector<std::pair<int, const void*>> draws;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->kind == rwDRAWIM3D) draws.emplace_back(r->count, r->object);
    }
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].first, tanks * 3) << "slot 0 first";
    EXPECT_EQ(draws[0].second, nullptr);
    EXPECT_EQ(draws[1].first, characters * 3);
    EXPECT_EQ(draws[1].second, texture->raster);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Count(kTankShadowSlot), 0);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEZWRITEENABLE), 0u);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSU), static_cast<std::uintptr_t>(rwTEXTUREADDRESSCLAMP));

    FreeSpriteBuffers();
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).triangles, nullptr);
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).raster, nullptr);
}

}  // namespace
