// Mesh particles: emission into free slots, the step of a live particle,
// its end, the system's end, child systems and the drawing of the array.

#include "render/mesh_particles.h"

#include "particlewriter/particle_writer.h"
#include "platform/rw/rp_light.h"
#include "render/world_render_fixture.h"
#include "platform/rw/rp_random.h"
#include "render/mesh_batch.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "rwwriter/particle_mesh_writer.h"
#include "support/rw_engine_fixture.h"
#include "platform/rw/rw_stream.h"

#include <cmath>
#include <vector>

namespace {

using particlewriter::DefinitionDesc;

// SetUp writes the definitions under these ids and Start spawns by them. They must differ, because
// a lookup by id returns the first definition that holds it.
constexpr std::uint32_t kMesh = 1, kChildless = 2, kTrail = 3, kSpark = 4, kModel = 5;

// Each test gets five definitions and a spawn matrix 100 units up. It starts a system with Start
// and calls UpdateMeshParticles itself, so the system's clock moves by just the time steps the
// test passes in.
class MeshParticlesTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        // With a fixed seed the random spawn positions and velocities repeat from run to run, so a
        // failure can be reproduced.
        RpRandomSeed(7);
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        DefinitionDesc mesh = Mesh("mesh", kMesh);
        mesh.meshParticleCount = 20;
        mesh.rate = 2.0f;
        mesh.duration = 10.0f, mesh.lifetime = 4.0f;
        DefinitionDesc childless = Mesh("rock", kChildless);
        childless.meshParticleCount = 3;
        // One step of 0.25 s asks for 100 x 0.25 x 66.67, about 1666 particles, so the three slots
        // fill in a single step.
        childless.rate = 100.0f;
        childless.lifetime = 0.5f;
        childless.rotation = 0;
        DefinitionDesc trail = Mesh("shell", kTrail);
        trail.meshParticleCount = 2;
        trail.rate = 100.0f;
        trail.childFlag = 1;
        trail.child = "spark";
        // A child rate of 0 selects one child for each particle. The flood test below sets a rate
        // above 0 and so goes through the counted child emission instead.
        trail.childRate = 0.0f;
        trail.acceleration[1] = -10.0f;
        DefinitionDesc spark;
        spark.name = "spark", spark.id = kSpark;
        DefinitionDesc model = Mesh("model", kModel);
        model.meshModel = "tracer";
        model.meshParticleCount = 4;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({mesh, childless, trail, spark, model});
        // GoogleTest skips the test body after a fatal failure in SetUp, so a block that does not
        // load cannot lead to confusing failures later.
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        RwMatrixSetIdentity(&m_at);
        m_at.pos = {0.0f, 100.0f, 0.0f};
    }
    // Systems go first because a running one points at its model through mesh.model. The engine
    // goes last, after everything that was created on it.
    void TearDown() override {
        ParticleSystemsShutdown();
        ClearParticleMeshes();
        ParticleDefinitionsShutdown();
        RwEngineTest::TearDown();
    }
    // The mesh flag counts from version 3 on, so the version has to be set along with it; with
    // version 2 the definition would start a sprite system.
    static DefinitionDesc Mesh(const char* name, std::uint32_t id) {
        DefinitionDesc d;
        d.name = name, d.id = id, d.version = 6, d.meshFlag = 1;
        return d;
    }
    ParticleSystem* Start(std::uint32_t id) { return SpawnParticleSystem(id, &m_at, 0, 0, 0, 0); }
    // Counts from the slots themselves, to check the system's own live counter. A free slot has
    // age -1 and a newborn has age 0, so the comparison must include 0.
    static int Live(const ParticleSystem* s) {
        int n = 0;
        for (int i = 0; i < s->mesh.count; ++i) n += s->mesh.states[i].age >= 0.0f;
        return n;
    }
    RwMatrix m_at;
};

