// The particle and explosion natives: what reaches the effects' services
// (recorded here) and the explosion zones they set off.
#include "script/natives_fixture.h"

#include "script/natives/effects/script_particle_natives.h"
#include "world/collision/explosion_record.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Text log filled by the stub services: a native is run through Call, the stub it reaches appends
// one line here, and the test compares the lines in order. It sits at file scope so that the stubs
// need no capture, so SetUp has to empty it between tests.
std::vector<std::string> g_calls;

class ParticleNativesTest : public NativesTest {
protected:
    void SetUp() override {
        NativesTest::SetUp();
        // The services are one shared set, so the current ones are kept before the stubs go in;
        // without the restore in TearDown, later tests would still write to this log.
        m_saved = GetScriptParticleServices();
        g_calls.clear();
        ScriptParticleServices s;
        // The id is printed in hexadecimal, so I(0x42) shows up as system 42.
        s.spawnParticleSystem = [](std::uint32_t id, const RwMatrix* m, int kind, int jitter, int tint, int priority) {
            char line[128];
            std::snprintf(line, sizeof line, "system %x at %g %g %g kind %d jitter %d tint %d priority %d", id,
                          m->pos.x, m->pos.y, m->pos.z, kind, jitter, tint, priority);
            g_calls.push_back(line);
        };
        s.spawnSurfaceImpact = [](int row, int surface, const RwMatrix* m, int priority) {
            char line[128];
            std::snprintf(line, sizeof line, "impact %d:%d at %g %g %g priority %d", row, surface, m->pos.x, m->pos.y,
                          m->pos.z, priority);
            g_calls.push_back(line);
            return 1;
        };
        s.startSpawner = [](GameEntity*, std::uint32_t id, int repeat, float chance, int attach, float delay,
                            float spacing, int attached) {
            char line[128];
            std::snprintf(line, sizeof line, "spawner %x repeat %d chance %g attach %d delay %g spacing %g attached %d",
                          id, repeat, chance, attach, delay, spacing, attached);
            g_calls.push_back(line);
        };
        s.killSpawners = [](GameEntity*) { g_calls.push_back("kill"); };
        SetScriptParticleServices(s);
    }
    void TearDown() override {
        SetScriptParticleServices(m_saved);
        NativesTest::TearDown();
    }
    ScriptParticleServices m_saved;
};

TEST_F(ParticleNativesTest, SystemsAndImpactsAtAPointAndSpawnersOnTheEntity) {
    EXPECT_EQ(Call("SpawnParticleAtPosition", {I(0x42), F(1), F(2), F(3)}), Cells{});
    EXPECT_EQ(Call("PlayParticleSystemAtXYZ", {I(0), F(4), F(5), F(6)}), Cells{});
    // An ASSERT, since the indexing below would run past the end if a call were missing.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "system 42 at 1 2 3 kind 0 jitter 1 tint 0 priority 0");
    EXPECT_EQ(g_calls[1], "impact 0:0 at 4 5 6 priority 0");

    // On the script's entity: its frame's matrix; the delay in frames.
    g_calls.clear();
    // SpawnParticle is given just an id, so the 7 8 9 in its expected line has to come from this
    // entity's position.
    NativeEntity* entity = NewEntity(0x100, -1, true, RwV3d{7, 8, 9});
    RecordingAIObject* ai = GiveAIObject(entity);
    Call("SpawnParticle", {I(0x43)}, ai);
    // The first 0.5 is a chance and passes unchanged; the second is a delay in seconds and arrives
    // as 0.5 * 60 = 30 frames.
    Call("SpawnParticleSpawner", {I(0x44), I(-1), F(0.5f), I(23), F(0.5f), F(10), I(0)}, ai);
    Call("KillParticleSpawner", {}, ai);
    // Without an entity, no spawner.
    Call("SpawnParticleSpawner", {I(0x44), I(-1), F(0.5f), I(23), F(0.5f), F(10), I(0)});
    // Four natives ran since the log was cleared, but the spawner call without an owner must add
    // no line.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0], "system 43 at 7 8 9 kind 0 jitter 1 tint 0 priority 0");
    EXPECT_EQ(g_calls[1], "spawner 44 repeat -1 chance 0.5 attach 23 delay 30 spacing 10 attached 0");
    EXPECT_EQ(g_calls[2], "kill");
}

TEST(ExplosionZoneTest, KindRadiusAndCentreOfTheZone) {
    ExplosionRecord e;
    RwMatrix m;
    // The expected flags are 2048 plus 1, 2 or 4 for kinds 1, 2 and 7, so kind 7 gives 2052. A
    // radius that is zero, negative, infinite or not a number becomes 100, while a strength that
    // is not a number or a centre with a non-finite coordinate refuses the zone.
    const struct {
        int kind;
        float radius, strength;
        RwV3d centre;
        bool made;
        std::uint32_t type;
        float radiusOut;
    } cases[] = {
        {1, 0.0f, 50.0f, {0, 0, 0}, true, 2049, 100.0f},
        {2, 300.0f, 50.0f, {1, 2, 3}, true, 2050, 300.0f},
        {7, -5.0f, 50.0f, {1, 2, 3}, true, 2052, 100.0f},
        {1, INFINITY, 50.0f, {1, 2, 3}, true, 2049, 100.0f},
        {1, NAN, 50.0f, {1, 2, 3}, true, 2049, 100.0f},
        {1, 10.0f, NAN, {1, 2, 3}, false, 0, 0},
        {1, 10.0f, 50.0f, {NAN, 2, 3}, false, 0, 0},
        {1, 10.0f, 50.0f, {1, INFINITY, 3}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " radius " << c.radius);
        // A wrong answer ends the whole test here, because the checks below read the record and
        // matrix that a made zone fills in.
        ASSERT_EQ(MakeExplosionZone(c.kind, c.radius, c.strength, c.centre, &e, &m), c.made);
        if (!c.made) continue;
        EXPECT_EQ(e.flags, c.type);
        EXPECT_EQ(e.radiusX, c.radiusOut);
        EXPECT_EQ(e.radiusZ, c.radiusOut);
        EXPECT_EQ(e.damage, c.strength);
        EXPECT_EQ(e.Centre().x, c.centre.x);
        EXPECT_EQ(m.up.y, 1.0f);
    }
}

}  // namespace
