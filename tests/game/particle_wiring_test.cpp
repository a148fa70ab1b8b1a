// The particle definitions as the game wires them, in the running demo
// level: the level data's block and dictionary reach the particle module,
// its textures are bound, and the load part they owe lets the level start.

#include "demo_level_session.h"

#include "disctool/demo_particles.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticleWiring, TheDemoLevelsDefinitionsAreReadBoundAndStartTheLevel) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    EXPECT_TRUE(ParticleLoadPartReported());
    EXPECT_FALSE(session.Log().Contains("particles: the level's files are read without"));

    ASSERT_NE(ParticleTexDictionary(), nullptr);
    const struct {
        const char* name;
        std::uint32_t id;
        const char* texture;
    } demo[] = {{"smoke", kDemoSmokeParticle, "smoke"},
                {"SPARK", kDemoSparkParticle, "spark"},
                {"dust", kDemoDustParticle, "dust"}};
    for (const auto& d : demo) {
        SCOPED_TRACE(d.name);
        const ParticleDefinition* byName = FindParticleDefinitionByName(d.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(FindParticleDefinition(d.id), byName);
        EXPECT_EQ(byName->texture, RwTexDictionaryFindNamedTexture(ParticleTexDictionary(), d.texture));
        EXPECT_NE(byName->texture, nullptr);
    }
    const ParticleDefinition* smoke = FindParticleDefinition(kDemoSmokeParticle);
    EXPECT_EQ(ParticleSpriteCount(*smoke), 120);  // continuous: 0.5 x 4 s x 60
    EXPECT_LT(ParticleSpriteEndAge(*smoke), 0.0f);
    // The dust is a version-4 record: its middle colour is the average.
    EXPECT_EQ(ParticleMiddleColour(*FindParticleDefinition(kDemoDustParticle)), 0x60967753u);
}

TEST(ParticleWiring, TheFrameTickAgesTheSystemsAndAFiniteOneEndsByItself) {
    DemoLevelSession session(true);
    ASSERT_TRUE(session.Started()) << session.Log().Text();
    RwMatrix at{};
    at.pos = {600.0f, 0.0f, 100.0f};
    ParticleSystem* smoke = SpawnParticleSystemByName("smoke", &at, 0, 0, 0, 0);
    ParticleSystem* spark = SpawnParticleSystemById(kDemoSparkParticle, &at, 1, 1, 0, 0);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->emitter.pos.x, 600.0f);  // counted: never jittered
    ParticleHandle sparkHandle;
    ParticleHandle::Set(&sparkHandle, spark);
    // The spark lasts 0.25 s and its particles 0.8 s: gone after 1.15 s, 69 frames.
    for (int frame = 0; frame < 90; ++frame) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
    EXPECT_EQ(sparkHandle.system, nullptr);
    EXPECT_EQ(CountedParticleSystemCount(), 0);
    EXPECT_TRUE(smoke->flags & kParticleUpdated);
    // Continuous: from its lifetime on, a 1/60 s step for each frame the game ran.
    EXPECT_GT(smoke->age, 4.0f + 69.0f / 60.0f);
    EXPECT_LE(smoke->age, 4.0f + 90.0f / 60.0f + 1e-3f);
}

}  // namespace
