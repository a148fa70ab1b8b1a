// The objects that set how the level is drawn: the render settings object,
// placed lights, fog triggers; and the particle trigger's five slots.

#include "levelobjects/level_object_fixture.h"

#include "cmdstream/particle_object_writer.h"
#include "framework/flow_events.h"
#include "framework/game_clock.h"
#include "framework/level_lights.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/scenery/fog_trigger.h"
#include "levelobjects/particles/particle_trigger.h"
#include "levelobjects/level/render_trigger.h"
#include "levelobjects/scenery/world_light.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_frame.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/render_settings.h"
#include "render/screen_effects.h"
#include "render/triggered_particles.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstring>

namespace {

// Sends attribute packets to level objects and reads their effect in global state: the render
// settings, the level's lights, the fog and clip ramps and the list of triggered particles. That
// state outlives a test, so the fixtures put it back when they tear down. Render settings are
// applied while the object is being made, lights also answer later packets, fog waits for an entry
// and particles for CreateEntity. A particle slot names its definition through a number record,
// which this function registers; the record must exist before the trigger reads its slot.
void ValueWorldObjects(GodID id, std::uint32_t value) {
    auto* v = static_cast<GodValue*>(GodAssetCreate(id, GodValue::kType));
    ASSERT_NE(v, nullptr);
    v->value = value;
    ASSERT_TRUE(GodAssetRegister(v));
}

// The four bytes are copied as they lie in memory, so a float can be sent by passing its bit
// pattern.
CmdBytes Word(std::uint32_t w) {
    CmdBytes b(4);
    std::memcpy(b.data(), &w, 4);
    return b;
}

// --- Render settings ---

class RenderObjectsTest : public LevelObjectTest {
protected:
    // The ramps are global too. A time of 0 makes each jump to its value, which also ends a ramp
    // that a test left running.
    void TearDown() override {
        ResetRenderSettings();
        RampFogDistance(0.0f, 0.0f);
        RampClipDistance(20000.0f, 0.0f);
        LevelObjectTest::TearDown();
        LevelLightsReset();
    }
    // Each call makes a new object under a fresh id with just one attribute, so any change in the
    // settings comes from that attribute.
    RenderTrigger* Render(std::uint32_t attribute, const CmdBytes& data) {
        LevelObjectWriter w("RenderTrigger", Id(100 + m_next++));
        w.Own(attribute, data);
        return CreateAs<RenderTrigger>(w);
    }
    std::uint32_t m_next = 0;
};

TEST_F(RenderObjectsTest, TheRenderObjectMapsItsDataIntoTheRenderersSettings) {
    auto f = [](float v) {
        std::uint32_t w;
        std::memcpy(&w, &v, 4);
        return w;
    };
    // A pointer to member lets one table check different fields. Blend values are stored one
    // higher, 4 as 5, and those out of range become 1: adding one to 0xFFFFFFFF would otherwise
    // wrap to 0. Cull and fog types out of range are ignored. The reserved2 rows build on each
    // other: 3 is binary 11, attribute 21 then clears bit 1 to give 1, and attribute 22 adds bit 2
    // to give 5.
    const struct Case {
        std::uint32_t attribute;
        std::uint32_t data;
        int RenderSettings::*field;
        int want;
    } cases[] = {
        {5, 4, &RenderSettings::srcBlend, 5},
        {5, 0, &RenderSettings::srcBlend, 1},
        {5, 12, &RenderSettings::srcBlend, 1},
        {6, 10, &RenderSettings::destBlend, 11},
        {6, 0xFFFFFFFFu, &RenderSettings::destBlend, 1},
        {4, 1, &RenderSettings::cullMode, 2},
        {4, 0, &RenderSettings::cullMode, 1},
        {4, 7, &RenderSettings::cullMode, 1},  // left as the case before set it
        {15, 3, &RenderSettings::fogType, 3},
        {15, 9, &RenderSettings::fogType, 3},
        {15, 0, &RenderSettings::fogType, 0},
        {10, 1, &RenderSettings::worldRenderOrder, 1},
        {10, 5, &RenderSettings::worldRenderOrder, 2},
        {20, 1, &RenderSettings::reserved2, 3},
        {21, 0, &RenderSettings::reserved2, 1},
        {22, 7, &RenderSettings::reserved2, 5},
        {0, 0, &RenderSettings::renderSectors, 0},
        {11, 0, &RenderSettings::trueClipping, 0},
    };
    // Settings are not reset between rows, so their order matters: fog type 9 expects the 3 that
    // the row before it stored.
    for (const Case& c : cases) {
        ASSERT_NE(Render(c.attribute, Word(c.data)), nullptr);
        EXPECT_EQ(GetRenderSettings().*c.field, c.want) << c.attribute << " " << c.data;
    }

    // Far and near clips set both copies at once, with no ramp.
    Render(24, Word(f(5000.0f)));
    EXPECT_EQ(GetRenderSettings().farClip, 5000.0f);
    EXPECT_EQ(GetRenderSettings().farClipMirror, 5000.0f);
    EXPECT_FALSE(GetClipRamp().remaining > 0.0f);
    Render(23, Word(f(12.0f)));
    EXPECT_EQ(GetRenderSettings().nearClip, 12.0f);
    EXPECT_EQ(GetRenderSettings().playerNearClip, 12.0f);
    // Colours: alpha in the top byte; the clear colour keeps it last.
    Render(19, Word(0x80112233u));
    // 0x80112233 has alpha 0x80 on top, then red 0x11, green 0x22 and blue 0x33. The setting holds
    // them as bytes in the order red, green, blue, alpha.
    const std::uint8_t clear[4] = {0x11, 0x22, 0x33, 0x80};
    EXPECT_EQ(std::memcmp(GetRenderSettings().clearColour, clear, 4), 0);
    Render(16, Word(0x80112233u));
    // The fog colour stays one packed word, so its alpha remains in the top byte.
    EXPECT_EQ(GetRenderSettings().fogColour, 0x80112233u);
    Render(26, Word(0xFF204080u));
    // Red is byte 0 and blue is byte 2, taken from the second highest and the lowest byte of the
    // word.
    EXPECT_EQ(GetRenderSettings().particleTint[0], 0x20);
    EXPECT_EQ(GetRenderSettings().particleTint[2], 0x80);
    Render(18, Word(f(800.0f)));
    EXPECT_EQ(GetRenderSettings().fogDistance, 800.0f);
    // Numbers without a setting change nothing.
    RenderSettings before;
    // Copied with memcpy so that any padding is copied as well; memcmp compares it along with the
    // fields.
    std::memcpy(&before, &GetRenderSettings(), sizeof before);
    for (std::uint32_t none : {14u, 28u, 29u, 32u, 200u}) Render(none, Word(1));
    EXPECT_EQ(std::memcmp(&before, &GetRenderSettings(), sizeof before), 0);
}

// --- Lights ---

TEST_F(RenderObjectsTest, ALightIsMadeByItsTypeAndKeptUntilTheTypeChanges) {
    LevelObjectWriter w("WorldLight", Id(1));
    // Type 2 is the ambient light. In the colour, red is 0x80, or 128 of 255, and blue is 0x20, or
    // 32 of 255.
    w.At(10.0f, 20.0f, 30.0f).OwnU32(WorldLight::eAttrType, 2).OwnU32(WorldLight::eAttrColour, 0xFF804020u);
    auto* light = CreateAs<WorldLight>(w);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetTriggerType(), 3);
    RpLight* ambient = light->Light();
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(RpLightGetType(ambient), rpLIGHTAMBIENT);
    EXPECT_EQ(LevelAmbientLight(), ambient);
    EXPECT_NEAR(LevelAmbientColour().red, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(RpLightGetColor(ambient)->blue, 32.0f / 255.0f, 1e-6f);

    // Sends a further packet to the light that already exists. The bytes are kept in a local
    // because the packet only points at them while it is handled.
    auto again = [&](const LevelObjectWriter& more) {
        const CmdBytes bytes = more.Bytes();
        light->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    };
    // The same type keeps the light; a new colour reaches it and the level.
    again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrType, 2).OwnU32(WorldLight::eAttrColour, 0xFF00FF00u));
    EXPECT_EQ(light->Light(), ambient);
    EXPECT_NEAR(LevelAmbientColour().green, 1.0f, 1e-6f);
    // A new type replaces it: the old one leaves the level's list.
    again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrType, 4).OwnFloat(WorldLight::eAttrConeAngle, 90.0f));
    ASSERT_NE(light->Light(), nullptr);
    EXPECT_EQ(RpLightGetType(light->Light()), rpLIGHTSPOT);
    // The ambient light was the one replaced, so the level is left with none; a spot light does
    // not fill that place.
    EXPECT_EQ(LevelAmbientLight(), nullptr);
    // 90 degrees arrive and are stored as radians, half of pi.
    EXPECT_NEAR(light->m_coneAngle, 1.5707963f, 1e-6f);
    EXPECT_NEAR(RpLightGetConeAngle(light->Light()), 1.5707963f, 1e-3f);
    // Flags: 0 both, 1 and 2 themselves, above 2 left as they are.
    for (auto [data, want] : {std::pair{1u, 1u}, {0u, 3u}, {2u, 2u}, {7u, 2u}}) {
        again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrFlags, data));
        EXPECT_EQ(RpLightGetFlags(light->Light()), want) << data;
    }
    // Type 0 takes the light away; a type the engine has no light for
    // leaves none, and the settings wait for one.
    again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrType, 0));
    EXPECT_EQ(light->Light(), nullptr);
    // The radius arrives while there is no light to take it. It is kept in the object and reaches
    // the light that type 3 makes in the next packet, which carries no radius itself.
    again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrType, 9).OwnFloat(WorldLight::eAttrRadius, 50.0f));
    EXPECT_EQ(light->Light(), nullptr);
    EXPECT_EQ(light->m_lightType, 9);
    again(LevelObjectWriter("WorldLight", Id(1)).OwnU32(WorldLight::eAttrType, 3));
    ASSERT_NE(light->Light(), nullptr);
    EXPECT_EQ(RpLightGetRadius(light->Light()), 50.0f);
}

