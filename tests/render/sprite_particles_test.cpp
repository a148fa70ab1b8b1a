// Sprite particles: the parameter block, the closed-form evaluation of a
// particle, the program's output to the GS through VU1, the projection it
// uses, and the drawing pass with its depth order.

#include "render/sprite_particles.h"

#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_gs_kick.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "framework/camera_setup.h"
#include "render/particle_definitions.h"
#include "render/renderer_hooks.h"
#include "world/entity/level_globals.h"
#include "render/particle_projection.h"
#include "render/particle_systems.h"
#include "render/render_settings.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

SpriteSystemParams Params(float drawTime, float spacing, float lifetime, bool looping, int count = 100) {
    SpriteSystemParams p{};
    p.count = count;
    p.drawTime = drawTime;
    p.spacing = spacing;
    p.lifetime = lifetime;
    p.baseVelocity[3] = looping ? 1.0f : 0.0f;
    for (int k = 0; k < 4; ++k) p.startColour[k] = p.middleColour[k] = p.endColour[k] = 255;
    return p;
}

const float kNoRandom[512] = {};

TEST(SpriteParticleEvaluation, WhichParticlesLiveAndHowOldTheyAre) {
    // Lifetime 1 s at 0.5 s, one birth every 0.125 s: particles 0 to 3.
    const SpriteSystemParams young = Params(0.5f, 0.125f, 1.0f, false);
    EXPECT_EQ(SpriteParticlesEvaluated(young), 4);
    SpriteParticle particle{};
    const float ages[4] = {0.5f, 0.375f, 0.25f, 0.125f};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(EvaluateSpriteParticle(young, kNoRandom, i, ages[i], &particle)) << i;
        EXPECT_FLOAT_EQ(particle.tau, ages[i]);
    }
    // Past its life a particle of a finite system is dead; a looping one is reborn.
    SpriteSystemParams old = Params(5.0f, 0.1f, 2.0f, false);
    EXPECT_FALSE(EvaluateSpriteParticle(old, kNoRandom, 0, 5.0f, &particle));
    old.baseVelocity[3] = 1.0f;
    ASSERT_TRUE(EvaluateSpriteParticle(old, kNoRandom, 0, 5.0f, &particle));
    EXPECT_FLOAT_EQ(particle.tau, 1.0f);
    EXPECT_FLOAT_EQ(particle.u, 0.5f);
    // The draw count bounds the particles, and particle 0 is there at time 0.
    EXPECT_EQ(SpriteParticlesEvaluated(Params(10.0f, 0.01f, 4.0f, false, 7)), 7);
    EXPECT_EQ(SpriteParticlesEvaluated(Params(0.0f, 0.1f, 4.0f, false)), 1);
    // No lifetime: nothing (no age / 0).
    EXPECT_FALSE(EvaluateSpriteParticle(Params(0.5f, 0.1f, 0.0f, true), kNoRandom, 0, 0.5f, &particle));
}

