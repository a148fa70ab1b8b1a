// The pulse zones: their rhythm and end, the damage pulse and the local
// player's share of it, who may join and how many, the barrage's two
// stages with their timing, sounds and impact, switching a zone off and on
// with its effect, the user values, a restart, and a zone whose trigger is
// gone.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/zones/pulse_zone.h"
#include "levelobjects/zones/pulse_zone_trigger.h"
#include "levelobjects/zones/pulse_zones.h"
#include "particlewriter/particle_writer.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "platform/rw/rw_frame.h"
#include "render/particles.h"
#include "world/collision/hit_record.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSmokePulseZones = 0x51;
// Names a GodValue whose value is the particle definition's id. A trigger refers to its effect
// through this value and not by the definition's id itself.
const GodID kEffectValue{0x7A, 1};
constexpr RwV3d kZoneAt{100.0f, 0.0f, 100.0f};

// An entity that keeps what the last bullet-like hit told it.
class Target : public GameEntity {
public:
    static Target* Create(std::uint32_t kind, const RwV3d& at = kZoneAt) {
        // The memory comes from the entity allocator and the object is built in place, so a failed
        // allocation has to be caught before the constructor runs.
        void* memory = GameEntity::Allocate(static_cast<int>(sizeof(Target)), 0, 0);
        if (!memory) return nullptr;
        auto* t = new (memory) Target();
        t->SetKindWord(kind);
        // The root frame gives the entity its position, so it has to be placed before a zone looks
        // for the member's hit point or its distance.
        RwFrame* frame = RwFrameCreate();
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        t->m_rootFrameRef.Set(frame);
        Made().push_back(t);
        return t;
    }
    // Every target made, whose frames go back at the end of each test.
    static std::vector<Target*>& Made() {
        static std::vector<Target*> made;
        return made;
    }
    // This gives back the frames and empties the list, but does not destroy the entities. A Target
    // must not be used for its position afterwards.
    static void DropAll() {
        for (Target* t : Made()) t->m_rootFrameRef.Release();
        Made().clear();
    }
    int UsesAsset(GodID) override { return 0; }
    int OnHitByBullet(const HitRecord* hit) override {
        ++hits;
        damage = hit->damage;
        damage2 = hit->damage2;
        melee = hit->melee;
        hitBox = hit->hitBox;
        shooter = hit->shooter;
        // The point is copied because the record passes it by pointer. When there is none, the
        // value from before stays.
        if (hit->hitPoint) hitPoint = *hit->hitPoint;
        return 1;
    }
    int hits = 0;
    float damage = 0.0f, damage2 = 0.0f;
    // -1 means that no hit has arrived yet, which keeps it apart from a real hit with hit box 0.
    int melee = -1, hitBox = -1;
    GameEntity* shooter = nullptr;
    RwV3d hitPoint{0.0f, 0.0f, 0.0f};
};

// What the replaced services were told. It is a global because the service lambdas capture
// nothing, and SetUp resets it so that no test sees another's calls.
struct Recorded {
    int localHits = 0;
    bool localHitKills = false;
    std::vector<float> deaths;
    std::vector<std::pair<float, float>> shocks;
};
Recorded g_recorded;

void ValuePulseZones(GodID id, std::uint32_t value) {
    auto* v = static_cast<GodValue*>(GodAssetCreate(id, GodValue::kType));
    ASSERT_NE(v, nullptr);
    v->value = value;
    ASSERT_TRUE(GodAssetRegister(v));
}

// Counts the lines that contain the text, not its occurrences. A shorter text therefore matches
// more: "play 72a6fbe6" finds both the near and the far warning.
int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

class PulseZonesTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // Definitions and systems are ready before the smoke definition is read, and the zones
        // start after that, so an effect can be found as soon as a zone asks for it.
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        particlewriter::DefinitionDesc smoke;
        smoke.name = "smoke", smoke.id = kSmokePulseZones;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({smoke});
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        PulseZones::LevelStart();
        // The services are shared by all tests, so they are saved here and put back in TearDown,
        // even for tests that never replace them.
        m_saved = GetPulseZoneServices();
        g_recorded = Recorded{};
        RecordingSound().log.clear();
        ClearEffectRequestLog();
    }
    void TearDown() override {
        // Zones stop first, while their members still have frames and the particle systems still
        // exist. The particle parts are shut down last, in the reverse order of SetUp.
        PulseZones::LevelStop();
        Target::DropAll();
        SetPulseZoneServices(m_saved);
        ClearLevelGlobals();
        RecordingSound().log.clear();
        ClearEffectRequestLog();
        LevelObjectTest::TearDown();
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
    }

    static LevelObjectWriter Writer(std::uint32_t n, int mode, int count, float seconds) {
        LevelObjectWriter w("PulseZoneTrigger", Id(n));
        // The trigger's own parameters are 0 for the mode, 2 for the pulse count and 3 for the
        // interval in seconds. A count of -1 travels as its unsigned bit pattern and reads back as
        // endless. Volume kind 0 is a sphere, here of radius 200.
        w.OwnU32(0, static_cast<std::uint32_t>(mode))
            .OwnU32(2, static_cast<std::uint32_t>(count))
            .OwnFloat(3, seconds)
            .Volume(0, 200.0f, 0.0f, 0.0f)
            .At(kZoneAt.x, kZoneAt.y, kZoneAt.z);
        return w;
    }
    // The trigger, started as the game starts.
    PulseZoneTrigger* Started(const LevelObjectWriter& w) {
        auto* t = CreateAs<PulseZoneTrigger>(w);
        // The trigger has no zone until this event, so tests that look at Zone() go through here.
        // A trigger that could not be created is handed back as null without sending it.
        if (t) SendFlow(eFlowStartGame);
        return t;
    }
    // Ticks at frame time 1.0 until the count, answering the ticks at which
    // the target was hit.
    static std::vector<int> HitTicks(Target* target, int ticks) {
        std::vector<int> at;
        for (int tick = 0; tick < ticks; ++tick) {
            // Ticks are counted from 0, and a tick is listed once however many hits it brought.
            const int before = target->hits;
            PulseZones::Tick(1.0f);
            if (target->hits != before) at.push_back(tick);
        }
        return at;
    }
    static void RecordingServices() {
        PulseZoneServices s;
        // The answer tells the zone whether the hit killed the player: 1 leads to the report of
        // the death, 0 does not.
        s.applyLocalHit = [](GameEntity*, const HitRecord*) {
            ++g_recorded.localHits;
            return g_recorded.localHitKills ? 1 : 0;
        };
        s.reportLocalDeathByBullet = [](float damage) { g_recorded.deaths.push_back(damage); };
        s.shockLocalPlayer = [](GameEntity*, float strength, float size) { g_recorded.shocks.push_back({strength, size}); };
        SetPulseZoneServices(s);
    }

    PulseZoneServices m_saved;
};

TEST_F(PulseZonesTest, PulsesComeOnTheFirstTickThenEveryIntervalUntilTheCountIsUsedUp) {
    struct Case {
        int count;
        float seconds;
        std::vector<int> ticks;
        bool endless;
    };
    // Pulses are one tick more than the interval apart: 2 seconds are 120 frames, so they fall on
    // 0, 121 and 242. A count of 0 still gives one pulse. In 600 ticks an endless zone gives five,
    // as the sixth would come at 605.
    const Case cases[] = {
        {0, 2.0f, {0}, false},
        {1, 2.0f, {0}, false},
        {3, 2.0f, {0, 121, 242}, false},
        {-1, 2.0f, {0, 121, 242, 363, 484}, true},
    };
    std::uint32_t n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Clears the zone of the case before, so that Count() below speaks of this case alone.
        PulseZones::DestroyAll();
        auto* t = Started(Writer(n++, 0, c.count, c.seconds).OwnU32(4, 1));
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->interval, c.seconds * 60.0f) << "seconds are kept as frames";
        ASSERT_NE(t->Zone(), nullptr);
        Target* target = Target::Create(0x21);
        t->OnClassEnter(target);
        EXPECT_EQ(HitTicks(target, 600), c.ticks);
        EXPECT_EQ(t->Zone() != nullptr, c.endless) << "a zone that used its pulses is destroyed at once";
        EXPECT_EQ(PulseZones::Count(), c.endless ? 1 : 0);
    }
}

