// The particle definitions as the game wires them, in the running demo
// level: the level data's block and dictionary reach the particle module,
// its textures are bound, and the load part they owe lets the level start.

#include "demo_level_session.h"

#include "disctool/demo_particles.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/particle_definitions.h"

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

}  // namespace