TEST(SpriteParticleEvaluation, AtTimeZeroTheParticleSitsAtItsSpawnOffsetWithTheStartColourAndSize) {
    SpriteSystemParams p = Params(0.0f, 0.1f, 1.0f, false);
    for (int k = 0; k < 3; ++k) {
        p.extents[k] = 10.0f * static_cast<float>(k + 1);
        p.baseVelocity[k] = 100.0f;
        p.acceleration[k] = -50.0f;
        p.emitterVelocity[k] = 30.0f;
    }
    const std::int32_t start[4] = {10, 20, 30, 200}, end[4] = {250, 240, 230, 100};
    std::memcpy(p.startColour, start, sizeof start);
    std::memcpy(p.endColour, end, sizeof end);
    p.startHalfExtents[0] = 4, p.startHalfExtents[1] = 6, p.endHalfExtents[0] = 40, p.endHalfExtents[1] = 60;
    float random[512] = {};
    p.randomStart = 5;
    random[4 * 5 + 0] = 0.5f, random[4 * 5 + 1] = -0.25f, random[4 * 5 + 2] = 0.125f;
    SpriteParticle particle{};
    ASSERT_TRUE(EvaluateSpriteParticle(p, random, 0, 0.0f, &particle));
    EXPECT_FLOAT_EQ(particle.position[0], 5.0f);
    EXPECT_FLOAT_EQ(particle.position[1], -5.0f);
    EXPECT_FLOAT_EQ(particle.position[2], 3.75f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(particle.colour[k], static_cast<float>(start[k]));
    EXPECT_FLOAT_EQ(particle.halfExtents[0], 4.0f);
    EXPECT_FLOAT_EQ(particle.halfExtents[1], 6.0f);
}

TEST(SpriteParticleEvaluation, TheColourIsABezierAndAFadedParticleIsSkipped) {
    SpriteSystemParams p = Params(1.0f, 0.1f, 2.0f, false);
    const std::int32_t s[4] = {0, 0, 255, 255}, m[4] = {0, 255, 0, 255}, e[4] = {255, 0, 0, 255};
    std::memcpy(p.startColour, s, sizeof s);
    std::memcpy(p.middleColour, m, sizeof m);
    std::memcpy(p.endColour, e, sizeof e);
    SpriteParticle particle{};
    ASSERT_TRUE(EvaluateSpriteParticle(p, kNoRandom, 0, 1.0f, &particle));
    EXPECT_FLOAT_EQ(particle.colour[0], 63.75f);
    EXPECT_FLOAT_EQ(particle.colour[1], 127.5f);
    EXPECT_FLOAT_EQ(particle.colour[2], 63.75f);
    EXPECT_FLOAT_EQ(particle.colour[3], 255.0f);
    // Alpha 4 is gone, 5 is drawn.
    for (int alpha : {4, 5}) {
        for (auto* c : {p.startColour, p.middleColour, p.endColour}) c[3] = alpha;
        EXPECT_EQ(EvaluateSpriteParticle(p, kNoRandom, 0, 1.0f, &particle), alpha == 5) << alpha;
    }
}

TEST(SpriteSystemParamsTest, TheBlockFollowsTheDefinitionAndTheTintAndDistanceScaleIt) {
    ParticleDefinition d;
    d.version = 4;
    d.rate = 2.0f, d.duration = 10.0f, d.lifetime = 4.0f, d.speedScale = 30.0f;
    d.emitterVelocity[0] = 1.0f, d.emitterGravity = 2.0f;
    d.acceleration[0] = 0, d.acceleration[1] = -20.0f, d.acceleration[2] = 0;
    d.startColour = 0xFF804020;
    RwMatrix m{};
    // Emitter turned a quarter about z: world down is emitter +x... (right = world y).
    m.right = {0, 1, 0}, m.up = {-1, 0, 0}, m.at = {0, 0, 1};
    SpriteSystemParams p{};
    BuildSpriteSystemParams(&p, &m, &d, 1);
    EXPECT_EQ(p.count, 1200);
    EXPECT_FLOAT_EQ(p.spacing, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(p.emitterVelocity[0], 8.33f);
    EXPECT_FLOAT_EQ(p.emitterGravity[1], -16.66f);
    EXPECT_FLOAT_EQ(p.baseVelocity[1], 300.0f);
    EXPECT_EQ(p.baseVelocity[3], 0.0f);  // finite: no looping
    EXPECT_FLOAT_EQ(p.acceleration[0], -400.0f);
    EXPECT_FLOAT_EQ(p.acceleration[1], 0.0f);
    EXPECT_EQ(p.extents[3], 1.0f);
    EXPECT_GE(p.randomStart, 0);
    EXPECT_LT(p.randomStart, 128);
    EXPECT_EQ(p.startColour[0], 0x80);
    EXPECT_EQ(p.startColour[2], 0x20);
    EXPECT_EQ(p.gifTag[1], 0x512u);
    EXPECT_EQ(p.gifTag[0] & 0x7FFF, 4800u);
    EXPECT_EQ((p.gifTag[0] >> 47) & 0x7FF, 0x54u);

    // Tint 128 halves red, green and blue; alpha stays.
    const std::uint8_t half[3] = {128, 128, 128};
    std::int32_t colours[3][4];
    TintSpriteColours(p, half, colours);
    EXPECT_EQ(colours[0][0], 0x40);
    EXPECT_EQ(colours[0][1], 0x20);
    EXPECT_EQ(colours[0][3], 0xFF);
    p.extents[3] = 0.0f;
    TintSpriteColours(p, half, colours);
    EXPECT_EQ(colours[0][0], 0x80);

    const struct {
        float z, farClip;
        int drawn;
    } scale[] = {{10000, 20000, 900}, {0, 20000, 1200}, {30000, 20000, 1200}, {-50000, 20000, 1200},
                 {10000, 0, 1200}, {39000, 20000, 1200}, {20000, 20000, 600}};
    for (const auto& c : scale) EXPECT_EQ(SpriteDrawCount(1200, c.z, c.farClip), c.drawn) << c.z << " " << c.farClip;
}

TEST(ParticleProjectionTest, ThePlayersViewWindowGivesTheFieldOfViewNarrowedByTheZoom) {
    struct Player : GameEntity {
        int UsesAsset(GodID) override { return 0; }
    };
    void* memory = ::operator new(sizeof(Player), std::align_val_t{16});
    auto* player = new (memory) Player();
    const RendererHooks saved = GetRendererHooks();
    RendererHooks hooks = saved;
    hooks.playerFieldOfView = [](GameEntity*) { return std::tan(30.0f * 3.14159265f / 180.0f); };
    SetRendererHooks(hooks);
    LevelGlobalSet(player, 0);
    EXPECT_NEAR(ParticleFieldOfView(), 60.0f, 1e-3f);
    CameraSetZoom(true, 0.5f);
    EXPECT_NEAR(ParticleFieldOfView(), 2.0f * std::atan(0.5f * std::tan(30.0f * 3.14159265f / 180.0f)) * 180.0f / 3.14159265f,
                1e-3f);
    CameraSetZoom(false, 0.5f);
    EXPECT_NEAR(ParticleFieldOfView(), 60.0f, 1e-3f) << "the switch off, the factor is not used";
    CameraSetZoom(false, 1.0f);
    ClearLevelGlobals();
    SetRendererHooks(saved);
    player->~Player();
    ::operator delete(memory, std::align_val_t{16});
}

TEST(ParticleProjectionTest, FieldOfViewScalesDepthAndGuardBand) {
    EXPECT_FLOAT_EQ(ParticleFieldOfView(), 70.0f);  // no local player
    const ParticleMatrix4 normal = ProjectionScaleMatrix(70.0f, 0.7f, false);
    const ParticleMatrix4 wide = ProjectionScaleMatrix(70.0f, 0.7f, true);
    EXPECT_FLOAT_EQ(wide.m[0][0], normal.m[0][0] * 0.7518797f);
    EXPECT_FLOAT_EQ(wide.m[1][1], normal.m[1][1]);
    EXPECT_NEAR(normal.m[0][0], 1.0f / std::tan(35.0f * 3.14159265f / 180.0f), 1e-5f);

    RwCamera* camera = RwCameraCreate();
    RwFrame* frame = RwFrameCreate();
    RwCameraSetFrame(camera, frame);
    RwCameraSetNearClipPlane(camera, 30.0f);
    RwCameraSetFarClipPlane(camera, 20000.0f);
    SetupParticleProjection(camera);
    const ParticleProjection& p = CurrentParticleProjection();
    auto project = [&](float x, float y, float z, float out[3]) {
        const float in[4] = {x, y, z, 1.0f};
        float s[4];
        TransformPoint4(p.projection, in, s);
        for (int k = 0; k < 3; ++k) out[k] = s[k] / s[3];
    };
    float s[3];
    project(0, 0, 30.0f, s);
    EXPECT_FLOAT_EQ(s[0], 2047.5f);
    EXPECT_NEAR(s[2], 1048575.0f, 0.5f);
    project(0, 0, 20000.0f, s);
    EXPECT_NEAR(s[2], 105.36f, 0.05f);
    // A point straight ahead on GS x 3839 is inside the guard band, on 3840 outside.
    auto inside = [&](float gsX) {
        const float z = 1000.0f;
        // Depth is the w of the projection: the window's offset rides on it.
        const float x = (gsX - p.projection.m[2][0]) / p.projection.m[0][0] * z;
        const float in[4] = {x, 0, z, 1.0f};
        float c[4];
        TransformPoint4(p.clip, in, c);
        return std::fabs(c[0]) <= c[3];
    };
    EXPECT_TRUE(inside(3838.99f));
    EXPECT_FALSE(inside(3840.0f));
    EXPECT_TRUE(inside(256.0f + 0.01f));
    EXPECT_FALSE(inside(255.0f));
    RwCameraDestroy(camera);
    RwFrameDestroy(frame);
}

TEST(ParticleProjectionTest, TheInverseOfARigidMatrixIsItsTransposeWithTheTurnedTranslation) {
    ParticleMatrix4 id = IdentityMatrix4(), out{};
    EXPECT_FLOAT_EQ(InvertMatrix4(id, &out), 1.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(out.m[i][j], i == j ? 1.0f : 0.0f);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    ParticleMatrix4 rigid = IdentityMatrix4();
    rigid.m[0][0] = c, rigid.m[0][2] = -s, rigid.m[2][0] = s, rigid.m[2][2] = c;
    rigid.m[3][0] = 10, rigid.m[3][1] = -20, rigid.m[3][2] = 30;
    EXPECT_NE(InvertMatrix4(rigid, &out), 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(out.m[i][j], rigid.m[j][i], 1e-6f);
    for (int j = 0; j < 3; ++j) {
        float expected = 0;
        for (int k = 0; k < 3; ++k) expected -= rigid.m[3][k] * rigid.m[j][k];
        EXPECT_NEAR(out.m[3][j], expected, 1e-4f) << j;
    }
    // A singular matrix gives a zero determinant and no crash.
    ParticleMatrix4 flat{};
    EXPECT_EQ(InvertMatrix4(flat, &out), 0.0f);
}

// The drawing pass into the fixture's camera (at the origin, looking along +z).
class SpriteDrawingTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ParticleSystemsInit();
        Vu1Reset();
        ResetSpriteProgramStats();
        RwGsResetKickStats();
        RwCameraSetNearClipPlane(camera, 30.0f);
        RwCameraSetFarClipPlane(camera, 20000.0f);
        // Sprites draw with fog on: no fog before the far plane, so the
        // colours are the systems' own.
        RwCameraSetFogDistance(camera, 20000.0f);
        // Draw counts unscaled by distance (a far clip nearer than the systems).
        GetRenderSettings().farClip = 100.0f;
    }
    void TearDown() override {
        ParticleSystemsShutdown();
        ResetRenderSettings();
        GetRenderSettings().particleTint[0] = GetRenderSettings().particleTint[1] =
            GetRenderSettings().particleTint[2] = 0;
        RenderTest::TearDown();
    }
    // A continuous system of still, flat-coloured particles of one colour.
    static ParticleDefinition Still(std::uint32_t colour, float halfSize = 20.0f, float rate = 0.5f) {
        ParticleDefinition d;
        d.rate = rate, d.duration = 0.0f, d.lifetime = 2.0f;
        d.speedScale = 0.0f;
        for (int k = 0; k < 3; ++k) d.acceleration[k] = d.spawnExtent[k] = 0.0f;
        d.startColour = d.middleColour = d.endColour = colour;
        d.startHalfWidth = d.startHalfHeight = d.endHalfWidth = d.endHalfHeight = halfSize;
        d.rotation = 0;
        return d;
    }
    ParticleSystem* At(const ParticleDefinition& d, float x, float y, float z, int tint = 0) {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = {x, y, z};
        return CreateParticleSystem(&d, &m, 0, 0, tint, 0);
    }
    void Frame(int sorted = 1) {
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        RenderParticles(sorted, 0);
        RwCameraEndUpdate(camera);
    }
    RwRGBA Centre() const {
        const RwRaster* r = RwCameraGetRaster(camera);
        const RwUInt8* px = r->pixels + 224 * r->stride + 256 * 4;
        return RwRGBA{px[0], px[1], px[2], px[3]};
    }
};

TEST_F(SpriteDrawingTest, ASystemIsDrawnFromItsFirstUpdateOnAsQuadsOnTheScreen) {
    const ParticleDefinition red = Still(0xFF80000Fu);
    ASSERT_NE(At(red, 0, 0, 500), nullptr);
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().runs, 0);  // not yet updated
    EXPECT_EQ(Centre().red, 0);
    UpdateParticleSystems(1.0f);
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().runs, 1);
    // 0.5 a frame over 2 s: 60 particles, all at the emitter: two buffers.
    EXPECT_EQ(GetSpriteProgramStats().quads, 60);
    EXPECT_EQ(GetSpriteProgramStats().kicks, 2);
    EXPECT_EQ(RwGsGetKickStats().triangles, 120);
    // GS colour 0x80 is full intensity.
    EXPECT_EQ(Centre().red, 255);
    EXPECT_EQ(Centre().blue, 30);
    // The program's first vertex: corner (0, 0), the colour, the kick held back.
    EXPECT_EQ(Vu1ReadWord(kVu1SpriteBufferA + 2, 0), 0x80u);
    EXPECT_EQ(Vu1ReadWord(kVu1SpriteBufferA + 2, 2), 0x0Fu);
    EXPECT_EQ(Vu1ReadWord(kVu1SpriteBufferA + 3, 3) & 0x8000u, 0x8000u);
    EXPECT_EQ(Vu1ReadWord(kVu1SpriteBufferA + 9, 3) & 0x8000u, 0u);  // the third vertex draws
}