TEST_F(PulseZonesTest, ADamagePulseHitsEveryLiveMemberOnceAndFreesTheDeadMembersPlaces) {
    // The damage is the first user value, 25. The second, 99, must not show up in the hit, so
    // damage2 is expected to be 25 as well.
    auto* t = Started(Writer(1, 0, -1, 1.0f).OwnU32(4, 25).OwnU32(5, 99));
    ASSERT_NE(t, nullptr);
    Target* a = Target::Create(0x21);
    Target* b = Target::Create(0x22);
    Target* dead = Target::Create(0x21);
    for (GameEntity* e : {static_cast<GameEntity*>(a), static_cast<GameEntity*>(b), static_cast<GameEntity*>(dead)})
        t->OnClassEnter(e);
    // It dies only after it has joined, so it holds a place that the pulse has to clean up.
    dead->SetState(eEntityDead);
    PulseZones::Tick(1.0f);
    for (Target* e : {a, b}) {
        EXPECT_EQ(e->hits, 1);
        EXPECT_FLOAT_EQ(e->damage, 25.0f);
        EXPECT_FLOAT_EQ(e->damage2, 25.0f);
        EXPECT_EQ(e->melee, 2) << "a damage pulse";
        EXPECT_EQ(e->hitBox, 0);
        EXPECT_EQ(e->shooter, nullptr);
        EXPECT_FLOAT_EQ(e->hitPoint.x, kZoneAt.x);
        EXPECT_FLOAT_EQ(e->hitPoint.z, kZoneAt.z);
    }
    EXPECT_EQ(dead->hits, 0);
    EXPECT_EQ(t->Zone()->MemberCount(), 2) << "the dead member's place was freed before the pulse";

    // The script's user values take effect at the next pulse.
    t->SetUserData(7, 8);
    // One second is 60 frames, and with the extra tick 61 ticks bring exactly one more pulse.
    for (int i = 0; i < 61; ++i) PulseZones::Tick(1.0f);
    EXPECT_EQ(a->hits, 2);
    EXPECT_FLOAT_EQ(a->damage, 7.0f);
}

TEST_F(PulseZonesTest, TheLocalPlayerTakesAPulseOnceThroughItsLocalHitWhenThereIsOne) {
    auto* t = Started(Writer(1, 0, -1, 1.0f).OwnU32(4, 30));
    ASSERT_NE(t, nullptr);
    Target* player = Target::Create(0x11);
    // Slot 0 of the level globals is where the zone finds the local player. Being a member is a
    // separate matter, hence the OnClassEnter as well.
    LevelGlobalSet(player, 0);
    t->OnClassEnter(player);

    // Without the networked player's hit it is struck as any member is.
    PulseZones::Tick(1.0f);
    EXPECT_EQ(player->hits, 1);

    // The services are swapped while the zone is running, so the next pulse has to look them up
    // afresh to reach the recording ones.
    RecordingServices();
    for (int i = 0; i < 61; ++i) PulseZones::Tick(1.0f);
    EXPECT_EQ(g_recorded.localHits, 1);
    // The local hit takes the place of OnHitByBullet. If both ran, the player would take the
    // damage twice.
    EXPECT_EQ(player->hits, 1) << "not struck a second time";
    EXPECT_TRUE(g_recorded.deaths.empty()) << "it left the player alive";

    g_recorded.localHitKills = true;
    for (int i = 0; i < 61; ++i) PulseZones::Tick(1.0f);
    EXPECT_EQ(g_recorded.localHits, 2);
    // A single entry, although two local hits were made: the one the player survived is not
    // reported.
    EXPECT_EQ(g_recorded.deaths, std::vector<float>{30.0f}) << "a killing pulse is reported with its damage";
}