// Both steps ask for 13 particles, 13.33 with the fraction dropped. The first takes slots 0 to 12
// of 20; the second finds 7 free, and the other 6 are lost.
TEST_F(MeshParticlesTest, AnEmissionFillsTheFirstFreeSlotsAndIsNotCarriedOver) {
    ParticleSystem* s = Start(kMesh);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s->mesh.states[i].age, -1.0f);
        EXPECT_EQ(s->mesh.matrices[i].pos.z, kMeshParkedZ) << "free slots are parked";
    }
    ASSERT_EQ(UpdateMeshParticles(s, 0.1f), 1);
    EXPECT_EQ(s->mesh.live, 13) << "truncate(2 x 0.1 x 66.666664)";
    EXPECT_EQ(Live(s), 13);
    EXPECT_GE(s->mesh.states[12].age, 0.0f);
    EXPECT_LT(s->mesh.states[13].age, 0.0f);
    // Newborns do not move: each sits within the spawn extents of the emitter.
    EXPECT_NEAR(s->mesh.matrices[0].pos.y, 100.0f, 5.0f);
    EXPECT_EQ(s->mesh.states[0].age, 0.0f);
    // Copied before the second step overwrites the slot, so that the new position can be compared
    // with the one at birth.
    const RwV3d born = s->mesh.matrices[0].pos;
    const float vy = s->mesh.states[0].velocity[1];
    UpdateMeshParticles(s, 0.1f);
    EXPECT_EQ(s->mesh.live, 20) << "only seven slots were free";
    EXPECT_NEAR(s->mesh.states[0].velocity[1], vy - 20.0f * 0.1f * 20.0f, 1e-3f) << "accelerated";
    EXPECT_NEAR(s->mesh.matrices[0].pos.y, born.y + s->mesh.states[0].velocity[1] * 0.1f, 1e-3f)
        << "moved with the new velocity";
    UpdateMeshParticles(s, 0.1f);
    // The emission time moves to the clock although no particle found a slot. Otherwise the unmet
    // demand would pile up while the array is full and burst out when slots come free.
    EXPECT_FLOAT_EQ(s->mesh.lastEmission, s->mesh.clock) << "a due emission into full slots is lost";
}

// Particles are born with age 0 in the first step, reach 0.25 in the second and 0.5 in the third.
// Reaching the lifetime is enough to end them; the age need not pass it.
TEST_F(MeshParticlesTest, AParticleWhoseAgeReachesItsLifetimeIsFreedAndParked) {
    ParticleSystem* s = Start(kChildless);
    UpdateMeshParticles(s, 0.25f);
    ASSERT_EQ(s->mesh.live, 3);
    EXPECT_EQ(s->mesh.states[0].spinAxis[0], 0.0f) << "rotation 0: no spin";
    EXPECT_EQ(s->mesh.states[0].spinRate, 0.0f);
    UpdateMeshParticles(s, 0.25f);
    EXPECT_EQ(s->mesh.live, 3);
    UpdateMeshParticles(s, 0.25f);  // age 0.5 = lifetime
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->mesh.states[i].age, -1.0f) << "freed in that step " << i;
        EXPECT_EQ(s->mesh.matrices[i].pos.z, kMeshParkedZ);
    }
    // An emission is due in this step too, but the slots it frees stay empty until the next one.
    EXPECT_EQ(s->mesh.live, 0);
    UpdateMeshParticles(s, 0.25f);
    EXPECT_EQ(s->mesh.live, 3) << "the next emission takes the slots again";
}

// Both limits are strict. At clock 10.0 the system still emits and at 14.0 the update still
// returns 1, so with steps of 0.5 the ends show at 10.5 and 14.5. Halves are exact in binary, so
// no rounding blurs these limits.
TEST_F(MeshParticlesTest, EmissionEndsAtTheDurationAndTheSystemAtDurationPlusLifetime) {
    ParticleSystem* s = Start(kMesh);
    int steps = 0;
    float emissionEnd = -1.0f;
    while (UpdateMeshParticles(s, 0.5f) == 1) {
        // Keeps the clock of the first step in which the emitting flag is found clear; the test on
        // emissionEnd stops later steps from overwriting it.
        if (emissionEnd < 0.0f && !(s->motionFlags & kMeshEmitting)) emissionEnd = s->mesh.clock;
        ASSERT_LT(++steps, 100);
    }
    EXPECT_FLOAT_EQ(emissionEnd, 10.5f) << "the first clock past 10 s";
    EXPECT_FLOAT_EQ(s->mesh.clock, 14.5f) << "the first clock past 14 s, no 0.1 s margin";
}