TEST_F(SpriteDrawingTest, EachPassLoadsTheProgramAndAStartWithoutItDrawsNothing) {
    const ParticleDefinition red = Still(0xFF80000Fu);
    ParticleSystem* s = At(red, 0, 0, 500);
    ASSERT_NE(s, nullptr);
    UpdateParticleSystems(1.0f);
    Frame();
    EXPECT_EQ(Vu1Vif().GetStats().instructionsLoaded, kSpriteProgramInstructions) << "256 at 0 and 34 at 256";
    for (int i = 0; i < kSpriteProgramInstructions; ++i)
        ASSERT_EQ(Vu1MicroMemory()[i], SpriteProgramInstruction(i)) << i;
    EXPECT_EQ(Vu1MicroMemory()[kSpriteProgramInstructions], 0u);
    EXPECT_EQ(GetSpriteProgramStats().runs, 1);

    // Another program took the micro memory: a system sent without the
    // pass's upload starts nothing.
    Vu1ClearMicroMemory();
    const int kicks = GetSpriteProgramStats().kicks;
    EXPECT_TRUE(DrawSpriteSystem(&s->sprite, s, s->definition));
    EXPECT_EQ(GetSpriteProgramStats().runs, 1);
    EXPECT_EQ(GetSpriteProgramStats().absent, 1);
    EXPECT_EQ(GetSpriteProgramStats().kicks, kicks);
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().runs, 2) << "the next pass loads it again";
}

