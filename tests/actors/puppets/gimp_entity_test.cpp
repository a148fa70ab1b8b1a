// The puppet character: its path step and flight rules, the blast falloff,
// bullets by side and switch, faces that do not restart, the hat's odds,
// heavy movers, flight and landing, and following a path by speed with
// both ends of a ping-pong path reported.

#include "level_object_fixture.h"
#include "box_hit.h"

#include "actors/puppets/gimp_entity.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/projectiles/projectile_services.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/collision/explosion_record.h"
#include "world/entity/crt_random.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// Exercises puppets at two levels: the static rules for path step, flight and blast damage with
// plain numbers, then whole puppets hit, pushed, thrown and walked along paths. The fixture
// rebuilds the entity pools to make room for them, seeds the random numbers and routes the cheat
// flags to a variable the tests can set. A puppet is built by hand from a trigger, whose
// attributes decide what may hurt it and how it walks. The tests then call its handlers directly,
// or Update frame by frame, and read back points, state and position.
TEST(PuppetRules, ThePathStepIsAHundredUnitsOfItsLengthOrAThirtiethForLongPaths) {
    struct Case {
        float length, step;
    } cases[] = {{1000.0f, 0.1f}, {2500000.0f, 100.0f / 2500000.0f}, {2500001.0f, 1.0f / 30.0f},
                 // Sound behaviour: no length gives no step (no division by 0).
                 {0.0f, 0.0f}, {-5.0f, 0.0f}, {NAN, 0.0f}};
    // The step is a fraction of the whole path: 100 / 1000 = 0.1. The limit of 2500000 still
    // belongs to the first rule and one unit more switches to 1/30. Every ordered comparison with
    // NaN is false, so a guard that just asks for length <= 0 would let it through.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GimpEntity::SplineStepFor(c.length), c.step) << c.length;
}

TEST(PuppetRules, SendFlyingRisesMoreTheCloserAndFasterTheMorePowerful) {
    RwV3d d;
    float speed = 0.0f;
    ASSERT_TRUE(GimpEntity::FlightVelocity(RwV3d{100, 0, 0}, RwV3d{0, 0, 0}, 300.0f, &d, &speed));
    EXPECT_NEAR(std::atan2(d.y, d.x) * 180.0f / 3.14159265f, 56.11f, 0.01f);
    EXPECT_NEAR(speed, 7.6875f, 1e-4f);
    // The direction has unit length and the speed is returned apart from it, so a caller has to
    // multiply the two.
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
    // Below 200 counts as 200; above 450 the other slope; straight above the
    // point it goes straight up.
    float low = 0.0f, least = 0.0f, high = 0.0f;
    GimpEntity::FlightVelocity(RwV3d{100, 0, 0}, RwV3d{0, 0, 0}, 50.0f, &d, &low);
    GimpEntity::FlightVelocity(RwV3d{100, 0, 0}, RwV3d{0, 0, 0}, 200.0f, &d, &least);
    EXPECT_FLOAT_EQ(low, least);
    GimpEntity::FlightVelocity(RwV3d{100, 0, 0}, RwV3d{0, 0, 0}, 600.0f, &d, &high);
    // That is 13.5 + 3.75 = 17.25, against 7.6875 for a power of 300 at the same distance.
    EXPECT_NEAR(high, 0.03f * 450.0f + 0.0075f * 500.0f, 1e-4f);
    // Right above the point there is no sideways direction to normalise, so this case must yield a
    // plain upward vector.
    GimpEntity::FlightVelocity(RwV3d{0, 50, 0}, RwV3d{0, 0, 0}, 300.0f, &d, &speed);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    // A power of 0 reports that there is no flight; SendFlying with power 0 is tested further
    // down.
    EXPECT_FALSE(GimpEntity::FlightVelocity(RwV3d{100, 0, 0}, RwV3d{0, 0, 0}, 0.0f, &d, &speed));
}