TEST_F(PulseZonesTest, TheSideFilterChoosesWhoJoinsAndAZoneHoldsSixteenMembersEachOnce) {
    struct Case {
        int filter;
        std::uint32_t kind;
        bool joins;
    };
    // Filter 0 lets both sides in, filter 2 takes 0x22 but neither 0x21 nor the player, and filter
    // 3 takes 0x11 and 0x13 but not 0x23.
    const Case cases[] = {
        {0, 0x21, true},  {0, 0x11, true},   {2, 0x22, true},  {2, 0x21, false},
        {2, 0x11, false}, {3, 0x11, true},   {3, 0x13, true},  {3, 0x23, false},
    };
    std::uint32_t n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " kind " << c.kind);
        // Mode 3 has no pulse action, so membership can be watched without hits getting in the
        // way.
        auto* t = Started(Writer(n++, 3, -1, 1.0f).OwnU32(1, static_cast<std::uint32_t>(c.filter)));
        ASSERT_NE(t, nullptr);
        t->OnClassEnter(Target::Create(c.kind));
        EXPECT_EQ(t->Zone()->MemberCount(), c.joins ? 1 : 0);
    }

    auto* t = Started(Writer(n++, 3, -1, 1.0f));
    ASSERT_NE(t, nullptr);
    PulseZone* zone = t->Zone();
    Target* first = Target::Create(0x21);
    t->OnClassEnter(first);
    t->OnClassEnter(first);
    EXPECT_EQ(zone->MemberCount(), 1) << "entering twice takes one place";
    // The count starts at 1 because the first target already holds a place; fifteen more fill the
    // zone.
    for (int i = 1; i < PulseZone::kMembers; ++i) t->OnClassEnter(Target::Create(0x21));
    EXPECT_EQ(zone->MemberCount(), 16);
    Target* seventeenth = Target::Create(0x21);
    t->OnClassEnter(seventeenth);
    EXPECT_EQ(zone->MemberCount(), 16) << "the seventeenth is refused";
    t->OnClassLeave(seventeenth);
    // Leaving without having joined must not free some other member's place.
    EXPECT_EQ(zone->MemberCount(), 16) << "leaving, it is simply not found";
    t->OnClassLeave(first);
    t->OnClassEnter(seventeenth);
    EXPECT_EQ(zone->MemberCount(), 16) << "it takes the place the first left";
    // A newcomer takes the free place instead of moving the others up, so it is now found at index
    // 0.
    EXPECT_EQ(zone->Member(0), seventeenth);
}

TEST_F(PulseZonesTest, ABarrageWarnsThenStrikesThreeSecondsLaterAndWarnsAgainAfterTheInterval) {
    RecordingServices();
    // Shock strength 4, reach 800.
    auto* t = Started(Writer(1, 1, -1, 5.0f).OwnU32(4, 4).OwnU32(5, 800));
    ASSERT_NE(t, nullptr);
    // The player stands 300 from the centre. A strike lands at most 200 from it and at height 540,
    // so the distance is about 736 at worst, within the reach of 800 wherever the strike falls.
    Target* player = Target::Create(0x11, RwV3d{kZoneAt.x + 300.0f, 0.0f, kZoneAt.z});
    LevelGlobalSet(player, 0);

    // Nobody inside: the warning waits for a member.
    for (int i = 0; i < 400; ++i) PulseZones::Tick(1.0f);
    EXPECT_EQ(Count(RecordingSound().log, "play 72a6fbe6"), 0);

    // The member's height matters: the impact is expected 500 above it, which makes 540.
    Target* soldier = Target::Create(0x22, RwV3d{kZoneAt.x, 40.0f, kZoneAt.z});
    t->OnClassEnter(soldier);
    std::vector<int> warnings, strikes;
    for (int tick = 0; tick < 700; ++tick) {
        // Both logs are emptied before every tick, so whatever is found afterwards belongs to this
        // tick and can be dated by it.
        RecordingSound().log.clear();
        ClearEffectRequestLog();
        PulseZones::Tick(1.0f);
        if (Count(RecordingSound().log, "play 72a6fbe6,bcf6b65a") == 1) warnings.push_back(tick);
        if (Count(RecordingSound().log, "play b01b4798,f75296a0") == 1) {
            strikes.push_back(tick);
            ASSERT_EQ(EffectRequestLines().size(), 1u);
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(EffectRequestLines()[0].c_str(), "impact 2:0 at %f,%f,%f", &x, &y, &z), 3)
                << EffectRequestLines()[0];
            EXPECT_FLOAT_EQ(y, 540.0f) << "without ground, 500 above the member";
            EXPECT_LE(std::abs(x - kZoneAt.x), 200.0f) << "a point of the volume";
            EXPECT_LE(std::abs(z - kZoneAt.z), 200.0f);
        }
    }
    // Checked before the entries are indexed. 700 ticks leave room for this, as a full round from
    // warning to warning takes 482.
    ASSERT_GE(warnings.size(), 2u);
    ASSERT_GE(strikes.size(), 1u);
    // Each stage lasts its time plus one tick: 3 seconds make 180 + 1, and the 5 second interval
    // makes 300 + 1, counted from the strike and not from the warning.
    EXPECT_EQ(strikes[0] - warnings[0], 181);
    EXPECT_EQ(warnings[1] - strikes[0], 301);
    EXPECT_FALSE(g_recorded.shocks.empty()) << "the player within the strike's reach is shocked";
    for (const auto& s : g_recorded.shocks) {
        EXPECT_FLOAT_EQ(s.first, 4.0f);
        EXPECT_FLOAT_EQ(s.second, 1.0f);
    }
}