// The active count goes from 1 to 3 in the second step, the parent plus one child for each of its
// two particles, and stays there in the third.
TEST_F(MeshParticlesTest, WithoutAChildRateEachParticleStartsOneChildThatFliesItsPath) {
    ParticleSystem* s = Start(kTrail);
    UpdateMeshParticles(s, 0.1f);  // both born
    EXPECT_EQ(ActiveParticleSystemCount(), 1) << "newborns have no child yet";
    UpdateMeshParticles(s, 0.1f);
    ASSERT_EQ(ActiveParticleSystemCount(), 3);
    EXPECT_TRUE(s->motionFlags & kMeshChildSpawned);
    UpdateMeshParticles(s, 0.1f);
    EXPECT_EQ(ActiveParticleSystemCount(), 3) << "one child a particle";
    ParticleSystem* child = ActiveParticleSystems();
    ASSERT_FALSE(child->flags & kParticleMesh);
    // The child's gravity is the parent's acceleration times 20.1, while the particle's own step
    // uses 20. The two factors differ, so they must not be merged into one constant.
    EXPECT_FLOAT_EQ(child->sprite.emitterGravity[1], -10.0f * 20.1f);
    const float* v = s->mesh.states[1].velocity;
    const float* w = s->mesh.states[0].velocity;
    // The third step changed the particle's velocity by -10 x 20 x 0.1 = -20 after the child had
    // started, so 20 is added back. Either slot may own the child at the head of the list, so both
    // are tried.
    const bool matches = std::fabs(child->sprite.emitterVelocity[1] - (v[1] + 10.0f * 20.0f * 0.1f)) < 1e-3f ||
                         std::fabs(child->sprite.emitterVelocity[1] - (w[1] + 10.0f * 20.0f * 0.1f)) < 1e-3f;
    EXPECT_TRUE(matches) << "the particle's velocity when the child started";
}