TEST_F(RenderObjectsTest, ADirectionalLightTakesItsPlacementAndMovesWithIt) {
    // Turned a quarter about y: the light shines along +x.
    LevelObjectWriter w("WorldLight", Id(2));
    // The twelve numbers are right, up, at and position, three each. Here right is (0, 0, -1), at
    // is (1, 0, 0) and the position is (5, 6, 7).
    w.Placement({0, 0, -1, 0, 1, 0, 1, 0, 0, 5, 6, 7}).OwnU32(WorldLight::eAttrType, 1);
    auto* light = CreateAs<WorldLight>(w);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->Light(), nullptr);
    EXPECT_EQ(LevelDirectionalLight(), light->Light());
    RwFrame* frame = RpLightGetFrame(light->Light());
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(RwFrameGetLTM(frame)->at.x, 1.0f, 1e-5f) << "the packet that makes the light places it";
    // An identity placement and no type: the light is kept and the frame fetched above is the one
    // that turns, so at now points along z.
    const CmdBytes moved = LevelObjectWriter("WorldLight", Id(2)).Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).Bytes();
    light->HandleAttributes(AttributePacket{moved.data(), static_cast<std::uint32_t>(moved.size())});
    EXPECT_NEAR(RwFrameGetLTM(frame)->at.z, 1.0f, 1e-5f);
}

