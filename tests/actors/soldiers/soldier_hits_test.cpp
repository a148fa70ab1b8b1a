// A soldier struck: bullets by zone, side, cheats and the cannot-die state,
// the hat knocked off once, hit boxes from the root when not posed, the
// suppression cool-down, the carrier that takes it down, hit points.

#include "entity_fixture.h"
#include "box_hit.h"

#include "actors/projectiles/projectile_services.h"
#include "actors/soldiers/soldier_entity.h"
#include "framework/game_clock.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_types.h"
#include "world/collision/hit_boxes.h"
#include "world/entity/crt_random.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Puts soldiers through hits, suppression, carrier loss, hit-box tests and combat decisions by
// calling their methods directly and reading the resulting fields. The first fixture levels the
// zone scales, seeds the random generator and hooks up the cheat word below, then restores the
// scales and unhooks the word afterwards. Soldiers come from one factory that lists them for the
// entity system to destroy. A second fixture builds on it with root frames, other entities and a
// target planted in a soldier's memory. Timers are stepped by hand with updates of 1.0, so
// durations are counted in frames.
std::uint32_t g_cheatsSoldierHits;

class SoldierHitsTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        // The zone scales are the level data's; each test starts from 1.0.
        for (int z = 0; z < 9; ++z) {
            // The scales are global state that outlives the test, so the old value has to be read
            // before the 1.0 goes in; TearDown puts the nine values back.
            m_zoneScales[z] = HitZoneDamageScale(z);
            SetHitZoneDamageScale(z, 1.0f);
        }
        // A fixed seed makes the random draws, and so the counts the tests take from them, the
        // same in each run.
        CrtSrand(11);
        g_cheatsSoldierHits = 0;
        // The lambda reads the global at the moment it is called, so a test changes the cheats by
        // plain assignment without installing the hook again.
        GetProjectileServices().cheatFlags = [] { return g_cheatsSoldierHits; };
    }
    void TearDown() override {
        GetProjectileServices().cheatFlags = nullptr;
        for (int z = 0; z < 9; ++z) SetHitZoneDamageScale(z, m_zoneScales[z]);
        EntityTest::TearDown();
    }
    float m_zoneScales[9] = {};
    // The object is built by placement new in memory from the entity allocator, so it must be
    // released through GameEntity::Destroy or the entity list, not by delete. Returns null when
    // the allocation fails.
    static SoldierEntity* Soldier(int side) {
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* s = new (memory) SoldierEntity();
        // The side is or-ed into the low bits of the kind word: side 2 gives 0x22, side 1 gives
        // 0x21.
        s->SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        // With bit 35 off a bullet costs no hit points, as the "takes no damage" case shows, so it
        // is on by default here.
        s->m_ai.SetStateBit(35, true);
        // Listed, so that the entity system's end destroys it with its frame.
        GameEntity::AddToList(s, eListSoldiers);
        return s;
    }
};

