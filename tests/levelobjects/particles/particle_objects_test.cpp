// The particle level objects: the editor's definition, its start, fire and
// unload events; the named particles started at a matrix; the render
// object's particle tint.

#include "levelobjects/level_object_fixture.h"

#include "framework/cevent.h"
#include "framework/flow_events.h"
#include "cmdstream/particle_object_writer.h"
#include "levelobjects/particles/dravo_particle.h"
#include "levelobjects/particles/particle_editor.h"
#include "levelobjects/particles/particle_trigger.h"
#include "levelobjects/level/render_trigger.h"
#include "render/render_settings.h"
#include "render/sprite_particles.h"
#include "particlewriter/particle_writer.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/triggered_particles.h"
#include "world/entity/level_globals.h"

#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kSmoke = 0x51, kFire = 0x52;

// The event is registered under the name just for this send, with no handler of its own, and
// unregistered before it goes out of scope.
void Send(const char* name) {
    CEvent e;
    e.Register(name, nullptr);
    e.Send();
    e.Unregister();
}

// Each test starts with two definitions, smoke and fire, read from a written block, and with no
// system running. The triggered-particle services are pointed at the real Trigger methods, so
// matrices and random points come from the objects that the test creates.
class ParticleObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        TriggeredParticlesInit();
        particlewriter::DefinitionDesc smoke, fire;
        smoke.name = "smoke", smoke.id = kSmoke;
        fire.name = "fire", fire.id = kFire;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({smoke, fire});
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        // The services are global, so the old set is kept for TearDown. The new set is built fresh
        // rather than copied, so whatever is not assigned here keeps its default.
        m_saved = GetTriggeredParticleServices();
        TriggeredParticleServices s;
        s.triggerMatrix = [](Trigger* t) -> const RwMatrix* { return &t->Matrix(); };
        s.randomPointInTrigger = [](Trigger* t, RwV3d* out) { return t->RandomPointInVolume(out); };
        s.forgetEmitter = ParticleTrigger::ForgetEmitter;
        SetTriggeredParticleServices(s);
    }
    void TearDown() override {
        // The level end runs while the test's own services are still in place. The systems and
        // definitions are shut down last, after the base teardown, because an editor's destructor
        // still stops the systems that use its definition.
        TriggeredParticlesLevelEnd();
        SetTriggeredParticleServices(m_saved);
        ClearLevelGlobals();
        LevelObjectTest::TearDown();
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
    }
    // Attribute 0 is the start event. The writer is returned by value, so a test can chain more
    // attributes onto it, such as 1 for the fire event and 2 for the unload event.
    static LevelObjectWriter Editor(std::uint32_t id, const char* start) {
        LevelObjectWriter w("ParticleEditor", Id(id));
        w.At(10.0f, 20.0f, 30.0f).OwnString(0, start);
        return w;
    }
    TriggeredParticleServices m_saved;
};

