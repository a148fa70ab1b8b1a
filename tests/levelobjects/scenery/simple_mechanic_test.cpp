// Simple mechanisms: made by their trigger once the model is in, sliding
// along their path an increment a frame, reporting the ends to their
// script and looping, turning back or letting go of the path by its end
// mode; hits as hit points by the trigger's hurt switches.

#include "levelobjects/moving_scenery_fixture.h"

#include "god/god_database.h"
#include "god/god_named_object.h"
#include "godwriter/god_records.h"
#include "levelobjects/scenery/simple_mechanic_entity.h"
#include "levelobjects/scenery/simple_mechanic_trigger.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_list.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Makes mechanisms from trigger records and steps them by hand with Update(1.0f), where the spline
// speed is the share of the path covered per call. Results show in three places: the position and
// speed of the entity, its hit points, and the script events that Posted returns. Posted also
// empties its list, so a bare call throws away what creation posted and each later call sees only
// the events since the one before. Mechanisms are destroyed between cases where a test needs
// several.
class SimpleMechanicTest : public MovingSceneryTest {
protected:
    // Attribute 2 is the model, 7 the hit points, 8 the path and 9 the speed. Hit points are 100
    // throughout, which the hit tests count down from.
    SimpleMechanicTrigger* Trigger(std::uint32_t n, float speed, GodID path = PathName(1)) {
        LevelObjectWriter w("SimpleMechanicTrigger", Id(n));
        w.OwnId(2, {box.first, box.second}).OwnFloat(9, speed).OwnU32(7, 100);
        if (!path.IsNone()) w.OwnId(8, {path.first, path.second});
        return CreateAs<SimpleMechanicTrigger>(w);
    }
    // A null trigger, a refused creation and an entity of another class all give null, so callers
    // assert on the result before using it.
    SimpleMechanicEntity* Mechanism(SimpleMechanicTrigger* t) {
        GameEntity* e = t ? t->CreateEntity() : nullptr;
        return e ? e->AsSimpleMechanicEntity() : nullptr;
    }
    static HitRecord Bullet(std::uint32_t side, float damage) {
        HitRecord hit;
        // The side, 1, 2 or 4, is combined with a bit that is set for all these hits; the
        // trigger's switches pick by the side.
        hit.shooterTeam = 0x20 | side;
        hit.damage = damage;
        return hit;
    }
};

TEST_F(SimpleMechanicTest, ATriggerMakesItsMechanismOnlyOnceTheModelIsIn) {
    Path(1, 2);
    LevelObjectWriter w("SimpleMechanicTrigger", Id(1));
    // Nothing is loaded under this id, so the trigger exists but gives no entity when asked.
    auto* waiting = CreateAs<SimpleMechanicTrigger>(w.OwnId(2, {0x70, 9}));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->CreateEntity(), nullptr);

    SimpleMechanicEntity* e = Mechanism(Trigger(2, 0.1f));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->KindWord(), 0x2000u);
    EXPECT_TRUE(e->HasState(eEntityCollision));
    EXPECT_EQ(e->m_queryMask, 0xFFFFFFFFu);
    EXPECT_EQ(e->GetHitPoints(), 100);
    EXPECT_EQ(e->GetSplinePath(), SplinePath::FromNamedObject(PathName(1)));
    EXPECT_FLOAT_EQ(e->GetSplineSpeed(), 0.1f);
    EXPECT_EQ(e->UsesAsset(box), 1);
    EXPECT_EQ(e->UsesAsset(GodID{0x70, 9}), 0);
    EXPECT_EQ(GetEntityList(eListSimpleMechanic).head, e);
}

// The model's record type follows attribute 3 wherever it stands.
TEST_F(SimpleMechanicTest, AttributeTwoBeforeThreeUsesThreesType) {
    LevelObjectWriter w("SimpleMechanicTrigger", Id(1));
    // The model id comes before attribute 3 in the packet. Asking for the model as soon as its id
    // is read would use the type of the plain case, 3, instead of 48.
    auto* t = CreateAs<SimpleMechanicTrigger>(w.OwnId(2, {0x71, 1}).OwnU32(3, 1).OwnU32(4, 9));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_altModel, 1);
    EXPECT_EQ(t->m_attr4, 9);
    // The model is never delivered, so it stays among the pending assets, where the type it was
    // asked for can be read.
    GodAsset* alt = GodAssetFindPending(GodID{0x71, 1});
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->GetType(), 48);
    LevelObjectWriter v("SimpleMechanicTrigger", Id(2));
    CreateAs<SimpleMechanicTrigger>(v.OwnId(2, {0x71, 2}));
    GodAsset* plain = GodAssetFindPending(GodID{0x71, 2});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetType(), 3);
}

