// The level's particle definition block: every field where the format puts
// it, what the versions change, the texture binding in either order of
// arrival, the lookups, and what a malformed block loses.

#include "render/particle_definitions.h"

#include "god/god_database.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "support/rw_engine_fixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using particlewriter::Break;
using particlewriter::DefinitionDesc;

// Leaves the remaining fields at the writer's defaults, so a test states just the values it
// depends on.
DefinitionDesc Desc(const std::string& name, std::uint32_t id) {
    DefinitionDesc d;
    d.name = name;
    d.id = id;
    return d;
}

// Definitions travel through real block bytes here: the writer builds them and the reader under
// test parses them. The fixture also guards PendingLoadSteps, a global counter that the load
// report lowers.
class ParticleDefinitionsTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        savedSteps_ = PendingLoadSteps;
        ParticleDefinitionsInit();
    }
    // Hook and counter are global, so both are put back; a hook left installed would run in later
    // tests whenever they replace a block.
    void TearDown() override {
        ParticleDefinitionsShutdown();
        SetParticleDefinitionsReplaceHook(nullptr);
        PendingLoadSteps = savedSteps_;
        RwEngineTest::TearDown();
    }
    // The byte buffer is freed on return, so definitions looked up afterwards must not point into
    // it. The second argument makes the writer damage one part of the block.
    static bool Read(const std::vector<DefinitionDesc>& defs, Break broken = Break::None) {
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock(defs, broken);
        return ReadParticleDefinitions(block.data(), block.size());
    }
    // Returns void because ASSERT_NE needs that. A failure leaves this helper alone, and the
    // calling test goes on.
    static void ReadTextures() {
        std::vector<std::uint8_t> bytes = particlewriter::WriteTexDictionary();
        // The stream reads straight from this vector, which therefore has to outlive the close.
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ASSERT_NE(stream, nullptr);
        ReadParticleTexDictionary(stream);
        RwStreamClose(stream, nullptr);
    }
    std::int32_t savedSteps_ = 0;
};

// Neighbouring fields mostly get different values, so a wrong offset shows as a wrong number. The
// floats are compared exactly because reading does no arithmetic on them.
TEST_F(ParticleDefinitionsTest, EveryFieldIsReadFromItsOffset) {
    DefinitionDesc d = Desc("Mortar_Dust", 0xCAFE0001);
    // Version 5 is the lowest at which the stored middle colour is used; below it
    // ParticleMiddleColour returns an average and that field would go unchecked.
    d.version = 5;
    d.meshParticleCount = 17;
    d.spawnExtent[0] = 1.5f, d.spawnExtent[1] = 2.5f, d.spawnExtent[2] = 3.5f;
    d.rate = 0.75f, d.duration = 6.0f, d.lifetime = 1.25f, d.speedScale = 12.0f;
    d.acceleration[0] = 4.0f, d.acceleration[1] = -5.0f, d.acceleration[2] = 6.0f;
    d.baseVelocity[0] = -1.0f, d.baseVelocity[1] = 2.0f, d.baseVelocity[2] = -3.0f;
    d.velocityRange[0] = 0.1f, d.velocityRange[1] = 0.2f, d.velocityRange[2] = 0.3f;
    d.startColour = 0x11223344, d.endColour = 0x55667788, d.middleColour = 0x99AABBCC;
    d.startHalfSize[0] = 7.0f, d.startHalfSize[1] = 8.0f, d.endHalfSize[0] = 9.0f, d.endHalfSize[1] = 10.0f;
    d.additive = 1, d.texture = "dust.tga", d.rotation = 2, d.meshFlag = 0;
    d.meshModel = "shell", d.meshScale = 0.5f, d.child = "smoke", d.childFlag = 1, d.childRate = 0.25f;
    d.emitterVelocity[0] = 1.0f, d.emitterVelocity[1] = 2.0f, d.emitterVelocity[2] = 3.0f, d.emitterGravity = 9.0f;
    ASSERT_TRUE(Read({d}, Break::TextureSlot));

    const ParticleDefinition* got = FindParticleDefinition(0xCAFE0001);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->version, 5);
    EXPECT_EQ(got->texture, nullptr);  // the file's slot held 0xFFFFFFFF and no dictionary is there
    EXPECT_EQ(got->meshParticleCount, 17);
    EXPECT_EQ(got->spawnExtent[0], 1.5f); EXPECT_EQ(got->spawnExtent[1], 2.5f); EXPECT_EQ(got->spawnExtent[2], 3.5f);
    EXPECT_EQ(got->rate, 0.75f); EXPECT_EQ(got->duration, 6.0f); EXPECT_EQ(got->lifetime, 1.25f);
    EXPECT_EQ(got->speedScale, 12.0f);
    EXPECT_EQ(got->acceleration[0], 4.0f); EXPECT_EQ(got->acceleration[1], -5.0f); EXPECT_EQ(got->acceleration[2], 6.0f);
    EXPECT_EQ(got->baseVelocity[0], -1.0f); EXPECT_EQ(got->baseVelocity[2], -3.0f);
    EXPECT_EQ(got->velocityRange[1], 0.2f); EXPECT_EQ(got->velocityRange[2], 0.3f);
    EXPECT_EQ(got->startColour, 0x11223344u); EXPECT_EQ(got->endColour, 0x55667788u);
    EXPECT_EQ(ParticleMiddleColour(*got), 0x99AABBCCu);
    EXPECT_EQ(got->startHalfWidth, 7.0f); EXPECT_EQ(got->startHalfHeight, 8.0f);
    EXPECT_EQ(got->endHalfWidth, 9.0f); EXPECT_EQ(got->endHalfHeight, 10.0f);
    EXPECT_EQ(got->additive, 1);
    EXPECT_STREQ(got->textureName, "dust.tga");
    EXPECT_EQ(got->rotation, 2);
    EXPECT_STREQ(got->meshName, "shell");
    EXPECT_EQ(got->meshScale, 0.5f);
    EXPECT_STREQ(got->childName, "smoke");
    EXPECT_EQ(got->childFlag, 1); EXPECT_EQ(got->childRate, 0.25f);
    float v[3], g = 0;
    ParticleEmitterMotion(*got, v, &g);
    EXPECT_EQ(v[0], 1.0f); EXPECT_EQ(v[1], 2.0f); EXPECT_EQ(v[2], 3.0f); EXPECT_EQ(g, 9.0f);
    ASSERT_EQ(ParticleDefinitionEntries().size(), 1u);
    // Index names carry the .dpp ending, while the lookup by name is given the bare name.
    EXPECT_STREQ(ParticleDefinitionEntries()[0].name, "Mortar_Dust.dpp");
}