// The loss is damage times zone scale, cut to a whole number: 10 x 3 = 30 for the head, 15 x 0.5 =
// 7.5 and so 7 for zone 4. Box 9 lies past the nine scales and counts as given. A shooter of the
// soldier's own side costs nothing, while no shooter at all still hurts. Cheat 0x20 costs 1000 on
// a body box; cheat 0x4 costs 1000 on the head and nothing on box 3.
TEST_F(SoldierHitsTest, BulletDamageBySideZoneAndCheat) {
    SoldierEntity* enemy = Soldier(2);
    SoldierEntity* friendly = Soldier(1);
    SetHitZoneDamageScale(0, 3.0f);
    SetHitZoneDamageScale(4, 0.5f);
    struct Case {
        const char* what;
        int box;
        float damage;
        GameEntity* shooter;
        std::uint32_t cheats;
        bool takesDamage;
        int lost;
    } cases[] = {
        {"head", 0, 10.0f, enemy, 0, true, 30},
        {"zone 4", 4, 15.0f, enemy, 0, true, 7},
        {"box 9 unscaled", 9, 12.0f, enemy, 0, true, 12},
        {"no shooter", 0, 1.0f, nullptr, 0, true, 3},
        {"friendly", 0, 50.0f, friendly, 0, true, 0},
        {"takes no damage", 0, 50.0f, enemy, 0, false, 0},
        {"cheat 0x20", 5, 1.0f, enemy, 0x20, true, 1000},
        {"cheat 0x4 head", 0, 1.0f, enemy, 0x4, true, 1000},
        {"cheat 0x4 body", 3, 50.0f, enemy, 0x4, true, 0},
        {"below a point", 5, 0.9f, enemy, 0, true, 0},
    };
    for (const Case& c : cases) {
        SoldierEntity* s = Soldier(1);
        ASSERT_NE(s, nullptr);
        s->m_ai.SetStateBit(35, c.takesDamage);
        // The two postures differ so that the record checks below can tell them apart: the held
        // one lands in values[0], the current one in values[1].
        s->m_posture = 9;
        s->m_heldPosture = 4;
        g_cheatsSoldierHits = c.cheats;
        const HitRecord h = BoxHit(c.box, c.damage, c.shooter);
        EXPECT_EQ(s->OnHitByBullet(&h), 0);
        EXPECT_EQ(100 - s->GetHitPoints(), c.lost) << c.what;
        // The record of the hit is filled whatever the damage.
        const auto* last = static_cast<const PerformanceRecord*>(s->GetLastHitData());
        EXPECT_EQ(last->values[0], 4) << c.what;
        EXPECT_EQ(last->values[1], 9) << c.what;
        EXPECT_EQ(last->values[2], c.box) << c.what;
        // The face changes even when no points are lost: 1 while points remain, 2 once they are at
        // 0 or below.
        EXPECT_EQ(s->m_faceState, s->GetHitPoints() > 0 ? 1 : 2) << c.what;
        GameEntity::Destroy(s, 0);
    }
    g_cheatsSoldierHits = 0;
    // A hit on no box does nothing at all.
    SoldierEntity* s = Soldier(1);
    // 500 points would kill on a real box, so 100 points and an unchanged face show that box -1 is
    // turned away before damage and face are handled.
    const HitRecord none = BoxHit(-1, 500.0f, enemy);
    s->OnHitByBullet(&none);
    EXPECT_EQ(s->GetHitPoints(), 100);
    EXPECT_EQ(s->m_faceState, 0);
}

TEST_F(SoldierHitsTest, ASoldierThatCannotDieKeepsAPointAndIgnoresBulletsAWhile) {
    SoldierEntity* enemy = Soldier(2);
    SoldierEntity* s = Soldier(1);
    // Bit 46 is the cannot-die state: 500 damage leaves 1 point instead of -400.
    s->m_ai.SetStateBit(46, true);
    const HitRecord h = BoxHit(1, 500.0f, enemy);
    s->OnHitByBullet(&h);
    EXPECT_EQ(s->GetHitPoints(), 1);
    EXPECT_GE(s->m_immunityTimer, 0.0f);
    EXPECT_LT(s->m_immunityTimer, 120.0f);
    EXPECT_EQ(s->m_faceState, 1);  // a pain face, not a death face
    // The timer may come out as exactly 0, and then there is no immunity to check.
    if (s->m_immunityTimer > 0.0f) {
        const HitRecord again = BoxHit(2, 50.0f, enemy);
        // The first hit left box 1 here. Clearing it means a second hit that got through would
        // show as 2.
        s->m_lastHit.values[2] = 0;
        s->OnHitByBullet(&again);
        EXPECT_EQ(s->m_lastHit.values[2], 0) << "ignored while immune";
    }
    // Hit points may go negative otherwise.
    SoldierEntity* mortal = Soldier(1);
    const HitRecord big = BoxHit(1, 250.0f, enemy);
    mortal->OnHitByBullet(&big);
    EXPECT_EQ(mortal->GetHitPoints(), -150);
}