TEST(PuppetRules, BlastDamageFallsFromTheInnerToTheOuterRadius) {
    struct Case {
        float inner, dist;
        bool reached;
        float damage;
    } cases[] = {{100, 50, true, 90}, {100, 100, true, 90}, {100, 200, true, 45}, {100, 299, true, 0.45f},
                 {100, 300, false, 0}, {100, 400, false, 0}, {0, 150, true, 45}, {0, 300, false, 0}};
    // Up to and including the inner radius the damage is full; beyond it the damage falls in a
    // straight line to nothing at the outer one. At 200 that is 90 x (300 - 200) / (300 - 100) =
    // 45, and at 299 it is 90 / 200 = 0.45. The outer radius itself is already out of reach.
    for (const Case& c : cases) {
        float out = -1.0f;
        EXPECT_EQ(GimpEntity::ExplosionDamage(90.0f, c.inner, 300.0f, c.dist, &out), c.reached) << c.dist;
        // The output value is checked just when the blast reaches, so nothing is promised about it
        // otherwise.
        if (c.reached) {
            EXPECT_NEAR(out, c.damage, 1e-3f) << c.dist;
        }
    }
}

// Kept outside the fixture so that a lambda without captures can return it. It is read at each
// call, which lets a test change the cheats between two hits.
std::uint32_t g_cheatsGimpEntity;

class GimpEntityTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // Room for puppets: the default level counts none of their size.
        EntitySystemShutdown();
        std::int32_t counts[kEntityPoolCount] = {4, 4, 4, 4, 8, 0, 4, 1, 0};
        GameEntityPoolsInit(counts);
        g_cheatsGimpEntity = 0;
        GetProjectileServices().cheatFlags = [] { return g_cheatsGimpEntity; };
        // A fixed seed makes the draws for the hat repeat from run to run.
        CrtSrand(7);
    }
    void TearDown() override {
        // The services outlive the fixture, so the hook is taken out again for the tests that
        // follow.
        GetProjectileServices().cheatFlags = nullptr;
        for (RpSpline* s : m_splines) RpSplineDestroy(s);
        LevelObjectTest::TearDown();
    }
    GimpTrigger* Trigger(std::uint32_t n, LevelObjectWriter w) {
        (void)n;
        return CreateAs<GimpTrigger>(w);
    }
    static LevelObjectWriter Writer(std::uint32_t n) {
        LevelObjectWriter w("GimpTrigger", Id(n));
        w.At(0, 0, 0).OwnFloat(8, 100.0f);
        return w;
    }
    // A puppet of the trigger as its creation leaves it, without models.
    GimpEntity* Puppet(GimpTrigger* t, const RwV3d& at = {0, 0, 0}) {
        // The memory comes from the entity pools sized in SetUp, so a null result means no room
        // and is passed on to the caller. The puppet is then constructed in place and goes back
        // through GameEntity::Destroy, not delete.
        void* memory = GameEntity::Allocate(GimpEntity::kConsoleSize, 0, 31);
        if (!memory) return nullptr;
        auto* g = new (memory) GimpEntity();
        g->BindToTrigger(t);
        g->m_hitPoints = g->m_maxHitPoints = 100;
        g->m_radius = 60.0f;
        // The low digit is the side: 2 here, and a test that needs side 1 sets the word again.
        g->SetKindWord(0x200000u | 2u);
        RwFrame* frame = RwFrameCreate();
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        g->m_rootFrameRef.Set(frame);
        GameEntity::AddToList(g, eListGimpsSideEven);
        return g;
    }
    SplinePath* Path(std::uint32_t n, std::uint32_t endMode, float length) {
        // Ids from 200 upwards keep the paths apart from the triggers, which use small numbers.
        auto* path = CreateAs<SplinePath>(LevelObjectWriter("SplinePath", Id(200 + n)).OwnU32(1, endMode));
        if (!path) return nullptr;
        const RwV3d points[2] = {{0.0f, 0.0f, 0.0f}, {length, 0.0f, 0.0f}};
        RpSpline* spline = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
        // The fixture owns the spline and destroys it in TearDown; the path merely uses it.
        m_splines.push_back(spline);
        path->UseSpline(spline);
        return path;
    }
    std::vector<RpSpline*> m_splines;
};