// A rate of 2 means 2 x 60 = 120 sprites a second: 1200 over a duration of 10, spaced 1/120 s
// apart. The end age is 10 + 4 plus a margin of 0.1. A duration of 0 is counted over the lifetime,
// 120 x 4 = 480, and has no end.
TEST_F(ParticleDefinitionsTest, SpriteCountSpacingAndEndFollowRateDurationAndLifetime) {
    const struct {
        float rate, duration, lifetime;
        std::int32_t count;
        float spacing, endAge;  // a negative end: continuous
    } cases[] = {
        {2.0f, 10.0f, 4.0f, 1200, 1.0f / 120.0f, 14.1f},
        {2.0f, 0.0f, 4.0f, 480, 1.0f / 120.0f, -1.0f},  // continuous: counted over one lifetime
        {0.0f, 10.0f, 4.0f, 0, 0.0f, 14.1f},
        {-1.0f, 10.0f, 4.0f, 0, 0.0f, 14.1f},  // not read from a file; the editor may set it
        {1e30f, 10.0f, 4.0f, kMaxSpriteParticles, 1.0f / 6e31f, 14.1f},  // what one GS tag can send
        {13.5f, 10.0f, 4.0f, 8100, 1.0f / 810.0f, 14.1f},
        {100.0f, 10.0f, 4.0f, kMaxSpriteParticles, 1.0f / 6000.0f, 14.1f},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, 4.0f, 0, 0.0f, 14.1f},
    };
    // The cap limits the count but not the spacing: a rate of 100 asks for 60000 sprites and is
    // cut, yet stays at 1/6000 s. Zero, negative and NaN rates give a count and a spacing of 0,
    // which avoids dividing by the rate.
    for (const auto& c : cases) {
        ParticleDefinition d;
        d.rate = c.rate, d.duration = c.duration, d.lifetime = c.lifetime;
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " duration " << c.duration);
        EXPECT_EQ(ParticleSpriteCount(d), c.count);
        EXPECT_FLOAT_EQ(ParticleSpriteSpacing(d), c.spacing);
        EXPECT_FLOAT_EQ(ParticleSpriteEndAge(d), c.endAge);
    }
}

