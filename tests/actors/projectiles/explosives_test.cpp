// Shells, rockets, grenades and their explosions: what the heavy
// projectiles strike and show, the artillery whistle, the blast and its
// chain reaction, the grenade's bounces, alerts, sticking and the resting
// kind-6 probe, in the collision worlds of the section slots.

#include <gtest/gtest.h>

#include "actors/projectiles/blast_falloff.h"
#include "actors/projectiles/effect_particle_ids.h"
#include "actors/projectiles/grenade_threats.h"
#include "actors/projectiles/projectile_kinds.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "ai/controller/ai_entity_table.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "levelobjects/sound/level_sound.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "actors/projectile_fixture.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "rwwriter/world_shapes.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace {

// An explosion reaches an entity only if the entity also lets this class through its query mask;
// the blast test clears the bit there to prove it.
constexpr std::uint32_t kBlastable = 0x800;  // reached by explosion records
constexpr std::uint32_t kSoldier2Explosives = 0x222 | kBlastable;
constexpr std::uint32_t kVehicle2 = 0x282 | kBlastable;
constexpr std::uint32_t kCrate = 0x100 | 0x400 | kBlastable;  // takes grenades too

// Sound alias ids by global-sounds attribute: (attribute, 0x5a).
GodID Alias(int attribute) { return GodID{static_cast<std::uint32_t>(attribute), 0x5a}; }

// A character or object with a script, hit points and a model hierarchy
// when asked; it keeps what it was told.
class Character final : public ShotTarget {
public:
    // The entity's own address serves as its script object, so PostsOf can match a message to its
    // receiver by the same cast.
    AIObject* GetAIObject() override { return reinterpret_cast<AIObject*>(this); }
    int GetHitPoints() override { return hitPoints; }
    // Null for everyone but a player, which is how the code under test tells the two apart.
    PlayerEntity* AsPlayerEntity() override { return player ? reinterpret_cast<PlayerEntity*>(this) : nullptr; }
    // The handle is resolved at each call, so no pointer to a vehicle is kept here that could
    // outlive it.
    GameEntity* GetVehicle() override { return EntityFromHandleValue(vehicle); }
    // The facts are taken while the call runs, because they do not last: the collision flag may be
    // given back after the query, and only the matrix's address is in the record. The forward axis
    // is copied out for that reason, and a record without a matrix leaves the old value.
    int OnHitByExplosion(const ExplosionRecord* x) override {
        if (x->matrix) blastAt = x->matrix->at;
        blastWithCollision = HasState(eEntityCollision);
        return ShotTarget::OnHitByExplosion(x);
    }

    int hitPoints = 100;
    bool player = false;
    EntityHandle vehicle = 0;
    RwV3d blastAt{0.0f, 0.0f, 0.0f};
    bool blastWithCollision = false;
};
// Make asks the allocator for kConsoleSize bytes but constructs a Character there. This entry
// pairs that size with the real one, and being a namespace-scope object it is registered before
// the first test runs.
const EntityClassSizeRegistrar kCharacterSize("ExplosivesCharacter", ShotTarget::kConsoleSize, sizeof(Character));

// Returning the atomic keeps RpClumpForAllAtomics going; a null return would end the walk after
// the first one.
RpAtomic* FlagAtomicExplosives(RpAtomic* atomic, void*) {
    SetAtomicFlag(atomic, 1);
    return atomic;
}

class ExplosivesTest : public ProjectileTest {
protected:
    void SetUp() override {
        ProjectileTest::SetUp();
        RecordingSound().Reset();
        GodID* aliases = GetLevelSound().Globals().aliases;
        // Each attribute gets an alias that contains its own number, so a line in the sound log
        // shows directly which global sound was asked for.
        for (int a : {31, 32, 33, 34, 35, 36, 43}) aliases[a] = Alias(a);
        Posted().clear();
        AIEntityTable::Clear();
        // The radius of 200 and damage of 80 are the numbers the blast tests check distances and
        // records against. The fuse counts frames, unlike the lifetime, which is in seconds.
        m_params.blastRadius = 200.0f;
        m_params.blastDamage = 80.0f;
        m_params.fuseTime = 600.0f;
    }
    void TearDown() override {
        // The projectiles go first, while the entities, the alert table and the aliases still
        // exist, because a grenade released early still posts a cancel to those it alerted.
        ProjectilesLevelStart();
        AIEntityTable::Clear();
        ClearLevelGlobals();
        GodID* aliases = GetLevelSound().Globals().aliases;
        for (int a : {31, 32, 33, 34, 35, 36, 43}) aliases[a] = GodID{};
        RecordingSound().Reset();
        ProjectileTest::TearDown();
    }

    // A collidable box entity with a script, in slot 0's world.
    Character* Make(const RwV3d& position, float half, std::uint32_t kind) {
        // The box is built around the frame and the frame carries the position, so the frame set
        // as the entity's root below already stands at the right place.
        rwwriter::ClumpDesc desc;
        desc.geometries.push_back(rwwriter::BoxGeometry(half));
        desc.frames[0].pos = position;
        desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
        RpClump* clump = ReadClump(desc);
        void* memory = GameEntity::Allocate(ShotTarget::kConsoleSize, 0, 0);
        // Placement new builds the object in memory from the entity allocator, so it has to end
        // through the entity system, as with DestroyNow, and not with delete.
        auto* e = new (memory) Character();
        e->SetKindWord(kind);
        e->soldier = (kind & 0x20) != 0;
        GameEntity::AddToList(e, eListAnimatedBG);
        // All classes are let through at first; a test that wants an entity passed over narrows
        // the mask afterwards.
        e->m_queryMask = 0xFFFFFFFF;
        e->SetState(eEntityCollision);
        RpClumpForAllAtomics(clump, FlagAtomicExplosives, nullptr);
        e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
        e->m_collisionClump.Set(clump);
        // The clump is tied back to its entity, so a collision found in the clump can be credited
        // to the entity that owns it.
        e->m_collisionClump.SetOwner(e);
        // Mode 2 has shots tested against the entity's geometry. Hits in these tests therefore
        // follow from where the box stands and not from a prepared answer.
        e->m_hitTestMode = 2;
        RegisterWeaponHolder(e, e);
        RpWorldAddClump(GetSectionSlotWorld(0), clump);
        return e;
    }