TEST_F(SimpleMechanicTest, TheEndModeLoopsTurnsOrLetsGoAndEachEndIsReported) {
    Path(1, 1);  // loop
    Path(2, 2);  // back and forth
    Path(3, 0);  // once
    SimpleMechanicEntity* loopBack = Mechanism(Trigger(1, -0.25f, PathName(1)));
    ASSERT_NE(loopBack, nullptr);
    Posted();
    // Backwards on a loop: at 0 at once, and there for good, arriving each frame.
    for (int frame = 0; frame < 3; ++frame) {
        // The step from 0 to -0.25 runs off the path, and a loop puts the mechanism back at 0, so
        // the next frame runs off again.
        loopBack->Update(1.0f);
        EXPECT_EQ(loopBack->SplinePosition(), 0.0f);
        EXPECT_EQ(Posted(), (Names{"IHaveArrived(1065353216)", "SplinePath_ArrivedATDestination"})) << frame;
    }
    GameEntity::Destroy(loopBack, 0);

    SimpleMechanicEntity* lift = Mechanism(Trigger(2, 0.5f, PathName(2)));
    ASSERT_NE(lift, nullptr);
    Posted();
    lift->Update(1.0f);
    EXPECT_TRUE(Posted().empty());
    // One step of 0.5 on a path 1000 long.
    EXPECT_NEAR(lift->GetPosition()->x, 500.0f, 1.0f);
    lift->Update(1.0f);
    EXPECT_EQ(Posted().size(), 2u) << "the top";
    // Reaching the end turns the sign of the speed, and that alone sends the mechanism back.
    EXPECT_FLOAT_EQ(lift->GetSplineSpeed(), -0.5f);
    lift->Update(1.0f);
    lift->Update(1.0f);
    // Both updates are drained together: the one that ends half way posts nothing, the one that
    // reaches 0 posts the two arrival events.
    EXPECT_EQ(Posted().size(), 2u) << "the bottom";
    EXPECT_FLOAT_EQ(lift->GetSplineSpeed(), 0.5f);
    GameEntity::Destroy(lift, 0);

    SimpleMechanicEntity* door = Mechanism(Trigger(3, 0.6f, PathName(3)));
    ASSERT_NE(door, nullptr);
    door->Update(1.0f);
    // 0.6 and then 1.2, held at the end, which is why x is 1000 and not 1200.
    door->Update(1.0f);
    EXPECT_EQ(door->GetSplinePath(), nullptr) << "stop mode lets go of the path";
    const float x = door->GetPosition()->x;
    EXPECT_NEAR(x, 1000.0f, 1.0f);
    door->Update(1.0f);
    EXPECT_EQ(door->GetPosition()->x, x) << "and stays where it arrived";
}

TEST_F(SimpleMechanicTest, ASpeedOfZeroNeverArrivesAndANonFiniteIncrementIsIgnored) {
    Path(1, 2);
    SimpleMechanicEntity* e = Mechanism(Trigger(1, 0.0f));
    ASSERT_NE(e, nullptr);
    Posted();
    // Standing on an end is not enough to arrive. Unlike the loop above, which posts every frame
    // at 0, a speed of zero posts nothing at either end.
    for (int frame = 0; frame < 3; ++frame) e->Update(1.0f);
    EXPECT_TRUE(Posted().empty()) << "at the start, still";
    // Positions are held between 0 and 1, so 2 becomes the end of the path.
    e->SetSplinePosition(2.0f);
    EXPECT_EQ(e->SplinePosition(), 1.0f);
    e->Update(1.0f);
    EXPECT_TRUE(Posted().empty()) << "at the end, still";
    // A known finite speed first, so that a rejected value shows as the old 0.25 still in place.
    e->SetSplineSpeed(0.25f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        e->SetSplineSpeed(bad);
        EXPECT_FLOAT_EQ(e->GetSplineSpeed(), 0.25f);
    }
    // NaN falls back to the start. Letting it through would spread to the entity's position, which
    // the last check rules out.
    e->SetSplinePosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e->SplinePosition(), 0.0f);
    EXPECT_FALSE(std::isnan(e->GetPosition()->x));
}