// Features arrive one version at a time: meshes with 3, emitter motion with 4 and the stored
// middle colour with 5. The fields are filled in for each version, so an older one has to ignore
// them.
TEST_F(ParticleDefinitionsTest, VersionsDecideMeshEmitterMotionAndMiddleColour) {
    const struct {
        std::int32_t version;
        bool mesh, moves;
        std::uint32_t middle;
    } cases[] = {
        {2, false, false, 0xFF7F007F},
        {3, true, false, 0xFF7F007F},
        {4, true, true, 0xFF7F007F},  // blue to red: the average, fraction dropped
        {5, true, true, 0x80123456},
        {6, true, true, 0x80123456},
    };
    for (const auto& c : cases) {
        ParticleDefinition d;
        d.version = c.version;
        d.meshFlag = 1;
        d.startColour = 0xFF0000FF;
        d.endColour = 0xFFFF0000;
        d.middleColour = 0x80123456;
        d.emitterVelocity[0] = 5.0f, d.emitterVelocity[2] = -5.0f, d.emitterGravity = 2.0f;
        SCOPED_TRACE(c.version);
        EXPECT_EQ(ParticleIsMeshDefinition(d), c.mesh);
        // Left unset on purpose of the check: for versions without motion the function itself has
        // to write zeros.
        float v[3], g = 0;
        ParticleEmitterMotion(d, v, &g);
        EXPECT_EQ(v[0], c.moves ? 5.0f : 0.0f);
        EXPECT_EQ(v[2], c.moves ? -5.0f : 0.0f);
        EXPECT_EQ(g, c.moves ? 2.0f : 0.0f);
        // Averaging works channel by channel, here 0xFF0000FF with 0xFFFF0000. Alpha stays 0xFF,
        // green stays 0, and red and blue become (0xFF + 0) >> 1 = 0x7F, giving 0xFF7F007F.
        EXPECT_EQ(ParticleMiddleColour(d), c.middle);
    }
    // Odd channels drop their half: (0x01 + 0x02) >> 1 is 1 in every byte.
    ParticleDefinition odd;
    // Version 4 is needed to reach the average; from version 5 on the stored colour would be
    // returned.
    odd.version = 4, odd.startColour = 0x01010101, odd.endColour = 0x02020202;
    EXPECT_EQ(ParticleMiddleColour(odd), 0x01010101u);
}

// Sprites have rotation sets 0 to 3. Reading cuts a sprite's 7 down to 3 but keeps -3 as it
// stands, and the set lookup then turns that into 0. A mesh keeps its 7, as the value is a spin
// rate there.
TEST_F(ParticleDefinitionsTest, SpriteRotationIsHeldToTheFourSets) {
    const struct {
        std::int32_t rotation, mesh, kept, set;
    } cases[] = {{-3, 0, -3, 0}, {0, 0, 0, 0}, {2, 0, 2, 2}, {3, 0, 3, 3}, {7, 0, 3, 3}, {7, 1, 7, 3}};
    for (const auto& c : cases) {
        DefinitionDesc d = Desc("spin", 1);
        d.version = 6, d.rotation = c.rotation, d.meshFlag = c.mesh;
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " mesh " << c.mesh);
        ASSERT_TRUE(Read({d}));
        const ParticleDefinition* got = FindParticleDefinition(1);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->rotation, c.kept);  // a mesh spin rate is not a set
        EXPECT_EQ(ParticleSpriteRotationSet(*got), c.set);
    }
}