TEST_F(GimpEntityTest, BulletsHurtBySideAndSwitchAndFacesDoNotRestart) {
    GimpTrigger* open = Trigger(1, Writer(1));
    // Attribute 20 at 0 makes a puppet deaf to bullets; attribute 18 at 0, below, rules out just
    // those from side 1.
    GimpTrigger* deaf = Trigger(2, Writer(2).OwnU32(20, 0));
    GimpTrigger* noSide1 = Trigger(3, Writer(3).OwnU32(18, 0));
    ASSERT_TRUE(open && deaf && noSide1);
    GimpEntity* side1 = Puppet(open);
    side1->SetKindWord(0x200000u | 1u);
    GimpEntity* side2 = Puppet(open);
    struct Case {
        const char* what;
        GimpTrigger* trigger;
        GameEntity* shooter;
        int box;
        float damage;
        std::uint32_t cheats;
        int lost;
        int zone;
    } cases[] = {
        {"plain", open, side1, 3, 30.0f, 0, 30, 3},
        {"no shooter", open, nullptr, 0, 12.9f, 0, 12, 0},
        {"no box counts as zone 1", open, side2, -1, 5.0f, 0, 5, 1},
        {"takes no bullets", deaf, side1, 3, 30.0f, 0, 0, 0},
        {"side 1 may not hurt", noSide1, side1, 3, 30.0f, 0, 0, 0},
        {"side 2 still may", noSide1, side2, 3, 30.0f, 0, 30, 3},
        {"cheat 0x20", open, side1, 5, 1.0f, 0x20, 1000, 5},
        {"cheat 0x4 head", open, side1, 0, 1.0f, 0x4, 1000, 0},
        {"cheat 0x4 body", open, side1, 4, 50.0f, 0x4, 0, 4},
    };
    // Each case gets a fresh puppet with 100 points, so the points lost can be read off directly.
    // Damage drops its fraction, 12.9 costing 12. Cheat 0x20 takes 1000 whatever the damage; cheat
    // 0x4 takes 1000 for box 0, the head, and nothing elsewhere, even for a damage of 50.
    for (const Case& c : cases) {
        GimpEntity* g = Puppet(c.trigger);
        ASSERT_NE(g, nullptr);
        g->m_fixedSpeed = 1;  // the hat stays put
        g_cheatsGimpEntity = c.cheats;
        const HitRecord h = BoxHit(c.box, c.damage, c.shooter);
        g->OnHitByBullet(&h);
        EXPECT_EQ(100 - g->GetHitPoints(), c.lost) << c.what;
        const auto* last = static_cast<const PerformanceRecord*>(g->GetLastHitData());
        // A refused bullet leaves the zone at 0, but the body hit under cheat 0x4 still records
        // zone 4 although it costs nothing. The record therefore does not prove that points were
        // lost.
        EXPECT_EQ(last->values[2], c.zone) << c.what;
        GameEntity::Destroy(g, 0);
    }
    g_cheatsGimpEntity = 0;

    // The first hit shows a pain face; later hits while it shows and the
    // killing one lower the points without another face.
    GimpEntity* g = Puppet(open);
    g->ApplyDamage(40);
    EXPECT_EQ(g->m_faceState, 1);
    // From 60 points this goes to -10: points are not held at 0, and the face stays at 1 even
    // though the hit kills.
    g->ApplyDamage(70);
    EXPECT_EQ(g->GetHitPoints(), -10);
    EXPECT_EQ(g->m_faceState, 1);
    GimpEntity* d = Puppet(open);
    // Killed by its very first hit, the puppet goes straight to face 2 without passing through the
    // pain face.
    d->ApplyDamage(100);
    EXPECT_EQ(d->m_faceState, 2);
    d->AddHitPoints(500);
    EXPECT_EQ(d->GetHitPoints(), 100) << "capped at the maximum";
    EXPECT_FLOAT_EQ(d->GetHealthFraction(), 1.0f);
}