// A definition with a huge rate: the count is held to what one GS tag can
// send, and the drawing walks no more particles than that (the births are
// spaced so closely that no age ever falls to 0 to end the walk).
TEST_F(SpriteDrawingTest, AHugeRateDrawsNoMoreThanOneTagCanSend) {
    const ParticleDefinition huge = Still(0xFF808080u, 5.0f, 1e30f);
    ParticleSystem* s = At(huge, 0, 0, 500);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sprite.count, kMaxSpriteParticles);
    EXPECT_EQ(s->sprite.gifTag[0] & 0x7FFF, static_cast<std::uint64_t>(kMaxSpriteParticles) * 4);
    UpdateParticleSystems(1.0f);
    ResetSpriteProgramStats();
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().runs, 1);
    EXPECT_EQ(GetSpriteProgramStats().particles, kMaxSpriteParticles);
    // Nor does a parameter block whose count says more.
    s->sprite.count = 1 << 30;
    ResetSpriteProgramStats();
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().particles, kMaxSpriteParticles);
}

TEST_F(SpriteDrawingTest, ThirtyFiveParticlesTakeTwoTransfersAndNoneTakeNone) {
    const struct {
        int count;
        int quads, kicks;
    } cases[] = {{35, 35, 2}, {34, 34, 1}};
    for (const auto& c : cases) {
        ParticleDefinition d = Still(0xFF808080u, 5.0f);
        ParticleSystem* s = At(d, 0, 0, 500);
        ASSERT_NE(s, nullptr);
        s->sprite.count = c.count;
        UpdateParticleSystems(1.0f);
        ResetSpriteProgramStats();
        Frame();
        EXPECT_EQ(GetSpriteProgramStats().quads, c.quads);
        EXPECT_EQ(GetSpriteProgramStats().kicks, c.kicks);
        StopParticleSystem(s);
    }
    // Out of sight (behind, but nearer than 2000): evaluated, culled, no transfer.
    const ParticleDefinition d = Still(0xFF808080u);
    ASSERT_NE(At(d, 0, 0, -500), nullptr);
    UpdateParticleSystems(1.0f);
    ResetSpriteProgramStats();
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().runs, 1);
    EXPECT_GT(GetSpriteProgramStats().particles, 0);
    EXPECT_EQ(GetSpriteProgramStats().kicks, 0);
}