    Projectile* Launch(int kind, const RwV3d& from, const RwV3d& velocity, GameEntity* shooter = nullptr,
                       std::uint32_t flags = 0x1002) {
        // The kind is written into the shared m_params, and its address goes to the projectile,
        // not a copy made here. The blast record later hands that same address on, so m_params has
        // to stay in place for the whole flight.
        m_params.kind = kind;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = from;
        return ProjectileManager::Spawn(flags, shooter, &m, &velocity, 0, &m_params, nullptr);
    }

    // Plays of a global alias (by attribute) in the sound log.
    static int Plays(int attribute) {
        char prefix[32];
        // The log writes ids in hex, so attribute 34 is looked up as "play 22,5a". Only the start
        // of the line is compared, as the position may follow.
        std::snprintf(prefix, sizeof prefix, "play %x,5a", attribute);
        int n = 0;
        for (const std::string& line : RecordingSound().log)
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    static int Plays(GodID alias) {
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "play %x,%x", alias.first, alias.second);
        int n = 0;
        for (const std::string& line : RecordingSound().log)
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    static int PostsOf(const char* name, const GameEntity* to = nullptr) {
        int n = 0;
        // With no receiver given, posts to anyone are counted. Otherwise the target has to equal
        // the address that GetAIObject hands out.
        for (const PostedMessage& p : Posted())
            if (p.name == name && (!to || p.target == reinterpret_cast<const AIObject*>(to))) ++n;
        return n;
    }
    // The heavy projectiles' explosion: its first particle system.
    static int HeavyBlasts() { return LiveParticleSystems(effect_particles::kHeavyBlast[0]); }

    // A floor of surface 5 at height 0 in slot 0.
    void Floor() {
        rwwriter::WorldDesc desc;
        rwwriter::MaterialDesc m;
        m.surface = 5;
        desc.materials.push_back(m);
        rwwriter::AddFloor(desc, -3000, -3000, 3000, 3000, 0.0f);
        // RwBBox holds the upper corner first and the lower one second.
        desc.box = RwBBox{{3000, 3000, 3000}, {-3000, -3000, -3000}};
        AddWorld(desc, 0);
    }
};

// --- Shells and rockets ---

TEST_F(ExplosivesTest, APlayersShellNeverStrikesTheVehicleItFiresFrom) {
    // The tank spans z 30 to 90 on the shell's way to the wall at 300. It has surface 7 and the
    // wall 5, so the logged material, 107 or 105, tells which of them was struck.
    AddWalls({{300.0f, 5}});
    Character* tank = Make({0, 0, 60}, 30, kVehicle2);
    tank->m_surfaceId = 7;
    Character* gunner = Make({0, 0, -500}, 5, 0x211);
    gunner->player = true;
    // The link runs from the shooter as a player entity to its vehicle, and both have to be set
    // for the tank to be spared.
    gunner->vehicle = tank->GetHandle();
    ASSERT_NE(Launch(3, {0, 0, 0}, {0, 0, 50}, gunner), nullptr);
    Fly(10);
    EXPECT_EQ(tank->hits.size(), 0u) << "its own vehicle is passed";
    EXPECT_EQ(CountEffects("impact 1:105"), 1) << "the wall behind takes the shell";
    EXPECT_EQ(Plays(34), 1);

    // Anyone else's shell strikes the tank.
    Character* other = Make({0, 0, -500}, 5, 0x211);
    // This shooter has the same kind and place as the gunner, but is no player and sits in no
    // vehicle. Its shell meets the tank's face at z 30 within the first step of 50.
    ASSERT_NE(Launch(3, {0, 0, 0}, {0, 0, 50}, other), nullptr);
    Fly(10);
    ASSERT_EQ(tank->hits.size(), 1u);
    EXPECT_FLOAT_EQ(tank->hits[0].damage, 25.0f);
    EXPECT_EQ(CountEffects("impact 1:107"), 1) << "the vehicle's material row";
}

struct StruckCase {
    const char* name;
    int kind;
    std::uint32_t target;
    // Null means that no impact row at all may appear; the test then expects the total number of
    // impacts to be zero.
    const char* row;     // the impact row shown, or none
    int explosionFx;     // the heavy explosion effect's systems
    int alias;
};

class ExplosivesStruckTest : public ExplosivesTest, public testing::WithParamInterface<StruckCase> {};

TEST_P(ExplosivesStruckTest, WhatAStruckEntityShows) {
    AddWalls({});  // the slot-0 world the entities stand in
    const StruckCase& c = GetParam();
    m_params.explosive = 1;
    // Ten seconds are 600 frames, so within the five frames flown it is the strike that ends the
    // projectile, not its lifetime.
    m_params.lifetime = 10.0f;
    Character* target = Make({0, 0, 100}, 20, c.target);
    target->m_surfaceId = 7;
    ASSERT_NE(Launch(c.kind, {0, 0, 0}, {0, 0, 40}), nullptr);
    Fly(5);
    EXPECT_EQ(ProjectileManager::LiveCount(c.kind), 0);
    EXPECT_EQ(target->hits.size(), 1u);
    // The total is checked besides the named row, so a second impact from another row would fail
    // the test too.
    EXPECT_EQ(CountEffects("impact"), c.row ? 1 : 0);
    if (c.row) {
        EXPECT_EQ(CountEffects(c.row), 1);
    }
    EXPECT_EQ(HeavyBlasts(), c.explosionFx);
    EXPECT_EQ(Plays(c.alias), 1);
    EXPECT_EQ(target->blasts, 1) << "and the blast reaches it";
}

// A tank shell shows a surface row on a vehicle and the explosion effect on a soldier, never both
// here. Artillery that strikes an entity borrows the tank shell's row 1 and sound 34 for either
// target. The rocket shows its row and the explosion together.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosivesStruckTest,
    testing::Values(StruckCase{"TankShellOnASoldier", 3, kSoldier2Explosives, nullptr, 1, 34},
                    StruckCase{"TankShellOnAVehicle", 3, kVehicle2, "impact 1:107", 0, 34},
                    StruckCase{"ArtilleryOnAVehicle", 8, kVehicle2, "impact 1:107", 0, 34},
                    StruckCase{"ArtilleryOnASoldier", 8, kSoldier2Explosives, "impact 1:107", 0, 34},
                    StruckCase{"RocketOnAVehicle", 4, kVehicle2, "impact 3:107", 1, 36}),
    [](const testing::TestParamInfo<StruckCase>& i) { return std::string(i.param.name); });