TEST_F(SimpleMechanicTest, HitsHurtByTheTriggersSwitchesAndDamageSaturates) {
    Path(1, 2);
    // Attribute 11 set to 0 stops hits from side 1, 12 those from side 2 and 13 those from side 4;
    // a switch leaves the other sides alone. Damage is cut to whole points, so 10.5 takes 10 and
    // leaves 90.
    struct Case {
        std::uint32_t attribute, value;  // 0: the defaults
        std::uint32_t side;
        float damage;
        bool hurts;
    } cases[] = {
        {0, 0, 1, 10.0f, true},   {0, 0, 2, 10.0f, true},   {0, 0, 1, 0.0f, false},
        {11, 0, 1, 10.0f, false}, {11, 0, 2, 10.0f, true},  {12, 0, 2, 10.0f, false},
        {13, 0, 4, 10.0f, false}, {12, 0, 4, 10.5f, true},
    };
    std::uint32_t n = 1;
    for (const Case& c : cases) {
        LevelObjectWriter w("SimpleMechanicTrigger", Id(n++));
        w.OwnId(2, {box.first, box.second}).OwnU32(7, 100);
        if (c.attribute) w.OwnU32(c.attribute, c.value);
        SimpleMechanicEntity* e = Mechanism(CreateAs<SimpleMechanicTrigger>(w));
        ASSERT_NE(e, nullptr);
        Posted();
        const HitRecord hit = Bullet(c.side, c.damage);
        e->OnHitByBullet(&hit);
        EXPECT_EQ(e->GetHitPoints(), c.hurts ? 90 : 100) << "attribute " << c.attribute << " side " << c.side;
        // A hit that does no harm, whether switched off or of zero damage, is not reported to the
        // script either.
        EXPECT_EQ(Posted(), c.hurts ? (Names{"HitByBullet", "HitByBulletRWS(0)"}) : Names{});
        GameEntity::Destroy(e, 0);
    }

    SimpleMechanicEntity* e = Mechanism(Trigger(99, 0.0f));
    ASSERT_NE(e, nullptr);
    const HitRecord nan = Bullet(1, std::numeric_limits<float>::quiet_NaN());
    e->OnHitByBullet(&nan);
    EXPECT_EQ(e->GetHitPoints(), 100) << "NaN is no damage";
    const HitRecord huge = Bullet(1, 1e30f);
    e->OnHitByBullet(&huge);
    // Damage too large for 32 bits is first held at 2147483647, which leaves -2147483547.
    EXPECT_EQ(e->GetHitPoints(), 100 - std::numeric_limits<std::int32_t>::max());
    e->OnHitByBullet(&huge);
    // Taking 2147483647 away again would pass the smallest 32-bit value, so the result stops there
    // and does not come out positive.
    EXPECT_EQ(e->GetHitPoints(), std::numeric_limits<std::int32_t>::min()) << "saturates, does not wrap";
    e->SetHitPoints(40);
    // 40 + 100 would be 140.
    e->AddHitPoints(100);
    EXPECT_EQ(e->GetHitPoints(), 100) << "capped at the hit points it began with";
    EXPECT_FLOAT_EQ(e->GetHealthFraction(), 1.0f);

    Posted();
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos = RwV3d{0.0f, 0.0f, 50.0f};
    ExplosionRecord blast;
    blast.matrix = &at;
    blast.radiusX = 100.0f;
    blast.radiusY = 80.0f;
    blast.damage = 25.0f;
    e->OnHitByExplosion(&blast);
    // The whole 25 is taken; the offset of the blast's centre does not reduce it here.
    EXPECT_EQ(e->GetHitPoints(), 75);
    const Names posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    // rfind from position 0 tests for a prefix, so the argument of the event is left open.
    EXPECT_EQ(posted[0].rfind("HitByExplosion(", 0), 0u);
    EXPECT_EQ(posted[1], "HitByExplosionRWS(0)");
    blast.damage = 0.0f;
    e->OnHitByExplosion(&blast);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(SimpleMechanicTest, TheNamedObjectStandsForTheMechanismUntilItGoes) {
    LevelObjectWriter w("SimpleMechanicTrigger", Id(1));
    // Attribute 0 names the object that will stand for the mechanism. No hit points are given,
    // which the health check below relies on.
    auto* t = CreateAs<SimpleMechanicTrigger>(w.OwnId(0, {0x62, 1}).OwnId(2, {box.first, box.second}));
    ASSERT_NE(t, nullptr);
    // The record arrives after the trigger but before the entity, which is when the mechanism
    // writes its handle into it.
    Deliver(GodRecords::Ref({0x62, 1}, {0x61, 7}));
    auto* named = static_cast<GodNamedObject*>(GodAssetFind(GodID{0x62, 1}));
    ASSERT_NE(named, nullptr);
    SimpleMechanicEntity* e = Mechanism(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(named->flags, SimpleMechanicEntity::kNamedObjectKind);
    EXPECT_EQ(named->target, e->GetHandle());
    EXPECT_EQ(e->GetHealthFraction(), 0.0f) << "no hit points to begin with: no health, not NaN";
    GameEntity::Destroy(e, 0);
    // Clearing the target on destruction keeps the named object from holding the handle of an
    // entity that is gone.
    EXPECT_EQ(named->target, 0u);
}

}  // namespace