// The two parts of a level may arrive in either order, so whichever comes second has to do the
// binding. "smoke.tga" matches the texture "smoke"; a name the dictionary lacks leaves the pointer
// null.
TEST_F(ParticleDefinitionsTest, TexturesBindByTheNameBeforeTheDotInEitherOrderOfArrival) {
    DefinitionDesc smoke = Desc("smoke", 1);
    smoke.texture = "smoke.tga";
    DefinitionDesc spark = Desc("spark", 2);
    spark.texture = "Spark";
    DefinitionDesc plain = Desc("plain", 3);
    DefinitionDesc missing = Desc("missing", 4);
    missing.texture = "fire.tga";
    const std::vector<DefinitionDesc> defs = {smoke, spark, plain, missing};

    for (const bool blockFirst : {true, false}) {
        SCOPED_TRACE(blockFirst ? "block first" : "dictionary first");
        // Starts each pass empty. Without this the dictionary from the first pass would still be
        // there and the second would not test the order.
        ParticleDefinitionsShutdown();
        ParticleDefinitionsInit();
        if (blockFirst) {
            ASSERT_TRUE(Read(defs));
        }
        ReadTextures();
        if (!blockFirst) {
            ASSERT_TRUE(Read(defs));
        }
        ASSERT_NE(ParticleTexDictionary(), nullptr);
        RwTexture* smokeTexture = RwTexDictionaryFindNamedTexture(ParticleTexDictionary(), "smoke");
        ASSERT_NE(smokeTexture, nullptr);
        EXPECT_EQ(FindParticleDefinition(1)->texture, smokeTexture);
        // The filter mode shares its word with the addressing modes, so the mask keeps the low
        // byte alone.
        EXPECT_EQ(smokeTexture->filterAddressing & 0xFFu, static_cast<RwUInt32>(rwFILTERLINEAR));
        ASSERT_NE(FindParticleDefinition(2)->texture, nullptr);  // the dictionary's lookup ignores case
        EXPECT_EQ(FindParticleDefinition(3)->texture, nullptr);
        EXPECT_EQ(FindParticleDefinition(4)->texture, nullptr);
    }
}

// Ids and names are separate ways in. Two definitions share id 7: the first keeps the id, and the
// later one can still be reached by its name.
TEST_F(ParticleDefinitionsTest, LookupsByIdAndByName) {
    ASSERT_TRUE(Read({Desc("Smoke", 7), Desc("spark", 8), Desc("smoke_late", 7), Desc(std::string(31, 'a'), 9)}));
    // The expected pointers below point into this container, so no block may be read while they
    // are in use.
    const auto& entries = ParticleDefinitionEntries();
    ASSERT_EQ(entries.size(), 4u);
    const struct {
        std::string name;
        const ParticleDefinition* found;
    } names[] = {
        {"smoke", &entries[0].definition},
        {"SPARK", &entries[1].definition},
        {"smoke_late", &entries[2].definition},  // its id is taken: by name only
        {"fire", nullptr},
        {"smoke.dpp", nullptr},
        {std::string(31, 'a'), &entries[3].definition},
        {std::string(32, 'a'), nullptr},  // too long for an index name: nothing, not a cut name
    };
    // A name of 31 characters plus ".dpp" makes 35, the longest index name kept. One character
    // more finds nothing, since a shortened name could match the wrong definition.
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(FindParticleDefinitionByName(n.name.c_str()), n.found);
    }
    EXPECT_EQ(FindParticleDefinition(7), &entries[0].definition);  // the first of two equal ids
    EXPECT_EQ(FindParticleDefinition(8), &entries[1].definition);
    EXPECT_EQ(FindParticleDefinition(10), nullptr);
    EXPECT_EQ(FindParticleDefinitionByName(nullptr), nullptr);
}

// Damage is contained at the smallest level possible. A count that does not fit refuses the whole
// block, an offset outside it loses one definition, and a text that is too long is merely cut.
TEST_F(ParticleDefinitionsTest, MalformedBlocksLoseOnlyWhatIsBroken) {
    const std::vector<DefinitionDesc> three = {Desc("one", 1), Desc("two", 2), Desc("three", 3)};

    // GoogleTest allows one stderr capture at a time, so each is fetched before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read(three, Break::CountPastEnd));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("do not fit"), std::string::npos);
    EXPECT_FALSE(ParticleDefinitionsPresent());
    EXPECT_FALSE(ReadParticleDefinitions(nullptr, 0));
    const std::uint8_t three_bytes[3] = {0, 0, 0};
    EXPECT_FALSE(ReadParticleDefinitions(three_bytes, 3));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(Read(three, Break::OffsetOutside));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"three.dpp\" lies at"), std::string::npos);
    EXPECT_NE(FindParticleDefinition(2), nullptr);
    // The earlier read of this block was refused, so a missing third definition can come only from
    // its bad offset.
    EXPECT_EQ(FindParticleDefinition(3), nullptr);

    ASSERT_TRUE(Read(three, Break::LongIndexName));
    // Cut to 35 characters, which still leaves the name terminated for the std::string built from
    // it.
    EXPECT_EQ(std::string(ParticleDefinitionEntries()[0].name), std::string(35, 'n'));

    ASSERT_TRUE(Read(three, Break::LongTexts));
    const ParticleDefinition* d = FindParticleDefinition(1);
    ASSERT_NE(d, nullptr);
    // Texture, mesh and child names share the same limit of 31 characters.
    EXPECT_EQ(std::string(d->textureName), std::string(31, 'x'));
    EXPECT_EQ(std::string(d->meshName), std::string(31, 'x'));
    EXPECT_EQ(std::string(d->childName), std::string(31, 'x'));
}