TEST_F(SoldierHitsTest, TheHatFliesOffOnceAndNeverForFixedSpeedCharacters) {
    SoldierEntity* enemy = Soldier(2);
    SoldierEntity* s = Soldier(1);
    SoldierEntity* fixed = Soldier(1);
    fixed->m_fixedAnimSpeed = 1;
    // With damage off both soldiers survive the sixty hits, and the hat is shown not to depend on
    // lost points.
    s->m_ai.SetStateBit(35, false);
    fixed->m_ai.SetStateBit(35, false);
    const RwV3d back{0.0f, 0.0f, -1.0f};
    HitRecord h = BoxHit(0, 1.0f, enemy);
    h.hitDirection = &back;
    // Repeated so that the test does not rely on the hat going at the first hit; the later hits
    // also show that its state and velocity are not set anew.
    for (int i = 0; i < 60; ++i) {
        s->OnHitByBullet(&h);
        fixed->OnHitByBullet(&h);
    }
    EXPECT_EQ(s->m_hatState, 2);
    // The hit direction is -z, yet the hat leaves along +z at 11, with 6 upwards: it flies against
    // the given direction.
    EXPECT_FLOAT_EQ(s->m_hatVelocity.z, 11.0f);
    EXPECT_FLOAT_EQ(s->m_hatVelocity.y, 6.0f);
    EXPECT_EQ(fixed->m_hatState, 0);
    // A body hit never knocks it.
    SoldierEntity* body = Soldier(1);
    HitRecord b = BoxHit(3, 1.0f, enemy);
    // Damage is on here, but sixty hits of 1 point at scale 1.0 leave 40, so the soldier is alive
    // throughout.
    for (int i = 0; i < 60; ++i) body->OnHitByBullet(&b);
    EXPECT_EQ(body->m_hatState, 0);
}

TEST_F(SoldierHitsTest, SuppressionHasAFourSecondCoolDown) {
    SoldierEntity* s = Soldier(1);
    EXPECT_EQ(s->Suppress(), 60.0f);
    // 240 frames are four seconds at 60 frames a second. The cool-down starts together with the 60
    // frames of suppression, not after them.
    EXPECT_FLOAT_EQ(s->m_suppressionCooldown, 240.0f);
    for (int i = 0; i < 100; ++i) s->Update(1.0f);
    EXPECT_FALSE(s->IsSuppressed());
    EXPECT_LE(s->Suppress(), 0.0f);  // still cooling down: no new suppression
    // 100 + 140 updates make up the 240 exactly. That the next call succeeds also shows that the
    // refused one did not start the cool-down again.
    for (int i = 0; i < 140; ++i) s->Update(1.0f);
    EXPECT_EQ(s->Suppress(), 60.0f);
    // Near misses reach it as a weapon holder does.
    WeaponHolder* holder = s;
    // The call just above started a new cool-down, which would refuse this one, so both timers are
    // cleared first.
    s->m_suppressedTimer = 0.0f;
    s->m_suppressionCooldown = 0.0f;
    holder->Suppress(nullptr);
    EXPECT_TRUE(s->IsSuppressed());
}

TEST_F(SoldierHitsTest, ADestroyedEnemyCarrierKillsItsRiderAFriendlyOneNot) {
    SoldierEntity* enemyCarrier = Soldier(2);
    SoldierEntity* friendlyCarrier = Soldier(1);
    SoldierEntity* a = Soldier(1);
    SoldierEntity* b = Soldier(1);
    a->m_attachEntity = enemyCarrier->GetHandle();
    b->m_attachEntity = friendlyCarrier->GetHandle();
    enemyCarrier->SetState(eEntityDead);
    friendlyCarrier->SetState(eEntityDead);
    // The rider finds out in its own Update, through the handle it holds; changing the carrier's
    // state does not touch the rider by itself. The death is recorded as a hit on box 1.
    a->Update(1.0f);
    b->Update(1.0f);
    EXPECT_EQ(a->GetHitPoints(), 0);
    EXPECT_EQ(a->m_lastHit.values[2], 1);
    EXPECT_EQ(b->GetHitPoints(), 100);
}