// Kept as written: a head shot loses the hat in 30 of 101, and never for a
// character of the fixed-speed table.
TEST_F(GimpEntityTest, AHeadShotKnocksTheHatOffAboutThirtyTimesInAHundred) {
    GimpTrigger* t = Trigger(4, Writer(4));
    ASSERT_NE(t, nullptr);
    // The vector points back against the flight, which is why the hat leaves along +z when this is
    // -2 in z.
    const RwV3d back{0.0f, 0.0f, -2.0f};
    int lost = 0, fixedLost = 0;
    // At 30 in 101, some 89 of 300 hats should go. The bounds of 60 and 120 lie about 30 to either
    // side, wide enough for chance but too narrow for odds of, say, one in two.
    for (int i = 0; i < 300; ++i) {
        GimpEntity* g = Puppet(t);
        GimpEntity* f = Puppet(t);
        ASSERT_TRUE(g && f);
        f->m_fixedSpeed = 1;
        HitRecord h = BoxHit(0, 1.0f);
        h.hitDirection = &back;
        g->OnHitByBullet(&h);
        f->OnHitByBullet(&h);
        if (g->m_hatState == 2) {
            ++lost;
            // Away along the flight, up at 6.
            EXPECT_FLOAT_EQ(g->m_hatVelocity.z, 11.0f);
            EXPECT_FLOAT_EQ(g->m_hatVelocity.y, 6.0f);
        }
        fixedLost += f->m_hatState == 2;
        const HitRecord body = BoxHit(2, 1.0f);
        f->OnHitByBullet(&body);
        GameEntity::Destroy(g, 0);
        GameEntity::Destroy(f, 0);
    }
    EXPECT_GT(lost, 60);
    EXPECT_LT(lost, 120);
    EXPECT_EQ(fixedLost, 0);
    // Sound behaviour: a hit without a direction spins the hat about nothing.
    GimpEntity* g = Puppet(t);
    // Zero damage lets the same puppet be hit again and again. Missing the hat 50 times running
    // has odds of about 2 in 100 million.
    for (int i = 0; i < 50 && g->m_hatState == 0; ++i) {
        const HitRecord h = BoxHit(0, 0.0f);
        g->OnHitByBullet(&h);
    }
    ASSERT_EQ(g->m_hatState, 2);
    // A missing direction has to give a zero axis and not a NaN from normalising nothing; the
    // upward speed of 6 is kept all the same.
    EXPECT_FLOAT_EQ(g->m_hatSpinAxis.x * g->m_hatSpinAxis.x + g->m_hatSpinAxis.y * g->m_hatSpinAxis.y +
                        g->m_hatSpinAxis.z * g->m_hatSpinAxis.z,
                    0.0f);
    EXPECT_FLOAT_EQ(g->m_hatVelocity.y, 6.0f);
}