// --- Fog ---

TEST_F(RenderObjectsTest, EnteringAFogTriggerRampsTheFogAndTheClipOverThirtyUnitsASecond) {
    // FrameTime is global. The destructor puts it back even when an ASSERT leaves the test early.
    struct SavedFrameTime {
        float value = FrameTime;
        ~SavedFrameTime() { FrameTime = value; }
    } saved;
    GetRenderSettings().fogDistance = 1000.0f;
    LevelObjectWriter w("FogTrigger", Id(3));
    // Attributes 0 and 1 are the fog distance and its time in seconds, 2 and 3 the far clip and
    // its time. The two ramps run separately: the fog takes 2 seconds while the clip jumps.
    w.Volume(0, 100.0f, 0.0f, 0.0f).OwnFloat(0, 400.0f).OwnFloat(1, 2.0f).OwnFloat(2, 3000.0f).OwnFloat(3, 0.0f);
    auto* fog = CreateAs<FogTrigger>(w);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetTriggerType(), 38);
    fog->OnClassEnter(nullptr);
    EXPECT_EQ(GetRenderSettings().farClip, 3000.0f) << "a time of 0 jumps";
    EXPECT_EQ(GetRenderSettings().farClipMirror, 3000.0f);
    // 2 seconds at 30 units each.
    EXPECT_EQ(GetFogRamp().remaining, 60.0f);
    FrameTime = 1.0f;
    // From 1000 to 400 in 60 units is -10 a unit, and a frame time of 1 uses one unit per update,
    // so 30 updates reach 700.
    for (int i = 0; i < 30; ++i) UpdateFogRamp();
    EXPECT_NEAR(GetRenderSettings().fogDistance, 700.0f, 1e-2f) << "half way after half the time";
    for (int i = 0; i < 30; ++i) UpdateFogRamp();
    // The ramp ends on the target itself, not on a sum of steps close to it, so the comparison can
    // be exact.
    EXPECT_EQ(GetRenderSettings().fogDistance, 400.0f);
    // Each entry starts again from where the values stand.
    GetRenderSettings().fogDistance = 100.0f;
    fog->OnClassEnter(nullptr);
    // (400 - 100) / 60 = 5: the step is worked out from the present distance, not from the 1000 of
    // the first entry.
    EXPECT_NEAR(GetFogRamp().step, 5.0f, 1e-5f);
}