TEST_F(SoldierHitsTest, HitPointsFractionsAndParameters) {
    SoldierEntity* s = Soldier(1);
    s->AddHitPoints(50);
    EXPECT_EQ(s->GetHitPoints(), 100);  // capped at the creation value
    s->SetHitPoints(250);
    EXPECT_EQ(s->GetHitPoints(), 250);  // set does not clamp
    s->SetHitPoints(40);
    EXPECT_FLOAT_EQ(s->GetHealthFraction(), 0.4f);
    // -2.0 of a maximum of 100 takes away 200 from the 40 left, and the result stops at 0. Bullet
    // damage has no such floor.
    s->AddHealthFraction(-2.0f);
    EXPECT_EQ(s->GetHitPoints(), 0);
    // Sound behaviour: no fraction of a maximum below 1.
    s->m_maxHitPoints = 0;
    EXPECT_EQ(s->GetHealthFraction(), 0.0f);
    s->m_maxHitPoints = 100;

    const float spread = s->m_spreadYaw;
    // Indices outside the parameters are still answered with 1, but leave the spread as it was.
    for (int index : {8, 9, -1}) EXPECT_EQ(s->SetAIParam(index, 77.0f), 1);
    EXPECT_EQ(s->m_spreadYaw, spread);
    s->SetAIParam(0, 8.0f);
    s->SetAIParam(4, 20.0f);
    s->SetAIParam(7, 3.0f);
    // Parameters are converted when stored or read: the spread of 8 is halved to 4, and the vision
    // of 20 and hearing of 3 are multiplied by 100.
    EXPECT_FLOAT_EQ(s->m_spreadYaw, 4.0f);
    EXPECT_FLOAT_EQ(s->GetVisionDistance(), 2000.0f);
    EXPECT_FLOAT_EQ(s->GetHearingDistance(), 300.0f);
    s->SetAllRoundVision(1);
    // Just above -1, the cosine of almost 180 degrees, so nearly the full circle is in view.
    EXPECT_FLOAT_EQ(s->GetHorizontalViewCos(), -0.99999964f);
    // Kept as given: the view cosine's default.
    s->SetAllRoundVision(0);
    EXPECT_FLOAT_EQ(s->GetVerticalViewCos(), 1.5707964f);
}

TEST_F(SoldierHitsTest, UnposedSoldiersAreHitOnABoxAroundTheRoot) {
    SoldierEntity* s = Soldier(1);
    RwLine line{{0.0f, 50.0f, -100.0f}, {0.0f, 50.0f, 100.0f}};
    // The first argument tells which shape the pointer holds: 1 for a line, 2 for a bounding box.
    // Both output pointers may be null.
    EXPECT_EQ(s->TestHitBoxes(1, &line, nullptr, nullptr), -1);  // not built yet
    s->SetFlag2(eFlag2HitBoxesBuilt, true);
    // Without a root frame there is nothing to test against.
    EXPECT_EQ(s->TestHitBoxes(1, &line, nullptr, nullptr), -1);
}