TEST_F(GimpEntityTest, ABlastHurtsWithinItsRadiusOnlyAndNotAPuppetThatTakesNone) {
    GimpTrigger* t = Trigger(5, Writer(5));
    GimpTrigger* deaf = Trigger(6, Writer(6).OwnU32(21, 0));
    ASSERT_TRUE(t && deaf);
    ProjectileParams params;
    // This slot is the inner radius, and radiusX below is the outer one. With 100 and 300, a
    // puppet at 50 loses the full 90 and one at 200 loses 45.
    params.explosionValues[4] = 100.0f;
    RwMatrix centre;
    RwMatrixSetIdentity(&centre);
    ExplosionRecord e;
    e.matrix = &centre;
    e.radiusX = 300.0f;
    e.damage = 90.0f;
    e.params = &params;
    struct Case {
        float x;
        int lost;
        int result;
    } cases[] = {{50, 90, 0}, {200, 45, 0}, {300, 0, 1}};
    for (const Case& c : cases) {
        GimpEntity* g = Puppet(t, RwV3d{c.x, 0, 0});
        // The handler returns 0 when the blast reached the puppet and 1 when it was out of range,
        // as it is at exactly 300.
        EXPECT_EQ(g->OnHitByExplosion(&e), c.result) << c.x;
        EXPECT_EQ(100 - g->GetHitPoints(), c.lost) << c.x;
    }
    GimpEntity* g = Puppet(deaf, RwV3d{50, 0, 0});
    g->OnHitByExplosion(&e);
    EXPECT_EQ(g->GetHitPoints(), 100);
}

TEST_F(GimpEntityTest, AHeavyMoverKillsAndOthersArePushedApart) {
    GimpTrigger* t = Trigger(7, Writer(7));
    GimpTrigger* priority = Trigger(8, Writer(8).OwnU32(5, 1));
    ASSERT_TRUE(t && priority);
    GimpEntity* g = Puppet(t);
    KindEntity* tank = KindEntity::Create(0x40000u | 2u);
    tank->m_rootFrameRef.Set(RwFrameCreate());
    GameEntity::AddToList(tank, eListVehicles);
    const RwV3d ahead{0, 0, 50};
    tank->SetPosition(&ahead);
    g->OnEntityImpact(tank);
    // The points go far below zero, to -900, since the fixed 1000 is not limited to what is left.
    EXPECT_EQ(g->GetHitPoints(), 100 - 1000);
    const auto* last = static_cast<const PerformanceRecord*>(g->GetLastHitData());
    EXPECT_EQ(last->values[1], 73) << "ahead of it";
    EXPECT_EQ(last->values[4], 1);

    // A puppet without priority steps aside; one with it pushes the other.
    KindEntity* other = KindEntity::Create(0x20u | 2u);
    other->m_rootFrameRef.Set(RwFrameCreate());
    GameEntity::AddToList(other, eListSoldiers);
    for (GimpTrigger* trigger : {t, priority}) {
        GimpEntity* p = Puppet(trigger);
        if (trigger == priority) p->SetState(0x80000);
        const RwV3d near{30, 0, 0};
        // Put back to x = 30 for each round, so both start from the same overlap with a puppet at
        // the origin.
        other->SetPosition(&near);
        p->OnEntityImpact(other);
        const float apart = other->GetPosition()->x - p->GetPosition()->x;
        // The 60 is the radius that Puppet sets. If the other's radius were 40, the two would end
        // up (60 + 40) / 1.25 = 80 apart. The gap is the same in both rounds; what differs is
        // which of the two is moved.
        EXPECT_NEAR(apart, (60.0f + other->m_radius) / 1.25f, 1e-3f);
        EXPECT_EQ(p->GetHitPoints(), 100);
        if (trigger == priority) {
            EXPECT_FLOAT_EQ(p->GetPosition()->x, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(other->GetPosition()->x, 30.0f);
        }
    }
}

TEST_F(GimpEntityTest, SentFlyingItFliesOnceThenLandsOrHitsAWall) {
    GimpTrigger* t = Trigger(9, Writer(9));
    ASSERT_NE(t, nullptr);
    GimpEntity* g = Puppet(t, RwV3d{100, 0, 0});
    // Entity collision is switched on first so that flight has a query mask to add its bit 0x40
    // to. The puppet h below goes without it, and its mask becomes exactly 64.
    g->SetState(eEntityCollision);
    // The same place and power as in the FlightVelocity test, so the speed must again be 7.6875.
    g->SendFlying(RwV3d{0, 0, 0}, 300.0f);
    EXPECT_EQ(g->m_flying, 1);
    EXPECT_TRUE(g->HasState(eEntityWorldCollision | eEntityMoving | eEntityGravity));
    EXPECT_NE(g->m_queryMask & 0x40u, 0u);
    const RwV3d v = g->m_move.m_velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 7.6875f, 1e-3f);
    // The much larger power would change the velocity if a second throw were accepted in
    // mid-flight.
    g->SendFlying(RwV3d{0, 0, 0}, 900.0f);
    EXPECT_NEAR(g->m_move.m_velocity.y, v.y, 1e-6f) << "ignored while flying";
    // Flight runs through m_flying: 1 in the air, 2 after this call, which also stops the vertical
    // movement, and 0 after the call with 1.
    g->OnHitGroundOrWall(0);
    EXPECT_EQ(g->m_flying, 2);
    EXPECT_FLOAT_EQ(g->m_move.m_velocity.y, 0.0f);
    g->OnHitGroundOrWall(1);
    EXPECT_EQ(g->m_flying, 0);
    // Power 0 only lifts it off; without entity collision the mask is 64.
    GimpEntity* h = Puppet(t);
    // FlightVelocity gives no result for a power of 0, so the puppet counts as flying without any
    // sideways speed.
    h->SendFlying(RwV3d{0, 0, 0}, 0.0f);
    EXPECT_EQ(h->m_flying, 1);
    EXPECT_EQ(h->m_queryMask, 64u);
    EXPECT_FLOAT_EQ(h->m_move.m_velocity.x, 0.0f);
}