// An editor keeps two definitions: Definition changes as soon as attributes arrive, while
// LiveDefinition is the one that running systems point to and takes over the edits at the next
// start. The test walks through a start, an edit, a restart and the destruction.
TEST_F(ParticleObjectsTest, AnEditorWithOnlyAStartEventStartsTheDefaultEffectAtItsMatrix) {
    auto* editor = CreateAs<ParticleEditor>(Editor(1, "iMsgTestStart"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ActiveParticleSystemCount(), 0) << "nothing before its event";
    Send("iMsgTestStart");
    ASSERT_EQ(ActiveParticleSystemCount(), 1);
    ParticleSystem* s = ActiveParticleSystems();
    EXPECT_EQ(s->definition, &editor->LiveDefinition());
    EXPECT_EQ(s->texture, nullptr) << "untextured";
    EXPECT_EQ(ParticleSpriteCount(*s->definition), 1200);
    EXPECT_EQ(s->definition->startColour, 0xFFFF0000u);
    EXPECT_EQ(ParticleMiddleColour(*s->definition), 0xFF00FF00u);
    EXPECT_EQ(s->definition->endColour, 0xFF0000FFu);
    EXPECT_NEAR(s->emitter.pos.y, 20.0f, 1e-4f);
    EXPECT_NEAR(s->emitter.pos.x, 10.0f, 15.0f) << "jittered by at most 15";

    // A restart stops the first; an edit waits for the next start.
    ParticleHandle first;
    // The handle is cleared when its system stops, which is how the restart can be seen. The raw
    // pointer s must not be read after the second send.
    ParticleHandle::Set(&first, s);
    LevelObjectWriter edit("ParticleEditor", Id(1));
    // As the checks below show, attribute 12 is the lifetime, 37 the start colour and 19 the
    // texture name.
    edit.OwnFloat(12, 1.0f).OwnU32(37, 0xFF112233u).OwnString(19, "smoke.tga");
    const CmdBytes bytes = edit.Bytes();
    // The packet holds only a pointer and a size, so the bytes are kept in a local that outlives
    // the call.
    editor->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    EXPECT_EQ(s->definition->startColour, 0xFFFF0000u) << "the running system keeps its copy";
    EXPECT_EQ(editor->Definition().lifetime, 1.0f);
    Send("iMsgTestStart");
    EXPECT_EQ(first.system, nullptr) << "the first system was stopped";
    ASSERT_EQ(ActiveParticleSystemCount(), 1);
    EXPECT_EQ(ActiveParticleSystems()->definition->startColour, 0xFF112233u);
    EXPECT_STREQ(editor->LiveDefinition().textureName, "smoke.tga");

    // Its destruction stops the systems that borrow its definition.
    editor->~ParticleEditor();
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
}

TEST_F(ParticleObjectsTest, TheFireEventRestartsEveryEditorOfTheStartEventAndUnloadDropsTheData) {
    CreateAs<ParticleEditor>(Editor(1, "iMsgTestGo"));
    // Only this editor has a fire event, yet firing it also starts editor 1, because both share
    // the start event iMsgTestGo. Editor 3 listens for another name and stays idle, so the count
    // is 2 and not 3.
    CreateAs<ParticleEditor>(Editor(2, "iMsgTestGo").OwnString(1, "iMsgTestFire").OwnString(2, "iMsgTestUnload"));
    CreateAs<ParticleEditor>(Editor(3, "iMsgTestOther"));
    Send("iMsgTestFire");
    EXPECT_EQ(ActiveParticleSystemCount(), 2);
    Send("iMsgTestFire");
    EXPECT_EQ(ActiveParticleSystemCount(), 2) << "each restart stops its first";
    Send("iMsgTestUnload");
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
    EXPECT_FALSE(ParticleDefinitionsPresent());
    EXPECT_EQ(FindParticleDefinition(kSmoke), nullptr);
}

TEST_F(ParticleObjectsTest, OneEventAsStartAndFireRestartsOnceInsteadOfSendingItselfForever) {
    // Firing makes the editor send its start event, which here is the very event being handled.
    // The send has to return, and leave one system rather than two.
    CreateAs<ParticleEditor>(Editor(1, "iMsgTestBoth").OwnString(1, "iMsgTestBoth"));
    Send("iMsgTestBoth");
    EXPECT_EQ(ActiveParticleSystemCount(), 1);
}

TEST_F(ParticleObjectsTest, ANamedParticleStartsEachOfItsDefinitionsAtItsMatrix) {
    // Attribute 0 may be repeated, and each one adds a name. "FIRE" finds the definition written
    // as "fire", so case does not matter, and "nothing" is skipped. The "smoke" under attribute 1
    // starts no third system, which leaves two.
    auto* dravo = CreateAs<DravoParticle>(LevelObjectWriter("DravoParticle", Id(4))
                                              .At(-5.0f, 7.0f, 0.0f)
                                              .OwnString(0, "smoke")
                                              .OwnString(0, "FIRE")
                                              .OwnString(0, "nothing")
                                              .OwnString(1, "smoke"));
    ASSERT_NE(dravo, nullptr);
    ASSERT_EQ(ActiveParticleSystemCount(), 2) << "a name without a definition starts nothing";
    EXPECT_EQ(ActiveParticleSystems()->definition, FindParticleDefinition(kFire)) << "newest first";
    EXPECT_NEAR(ActiveParticleSystems()->emitter.pos.y, 7.0f, 1e-4f);
    // The level's start stops every system after the data came; the
    // restart's end brings the object's back.
    StopAllParticleSystems();
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(ActiveParticleSystemCount(), 2);
}

// One description goes two ways, through a definition block and through editor attributes, and
// both must end in the same fields. A field added to the definition needs a value here and a
// comparison below, or a difference between the two ways goes unnoticed.
TEST_F(ParticleObjectsTest, AnEditorWrittenFromADefinitionHoldsWhatTheBlockReadsOfIt) {
    particlewriter::DefinitionDesc d;
    d.name = "tuned", d.id = 0x77;
    d.meshParticleCount = 12;
    // The components of each vector differ from one another, as do the three colours and the four
    // half sizes, so a swapped pair would fail the comparison.
    d.spawnExtent[0] = 1.5f, d.spawnExtent[1] = 2.5f, d.spawnExtent[2] = 3.5f;
    d.rate = 0.75f, d.duration = 3.0f, d.lifetime = 1.25f, d.speedScale = 7.0f;
    d.acceleration[0] = 0.1f, d.acceleration[1] = 0.2f, d.acceleration[2] = 0.3f;
    d.baseVelocity[0] = 0.4f, d.baseVelocity[1] = 0.5f, d.baseVelocity[2] = 0.6f;
    d.velocityRange[0] = 0.7f, d.velocityRange[1] = 0.8f, d.velocityRange[2] = 0.9f;
    d.startColour = 0x11223344u, d.middleColour = 0x55667788u, d.endColour = 0x99AABBCCu;
    d.startHalfSize[0] = 4.0f, d.startHalfSize[1] = 5.0f, d.endHalfSize[0] = 6.0f, d.endHalfSize[1] = 7.0f;
    d.additive = 1, d.texture = "spark.tga", d.rotation = 2;
    d.meshFlag = 1, d.meshModel = "debris", d.meshScale = 2.5f;
    d.child = "smoke", d.childFlag = 1, d.childRate = 0.5f;
    d.emitterVelocity[0] = 1.0f, d.emitterVelocity[1] = 2.0f, d.emitterVelocity[2] = 3.0f;
    d.emitterGravity = 4.0f;
    const std::vector<std::uint8_t> block = particlewriter::WriteBlock({d});
    ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
    const ParticleDefinition* read = FindParticleDefinition(0x77);
    ASSERT_NE(read, nullptr);
    LevelObjectWriter w("ParticleEditor", Id(9));
    auto* editor = CreateAs<ParticleEditor>(ParticleEditorDefinition(w, d));
    ASSERT_NE(editor, nullptr);
    const ParticleDefinition& e = editor->Definition();
    // This compares the bits, with no tolerance: a value must come through both ways unchanged,
    // and even 0 and -0 would count as different.
    auto same = [](const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; };
    EXPECT_EQ(e.version, read->version);
    EXPECT_EQ(e.meshParticleCount, read->meshParticleCount);
    EXPECT_TRUE(same(e.spawnExtent, read->spawnExtent, 3));
    EXPECT_EQ(e.rate, read->rate);
    EXPECT_EQ(e.duration, read->duration);
    EXPECT_EQ(e.lifetime, read->lifetime);
    EXPECT_EQ(e.speedScale, read->speedScale);
    EXPECT_TRUE(same(e.acceleration, read->acceleration, 3));
    EXPECT_TRUE(same(e.baseVelocity, read->baseVelocity, 3));
    EXPECT_TRUE(same(e.velocityRange, read->velocityRange, 3));
    EXPECT_EQ(e.startColour, read->startColour);
    EXPECT_EQ(e.middleColour, read->middleColour);
    EXPECT_EQ(e.endColour, read->endColour);
    EXPECT_EQ(e.startHalfWidth, read->startHalfWidth);
    EXPECT_EQ(e.startHalfHeight, read->startHalfHeight);
    EXPECT_EQ(e.endHalfWidth, read->endHalfWidth);
    EXPECT_EQ(e.endHalfHeight, read->endHalfHeight);
    EXPECT_EQ(e.additive, read->additive);
    EXPECT_STREQ(e.textureName, read->textureName);
    EXPECT_EQ(e.rotation, read->rotation);
    EXPECT_EQ(e.meshFlag, read->meshFlag);
    EXPECT_STREQ(e.meshName, read->meshName);
    EXPECT_EQ(e.meshScale, read->meshScale);
    EXPECT_STREQ(e.childName, read->childName);
    EXPECT_EQ(e.childFlag, read->childFlag);
    EXPECT_EQ(e.childRate, read->childRate);
    EXPECT_TRUE(same(e.emitterVelocity, read->emitterVelocity, 3));
    EXPECT_EQ(e.emitterGravity, read->emitterGravity);
}

TEST_F(ParticleObjectsTest, TheRenderTriggersAttribute26IsTheTintThatTintedSystemsTake) {
    // The render settings are global, so they are reset on leaving the scope, also when an ASSERT
    // returns early.
    struct Restore {
        ~Restore() { ResetRenderSettings(); }
    } restore;
    // Red starts at a value that no case expects, so the first case passes only if the trigger
    // really writes it.
    GetRenderSettings().particleTint[0] = 7;
    const struct {
        std::uint32_t id;
        CmdBytes payload;
        std::uint8_t tint[3];
    } cases[] = {
        {26, {0x20, 0x40, 0x80, 0xFF}, {0x80, 0x40, 0x20}},  // alpha, red, green, blue from the top
        {25, {0x00, 0x00, 0x00, 0x00}, {0x80, 0x40, 0x20}},  // another setting
        {26, {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}},  // alpha plays no part
    };
    std::uint32_t n = 0;
    // The order of the cases matters. The payload is little-endian, so 20 40 80 FF is 0xFF804020
    // and gives red 0x80, green 0x40, blue 0x20. The second case writes another attribute and
    // expects that same tint to be still there.
    for (const auto& c : cases) {
        LevelObjectWriter w("RenderTrigger", Id(100 + n++));
        w.Own(c.id, c.payload);
        ASSERT_NE(CreateAs<RenderTrigger>(w), nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(GetRenderSettings().particleTint[k], c.tint[k]) << n << " " << k;
    }
    // What a tinted system sends: the colours times the tint / 256.
    ASSERT_NE(CreateAs<RenderTrigger>(LevelObjectWriter("RenderTrigger", Id(110)).Own(26, {0x00, 0x40, 0x80, 0x00})), nullptr);
    SpriteSystemParams p{};
    p.extents[3] = 1.0f;
    // With every channel at 200 and a tint of 0x80, 0x40, 0, red becomes 200 * 128 / 256 = 100,
    // green 200 * 64 / 256 = 50 and blue 0.
    for (int k = 0; k < 4; ++k) p.startColour[k] = p.middleColour[k] = p.endColour[k] = 200;
    std::int32_t sent[3][4];
    TintSpriteColours(p, GetRenderSettings().particleTint, sent);
    EXPECT_EQ(sent[0][0], 100);
    EXPECT_EQ(sent[1][1], 50);
    EXPECT_EQ(sent[2][2], 0);
    EXPECT_EQ(sent[2][3], 200) << "alpha unchanged";
}

}  // namespace