// The shapes are kept for the frame, but never past a move, a posture or
// another soldier's test.
TEST_F(SoldierHitsTest, TheRootBoxFollowsTheSoldierWithinAFrame) {
    SoldierEntity* a = Soldier(1);
    SoldierEntity* b = Soldier(2);
    for (SoldierEntity* s : {a, b}) {
        s->SetFlag2(eFlag2HitBoxesBuilt, true);
        // Half height 90 puts the line at 150 inside the standing box but above the crouched one,
        // which ends at 90 or lower.
        s->m_halfHeight = 90.0f;
        s->m_radius = 50.0f;
    }
    const RwLine low{{0.0f, 50.0f, -100.0f}, {0.0f, 50.0f, 100.0f}};
    const RwLine high{{0.0f, 150.0f, -100.0f}, {0.0f, 150.0f, 100.0f}};
    const RwLine far{{500.0f, 50.0f, -100.0f}, {500.0f, 50.0f, 100.0f}};
    EXPECT_EQ(a->TestHitBoxes(1, &low, nullptr, nullptr), -1);  // no root frame yet
    a->m_rootFrameRef.Set(TestFrameAt({0.0f, 0.0f, 0.0f}));
    b->m_rootFrameRef.Set(TestFrameAt({500.0f, 0.0f, 0.0f}));
    struct Step {
        const char* what;
        SoldierEntity* s;
        const RwLine* line;
        int expected;
    };
    // The two soldiers take turns within one frame, so shapes kept from one would give wrong
    // answers for the other. The last two steps swap the lines and must miss.
    const Step before[] = {{"a, low", a, &low, 0}, {"b, far", b, &far, 0}, {"a, high", a, &high, 0},
                           {"b, low", b, &low, -1}, {"a, far", a, &far, -1}};
    for (const Step& step : before) {
        SCOPED_TRACE(step.what);
        float t = -1.0f;
        HitBoxHit hit;
        EXPECT_EQ(step.s->TestHitBoxes(1, step.line, &t, &hit), step.expected);
        if (step.expected == 0) {
            // The line is 200 long and starts at z = -100. The near face is at z = -25, half the
            // radius of 50, so it is met after 75 units: t = 0.375.
            EXPECT_NEAR(t, 0.5f - 25.0f / 200.0f, 1e-5f);  // half the radius across
            EXPECT_EQ(hit.zone, 0);
        }
    }
    const RwV3d there{500.0f, 0.0f, 0.0f};
    // FrameCount has not moved, so SetPosition itself must make the kept shapes stale.
    a->SetPosition(&there);
    EXPECT_EQ(a->TestHitBoxes(1, &low, nullptr, nullptr), -1);
    EXPECT_EQ(a->TestHitBoxes(1, &far, nullptr, nullptr), 0);
    a->m_posture = 7;  // crouched: no higher than the half height
    EXPECT_EQ(a->TestHitBoxes(1, &far, nullptr, nullptr), 0);
    const RwLine farHigh{{500.0f, 150.0f, -100.0f}, {500.0f, 150.0f, 100.0f}};
    EXPECT_EQ(a->TestHitBoxes(1, &farHigh, nullptr, nullptr), -1);
    // A frame later, a move by the frame alone is seen.
    RwV3d back{0.0f, 0.0f, 0.0f};
    // This moves the frame without going through SetPosition. The step of FrameCount below is what
    // gets the shapes rebuilt; REPLACE makes the zero vector an absolute position, back at the
    // origin.
    RwFrameTranslate(a->GetRootFrame(), &back, rwCOMBINEREPLACE);
    ++FrameCount;
    EXPECT_EQ(a->TestHitBoxes(1, &low, nullptr, nullptr), 0);
    // RwBBox takes its upper corner first, then the lower. The box surrounds x = 500, where b
    // stands and a no longer does.
    const RwBBox around{{510.0f, 10.0f, 10.0f}, {490.0f, 0.0f, -10.0f}};
    EXPECT_EQ(b->TestHitBoxes(2, &around, nullptr, nullptr), 0);
    EXPECT_EQ(a->TestHitBoxes(2, &around, nullptr, nullptr), -1);
}

}  // namespace