// Zero is allowed for all three values, and a duration of 0 even has a meaning of its own. NaN
// compares false with everything, so a plain test for below zero would let it through.
TEST_F(ParticleDefinitionsTest, NegativeOrNonFiniteTimesAreRefusedWithALogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float rate, duration, lifetime;
        bool kept;
    } cases[] = {
        {2.0f, 10.0f, 4.0f, true}, {0.0f, 0.0f, 0.0f, true}, {-0.5f, 10.0f, 4.0f, false},
        {2.0f, -1.0f, 4.0f, false}, {2.0f, 10.0f, -4.0f, false}, {nan, 10.0f, 4.0f, false},
        {2.0f, inf, 4.0f, false},   {2.0f, 10.0f, nan, false},
    };
    for (const auto& c : cases) {
        DefinitionDesc bad = Desc("bad", 5);
        bad.rate = c.rate, bad.duration = c.duration, bad.lifetime = c.lifetime;
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.duration << " " << c.lifetime);
        testing::internal::CaptureStderr();
        // The read still succeeds, because a refused definition does not take its neighbour with
        // it. The good one comes first and must stay reachable.
        ASSERT_TRUE(Read({Desc("good", 4), bad}));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(FindParticleDefinition(4), nullptr);
        EXPECT_EQ(FindParticleDefinition(5) != nullptr, c.kept);
        // A refused definition has to be missing from both lookups, not just from the id map.
        EXPECT_EQ(FindParticleDefinitionByName("bad") != nullptr, c.kept);
        EXPECT_EQ(log.find("\"bad.dpp\" has rate") != std::string::npos, !c.kept);
    }
}

TEST_F(ParticleDefinitionsTest, UnloadAndReplacementEmptyTheIdMap) {
    // Static so that the lambda can use it without a capture and still convert to a function
    // pointer. The assignment that follows resets it when the test is repeated in one process.
    static int replaced = 0;
    replaced = 0;
    SetParticleDefinitionsReplaceHook([] { ++replaced; });
    ASSERT_TRUE(Read({Desc("one", 1), Desc("two", 2)}));
    // There was no old block, so nothing was replaced and the hook stays silent.
    EXPECT_EQ(replaced, 0);
    ASSERT_TRUE(Read({Desc("three", 3)}));
    EXPECT_EQ(replaced, 1);  // the systems of the old block stop first
    EXPECT_EQ(FindParticleDefinition(1), nullptr);
    EXPECT_NE(FindParticleDefinition(3), nullptr);
    ReadTextures();
    // The first dictionary replaces nothing either. The second one does and calls the hook,
    // because running systems may still use the old textures.
    EXPECT_EQ(replaced, 1);
    ReadTextures();
    EXPECT_EQ(replaced, 2);

    // Drops the definitions and the textures together, so both lookups and the dictionary pointer
    // have to come back empty.
    FreeParticleDefinitions();
    EXPECT_FALSE(ParticleDefinitionsPresent());
    EXPECT_EQ(ParticleTexDictionary(), nullptr);
    EXPECT_EQ(FindParticleDefinition(3), nullptr);
    EXPECT_EQ(FindParticleDefinitionByName("three"), nullptr);
    // The map is empty, not full of stale entries: a new block fills it again.
    ASSERT_TRUE(Read({Desc("four", 3)}));
    EXPECT_EQ(FindParticleDefinitionByName("four"), FindParticleDefinition(3));
}

// Definitions and textures together count as one load step, so the counter goes from 3 to 2 when
// the second part arrives. Reading either part again, or asking for the owed report, must not
// lower it further.
TEST_F(ParticleDefinitionsTest, TheLoadPartIsReportedOnceWhenBothPartsAreThere) {
    PendingLoadSteps = 3;
    ASSERT_TRUE(Read({Desc("one", 1)}));
    EXPECT_FALSE(ParticleLoadPartReported());
    EXPECT_EQ(PendingLoadSteps, 3);
    ReadTextures();
    EXPECT_TRUE(ParticleLoadPartReported());
    EXPECT_EQ(PendingLoadSteps, 2);
    ReadTextures();
    ASSERT_TRUE(Read({Desc("two", 2)}));
    ReportOwedParticleLoadPart();
    EXPECT_EQ(PendingLoadSteps, 2);
}