// --- Particle trigger ---

constexpr std::uint32_t kSmokeWorldObjects = 0x51;
constexpr CmdGodId kSmokeNumber{0x7A, 1};

class ParticleTriggerTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        TriggeredParticlesInit();
        particlewriter::DefinitionDesc smoke;
        smoke.name = "smoke", smoke.id = kSmokeWorldObjects;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({smoke});
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        // Ties the id that slots carry to the definition read just above: looking up the id yields
        // its number.
        ValueWorldObjects(GodID{kSmokeNumber[0], kSmokeNumber[1]}, kSmokeWorldObjects);
        // The services are a global table, kept here so that TearDown can put the former one back.
        m_saved = GetTriggeredParticleServices();
        TriggeredParticleServices s;
        s.triggerMatrix = [](Trigger* t) -> const RwMatrix* { return &t->Matrix(); };
        s.randomPointInTrigger = [](Trigger* t, RwV3d* out) { return t->RandomPointInVolume(out); };
        // Called when the particle side removes an effect, so that the trigger drops its pointer.
        // Without it Emitter would go on returning an effect that is gone.
        s.forgetEmitter = ParticleTrigger::ForgetEmitter;
        SetTriggeredParticleServices(s);
    }
    void TearDown() override {
        // The effects end while this fixture's services are still installed, since removing an
        // effect calls forgetEmitter. The systems and definitions they use are shut down last.
        TriggeredParticlesLevelEnd();
        SetTriggeredParticleServices(m_saved);
        ClearLevelGlobals();
        LevelObjectTest::TearDown();
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
    }
    // Slots 0-2 enabled with the smoke; slot 0 repeats when asked.
    ParticleTrigger* Make(std::uint32_t n, bool slot0, bool repeat) {
        LevelObjectWriter w("ParticleTrigger", Id(n));
        w.At(0.0f, 0.0f, 0.0f).Volume(0, 10.0f, 0.0f, 0.0f);
        CmdParticleSlot s;
        s.definition = kSmokeNumber;
        // One slot record is reused for all three; only the enabled flag differs, and only for
        // slot 0.
        for (int k = 0; k < 3; ++k) {
            s.enabled = k == 0 ? slot0 : 1;
            ParticleTriggerSlot(w, k, s);
        }
        CmdParticleSchedule schedule;
        schedule.repeat = repeat ? 1.0f : 0.0f;
        ParticleTriggerSchedule(w, schedule);
        return CreateAs<ParticleTrigger>(w);
    }
    TriggeredParticleServices m_saved;
};