// On the world, artillery uses row 2 and sound 35. The check that sound 34 stays silent keeps this
// case apart from artillery on an entity, which plays 34.
TEST_F(ExplosivesTest, ArtilleryOnTheGroundShowsItsOwnRowAndSound) {
    AddWalls({{100.0f, 5}});
    m_params.explosive = 1;
    m_params.lifetime = 10.0f;
    ASSERT_NE(Launch(8, {0, 0, 0}, {0, 0, 40}), nullptr);
    Fly(5);
    EXPECT_EQ(CountEffects("impact 2:105"), 1);
    EXPECT_EQ(CountEffects("decal 205"), 1);
    EXPECT_EQ(Plays(35), 1);
    EXPECT_EQ(Plays(34), 0);
}

struct WhistleCase {
    const char* name;
    float playerZ;  // the local player's distance from the aim point (the origin)
    bool far;
};

class ExplosivesWhistleTest : public ExplosivesTest, public testing::WithParamInterface<WhistleCase> {};

// The shell is launched 5000 above its aim point, so measured from the shell both players would be
// far. The near case passes only because the distance is taken between the player and the aim
// point.
TEST_P(ExplosivesWhistleTest, TheShellWhistlesOnceFarOrNear) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* player = Make({0, 0, GetParam().playerZ}, 5, 0x211);
    LevelGlobalSet(player, 0);
    m_params.lifetime = 10.0f;
    // The delay counts frames: the first two frames have ages 0 and 1, below 2, and must be
    // silent. The twenty after them would show a second whistle if the shell gave one.
    m_params.whistleDelay = 2.0f;
    m_params.whistleDistance = 1000.0f;
    m_params.target = {0, 0, 0};
    ASSERT_NE(Launch(8, {0, 5000, 0}, {0, 0, 1}), nullptr);
    Fly(2);
    EXPECT_EQ(Plays(kWhistleFarAlias) + Plays(kWhistleNearAlias), 0) << "not before the delay";
    Fly(20);
    EXPECT_EQ(Plays(kWhistleFarAlias), GetParam().far ? 1 : 0);
    EXPECT_EQ(Plays(kWhistleNearAlias), GetParam().far ? 0 : 1);
}

// The limit is 1000. A player at exactly that distance still counts as near, so only a greater
// distance selects the far sound.
INSTANTIATE_TEST_SUITE_P(Cases, ExplosivesWhistleTest,
                         testing::Values(WhistleCase{"Far", 1500.0f, true}, WhistleCase{"Near", 1000.0f, false}),
                         [](const testing::TestParamInfo<WhistleCase>& i) { return std::string(i.param.name); });

TEST_F(ExplosivesTest, ArtilleryExplodesWhenItsLifetimeEndsInTheAir) {
    AddWalls({});  // the slot-0 world the entities stand in
    m_params.explosive = 1;
    // The lifetime comes to 2.5 frames. Ages 0, 1 and 2 are below it and age 3 is the first above,
    // so three frames pass quietly and the fourth brings the end.
    m_params.lifetime = 2.5f / 60.0f;  // ends in its fourth frame
    // The box lies 80 or more below the flight path: out of the shell's way, so it is never
    // struck, but well inside the blast radius of 200.
    Character* below = Make({0, -100, 12}, 20, kSoldier2Explosives);
    ASSERT_NE(Launch(8, {0, 0, 0}, {0, 0, 4}), nullptr);
    Fly(3);
    EXPECT_EQ(HeavyBlasts(), 0) << "not before its lifetime";
    Fly(1);
    EXPECT_EQ(ProjectileManager::LiveCount(8), 0);
    EXPECT_EQ(HeavyBlasts(), 1) << "no surface: the explosion effect";
    EXPECT_EQ(Plays(35), 1);
    EXPECT_EQ(below->blasts, 1);
    EXPECT_EQ(below->hits.size(), 0u);
    EXPECT_FLOAT_EQ(below->blastAt.z, 1.0f) << "along its flight";

    // A non-explosive shell ends there without a blast.
    m_params.explosive = 0;
    // The blast count stays at the 1 left by the first shell, which shows that the second one
    // ended without reaching anybody.
    ASSERT_NE(Launch(8, {0, 0, 0}, {0, 0, 4}), nullptr);
    Fly(4);
    EXPECT_EQ(below->blasts, 1);
}

TEST_F(ExplosivesTest, AnImpactFromAStandingShellLooksUp) {
    AddWalls({});  // the slot-0 world the entities stand in
    m_params.explosive = 1;
    m_params.lifetime = 2.5f / 60.0f;
    Character* near = Make({0, 0, 50}, 20, kSoldier2Explosives);
    // With no velocity there is no flight direction to turn the blast's matrix along, so its
    // forward axis has to come from somewhere else.
    ASSERT_NE(Launch(8, {0, 0, 0}, {0, 0, 0}), nullptr);
    Fly(5);
    ASSERT_EQ(near->blasts, 1);
    EXPECT_FLOAT_EQ(near->blastAt.x, 0.0f);
    EXPECT_FLOAT_EQ(near->blastAt.y, 1.0f) << "world up, not a matrix of no rotation";
    EXPECT_FLOAT_EQ(near->blastAt.z, 0.0f);
}

TEST_F(ExplosivesTest, TheRocketStopsItsTrailWhenItEnds) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* tank = Make({0, 0, 100}, 20, kVehicle2);
    auto* rocket = static_cast<AntiTankProjectile*>(Launch(4, {0, 0, 0}, {0, 0, 40}));
    ASSERT_NE(rocket, nullptr);
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    // The test attaches a trail of its own, so it knows exactly which system the rocket has to
    // stop.
    ParticleSystem* trail = SpawnParticleSystem(effect_particles::kHit, &at, 0, 0, 0, 0);
    ASSERT_NE(trail, nullptr);
    ParticleHandle::Set(&rocket->trailSystem, trail);
    // A second handle on the same system. Seeing it go null shows that the system itself ended,
    // where the rocket's own handle could have been merely cleared.
    ParticleHandle watch;
    ParticleHandle::Set(&watch, trail);
    Fly(5);
    EXPECT_EQ(watch.system, nullptr) << "the trail is stopped";
    EXPECT_EQ(rocket->trailSystem.system, nullptr);
    EXPECT_EQ(tank->hits.size(), 1u);
    EXPECT_EQ(tank->blasts, 1);
}

// --- The blast ---