// A level may lack one or both parts, and its loading would never finish if that step stayed
// pending. The owed report settles the step and logs what is missing.
TEST_F(ParticleDefinitionsTest, ALevelWithoutAPartReportsItOwedOnceWithALogLine) {
    const struct {
        bool block, textures;
        const char* missing;
    } cases[] = {{false, false, "without definitions or textures"},
                 {true, false, "without textures"},
                 {false, true, "without definitions"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Restarting clears the record that the part was reported; otherwise the second and third
        // case would have nothing left to report.
        ParticleDefinitionsShutdown();
        ParticleDefinitionsInit();
        PendingLoadSteps = 1;
        if (c.block) {
            ASSERT_TRUE(Read({Desc("one", 1)}));
        }
        if (c.textures) ReadTextures();
        testing::internal::CaptureStderr();
        ReportOwedParticleLoadPart();
        // The repeated call must change nothing: the counter started at 1, so a second report
        // would take it to -1.
        ReportOwedParticleLoadPart();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.missing), std::string::npos);
        EXPECT_EQ(PendingLoadSteps, 0);
        // A part that comes late reports nothing more.
        if (!c.block) {
            ASSERT_TRUE(Read({Desc("one", 1)}));
        }
        if (!c.textures) ReadTextures();
        EXPECT_EQ(PendingLoadSteps, 0);
    }
}

// The text goes through the parser, the block writer and the reader, so the checks cover the whole
// path. Ids may be hexadecimal or decimal, and a line beginning with # is a comment.
TEST_F(ParticleDefinitionsTest, TheTextFormSetsEveryFieldAndNamesTheFaultyLine) {
    const std::string text =
        "# smoke over the wall\n"
        "definition smoke 0x10\n"
        "  version 4\n  rate 0.5\n  duration 0\n  lifetime 3\n  texture smoke.tga\n"
        "  start_colour 0xFF808080\n  end_colour 0x00404040\n  emitter_velocity 1 2 3\n  rotation 2\n"
        "definition spark 17\n  mesh 1\n  mesh_model tracer\n  child smoke\n  child_rate 0.25\n";
    std::vector<DefinitionDesc> defs;
    std::string error;
    ASSERT_TRUE(particlewriter::ParseDefinitions(text, defs, error)) << error;
    ASSERT_EQ(defs.size(), 2u);
    const std::vector<std::uint8_t> block = particlewriter::WriteBlock(defs);
    ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
    const ParticleDefinition* smoke = FindParticleDefinition(0x10);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->version, 4);
    EXPECT_EQ(smoke->rate, 0.5f);
    // Continuous, so it is counted over the lifetime: 0.5 x 60 x 3 = 90.
    EXPECT_EQ(ParticleSpriteCount(*smoke), 90);
    EXPECT_STREQ(smoke->textureName, "smoke.tga");
    EXPECT_EQ(smoke->endColour, 0x00404040u);
    EXPECT_EQ(smoke->emitterVelocity[1], 2.0f);
    const ParticleDefinition* spark = FindParticleDefinitionByName("spark");
    ASSERT_NE(spark, nullptr);
    // The text gives spark no version, so the default one has to be at least 3 for its mesh flag
    // to count.
    EXPECT_TRUE(ParticleIsMeshDefinition(*spark));
    EXPECT_STREQ(spark->childName, "smoke");
    EXPECT_EQ(spark->lifetime, 4.0f);  // the editor's default

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"rate 2\n", "line 1: \"rate\" comes before any definition"},
        {"definition a 1\n  colour 3\n", "line 2: no field called \"colour\""},
        {"definition a 1\n\n  rate fast\n", "line 3: \"rate\" has a value"},
        {"definition a 1\n  extent 1 2\n", "line 2: \"extent\" has a value"},
        {"definition a 1\n  rate 1 2\n", "line 2: \"rate\" has more values"},
        {"definition a\n", "line 1: definition wants a name and an id"},
        {"definition a 0x100000000\n", "line 1: the id is not a 32-bit number"},
        {"definition a 1\n  texture abcdefghijklmnopqrstuvwxyz0123456\n", "line 2: \"texture\" has a value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(particlewriter::ParseDefinitions(b.text, defs, error));
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected text but may go on after it.
        EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    }
}

}  // namespace