TEST_F(ParticleTriggerTest, ItsSlotsStartAsEffectsOrFollowARepeatingSlotZero) {
    const struct Case {
        bool slot0, repeat;
        int active, kept, scheduled;
    } cases[] = {
        {true, false, 3, 3, 0},   // three independent effects
        {true, true, 1, 1, 2},    // one, with two chained behind it
        {false, true, 2, 2, 0},   // without slot 0 the others start on their own
    };
    std::uint32_t n = 10;
    for (const Case& c : cases) {
        ParticleTrigger* t = Make(n++, c.slot0, c.repeat);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetTriggerType(), 18);
        EXPECT_EQ(t->Slot(1).definition, kSmokeWorldObjects) << "the number record's value";
        EXPECT_EQ(TriggeredParticleCount(), 0) << "nothing before the entity is asked for";
        // A null result is normal here. The call starts the effects and has no entity to hand
        // back.
        EXPECT_EQ(t->CreateEntity(), nullptr);
        int active = 0, kept = 0, chained = 0;
        // Only leaders stand in the active list. Chained effects hang from their leader's
        // nextFollower, so they are counted by the inner loop.
        for (TriggeredParticle* r = ActiveTriggeredParticles(); r; r = r->next) {
            ++active;
            for (TriggeredParticle* f = r->nextFollower; f; f = f->nextFollower) ++chained;
        }
        // A trigger holds a pointer to an effect that runs on its own, not to a chained one: with
        // a repeating slot 0 only one of the three slots has an emitter.
        for (int k = 0; k < ParticleTrigger::kSlots; ++k) kept += t->Emitter(k) != nullptr;
        EXPECT_EQ(active, c.active) << c.slot0 << c.repeat;
        EXPECT_EQ(kept, c.kept) << c.slot0 << c.repeat;
        EXPECT_EQ(chained, c.scheduled) << c.slot0 << c.repeat;
        // Asked again, each slot's effect is replaced, not doubled.
        t->CreateEntity();
        // This count takes in leaders and followers alike: in the repeating case 1 + 2 = 3.
        EXPECT_EQ(TriggeredParticleCount(), c.active + c.scheduled);
        // "DestroyParticle" removes them all, followers with their leader.
        ParticleTrigger::DestroyEmitters(t);
        EXPECT_EQ(TriggeredParticleCount(), 0);
        for (int k = 0; k < ParticleTrigger::kSlots; ++k) EXPECT_EQ(t->Emitter(k), nullptr);
    }
}