TEST_F(GimpEntityTest, APingPongPathByItsSpeedIsWalkedBothWaysAndEachEndReported) {
    GimpTrigger* t = Trigger(10, Writer(10).OwnU32(16, 1));
    ASSERT_NE(t, nullptr);
    SplinePath* pingPong = Path(1, SplinePath::eEndReverse, 100.0f);
    SplinePath* stop = Path(2, SplinePath::eEndStop, 100.0f);
    ASSERT_TRUE(pingPong && stop);
    GimpEntity* g = Puppet(t);
    // The puppet has no models to take an animation speed from, so the test supplies one.
    g->m_bodyAnimSpeed = 1.0f;
    g->SetSplinePath(pingPong);
    EXPECT_FLOAT_EQ(g->m_splineStep, 1.0f);  // 100 / 100
    // Setting a path does not start the walk; this switch does, and it comes after the path is in
    // place.
    g->SetSplineGoodToGo(1);
    int ends = 0;
    float farthest = 0.0f;
    float lastDir = g->m_splineDir;
    for (int frame = 0; frame < 200; ++frame) {
        g->Update(1.0f);
        farthest = std::fmax(farthest, g->GetPosition()->x);
        // A change of direction marks an end reached. Three or more mean the far end, the start
        // and the far end again, so the walk back was completed as well.
        if (g->m_splineDir != lastDir) ++ends;
        lastDir = g->m_splineDir;
    }
    EXPECT_GT(farthest, 95.0f);
    EXPECT_GE(ends, 3) << "it turned at both ends";
    EXPECT_NE(g->m_splineFlags & GimpEntity::kSplineGoodToGo, 0) << "a ping-pong path goes on";

    // A stopping path ends the walk and lets the path go.
    GimpEntity* s = Puppet(t);
    s->SetSplinePath(stop);
    s->SetSplineGoodToGo(1);
    for (int frame = 0; frame < 100; ++frame) s->Update(1.0f);
    EXPECT_EQ(s->m_splineFlags & (GimpEntity::kSplineGoodToGo | GimpEntity::kFaceGoto), 0);
    EXPECT_EQ(s->GetSplinePath(), nullptr);
    // The puppet comes to rest on the end point itself and does not overshoot by part of a step.
    EXPECT_NEAR(s->GetPosition()->x, 100.0f, 1e-3f);
}

}  // namespace