TEST_F(SpriteDrawingTest, AQuadWithACornerPastTheGuardBandIsDroppedWhole) {
    // 8000 half-wide at 500 ahead: the corners reach far past the band.
    const ParticleDefinition huge = Still(0xFF808080u, 8000.0f);
    ASSERT_NE(At(huge, 0, 0, 500), nullptr);
    UpdateParticleSystems(1.0f);
    Frame();
    EXPECT_GT(GetSpriteProgramStats().particles, 0);
    EXPECT_EQ(GetSpriteProgramStats().quads, 0);
    EXPECT_EQ(RwGsGetKickStats().triangles, 0);
}

TEST_F(SpriteDrawingTest, EqualDepthsDrawTheLaterInsertedFirstAndFarBehindIsNotDrawn) {
    const ParticleDefinition red = Still(0xFF800000u), green = Still(0xFF008000u);
    ASSERT_NE(At(red, 0, 0, 500), nullptr);
    ASSERT_NE(At(green, 0, 0, 500), nullptr);  // newest: first in the active list
    UpdateParticleSystems(1.0f);
    Frame(1);
    // Red went in second at the same depth and was drawn first: green covers it.
    EXPECT_EQ(Centre().green, 255);
    EXPECT_EQ(Centre().red, 0);
    // Unsorted: active-list order, green first, red on top.
    Frame(0);
    EXPECT_EQ(Centre().red, 255);
    EXPECT_EQ(ParticleSortNodesInUse(), 0);

    StopAllParticleSystems();
    ASSERT_NE(At(red, 0, 0, -2000), nullptr);
    UpdateParticleSystems(1.0f);
    ResetSpriteProgramStats();
    Frame(1);
    EXPECT_EQ(GetSpriteProgramStats().runs, 0);
}

