// Surface impacts and decals: the four impact rows filled by their tables
// from the object database, the systems an impact starts, and the ring of
// decal marks with its atlas cells and its writes into the tank.

#include "render/decals.h"
#include "render/particle_surface_events.h"

#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rp_ptank.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "support/rw_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using particlewriter::DefinitionDesc;

GodRecordTree Table(const char* key, const std::vector<GodRecords::ParticleEventRowDesc>& rows) {
    return GodRecords::ParticleEventTable(key, rows);
}

void Deliver(const std::vector<GodRecordTree>& records) {
    const GodBytes bytes = GodWriteRecords(records);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

constexpr std::uint32_t kPuff = 0x51, kChips = 0x52;

class ParticleImpactsTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        GodAssetPoolsInit();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        ParticleSurfaceEventsInit();
        std::vector<DefinitionDesc> defs(2);
        defs[0].name = "puff", defs[0].id = kPuff;
        defs[1].name = "chips", defs[1].id = kChips;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock(defs);
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        RwMatrixSetIdentity(&m_at);
        m_at.pos = {100.0f, 0.0f, 200.0f};
    }
    void TearDown() override {
        ParticleSurfaceEventsFree();
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
        GodAssetPoolsShutdown();
        RwEngineTest::TearDown();
    }
    // Both tables of the bullets and the tank shells.
    void Bind() {
        ParticleSurfaceEventsBind();
        Deliver({Table("Surfaces+Particles+ParticleEvents+BulletImpact", {{7, {kPuff, kChips}}, {7, {kChips}}, {9, {0x999}}}),
                 Table("Surfaces+Particles+ParticleEvents+TankShellImpact", {{7, {kPuff}}})});
    }
    int SystemsOf(std::uint32_t id) const {
        const ParticleDefinition* d = FindParticleDefinition(id);
        int n = 0;
        for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) n += s->definition == d;
        return n;
    }
    RwMatrix m_at{};
};

TEST_F(ParticleImpactsTest, AnImpactStartsTheFirstEntryOfItsSurface) {
    EXPECT_EQ(SpawnSurfaceImpact(0, 7, &m_at, 0), 0);  // no tables yet
    Bind();
    EXPECT_EQ(ParticleImpactRowCount(0), 3);
    EXPECT_EQ(ParticleImpactRowCount(1), 1);
    EXPECT_EQ(ParticleImpactRowCount(2), 0);
    const struct {
        int row, surface, result, puffs, chips, counted;
    } cases[] = {
        {0, 7, 1, 1, 1, 2},  // the first of the two rows with key 7, both counted
        {0, 8, 0, 0, 0, 0},  // no such surface
        {0, 9, 1, 0, 0, 0},  // an id without a definition: still 1
        {1, 7, 1, 1, 0, 0},  // tank shells: ordinary, jittered
        {2, 7, 0, 0, 0, 0},  // a row without its table
        {4, 7, 0, 0, 0, 0},  // past the four rows
        {-1, 7, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " surface " << c.surface);
        StopAllParticleSystems();
        EXPECT_EQ(SpawnSurfaceImpact(c.row, c.surface, &m_at, 0), c.result);
        EXPECT_EQ(SystemsOf(kPuff), c.puffs);
        EXPECT_EQ(SystemsOf(kChips), c.chips);
        EXPECT_EQ(CountedParticleSystemCount(), c.counted);
    }
    // A shell's system is jittered by up to 15 in x and z; a bullet's never.
    StopAllParticleSystems();
    SpawnSurfaceImpact(0, 7, &m_at, 0);
    for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) EXPECT_EQ(s->emitter.pos.x, 100.0f);
    StopAllParticleSystems();
    SpawnSurfaceImpact(1, 7, &m_at, 0);
    ASSERT_NE(ActiveParticleSystems(), nullptr);
    EXPECT_LE(std::fabs(ActiveParticleSystems()->emitter.pos.x - 100.0f), 15.0f);
}