TEST_F(ParticleTriggerTest, ARestartRemovesTheEffectsAndTheNextCreationStartsThemAgain) {
    ParticleTrigger* t = Make(20, true, false);
    ASSERT_NE(t, nullptr);
    t->CreateEntity();
    ASSERT_EQ(TriggeredParticleCount(), 3);
    // The restart event removes the effects and clears the trigger's pointers, while the trigger
    // itself stays and can start them again.
    SendFlow(eFlowRestartSystemBegin);
    EXPECT_EQ(TriggeredParticleCount(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t->Emitter(k), nullptr);
    t->CreateEntity();
    EXPECT_EQ(TriggeredParticleCount(), 3);
    // The particle system removing an effect tells its trigger.
    TriggeredParticle* first = t->Emitter(1);
    // Goes through the forgetEmitter service, which clears slot 1 and leaves the neighbouring
    // slots alone.
    RemoveTriggeredParticle(first);
    EXPECT_EQ(t->Emitter(1), nullptr);
    EXPECT_NE(t->Emitter(2), nullptr);
    // Its death removes the rest.
    t->~ParticleTrigger();
    EXPECT_EQ(TriggeredParticleCount(), 0);
}

TEST_F(ParticleTriggerTest, EachAttributeFillsItsFieldOfTheSlot) {
    auto f = [](float v) {
        std::uint32_t w;
        std::memcpy(&w, &v, 4);
        return w;
    };
    // Slot 3 (fields from 80) and slot 0's schedule, every field distinct.
    LevelObjectWriter w("ParticleTrigger", Id(30));
    // Slot 0's fields start at attribute 14 and each slot takes 22 numbers, so slot 3 starts at 14
    // + 3 * 22 = 80. The fifth and last slot ends at 123.
    const std::uint32_t b = ParticleTrigger::SlotAttribute(3, ParticleTrigger::eFieldDefinition);
    ASSERT_EQ(b, 80u);
    // Attribute 3 switches slot 3 on, apart from the slot's own block. Some fields come as
    // fractions and are stored times 100, others come as the bits of a float and are stored as
    // they are, so the inputs mix 0.01 with f(2.0f).
    w.OwnU32(3, 1)
        .OwnId(b + 0, kSmokeNumber)
        .OwnFloat(b + 1, 0.5f)
        .OwnVec3(b + 2, 1.0f, 2.0f, 3.0f)
        .OwnId(b + 3, {7, 8})
        .OwnU32(b + 4, 1)
        .OwnU32(b + 5, 0x00010001u)
        .OwnU32(b + 6, 1)
        .OwnU32(b + 7, 1)
        .OwnFloat(b + 8, 0.5f)
        .OwnU32(b + 9, f(9.0f))
        .OwnFloat(b + 10, 0.05f)
        .OwnFloat(b + 11, 0.01f)
        .OwnU32(b + 12, f(3.0f))
        .OwnFloat(b + 13, 0.02f)
        .OwnU32(b + 14, f(4.0f))
        .OwnU32(b + 15, 1)
        .OwnFloat(b + 16, 0.01f)
        .OwnU32(b + 17, f(2.0f))
        .OwnU32(b + 18, f(3.0f))
        .OwnU32(b + 19, f(4.0f))
        .OwnFloat(b + 20, 0.05f)
        .OwnU32(b + 21, f(6.0f))
        .OwnFloat(22, 0.5f)  // slot 0's radius
        .OwnU32(5, f(1.0f))
        .OwnFloat(6, 30.0f)
        .OwnFloat(7, 90.0f)
        .OwnU32(8, 4)
        .OwnU32(9, 5)
        .OwnU32(10, 2)
        .OwnU32(11, 3)
        .OwnFloat(12, 1.0f)
        .OwnFloat(13, 10.0f)
        .OwnU32(124, 1);  // past the last slot: nothing
    auto* t = CreateAs<ParticleTrigger>(w);
    ASSERT_NE(t, nullptr);
    const TriggeredParticleParams& p = t->Slot(3);
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.definition, kSmokeWorldObjects);
    EXPECT_EQ(p.delay, 0.5f);
    EXPECT_EQ(p.offset.z, 3.0f);
    EXPECT_EQ(p.soundAlias, (GodID{7, 8}));
    EXPECT_EQ(p.tintOption, 1);
    EXPECT_EQ(p.soundAtPlayer, 1) << "the low half";
    EXPECT_EQ(p.offsetIsAbsolute, 1);
    EXPECT_EQ(p.explosion, 1);
    EXPECT_FLOAT_EQ(p.explosionRadius, 50.0f);
    EXPECT_EQ(p.explosionValue, 9.0f);
    // The array does not follow the attribute order. Entries 0 and 1 are b + 11 and b + 13 times
    // 100, entries 2 and 3 are b + 12 and b + 14 unchanged, and entry 4 is b + 10 times 100.
    const float values[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(p.explosionValues[i], values[i]) << i;
    EXPECT_EQ(p.useTriggerRotation, 1);
    // These do follow the order from b + 16 to b + 21. The first and fifth are scaled by 100, so
    // 0.01 gives 1 and 0.05 gives 5.
    const float params[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p.explosionParams[i], params[i]) << i;
    EXPECT_EQ(p.repeating, 0) << "the schedule is slot 0's";
    const TriggeredParticleParams& s0 = t->Slot(0);
    EXPECT_FLOAT_EQ(s0.explosionRadius, 50.0f) << "attribute 22 = 0.5 stores 50";
    // Attribute 5 was sent as 1.0, and the schedule from 5 to 13 lands in slot 0 even though that
    // slot was never enabled.
    EXPECT_NE(s0.repeating, 0);
    EXPECT_EQ(s0.intervalRange[0], 30.0f);
    EXPECT_EQ(s0.intervalRange[1], 90.0f);
    EXPECT_EQ(s0.repeatLimit, 4);
    EXPECT_EQ(s0.count, 5);
    EXPECT_EQ(s0.countRange[0], 2);
    EXPECT_EQ(s0.countRange[1], 3);
    EXPECT_EQ(s0.firingDelayRange[0], 1.0f);
    EXPECT_EQ(s0.firingDelayRange[1], 10.0f);
    // Attribute 124 is the first number past slot 4's block, and the last slot is still as it
    // began.
    EXPECT_EQ(t->Slot(4).enabled, 0);
    // A definition that never arrives leaves the slot without one.
    LevelObjectWriter missing("ParticleTrigger", Id(31));
    // Slot 0 is enabled and attribute 14 gives its definition, but no number record exists under
    // that id, so there is nothing to start.
    missing.OwnU32(0, 1).OwnId(14, {0x7A, 99});
    auto* idle = CreateAs<ParticleTrigger>(missing);
    ASSERT_NE(idle, nullptr);
    idle->CreateEntity();
    EXPECT_EQ(idle->Emitter(0), nullptr);
}

}  // namespace