TEST_F(ExplosivesTest, TheBlastRecordAndItsReach) {
    // The shell bursts at the wall, z 100. The first target's near face at 140 is 40 away and the
    // second's at 390 is 290 away, with a radius of 200 between them. The wall standing between
    // the burst and the first target does not shield it.
    AddWalls({{100.0f, 5}});
    Character* shooter = Make({0, 0, -2000}, 5, 0x211);
    Character* inside = Make({0, 0, 150}, 10, kSoldier2Explosives);
    Character* outside = Make({0, 0, 400}, 10, kSoldier2Explosives);
    // The closest of the three, beside the shell's path and inside the radius. Only its query mask
    // keeps the blast away, though its kind word lacks the class bit as well.
    Character* unblastable = Make({0, 50, 80}, 10, 0x222);
    unblastable->m_queryMask = ~kBlastable;
    ASSERT_NE(Launch(3, {0, 0, 0}, {0, 0, 40}, shooter), nullptr);
    Fly(5);
    ASSERT_EQ(inside->blasts, 1);
    const ExplosionRecord& r = inside->lastBlast;
    // The launch flags 0x1002 carry side 2 while the shooter's kind 0x211 carries side 1. The 1 in
    // the record therefore comes from the shooter and not from the launch.
    EXPECT_EQ(r.flags, 0x801u) << "the class bit and the shooter's side";
    EXPECT_EQ(r.shooterHandle, shooter->GetHandle());
    EXPECT_FLOAT_EQ(r.radiusX, 200.0f);
    EXPECT_FLOAT_EQ(r.radiusZ, 200.0f);
    EXPECT_FLOAT_EQ(r.damage, 80.0f);
    EXPECT_EQ(r.params, &m_params);
    EXPECT_EQ(outside->blasts, 0);
    EXPECT_EQ(unblastable->blasts, 0) << "an entity without the explosion class";
}

TEST_F(ExplosivesTest, AGrenadeInTheBlastGoesNextFrameABulletNot) {
    AddWalls({{100.0f, 5}});
    // A copy, because the next Launch writes kind 3 into m_params and the grenades need parameters
    // that stay kind 2.
    ProjectileParams grenade = m_params;
    grenade.kind = 2;
    grenade.fuseTime = 600.0f;
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos = {0, 0, 150};
    const RwV3d still{0, 0, 0};
    Projectile* g = ProjectileManager::Spawn(0x402, nullptr, &at, &still, 0, &grenade, nullptr);
    at.pos = {0, 0, 800};
    Projectile* far = ProjectileManager::Spawn(0x402, nullptr, &at, &still, 0, &grenade, nullptr);
    ProjectileParams bullet;
    bullet.kind = 0;
    // About 54 from the burst at z 100, so the bullet is inside the radius just as the near
    // grenade is. Its speed of 1 keeps it there, and what spares it is its kind, not its distance.
    at.pos = {50, 0, 120};
    const RwV3d away{0, 0, -1};
    Projectile* b = ProjectileManager::Spawn(0x202, nullptr, &at, &away, 0, &bullet, nullptr);
    ASSERT_TRUE(g && far && b);
    const float bulletSpawn = b->spawnTime;
    // At 60 a frame the shell covers 0..60 in its first update and meets the wall at 100 in the
    // second. It moves in its spawn frame, unlike a bullet.
    ASSERT_NE(Launch(3, {0, 0, 0}, {0, 0, 60}), nullptr);
    ProjectilesUpdate(1.0f);  // grenades update before shells: the blast waits for the next frame
    GameTime += 1.0f;
    ProjectilesUpdate(1.0f);
    GameTime += 1.0f;
    EXPECT_EQ(Plays(34), 1) << "the shell struck the wall";
    EXPECT_EQ(ProjectileManager::LiveCount(2), 2) << "the grenade goes at its next update";
    EXPECT_EQ(Plays(33), 0);
    // The blast only marked the near grenade as due. This third update is the first in which it
    // can act on that, which gives the chain a delay of one frame for each link.
    ProjectilesUpdate(1.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(2), 1);
    EXPECT_EQ(ProjectileManager::Head(2), far) << "the far one is left";
    EXPECT_EQ(Plays(33), 1);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 1);
    EXPECT_FLOAT_EQ(b->spawnTime, bulletSpawn) << "bullets are not chained";
}

TEST_F(ExplosivesTest, APlayerInAnExposedSeatIsReachedAndItsFlagRestored) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* tank = Make({0, 0, 2000}, 10, kVehicle2);
    // Both states of the flag are tried. Starting with it cleared shows that the blast sets it for
    // the query, and starting with it set shows that it is not simply cleared afterwards.
    for (bool had : {false, true}) {
        RecordingSound().Reset();
        Character* player = Make({0, 0, 100}, 10, 0x211 | kBlastable);
        player->player = true;
        player->turretView = 1;
        player->vehicle = tank->GetHandle();
        player->SetStateBit(eEntityCollision, had ? 1 : 0);
        LevelGlobalSet(player, 0);
        m_params.explosive = 1;
        // No lifetime at all: the shell goes off in the air at once, about 90 from the player's
        // box, while the vehicle at z 2000 is far out of reach.
        m_params.lifetime = 0.0f;
        ASSERT_NE(Launch(8, {0, 0, 0}, {0, 0, 1}), nullptr);
        Fly(2);
        EXPECT_EQ(player->blasts, 1) << had;
        EXPECT_TRUE(player->blastWithCollision) << "reachable during the query";
        EXPECT_EQ(player->HasState(eEntityCollision), had) << "and the flag given back as it was";
        // The player goes at the end of each round, so the next blast meets the new one only. The
        // level global still names the old player and is therefore cleared as well.
        GameEntity::DestroyNow(player);
        ClearLevelGlobals();
    }
}

// --- Grenades ---

struct AlertCase {
    const char* name;
    // In frames, counted from the launch.
    float fuse;
    bool alerted;
};

class ExplosivesAlertTest : public ExplosivesTest, public testing::WithParamInterface<AlertCase> {
protected:
    // A grenade rattling between two walls at z = -100 and 100 at 20 a frame,
    // losing nothing: its rest point lies 290 beyond each bounce.
    GrenadeProjectile* Rattle() {
        // The walls return the grenade at full speed because neither restitution nor friction
        // takes anything. It thus goes on bouncing at a steady interval of ten frames, which makes
        // the ages of its impacts predictable.
        AddWalls({{100.0f, 5}, {-100.0f, 5}});
        m_params.restitution = 1.0f;
        m_params.friction = 1.0f;
        return static_cast<GrenadeProjectile*>(Launch(2, {0, 0, 0}, {0, 0, 20}, nullptr, 0x402));
    }
};