namespace {

class SoldierDecisionsTest : public SoldierHitsTest {
protected:
    void TearDown() override {
        // The difficulty is static and shared by all soldiers, so a value set in one test would
        // carry over into the next.
        SoldierEntity::s_difficulty = 1;
        SoldierHitsTest::TearDown();
    }
    // A soldier from the plain factory has no root frame; tests that depend on where it stands
    // need this one.
    static SoldierEntity* Placed(int side, const RwV3d& at) {
        SoldierEntity* s = Soldier(side);
        s->m_rootFrameRef.Set(TestFrameAt(at));
        return s;
    }
    static TestEntity* Other(std::uint32_t kind, const RwV3d& at) {
        TestEntity::Options o;
        o.kind = kind;
        o.withFrame = true;
        o.position = at;
        return TestEntity::Create(o);
    }
    // The target known at the distance.
    static void Aim(SoldierEntity* s, GameEntity* target, float distance) {
        // The target handle and the first memory slot must name the same entity. The distance is
        // written by hand and need not match the frames: the grenade test leaves its target at
        // 1000 while it tries 650 to 3001.
        s->m_ai.m_target = target->GetHandle();
        s->m_ai.m_targetMemory[0].entity = target->GetHandle();
        s->m_ai.m_targetMemory[0].distance = distance;
    }
};

TEST_F(SoldierDecisionsTest, GrenadesOnlyAtTheirRangeAfterTheTimer) {
    SoldierEntity::s_difficulty = 3;  // scale 1
    SoldierEntity* s = Placed(1, {0.0f, 0.0f, 0.0f});
    SoldierEntity* target = Placed(2, {0.0f, 0.0f, 1000.0f});
    s->m_hasGrenades = 1;
    s->m_grenadeTimer = 200.0f;
    struct Case {
        float distance;
        bool possible;
    } cases[] = {{650.0f, false}, {699.0f, false}, {700.0f, true}, {3000.0f, true}, {3001.0f, false}};
    // Both ends of the range count: 700 and 3000 allow a throw, 699 and 3001 do not.
    for (const Case& c : cases) {
        Aim(s, target, c.distance);
        int thrown = 0;
        // At one chance in four per call, 200 calls without a throw are practically impossible, so
        // a count of 0 means the distance forbids it.
        for (int i = 0; i < 200; ++i) thrown += s->ShouldIThrowAGrenade(3);
        EXPECT_EQ(thrown > 0, c.possible) << c.distance;
    }
    // Not before 120 frames, nor without grenades.
    Aim(s, target, 1000.0f);
    s->m_grenadeTimer = 119.0f;
    int thrown = 0;
    for (int i = 0; i < 200; ++i) thrown += s->ShouldIThrowAGrenade(3);
    EXPECT_EQ(thrown, 0);
    // Mode 1 (no trigger), situation 3, weight 1: 2500 chances in 10000.
    s->m_grenadeTimer = 500.0f;
    CrtSrand(5);
    thrown = 0;
    for (int i = 0; i < 20000; ++i) thrown += s->ShouldIThrowAGrenade(3);
    // The standard deviation over 20000 draws is about 0.003, so the tolerance is close to five of
    // them. The rate also shows that a positive answer does not use up the timer.
    EXPECT_NEAR(thrown / 20000.0, 0.25, 0.015);
}

TEST_F(SoldierDecisionsTest, GrenadeChancesAndWeights) {
    // Chances are in ten-thousandths, by mode and then situation; the 2500 for mode 1, situation 3
    // is the rate measured in the test above.
    EXPECT_EQ(SoldierEntity::GrenadeChance(0, 1), 10);
    EXPECT_EQ(SoldierEntity::GrenadeChance(0, 3), 1000);
    EXPECT_EQ(SoldierEntity::GrenadeChance(2, 1), 120);
    EXPECT_EQ(SoldierEntity::GrenadeChance(2, 2), 50);
    EXPECT_EQ(SoldierEntity::GrenadeChance(2, 9), 5000);
    EXPECT_EQ(SoldierEntity::GrenadeChance(1, 1), 40);
    EXPECT_EQ(SoldierEntity::GrenadeChance(7, 2), 20);
    EXPECT_EQ(SoldierEntity::GrenadeChance(1, 3), 2500);
    struct Case {
        int e, f;
        float w;
    } cases[] = {{0, 0, 1.0f}, {1, 0, 1.3f}, {2, 0, 2.0f}, {5, 0, 2.0f}, {0, 1, 0.4f}, {1, 2, 0.7f}, {2, 1, 1.4f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SoldierEntity::GrenadeWeight(c.e, c.f), c.w) << c.e << "," << c.f;
}

TEST_F(SoldierDecisionsTest, MeleeOnlyWithinTheHeightBand) {
    SoldierEntity* s = Placed(1, {0.0f, 0.0f, 0.0f});
    // The limit itself is outside: 119 up or down is allowed, 120 is not. The remembered distance
    // stays at 80, so only the height decides.
    for (auto [y, ok] : {std::pair{119.0f, 1}, std::pair{-119.0f, 1}, std::pair{120.0f, 0}, std::pair{130.0f, 0},
                         std::pair{-130.0f, 0}}) {
        SoldierEntity* target = Placed(2, {0.0f, y, 80.0f});
        Aim(s, target, 80.0f);
        EXPECT_EQ(s->ShouldIMeleeAttack(), ok) << y;
    }
    // The memory slot is still filled; without a current target handle it does not count.
    s->m_ai.m_target = 0;
    EXPECT_EQ(s->ShouldIMeleeAttack(), 0);
}

TEST_F(SoldierDecisionsTest, EnemyVehiclesRunSoldiersOver) {
    struct Case {
        float speed, height;
        int side;
        bool killed;
        int level;
    } cases[] = {{3.0f, 0.0f, 2, true, 0}, {6.0f, 0.0f, 2, true, 1}, {0.5f, 0.0f, 2, false, 0},
                 {6.0f, 181.0f, 2, false, 0}, {6.0f, 0.0f, 1, false, 0}};
    for (const Case& c : cases) {
        SoldierEntity* s = Placed(1, {0.0f, 0.0f, 0.0f});
        TestEntity* vehicle = Other(0x80u | static_cast<std::uint32_t>(c.side), {0.0f, c.height, -200.0f});
        ASSERT_NE(vehicle, nullptr);
        vehicle->GetVelocity()->z = c.speed;  // straight at the soldier
        s->OnEntityImpact(vehicle);
        EXPECT_EQ(s->GetHitPoints() <= 0, c.killed) << c.speed << " " << c.height << " " << c.side;
        if (c.killed) {
            EXPECT_EQ(s->m_lastHit.values[4], c.level) << c.speed;
        }
        GameEntity::Destroy(s, 0);
        GameEntity::Destroy(vehicle, 0);
    }
    // Driving away from it does nothing.
    SoldierEntity* s = Placed(1, {0.0f, 0.0f, 0.0f});
    TestEntity* away = Other(0x82u, {0.0f, 0.0f, -200.0f});
    // The same speed of 6 as the killing case with the sign turned, so only the direction spares
    // the soldier.
    away->GetVelocity()->z = -6.0f;
    s->OnEntityImpact(away);
    EXPECT_EQ(s->GetHitPoints(), 100);
}

}  // namespace

namespace {

TEST_F(SoldierHitsTest, DefinitionsSixEightAndFifteenHoldAsGroupZero) {
    SoldierEntity* s = Soldier(1);
    EXPECT_EQ(s->MuzzleGroup(), 0);  // no weapon in the world
    s->m_weapon.inWorld = 1;
    for (int def : {6, 8, 15}) {
        s->m_weapon.defIndex = def;
        EXPECT_EQ(s->MuzzleGroup(), 0) << def;
    }
    // The weapon fields were filled by hand with no weapon created, so they are emptied again
    // before the soldier is destroyed.
    s->m_weapon.inWorld = 0;
    s->m_weapon.defIndex = -1;
}

}  // namespace

namespace {

// Sound behaviour: a head-track blend time of 0 or less snaps on and off.
TEST_F(SoldierHitsTest, HeadTrackingBlendsInAndOutAndStopsTheFiveWayBlends) {
    SoldierEntity* s = Soldier(1);
    s->EnableFiveWayBlend(1);
    s->EnableFiveWayBlendAlt(1);
    // Bits 1 and 2 stand for the two five-way blends, bit 4 for head tracking.
    EXPECT_EQ(s->m_blendFlags & 3u, 3u);
    s->SetHeadTrack(1, 0, 0.5f);  // 30 frames
    EXPECT_EQ(s->m_blendFlags, 4u) << "switching it on stops both blends";
    for (int i = 0; i < 15; ++i) s->UpdateHeadTrack(1.0f);
    EXPECT_FLOAT_EQ(s->m_headTrackWeight, 0.5f);
    // 30 more frames would carry the weight to 1.5; it stops at 1.0.
    for (int i = 0; i < 30; ++i) s->UpdateHeadTrack(1.0f);
    EXPECT_FLOAT_EQ(s->m_headTrackWeight, 1.0f);
    s->SetHeadTrack(0, 0, 0.5f);
    // The fade out takes the same 30 frames: after 29 the flag must still be on, and the next
    // update clears it together with bits 8 and 16.
    for (int i = 0; i < 29; ++i) s->UpdateHeadTrack(1.0f);
    EXPECT_NE(s->m_blendFlags & 4u, 0u);
    s->UpdateHeadTrack(1.0f);
    EXPECT_EQ(s->m_blendFlags & 0x1Cu, 0u) << "faded out";

    for (float seconds : {0.0f, -1.0f}) {
        s->SetHeadTrack(1, 1, seconds);
        // 12 is bit 4 for tracking plus bit 8, which comes from the second argument being 1.
        EXPECT_EQ(s->m_blendFlags, 12u);
        // The snap is checked after one update: a single frame brings the full weight, and one
        // more after switching off clears the flags.
        s->UpdateHeadTrack(1.0f);
        EXPECT_FLOAT_EQ(s->m_headTrackWeight, 1.0f) << seconds;
        s->SetHeadTrack(0, 0, seconds);
        s->UpdateHeadTrack(1.0f);
        EXPECT_EQ(s->m_blendFlags & 0x1Cu, 0u) << seconds;
    }
}

}  // namespace