TEST_F(SpriteDrawingTest, ATintedSystemIsBlackBeforeATintAndHalfBrightAtHalfTint) {
    const ParticleDefinition grey = Still(0xFF808080u);
    ASSERT_NE(At(grey, 0, 0, 500, 1), nullptr);
    UpdateParticleSystems(1.0f);
    Frame();
    EXPECT_EQ(GetSpriteProgramStats().quads, 60);
    EXPECT_EQ(Centre().red, 0);
    GetRenderSettings().particleTint[0] = 128;
    GetRenderSettings().particleTint[1] = 128;
    GetRenderSettings().particleTint[2] = 128;
    Frame();
    EXPECT_NEAR(Centre().red, 128, 1);
    EXPECT_NEAR(Centre().blue, 128, 1);
}

TEST_F(SpriteDrawingTest, TheLastRasterIsForgottenAtEveryPass) {
    const ParticleDefinition grey = Still(0xFF808080u);
    ASSERT_NE(At(grey, 0, 0, 500), nullptr);
    UpdateParticleSystems(1.0f);
    Frame();
    EXPECT_EQ(LastParticleRaster(), nullptr);
    // Another pass's raster does not pass for the particles' own: the
    // untextured system still draws flat, and the state is given back.
    int other = 0;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, &other);
    Frame();
    EXPECT_EQ(Centre().red, 255);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTURERASTER), reinterpret_cast<std::uintptr_t>(&other));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
}

}  // namespace