TEST_P(ExplosivesAlertTest, AlertsNearTheRestPointWhileFuseIsLeft) {
    m_params.fuseTime = GetParam().fuse;
    // The fourth impact is at the wall at -100, and 290 beyond it towards +z gives a rest point of
    // z 190. This soldier is 110 from there and the other 2310. Both stand behind the wall, so the
    // grenade itself never touches them.
    Character* near = Make({0, 0, 300}, 10, kSoldier2Explosives);
    Character* far = Make({0, 0, 2500}, 10, kSoldier2Explosives);
    ASSERT_GE(AIEntityTable::AllocSlot(near), 0);
    ASSERT_GE(AIEntityTable::AllocSlot(far), 0);
    GrenadeProjectile* g = Rattle();
    ASSERT_NE(g, nullptr);
    Fly(36);  // impacts at ages 4, 14, 24 and 34: the rest point from the fourth
    ASSERT_GE(g->settleImpacts, 4);
    EXPECT_EQ(PostsOf("GrenadeAlert", near), GetParam().alerted ? 1 : 0) << "once per grenade";
    EXPECT_EQ(PostsOf("GrenadeAlert", far), 0);
    EXPECT_EQ(ThreateningGrenade(near), GetParam().alerted ? g : nullptr);
    ProjectilesLevelStart();  // released before it went off
    EXPECT_EQ(PostsOf("GrenadeExplodeCancel", near), GetParam().alerted ? 1 : 0);
    EXPECT_EQ(PostsOf("GrenadeExplodeCancel", far), 0);
    EXPECT_EQ(ThreateningGrenade(near), nullptr) << "a released grenade is never reached";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplosivesAlertTest,
                         testing::Values(AlertCase{"FuseLeft", 600.0f, true}, AlertCase{"JustOverThreeFramesLeft", 37.5f, true},
                                         AlertCase{"ThreeFramesLeft", 37.0f, false}),
                         [](const testing::TestParamInfo<AlertCase>& i) { return std::string(i.param.name); });