TEST_F(ParticleImpactsTest, OverTheCountedLimitABulletAnswersOneAndTheReserveServesTankShells) {
    Bind();
    for (int i = 0; i < kCountedParticleSystemLimit; ++i) ASSERT_NE(SpawnParticleSystem(kPuff, &m_at, 1, 0, 0, 0), nullptr);
    const int before = ActiveParticleSystemCount();
    EXPECT_EQ(SpawnSurfaceImpact(0, 7, &m_at, 0), 1);
    EXPECT_EQ(ActiveParticleSystemCount(), before);
    StopAllParticleSystems();
    // With the 700 ordinary records in use, a shell hit with priority takes the reserve.
    for (int i = 0; i < kParticleSystems; ++i) ASSERT_NE(SpawnParticleSystem(kChips, &m_at, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(SpawnSurfaceImpact(1, 7, &m_at, 0), 1);
    EXPECT_EQ(SystemsOf(kPuff), 0);
    EXPECT_EQ(SpawnSurfaceImpact(1, 7, &m_at, 1), 1);
    EXPECT_EQ(SystemsOf(kPuff), 1);
    EXPECT_EQ(PriorityParticleSystemsInUse(), 1);
}

class DecalsTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        ParticleDefinitionsInit();
        DecalsInit();
        // A hit on a floor as the weapons make it: the at-axis out of it.
        RwMatrixSetIdentity(&m_hit);
        m_hit.up = {0.0f, 0.0f, -1.0f};
        m_hit.at = {0.0f, 1.0f, 0.0f};
        m_hit.pos = {10.0f, 20.0f, 30.0f};
    }
    void TearDown() override {
        DecalsLevelEnd();
        ParticleDefinitionsShutdown();
        RwEngineTest::TearDown();
    }
    static void ReadDictionary() {
        const std::vector<std::uint8_t> bytes = particlewriter::WriteTexDictionary();
        RwMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ASSERT_NE(s, nullptr);
        ReadParticleTexDictionary(s);
        RwStreamClose(s, nullptr);
        ASSERT_NE(ParticleTexDictionary(), nullptr);
    }
    RwMatrix m_hit{};
};

TEST_F(DecalsTest, MarksWaitForTheAtlasAndTakeTheirCells) {
    AddDecal(&m_hit, 6, 0);
    EXPECT_EQ(DecalCount(), 0);  // no texture bound
    ReadDictionary();
    DecalsUpdate();
    AddDecal(&m_hit, 6, 0);
    ASSERT_EQ(DecalCount(), 1);
    float u = 0, v = 0;
    DecalAtlasOrigin(0, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    // Moved out of the floor by a unit, lying on it.
    EXPECT_FLOAT_EQ(DecalMatrix(0)->pos.y, 21.0f);
    EXPECT_FLOAT_EQ(DecalMatrix(0)->up.y, 1.0f);
    AddDecal(&m_hit, -1, 0);
    EXPECT_EQ(DecalCount(), 1);

    // Written on the next two updates, then left alone.
    const int locks = RpPTankAtomicLockCount(DecalTank());
    DecalsUpdate();
    EXPECT_EQ(DecalState(0), 1);
    EXPECT_EQ(RpPTankAtomicGetActiveParticlesCount(DecalTank()), 1);
    RpPTankLockStruct lock{};
    ASSERT_TRUE(RpPTankAtomicLock(DecalTank(), &lock, rpPTANKDFLAGVTX2TEXCOORDS, rpPTANKLOCKREAD));
    const auto* uv = reinterpret_cast<const RpPTankTexCoords*>(lock.data);
    EXPECT_FLOAT_EQ(uv->uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(uv->uv0.y, 0.25f);
    EXPECT_FLOAT_EQ(uv->uv1.x, 0.75f);
    EXPECT_FLOAT_EQ(uv->uv1.y, 0.5f);
    RpPTankAtomicUnlock(DecalTank());
    DecalsUpdate();
    EXPECT_EQ(DecalState(0), 2);
    DecalsUpdate();
    EXPECT_EQ(DecalState(0), 2);
    EXPECT_EQ(RpPTankAtomicLockCount(DecalTank()), locks + 1 + 6);  // two locks an update, and ours

    // After a restart nothing is drawn, and marks wait for the texture again.
    DecalsLevelStart();
    EXPECT_EQ(DecalCount(), 0);
    EXPECT_EQ(RpPTankAtomicGetActiveParticlesCount(DecalTank()), 0);
    AddDecal(&m_hit, 1, 0);
    EXPECT_EQ(DecalCount(), 0);
    DecalsUpdate();
    AddDecal(&m_hit, 1, 0);
    EXPECT_EQ(DecalCount(), 1);
}

TEST_F(DecalsTest, TheSixtyFifthReplacesTheFirstAndEachTurnsItsOwnWay) {
    ReadDictionary();
    DecalsUpdate();
    for (int i = 0; i < kDecals; ++i) AddDecal(&m_hit, i % 16, 0);
    EXPECT_EQ(DecalCount(), 64);
    EXPECT_EQ(DecalHead(), 0);
    // Two marks from one matrix: one up, two different turns about it.
    EXPECT_NE(DecalMatrix(0)->right.x, DecalMatrix(1)->right.x);
    EXPECT_FLOAT_EQ(DecalMatrix(0)->up.y, 1.0f);
    RwMatrix other = m_hit;
    other.pos = {-5.0f, 0.0f, 0.0f};
    AddDecal(&other, 15, 0);
    EXPECT_EQ(DecalCount(), 64);
    EXPECT_EQ(DecalHead(), 1);
    EXPECT_FLOAT_EQ(DecalMatrix(0)->pos.x, -5.0f);
    EXPECT_EQ(DecalState(0), 0);
    float u = 0, v = 0;
    DecalAtlasOrigin(0, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.75f);
}

}  // namespace