// A zero right axis cannot orient anything, so the spawn falls back to the identity axes but keeps
// the position.
TEST_F(MeshParticlesTest, ADegenerateSpawnMatrixTurnsToTheIdentityAndACountOfZeroFailsTheStart) {
    m_at.right = {0.0f, 0.0f, 0.0f};
    ParticleSystem* s = Start(kMesh);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->emitter.right.x, 1.0f);
    EXPECT_EQ(s->emitter.pos.y, 100.0f);
    // This system has to leave the pool, or the count of 0 at the end could not show that the
    // failed start returned its record.
    StopParticleSystem(s);

    DefinitionDesc empty = Mesh("empty", 9);
    empty.meshParticleCount = 0;
    const std::vector<std::uint8_t> block = particlewriter::WriteBlock({empty});
    ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
    EXPECT_EQ(SpawnParticleSystem(9, &m_at, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(ParticleSystemPool().InUseCount(), 0) << "the record went back";
}

// The product here is about 6.7e31, and converting a float beyond the int range is undefined in
// C++. A count that came out negative would look like nothing due and leave the slots empty.
TEST_F(MeshParticlesTest, EmissionCountsSaturateInsteadOfWrappingBelowZero) {
    // rate x dt x 66.67 far past the int range: every free slot fills.
    DefinitionDesc flood = Mesh("flood", 10);
    flood.meshParticleCount = 5;
    flood.rate = 1e30f;
    flood.duration = 0.0f;
    flood.childFlag = 1;
    flood.child = "spark";
    flood.childRate = 1e30f;
    // A new block replaces the one from SetUp, so the child definition has to be written again for
    // the name to be found.
    DefinitionDesc spark;
    spark.name = "spark", spark.id = kSpark;
    const std::vector<std::uint8_t> block = particlewriter::WriteBlock({flood, spark});
    ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
    ParticleSystem* s = Start(10);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(UpdateMeshParticles(s, 1.0f), 1);
    EXPECT_EQ(s->mesh.live, 5);
    EXPECT_FLOAT_EQ(s->mesh.lastEmission, 1.0f);
    EXPECT_FLOAT_EQ(s->mesh.lastChildEmission, 1.0f) << "the child count saturates too";
    UpdateMeshParticles(s, 1.0f);
    EXPECT_EQ(s->mesh.live, 5);
    EXPECT_TRUE(s->motionFlags & kMeshChildSpawned) << "a due child count is above 0";
}

// The draw (0.3, 0, -0.4) has length 0.5 and becomes (0.6, 0, -0.8). A length of 0 would mean a
// division by zero, so the axis falls back to up; squaring 1e-30 in float also gives 0 and takes
// that path.
TEST(MeshParticleSpinAxis, TheDrawsAreMadeUnitLengthAndNoDirectionIsUp) {
    const struct {
        float in[3];
        float out[3];
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.3f, 0.0f, -0.4f}, {0.6f, 0.0f, -0.8f}},
        {{-0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {{1e-30f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // its length underflows to 0
    };
    for (const auto& c : cases) {
        // Starts at 9, outside the range of a unit vector, so a component the function fails to
        // write shows up.
        float axis[3] = {9.0f, 9.0f, 9.0f};
        MeshParticleSpinAxis(c.in[0], c.in[1], c.in[2], axis);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(axis[k], c.out[k], 1e-6f) << c.in[0] << " " << c.in[2] << " " << k;
    }
}

// The models are read before Start because the system already holds its model pointer when the
// spawn returns.
TEST_F(MeshParticlesTest, TheWholeArrayIsDrawnAsInstancesOfTheModel) {
    std::vector<std::uint8_t> bytes = rwwriter::WriteParticleMeshes({rwwriter::TracerMesh()});
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadParticleMeshes(stream);
    RwStreamClose(stream, nullptr);
    ParticleSystem* s = Start(kModel);
    ASSERT_NE(s->mesh.model, nullptr);
    EXPECT_EQ(s->mesh.model, FindParticleMesh("tracer"));
    DrawMeshSystem(s);
    EXPECT_EQ(CurrentMeshBatch().atomic, s->mesh.model);
    EXPECT_EQ(CurrentMeshBatch().mode, eMeshBatchLit);
    ParticleSystem* none = Start(kMesh);
    EXPECT_EQ(none->mesh.model, nullptr) << "no model of that name: runs, draws nothing";
    EXPECT_EQ(UpdateMeshParticles(none, 0.1f), 1);
}

// The level's particle models drawn through the software path, lit as a
// mesh system is: by the entity lights, with no override.
class MeshParticleLightingTest : public WorldRenderTest {
protected:
    // One particle with no speed, spread, acceleration or spin sits exactly at the emitter, so the
    // pixel that is read later is known to lie on the model.
    void SetUp() override {
        WorldRenderTest::SetUp();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        DefinitionDesc debris;
        debris.name = "debris", debris.id = 1, debris.meshFlag = 1, debris.meshModel = "debris";
        debris.meshParticleCount = 1;
        debris.rate = 100.0f, debris.duration = 0.0f, debris.lifetime = 100.0f;
        debris.speedScale = 0.0f, debris.rotation = 0;
        for (float& e : debris.spawnExtent) e = 0.0f;
        for (float& a : debris.acceleration) a = 0.0f;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({debris});
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        std::vector<std::uint8_t> models = particlewriter::WriteMeshBlock();
        RwStream* stream = OpenMemory(models);
        ReadParticleMeshes(stream);
        RwStreamClose(stream, nullptr);
    }
    // The light getter is removed before the light is destroyed, since the installed function
    // returns g_ambient and would hand out a dead pointer.
    void TearDown() override {
        MeshBatchSetEntityLights(nullptr, nullptr);
        if (g_ambient) RpLightDestroy(g_ambient);
        g_ambient = nullptr;
        ParticleSystemsShutdown();
        ClearParticleMeshes();
        ParticleDefinitionsShutdown();
        WorldRenderTest::TearDown();
    }
    // The centre pixel of the debris five units ahead.
    const RwUInt8* DrawDebris() {
        RwMatrix at;
        RwMatrixSetIdentity(&at);
        at.pos = {0.0f, 0.0f, 5.0f};
        ParticleSystem* s = SpawnParticleSystem(1, &at, 0, 0, 0, 0);
        if (s == nullptr || s->mesh.model == nullptr) return nullptr;
        // The single particle is born in this step; before it the slot is parked and there would
        // be nothing in view.
        UpdateMeshParticles(s, 0.1f);
        BatchRecorder::draw = true;
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        // Culling is off, so the model shows whichever way its triangles wind. The state is passed
        // by value inside the pointer argument.
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(std::uintptr_t{rwCULLMODECULLNONE}));
        if (RwCameraBeginUpdate(camera) != camera) return nullptr;
        DrawMeshSystem(s);
        RwCameraEndUpdate(camera);
        // Stopped after the draw, so that a second call starts from a fresh system and does not
        // draw two particles on the same spot.
        StopParticleSystem(s);
        return Pixel(32, 24);
    }
    // Static because the getter is a plain function pointer, and a lambda converted to one cannot
    // capture the fixture.
    static inline RpLight* g_ambient = nullptr;
};

TEST_F(MeshParticleLightingTest, TheDebrisShowsItsStoneWithoutLevelLightsAndALightAddsToIt) {
    const RwUInt8* unlit = DrawDebris();
    ASSERT_NE(unlit, nullptr);
    // Copied as a number, so the later comparison does not depend on what the returned pointer
    // refers to after the second draw.
    const int red = unlit[0];
    EXPECT_GT(red, 60) << "baked shades: not black in a level without lights";
    EXPECT_GT(unlit[0], unlit[2]) << "stone, warmer than grey";

    g_ambient = RpLightCreate(rpLIGHTAMBIENT);
    ASSERT_NE(g_ambient, nullptr);
    const RwRGBAReal grey{0.3f, 0.3f, 0.3f, 1.0f};
    RpLightSetColor(g_ambient, &grey);
    MeshBatchSetEntityLights([] { return g_ambient; }, nullptr);
    const RwUInt8* lit = DrawDebris();
    ASSERT_NE(lit, nullptr);
    EXPECT_GT(lit[0], red + 20) << "the entity ambient light adds to the baked shade";
}

}  // namespace