TEST_F(PulseZonesTest, TheWarningSoundsNearBelowTenThousandAndFarFromThere) {
    // The limit itself belongs to the far sound: 9999 is near and exactly 10000 is already far.
    // The two sounds differ only in the second id.
    const struct {
        float distance;
        const char* alias;
    } cases[] = {{9999.0f, "play 72a6fbe6,bcf6b65a"}, {10000.0f, "play 72a6fbe6,bcf6b659"}};
    std::uint32_t n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        PulseZones::DestroyAll();
        ClearLevelGlobals();
        auto* t = Started(Writer(n++, 1, -1, 5.0f));
        ASSERT_NE(t, nullptr);
        LevelGlobalSet(Target::Create(0x11, RwV3d{kZoneAt.x, kZoneAt.y, kZoneAt.z + c.distance}), 0);
        t->OnClassEnter(Target::Create(0x22));
        // Drops whatever was played while the case was set up, so that the one line counted is the
        // warning from the first tick.
        RecordingSound().log.clear();
        PulseZones::Tick(1.0f);
        EXPECT_EQ(Count(RecordingSound().log, c.alias), 1);
    }
}

TEST_F(PulseZonesTest, SwitchedOffAZoneFreezesAndStopsItsEffectAndSwitchedOnItResumesWithAFreshOne) {
    ValuePulseZones(kEffectValue, kSmokePulseZones);
    // Own parameter 6 shows the effect from the start, and 7 names the value that holds the
    // definition's id. The value has to be registered before the trigger reads it, so
    // ValuePulseZones comes first.
    auto* t = Started(Writer(1, 0, -1, 1.0f).OwnU32(4, 1).OwnU32(6, 1).OwnId(7, {kEffectValue.first, kEffectValue.second}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->effectDefinition, kSmokePulseZones);
    PulseZone* zone = t->Zone();
    ASSERT_NE(zone, nullptr);
    ParticleSystem* first = zone->Effect();
    ASSERT_NE(first, nullptr) << "shown from its creation";
    EXPECT_EQ(first->definition, FindParticleDefinition(kSmokePulseZones));
    EXPECT_EQ(CountedParticleSystemCount(), 0) << "an uncounted system";

    Target* target = Target::Create(0x21);
    t->OnClassEnter(target);
    PulseZones::Tick(1.0f);
    // The first tick pulsed and these 30 use up part of the 61 ticks to the next, so 31 remain
    // when the zone is frozen.
    for (int i = 0; i < 30; ++i) PulseZones::Tick(1.0f);
    const float timer = zone->timer;

    t->Manipulate(1);
    EXPECT_EQ(zone->active, 0);
    EXPECT_EQ(zone->Effect(), nullptr);
    EXPECT_EQ(ActiveParticleSystemCount(), 0) << "its effect was stopped";
    // A running zone would have pulsed five times in these 300 ticks, at 30, 91, 152, 213 and 274.
    EXPECT_TRUE(HitTicks(target, 300).empty()) << "frozen";
    EXPECT_FLOAT_EQ(zone->timer, timer);

    t->Manipulate(7);
    EXPECT_EQ(zone->active, 0) << "other commands do nothing";
    t->Manipulate(0);
    EXPECT_EQ(zone->active, 1);
    ASSERT_NE(zone->Effect(), nullptr) << "a fresh effect";
    EXPECT_EQ(ActiveParticleSystemCount(), 1);
    // The 31 ticks that were left end on tick 30, counted from 0. Had the timer been restarted,
    // the hit would have come at tick 60.
    EXPECT_EQ(HitTicks(target, 61), std::vector<int>{30}) << "it goes on where it stopped";

    // An effect that ended by itself is not stopped again through the zone.
    StopAllParticleSystems();
    // The zone sees that its effect has ended and answers null, without having been told to let go
    // of it.
    EXPECT_EQ(zone->Effect(), nullptr);
    // Command 0 also works on a zone that is already on: it brings back the lost effect, and only
    // one system is active afterwards.
    t->Manipulate(0);
    EXPECT_EQ(ActiveParticleSystemCount(), 1);
}

TEST_F(PulseZonesTest, CommandZeroGivesAnEffectEvenToAZoneNotShownAtItsStart) {
    ValuePulseZones(kEffectValue, kSmokePulseZones);
    // Own parameter 6 is left out, so the zone knows its effect but does not show it at creation.
    auto* t = Started(Writer(1, 3, -1, 1.0f).OwnId(7, {kEffectValue.first, kEffectValue.second}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Zone()->Effect(), nullptr);
    t->Manipulate(0);
    EXPECT_NE(t->Zone()->Effect(), nullptr);
}

TEST_F(PulseZonesTest, SlotsNameOnlyPulseZoneTriggersAndAZoneGoneIsReachedNoMore) {
    auto* t = Started(Writer(1, 0, 1, 1.0f));
    ASSERT_NE(t, nullptr);
    auto* plain = CreateAs<Trigger>(LevelObjectWriter("Trigger", Id(2)).At(0.0f, 0.0f, 0.0f));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PulseZoneTrigger::FromSlot(t->ProximitySlot()), t);
    // The slot is in use, but by a plain Trigger, so the answer must be null and not a wrongly
    // cast pointer. Slots outside the range give null as well.
    EXPECT_EQ(PulseZoneTrigger::FromSlot(plain->ProximitySlot()), nullptr);
    EXPECT_EQ(PulseZoneTrigger::FromSlot(-1), nullptr);
    EXPECT_EQ(PulseZoneTrigger::FromSlot(2000), nullptr);

    // The id is copied while the zone lives, so that it can be looked up again after the zone has
    // gone.
    const std::uint32_t id = t->zone;
    EXPECT_NE(PulseZones::FindById(id), nullptr);
    PulseZones::Tick(1.0f);
    EXPECT_EQ(PulseZones::FindById(id), nullptr) << "its one pulse used up";
    Target* target = Target::Create(0x21);
    t->OnClassEnter(target);
    t->SetUserData(1, 2);
    // The command that switches a zone on does not make a new one: once its pulses are used up,
    // the zone stays gone.
    t->Manipulate(0);
    EXPECT_EQ(PulseZones::Count(), 0) << "entering and the commands reach nothing";
    EXPECT_EQ(PulseZones::FindById(0), nullptr);
    // 0 is the id of no zone, and 33 lies past the last of the 32 places. Both have to be turned
    // away before the pool is indexed.
    EXPECT_EQ(PulseZones::FindById(33), nullptr);
}

TEST_F(PulseZonesTest, ARestartMakesEveryZoneAgainWithItsTriggersValues) {
    auto* t = Started(Writer(1, 0, 2, 1.0f).OwnU32(4, 5).OwnU32(5, 6));
    ASSERT_NE(t, nullptr);
    const std::uint32_t before = t->zone;
    t->SetUserData(50, 60);
    PulseZones::Tick(1.0f);
    EXPECT_EQ(t->Zone()->pulsesLeft, 1);

    // Clearing destroys the zones but leaves the triggers, and the flow event then lets each
    // trigger make its zone again.
    PulseZones::LevelClear();
    EXPECT_EQ(PulseZones::Count(), 0);
    SendFlow(eFlowRestartStartGame);
    PulseZone* zone = t->Zone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(t->zone, before) << "the ids start again with the restart";
    EXPECT_EQ(zone->pulsesLeft, 2);
    // The script's 50 and 60 lived in the old zone only. The trigger kept the level's 5 and 6, and
    // the new zone starts from those.
    EXPECT_EQ(zone->userData1, 5);
    EXPECT_EQ(zone->userData2, 6);
}

TEST_F(PulseZonesTest, ThePoolHoldsThirtyTwoZonesAndIdsOfDestroyedZonesStayStale) {
    std::vector<PulseZoneTrigger*> triggers;
    // All 33 triggers are created before the one start event, so they compete for the 32 places in
    // a single round.
    for (std::uint32_t n = 1; n <= 33; ++n) triggers.push_back(CreateAs<PulseZoneTrigger>(Writer(n, 3, -1, 1.0f)));
    SendFlow(eFlowStartGame);
    EXPECT_EQ(PulseZones::Count(), 32);
    std::vector<PulseZoneTrigger*> without;
    for (PulseZoneTrigger* t : triggers)
        if (t->zone == 0) without.push_back(t);
    ASSERT_EQ(without.size(), 1u) << "one trigger has no zone";
    EXPECT_EQ(without[0]->Zone(), nullptr);
    // A trigger that got no zone still receives entities and commands, and these calls must do
    // nothing.
    without[0]->OnClassEnter(Target::Create(0x21));
    without[0]->Manipulate(0);

    PulseZoneTrigger* some = triggers[5];
    const std::uint32_t id = some->zone;
    PulseZones::Destroy(some->Zone());
    const std::uint32_t again = PulseZones::Create(some);
    // The low 16 bits of an id are the place in the pool, and the rest changes when the place is
    // used again. This is how a kept id of the destroyed zone is told from its successor.
    EXPECT_EQ(again & 0xFFFF, id & 0xFFFF) << "the same place";
    EXPECT_NE(again, id);
    EXPECT_EQ(PulseZones::FindById(id), nullptr);
    EXPECT_NE(PulseZones::FindById(again), nullptr);
}

TEST_F(PulseZonesTest, AZoneWhoseTriggerIsGoneEndsAtItsNextTick) {
    auto* t = Started(Writer(1, 0, -1, 1.0f));
    ASSERT_NE(t, nullptr);
    const std::uint32_t id = t->zone;
    // Frozen zones end too: nothing can switch them on again.
    t->Manipulate(1);
    // The trigger is deleted directly and the zone is not told. It finds its trigger by lookup, so
    // Trigger() answers null instead of a dangling pointer.
    delete t;
    ASSERT_NE(PulseZones::FindById(id), nullptr);
    EXPECT_EQ(PulseZones::FindById(id)->Trigger(), nullptr);
    // The missing trigger has to be noticed before the active flag is looked at, or a frozen zone
    // would hold its place for good.
    PulseZones::Tick(1.0f);
    EXPECT_EQ(PulseZones::FindById(id), nullptr);
    EXPECT_EQ(PulseZones::Count(), 0);
}

TEST_F(PulseZonesTest, ModesOutsideTheTableAreClampedAndTheLastOnlyCountsDown) {
    const struct {
        int mode;
        // Modes are clamped to 0 through 3, so -4 is stored as 0 and 9 as 3. The handlers are then
        // those of the stored mode and not of the one the level asked for.
        int stored;
    } cases[] = {{-4, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 3}};
    std::uint32_t n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* t = Started(Writer(n++, c.mode, 2, 1.0f));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Zone()->mode, c.stored);
        EXPECT_EQ(t->Zone()->leaveHandler != nullptr, c.stored == 2) << "only the lethal ground has a leave action";
        EXPECT_EQ(t->Zone()->pulseHandler != nullptr, c.stored != 3);
    }
}

}  // namespace