TEST_F(ExplosivesTest, OnlyTheFirstAlertedNonPlayerShoutsAndTheExplosionTellsTheAlerted) {
    AddWalls({{100.0f, 5}, {-100.0f, 5}});
    m_params.restitution = 1.0f;
    m_params.friction = 1.0f;
    m_params.fuseTime = 200.0f;
    Character* player = Make({0, 0, 200}, 10, 0x211);
    player->player = true;
    Character* a = Make({0, 0, 300}, 10, kSoldier2Explosives);
    Character* b = Make({0, 0, -300}, 10, kSoldier2Explosives);
    // Without a slot in the table a character is not among those the tests expect to be alerted,
    // so all three are entered before the launch.
    for (Character* c : {player, a, b}) ASSERT_GE(AIEntityTable::AllocSlot(c), 0);
    GrenadeProjectile* g = static_cast<GrenadeProjectile*>(Launch(2, {0, 0, 0}, {0, 0, 20}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    // Sixty frames hold several impacts after the fourth, with rest points on either side of the
    // walls. Three alerts in all therefore also show that nobody is alerted twice.
    Fly(60);
    EXPECT_EQ(PostsOf("GrenadeAlert"), 3) << "the player is alerted too";
    EXPECT_EQ(g->alertCount, 2) << "the player is not counted";
    int shouts = 0;
    for (const std::string& line : RecordingSound().log)
        if (line.rfind("play 20,5a at 0,0,300", 0) == 0 || line.rfind("play 20,5a at 0,0,-300", 0) == 0 ||
            line.rfind("play 20,5a at 0,0,200", 0) == 0)
            ++shouts;
    EXPECT_EQ(shouts, 1) << "one shout, never the player's";
    // This takes the clock past the fuse of 200. The player is told of the explosion as well,
    // although alertCount leaves it out, and no cancel follows once the grenade has gone off.
    Fly(200);
    EXPECT_EQ(ProjectileManager::LiveCount(2), 0);
    EXPECT_EQ(PostsOf("GrenadeExplode"), 3);
    EXPECT_EQ(PostsOf("GrenadeExplodeCancel"), 0);
    EXPECT_EQ(Plays(33), 1);
    for (std::uint32_t id : effect_particles::kGrenadeBlast) EXPECT_EQ(LiveParticleSystems(id), 1) << std::hex << id;
}

struct BounceCase {
    const char* name;
    float restitution;
    bool everyBounce;
};

class ExplosivesBounceTest : public ExplosivesTest, public testing::WithParamInterface<BounceCase> {};

// From a height of 20 under a gravity of 1 the grenade lands at about 6 a frame. Restitution 1
// sends it up again as fast, while 0.15 leaves about 0.9, too slow for a sound of its own at each
// later contact.
TEST_P(ExplosivesBounceTest, LivelyBouncesSoundEachTimeSlowOnesOnce) {
    Floor();
    m_params.applyGravity = 1;
    m_params.gravity = -1.0f;
    m_params.restitution = GetParam().restitution;
    m_params.friction = 0.5f;
    GrenadeProjectile* g = static_cast<GrenadeProjectile*>(Launch(2, {0, 20, 0}, {1, 0, 0}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    Fly(60);
    // At least three impacts are required first, since with a single one the two expectations
    // would be the same number.
    ASSERT_GE(g->impacts, 3);
    const int sounds = Plays(32);
    if (GetParam().everyBounce)
        EXPECT_EQ(sounds, g->impacts);
    else
        EXPECT_EQ(sounds, 1);
    EXPECT_GE(g->position.y, 0.0f) << "never through the floor";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplosivesBounceTest,
                         testing::Values(BounceCase{"Lively", 1.0f, true}, BounceCase{"Slow", 0.15f, false}),
                         [](const testing::TestParamInfo<BounceCase>& i) { return std::string(i.param.name); });

TEST_F(ExplosivesTest, AStickyGrenadeOnAWallStaysPut) {
    AddWalls({{100.0f, 5}});
    auto* g = static_cast<GrenadeProjectile*>(Launch(5, {0, 0, 0}, {0, 0, 40}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    Fly(4);
    // The third step, 80..120, meets the wall, so the four frames flown are enough to stick.
    ASSERT_EQ(g->stuck, 1u);
    EXPECT_NEAR(g->position.z, 100.0f, 0.01f);
    const RwV3d at = g->position;
    Fly(20);
    EXPECT_FLOAT_EQ(g->position.z, at.z);
    // The world does not move, so a grenade on a wall needs neither a frame nor a bone to follow:
    // stuck is set while the mode stays none.
    EXPECT_EQ(g->stickMode, GrenadeProjectile::eStickNone);
    EXPECT_EQ(Plays(43), 1);
}

class ExplosivesStickyBoneTest : public ExplosivesTest {
protected:
    // A soldier whose render clump carries a two-bone hierarchy at its
    // position, bone 1 raised by 40.
    Character* BonedSoldier(const RwV3d& at) {
        // The collision box comes from Make, while the bones hang on a second clump used as the
        // render clump. A shot is stopped by the first and sticks by the second.
        Character* s = Make(at, 20, kSoldier2Explosives);
        rwwriter::ClumpDesc desc;
        desc.geometries.push_back(rwwriter::BoxGeometry(1));
        desc.atomics.push_back(rwwriter::AtomicDesc{});
        m_renderClump = ReadClump(desc);
        m_hierarchy = RpHAnimHierarchyCreate(2, nullptr, nullptr, 0, 0);
        for (int b = 0; b < 2; ++b) {
            RwMatrixSetIdentity(&m_hierarchy->pMatrixArray[b]);
            // The bone matrices are written directly in world space, with no animation run. Bone 0
            // stands at the soldier's position and bone 1 at y + 20.
            m_hierarchy->pMatrixArray[b].pos = RwV3d{at.x, at.y + 20.0f * static_cast<float>(b), at.z};
        }
        RpHAnimFrameSetHierarchy(RpClumpGetFrame(m_renderClump), m_hierarchy);
        s->m_renderClump.Set(m_renderClump);
        return s;
    }
    void TearDown() override {
        // A stuck grenade follows the bones, so the projectiles are released before the hierarchy
        // goes. The frame then has to let go of the hierarchy before it is destroyed, or the clump
        // would be left pointing at freed memory.
        ProjectilesLevelStart();
        if (m_hierarchy) {
            RpHAnimFrameSetHierarchy(RpClumpGetFrame(m_renderClump), nullptr);
            RpHAnimHierarchyDestroy(m_hierarchy);
        }
        ExplosivesTest::TearDown();
    }
    RpClump* m_renderClump = nullptr;
    RpHAnimHierarchy* m_hierarchy = nullptr;
};

TEST_F(ExplosivesStickyBoneTest, ItFollowsTheNearestBoneAndHoldsWhenTheBoneIsGone) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* s = BonedSoldier({0, 0, 100});
    // Thrown at height 15, it strikes the box at (0, 15, 80). Measured in height, bone 0 at 0 is
    // 15 off and bone 1 at 20 only 5, while their distance in z is the same, so bone 1 is the
    // nearer.
    auto* g = static_cast<GrenadeProjectile*>(Launch(5, {0, 15, 0}, {0, 0, 40}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    Fly(4);
    ASSERT_EQ(g->stuck, 1u);
    EXPECT_EQ(g->stuckTo, s->GetHandle());
    EXPECT_EQ(g->stickMode, GrenadeProjectile::eStickNearBone);
    EXPECT_EQ(g->stickBone, 1) << "the bone nearest the hit point";
    EXPECT_EQ(PostsOf("GrenadeIsFreakingOnMe", s), 1);
    // The place beside the bone is taken up in the update after the one that stuck it, hence one
    // more frame before the position is read.
    Fly(1);
    EXPECT_NEAR(g->position.x, 5.0f, 0.01f) << "beside the bone, 5 along its right";
    const RwV3d before = g->position;
    m_hierarchy->pMatrixArray[1].pos.x += 30.0f;  // the bone moves
    Fly(1);
    EXPECT_NEAR(g->position.x, before.x + 30.0f, 0.01f);
    EXPECT_NEAR(g->position.z, before.z, 0.01f);

    // Bone 1 is now past the end of the hierarchy. Moving bone 0 by 100 afterwards shows that the
    // grenade neither reads the lost matrix nor changes over to the bone that is left.
    m_hierarchy->numNodes = 1;  // the model lost the bone
    const RwV3d held = g->position;
    m_hierarchy->pMatrixArray[0].pos.x += 100.0f;
    Fly(3);
    EXPECT_FLOAT_EQ(g->position.x, held.x) << "held where it is";
    m_hierarchy->numNodes = 2;

    // Its death sets it off.
    s->hitPoints = 0;
    Fly(1);
    EXPECT_EQ(ProjectileManager::LiveCount(5), 0);
    EXPECT_EQ(Plays(33), 1);
}

// The crate has no bones, so the grenade is attached by making its model's frame a child of the
// crate's root frame. That is why this test has to supply a model.
TEST_F(ExplosivesTest, AGrenadeStuckToAFrameKeepsItsPlaceWhenTheEntityGoes) {
    AddWalls({});  // the slot-0 world the entities stand in
    rwwriter::ClumpDesc model;
    model.geometries.push_back(rwwriter::BoxGeometry(2));
    model.atomics.push_back(rwwriter::AtomicDesc{});
    m_params.model = ReadClump(model);
    Character* crate = Make({0, 0, 100}, 20, kCrate);
    auto* g = static_cast<GrenadeProjectile*>(Launch(5, {0, 0, 0}, {0, 0, 40}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    Fly(4);
    ASSERT_EQ(g->stickMode, GrenadeProjectile::eStickFrame);
    RwFrame* frame = g->ModelFrame();
    ASSERT_NE(frame, nullptr) << "no model: no frame";
    EXPECT_EQ(RwFrameGetParent(frame), crate->GetRootFrame());
    // Copied before the crate is destroyed, as the frame's world matrix is worked out from its
    // parent's and can change once the parent has gone.
    const RwV3d world = RwFrameGetLTM(frame)->pos;
    GameEntity::DestroyNow(crate);
    ASSERT_EQ(g->ModelFrame(), frame);
    // Had the frame stayed a child, it would have been destroyed with the crate's hierarchy and
    // left the grenade with a dangling frame.
    EXPECT_EQ(RwFrameGetParent(frame), nullptr) << "detached before its parent went";
    EXPECT_NEAR(RwFrameGetLTM(frame)->pos.z, world.z, 0.01f) << "in its world place";
    Fly(3);
    EXPECT_EQ(ProjectileManager::LiveCount(5), 1) << "a stale entity leaves it until its fuse";
    EXPECT_NEAR(g->position.z, world.z, 0.01f);
    // The grenade goes before the model it was launched with, and the pointer is then cleared so
    // that nothing later uses the destroyed clump.
    ProjectilesLevelStart();
    RpClumpDestroy(m_params.model);
    m_params.model = nullptr;
}

TEST_F(ExplosivesTest, AStickyGrenadeOnAFallenEntityGoesOffAtOnce) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* crate = Make({0, 0, 100}, 20, kCrate);
    // With no hit points left the crate counts as fallen before the grenade arrives, so the long
    // fuse of 600 frames plays no part in what follows.
    crate->hitPoints = 0;
    ASSERT_NE(Launch(5, {0, 0, 0}, {0, 0, 40}, nullptr, 0x402), nullptr);
    Fly(4);
    EXPECT_EQ(ProjectileManager::LiveCount(5), 0);
    EXPECT_EQ(Plays(33), 1);
    EXPECT_EQ(crate->blasts, 1);
}

TEST_F(ExplosivesTest, AKindSixGrenadeAtRestGoesAfterItsNinthContactWithAVehicle) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* soldier = Make({0, 0, 120}, 10, kSoldier2Explosives);
    auto* g = static_cast<GrenadeProjectile*>(Launch(6, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    // Clearing the flag by hand skips the fall and the bounces. The test starts with the resting
    // probe alone, at a place known exactly.
    g->moving = 0;  // come to rest
    Fly(20);
    EXPECT_EQ(ProjectileManager::LiveCount(6), 1) << "characters alone do not set it off";
    // Nine contacts would be enough with a vehicle. The soldier gets at least that many notices
    // and the grenade stays, so it is the kind of entity touched that matters and not the number
    // alone.
    EXPECT_GE(soldier->hits.size(), 9u);
    EXPECT_FLOAT_EQ(soldier->hits[0].damage, 0.0f) << "contact notices";
    ProjectilesLevelStart();
    GameEntity::DestroyNow(soldier);

    Character* truck = Make({0, 0, -120}, 10, kVehicle2);
    g = static_cast<GrenadeProjectile*>(Launch(6, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    g->moving = 0;
    // Each frame's contact cuts the step short, and its rest is probed
    // again: two contacts a frame.
    int impactsBefore = 0;
    for (int frame = 0; frame < 30 && ProjectileManager::LiveCount(6) == 1; ++frame) {
        // Taken before each frame, so that after the loop it holds the count at the start of the
        // last one. At two contacts a frame, four frames make 8, and the ninth falls in the fifth
        // frame.
        impactsBefore = g->impacts;
        Fly(1);
    }
    EXPECT_EQ(ProjectileManager::LiveCount(6), 0);
    EXPECT_EQ(impactsBefore, 8) << "it went at its ninth contact";
    EXPECT_EQ(truck->blasts, 1);
}

// With its model, the resting grenade asks an entity that answers by its
// geometry whether an upright ellipsoid (32 across, 100 up and down) about
// the model meets it; without one the sphere's touch is enough.
TEST_F(ExplosivesTest, AKindSixGrenadeProbesAGeometryEntityWithItsEllipsoid) {
    // The box has half size 10. At 120 its near face is 110 away, beyond the ellipsoid's 32 but
    // within the sphere; at 40 the face is 30 away and just inside the ellipsoid. The third case
    // repeats the first distance without a model and gets the opposite result.
    struct Case {
        const char* what;
        bool model;
        float distance;
        bool goesOff;
    };
    const Case cases[] = {
        {"a model, the box beyond its ellipsoid", true, 120.0f, false},
        {"a model, the box within its ellipsoid", true, 40.0f, true},
        {"no model, the box within the sphere", false, 120.0f, true},
    };
    AddWalls({});  // the slot-0 world the entities stand in
    rwwriter::ClumpDesc model;
    model.geometries.push_back(rwwriter::BoxGeometry(2));
    model.atomics.push_back(rwwriter::AtomicDesc{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_params.model = c.model ? ReadClump(model) : nullptr;
        Character* truck = Make({0, 0, c.distance}, 10, kVehicle2);
        auto* g = static_cast<GrenadeProjectile*>(Launch(6, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
        ASSERT_NE(g, nullptr);
        g->moving = 0;
        for (int frame = 0; frame < 30 && ProjectileManager::LiveCount(6) == 1; ++frame) {
            Fly(1);
            // The frame is read only while the grenade is alive, because the model belongs to it
            // and goes with it. The probe must leave no trace in the frame's position at z 0.
            if (RwFrame* f = g->ModelFrame(); f && ProjectileManager::LiveCount(6) == 1) {
                EXPECT_NEAR(RwFrameGetLTM(f)->pos.z, 0.0f, 1e-3f) << "the probe leaves the model where it lies";
            }
        }
        EXPECT_EQ(ProjectileManager::LiveCount(6), c.goesOff ? 0 : 1);
        EXPECT_EQ(truck->blasts, c.goesOff ? 1 : 0);
        // Released in order of use: the grenade, then the truck, then the model. The next round
        // then starts with no contacts and no second vehicle in reach.
        ProjectilesLevelStart();
        GameEntity::DestroyNow(truck);
        if (m_params.model) RpClumpDestroy(m_params.model);
        m_params.model = nullptr;
    }
}

TEST_F(ExplosivesTest, AKindSixGrenadeComesToRestWhenItSlowsBelowAThreshold) {
    Floor();
    m_params.applyGravity = 1;
    m_params.gravity = -1.0f;
    // Low restitution and friction factors take most of the speed at each contact, so forty frames
    // are enough for the grenade to drop below the threshold from a height of 10.
    m_params.restitution = 0.15f;
    m_params.friction = 0.1f;
    auto* g = static_cast<GrenadeProjectile*>(Launch(6, {0, 10, 0}, {2, 0, 0}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    Fly(40);
    EXPECT_EQ(g->moving, 0u);
    EXPECT_EQ(g->resting, 1u);
    const float x = g->position.x;
    // The position is compared over five more frames because the flags alone would not show a slow
    // drift.
    Fly(5);
    EXPECT_FLOAT_EQ(g->position.x, x) << "still";
}

TEST_F(ExplosivesTest, AnEvictedKindSixGrenadeVanishesWithoutABlast) {
    AddWalls({});  // the slot-0 world the entities stand in
    Character* near = Make({0, 0, 300}, 10, kSoldier2Explosives);
    std::vector<GrenadeProjectile*> grenades;
    // Stepping the clock after each launch gives every grenade its own spawn time, so that there
    // is one oldest to evict.
    for (int i = 0; i < 20; ++i) {
        grenades.push_back(static_cast<GrenadeProjectile*>(Launch(6, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402)));
        GameTime += 1.0f;
    }
    GrenadeProjectile* oldest = grenades.front();
    // Entered by hand, since a grenade that never bounces alerts nobody on its own. The cancel
    // message needs a receiver.
    oldest->alerted[0] = near->GetHandle();
    ASSERT_EQ(oldest->detonationRequested, 1u) << "the twentieth took the last entry";
    // The eviction only sets a request, and this update carries it out. The grenade goes without
    // sound or blast, leaving 19 of the 20.
    Fly(1);
    EXPECT_EQ(ProjectileManager::LiveCount(6), 19);
    EXPECT_EQ(Plays(33), 0);
    EXPECT_EQ(near->blasts, 0);
    EXPECT_EQ(PostsOf("GrenadeExplodeCancel", near), 1) << "its alerted hear it is off";
}

TEST_F(ExplosivesTest, AGrenadeThrownByThePlayerKeepsItsWeaponTypeAndOthersNone) {
    AddWalls({});  // the slot-0 world the entities stand in
    auto* g = static_cast<GrenadeProjectile*>(Launch(2, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
    ASSERT_NE(g, nullptr);
    // Launched without a shooter, so there is no weapon type to keep, and -1 says so.
    EXPECT_EQ(g->GetThrowerWeaponType(), -1);
    EXPECT_EQ(g->grenadeKind, 2);
    // The address of the member is handed out, not a copy, so a caller sees the rest point change
    // as later bounces move it.
    EXPECT_EQ(g->GetRestPoint(), &g->restPoint);
}


TEST_F(ExplosivesTest, AThreatReferenceNeverReachesAnotherGrenadeInTheSameEntry) {
    AddWalls({});
    Character* soldier = Make({0, 0, 300}, 10, kSoldier2Explosives);
    auto* first = static_cast<GrenadeProjectile*>(Launch(2, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
    ASSERT_NE(first, nullptr);
    SetThreateningGrenade(soldier, first);
    EXPECT_EQ(ThreateningGrenade(soldier), first);
    // Taken while the grenade is alive. Resolving it after the release has to give null, even when
    // its memory is in use again.
    const GrenadeRef ref = MakeGrenadeRef(first);
    ASSERT_EQ(ProjectileManager::Release(2, first, true), 1);
    EXPECT_EQ(ThreateningGrenade(soldier), nullptr);
    // The next grenade of this very frame takes the freed entry.
    auto* second = static_cast<GrenadeProjectile*>(Launch(2, {0, 0, 0}, {0, 0, 0}, nullptr, 0x402));
    // The test rests on this reuse. Address and clock are now the same for both grenades, so
    // neither could tell them apart, and the reference has to recognise the earlier one by
    // something else.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the same entry";
    EXPECT_EQ(ResolveGrenadeRef(ref), nullptr);
    EXPECT_EQ(ThreateningGrenade(soldier), nullptr);
    EXPECT_EQ(ResolveGrenadeRef(MakeGrenadeRef(second)), second);
}

// --- The shares of a blast ---

struct FalloffCase {
    float distance, full, outer, damage, expected;
};

// Within the band the share falls in a straight line: at 125 of a band from 50 to 200, 75 of 150
// remain, so 80 becomes 40. With equal or reversed radii that division would be by zero or a
// negative width, so those cases are settled by the outer radius alone.
TEST(BlastFalloffTest, FullWithinFallingToTheOuterRadiusAndABandOfNoWidthGivesAll) {
    const FalloffCase cases[] = {
        {0.0f, 50.0f, 200.0f, 80.0f, 80.0f},     // the centre
        {49.0f, 50.0f, 200.0f, 80.0f, 80.0f},    // inside full damage
        {125.0f, 50.0f, 200.0f, 80.0f, 40.0f},   // half way down the band
        {200.0f, 50.0f, 200.0f, 80.0f, 0.0f},    // at the radius: nothing
        {300.0f, 50.0f, 200.0f, 80.0f, 0.0f},    // beyond
        {60.0f, 100.0f, 100.0f, 80.0f, 80.0f},   // no band: full damage up to it
        {90.0f, 150.0f, 100.0f, 80.0f, 80.0f},   // a band of negative width
        {120.0f, 150.0f, 100.0f, 80.0f, 0.0f},   // and nothing outside the outer radius
    };
    for (const FalloffCase& c : cases)
        EXPECT_FLOAT_EQ(BlastFalloff(c.distance, c.full, c.outer, c.damage), c.expected)
            << c.distance << " " << c.full << " " << c.outer;
}

// The damage is divided by the maximum, 25 / 100 giving 0.25. A maximum of 0 or -7 is raised to 1,
// which returns the damage itself. The result is not capped at 1, as 25 of 1 gives 25.
TEST(BlastFalloffTest, AMaximumBelowOneCountsAsOne) {
    EXPECT_FLOAT_EQ(HitPointFraction(25.0f, 100), 0.25f);
    EXPECT_FLOAT_EQ(HitPointFraction(25.0f, 1), 25.0f);
    EXPECT_FLOAT_EQ(HitPointFraction(0.5f, 0), 0.5f) << "not a division by zero";
    EXPECT_FLOAT_EQ(HitPointFraction(0.5f, -7), 0.5f);
}

// The strength falls evenly from the centre: at 75 of 100 a quarter is left, so 10 becomes 2.5. A
// radius of zero or less reaches nothing, not even a distance of 0, which also keeps it out of the
// division.
TEST(BlastFalloffTest, ConcussionFadesToItsRadiusAndARadiusOfNothingDoesNothing) {
    EXPECT_FLOAT_EQ(ConcussionStrength(0.0f, 100.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(ConcussionStrength(75.0f, 100.0f, 10.0f), 2.5f);
    EXPECT_FLOAT_EQ(ConcussionStrength(100.0f, 100.0f, 10.0f), 0.0f);
    EXPECT_TRUE(WithinConcussion(99.0f, 100.0f));
    for (float radius : {0.0f, -5.0f}) {
        EXPECT_FALSE(WithinConcussion(0.0f, radius)) << radius;
        EXPECT_FLOAT_EQ(ConcussionStrength(0.0f, radius, 10.0f), 0.0f) << radius;
    }
}

}  // namespace
