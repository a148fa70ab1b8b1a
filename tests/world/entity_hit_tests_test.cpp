/*
 * Checks how entities answer lines, spheres and shots, and how attackers hear of their target's
 * death or hits. Entities get either a bare root frame or a box model placed in the collision
 * world of section slot 0, where line tests find them. A floor or wall world therefore has to be
 * added before a solid entity is made. Several cases repeat one segment while switching entities
 * in and out through eEntityCollision. Line parameters are fractions of the segment, 0 at its
 * start and 1 at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "collision_fixture.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "probe_entity.h"
#include "world/collision/entity_hit_tests.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/shot_record.h"

namespace {

// Hands out a pointer to its own member as the shot position, so a Source must outlive the
// ShotRecord that names it.
class Source : public ShotSource {
public:
    Source(const RwV3d& at, int kind) : m_at(at), m_kind(kind) {}
    const RwV3d* ShotPosition() const override { return &m_at; }
    int ShotKind() const override { return m_kind; }

private:
    RwV3d m_at;
    int m_kind;
};

class HitTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        InstallFakeControllerServices();
    }

    ProbeEntity* Probe(const RwV3d& at, std::uint32_t kind, int list = eListAnimatedBG) {
        ProbeEntity::Options o;
        o.withFrame = true;
        o.position = at;
        o.kind = kind;
        o.list = list;
        return ProbeEntity::Create(o);
    }
    // A probe entity whose collision model is a box in the slot 0 world.
    ProbeEntity* Solid(const RwV3d& at, float half, std::uint32_t kind = 0x100) {
        ProbeEntity::Options o;
        o.kind = kind;
        // No frame is asked for, because the clump's own frame becomes the root below.
        ProbeEntity* e = ProbeEntity::Create(o);
        e->SetState(eEntityCollision);
        RpClump* clump = BoxModel(at, half);
        e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
        e->m_collisionClump.Set(clump);
        // The owner link leads from an atomic met in the world back to this entity, so it is set
        // before the clump is added.
        e->m_collisionClump.SetOwner(e);
        RpWorldAddClump(GetSectionSlot(0).collision, clump);
        // Mode 2 tests the model itself; further down, mode 0 uses the ellipsoid and mode 1 the
        // hit boxes.
        e->m_hitTestMode = 2;
        return e;
    }
    // The 1 and the 0 after the accepted mask turn the entity pass on and the world pass off, so a
    // floor can't be what blocks.
    static int Blocked(const RwV3d& a, const RwV3d& b, GameEntity* other = nullptr, float* t = nullptr,
                       std::uint32_t accepted = 0xFFFFFFFF, std::uint32_t required = 0) {
        return GameEntity::LineTest(nullptr, &a, &b, other, t, 0, accepted, 1, 0, 0, 0, required);
    }
};

}  // namespace

// The ellipsoid reaches 50 along x. The segment is 400 long from x = -200, so it enters at -50,
// which is 150 / 400 = 0.375. At scale 2 it enters at -100, which is 100 / 400 = 0.25.
TEST_F(HitTest, TheEllipsoidOfAnEntityAgainstASegment) {
    TestEntity* e = Mover({0, 0, 0});
    struct Case {
        const char* what;
        RwLine segment;
        float scale;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"across the middle", {{-200, 0, 0}, {200, 0, 0}}, 1, true, 0.375f},
        {"across at twice the size", {{-200, 0, 0}, {200, 0, 0}}, 2, true, 0.25f},
        {"over the top", {{-200, 150, 0}, {200, 150, 0}}, 1, false, 0},
        {"over the top at twice the size", {{-200, 150, 0}, {200, 150, 0}}, 2, true, -1},
        {"at no size", {{-200, 0, 0}, {200, 0, 0}}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float t = -1;
        EXPECT_EQ(e->TraceRay(1, &c.segment, &t, c.scale), c.hit ? 1 : 0);
        // A negative expected parameter marks a hit whose entry point is not checked.
        if (c.hit && c.t >= 0) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
    // Raising the centre by 150 puts the ellipsoid's middle on the line that passed over it
    // before. The parameter pointer may be null.
    e->m_centreOffset = {0, 150, 0};
    EXPECT_EQ(e->TraceRay(1, &cases[2].segment, nullptr, 1), 1);
}

TEST_F(HitTest, TheCollisionModelAgainstALineOrAMovesSphere) {
    AddFloorWorld(-1000);
    TestEntity* bare = Mover({0, 0, 0});
    RpIntersection line{};
    line.type = rpINTERSECTLINE;
    line.t.line = RwLine{{-100, 0, 0}, {100, 0, 0}};
    float t = 0;
    // Without a collision model there is no hit, and the parameter becomes 10000, far outside 0 to
    // 1, so it can't pass for a near contact.
    EXPECT_EQ(bare->IntersectRay(3, &line, &t, nullptr), 0);
    EXPECT_EQ(t, 10000.0f);
    ProbeEntity* box = Solid({0, 0, 0}, 10);
    RwV3d normal{};
    EXPECT_EQ(box->IntersectRay(3, &line, &t, &normal), 1);
    // The line runs 200 from x = -100 and meets the face at x = -10: 90 / 200 = 0.45. The normal
    // points back towards the start.
    EXPECT_FLOAT_EQ(t, 0.45f);
    ExpectNear(normal, {-1, 0, 0});
    // The sphere of a move context: a mover 25 from the box's face.
    TestEntity* mover = Mover({-35, 0, 0});
    MoveContext c;
    c.sphere.type = rpINTERSECTSPHERE;
    // Radius 30 against a gap of 25 is an overlap of 5, so the box has to push the mover towards
    // negative x.
    c.sphere.t.sphere = RwSphere{{-35, 0, 0}, 30};
    c.mover = mover;
    c.frame = mover->GetRootFrame();
    const RwV3d zero{0, 0, 0};
    // The context holds only a pointer, so the offset must live as long as the context is used.
    c.centreOffset = &zero;
    c.inverseSquaredRadii = {1.0f / 900, 1.0f / 900, 1.0f / 900};
    RwV3d closest{};
    EXPECT_EQ(box->IntersectRay(4, &c.sphere, &t, &closest), 1);
    // The last contact lies on the box, and the mover was pushed away.
    EXPECT_FLOAT_EQ(std::max({std::fabs(closest.x), std::fabs(closest.y), std::fabs(closest.z)}), 10.0f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    EXPECT_LT(At(mover).x, -36.0f);
    EXPECT_EQ(bare->IntersectRay(4, &c.sphere, &t, &closest), 0);
}

TEST_F(HitTest, ALineTestsAnEntityOnceThoughItMeetsSeveralOfItsAtomics) {
    AddFloorWorld(-1000);
    ProbeEntity* e = Probe({0, 0, 0}, 0x100);
    e->SetState(eEntityCollision);
    // Mode 0 answers with the ellipsoid, so the boxes only serve to be found in the world.
    e->m_hitTestMode = 0;
    RpClump* clump = BoxClump(3);  // three boxes along x
    RwFrameAddChild(e->GetRootFrame(), RpClumpGetFrame(clump));
    e->m_collisionClump.Set(clump);
    e->m_collisionClump.SetOwner(e);
    RpWorldAddClump(GetSectionSlot(0).collision, clump);
    float t = 0;
    EXPECT_EQ(Blocked({-100, 0, 0}, {100, 0, 0}, nullptr, &t), 1);
    // The line meets three atomics with the same owner, yet that owner is traced a single time.
    EXPECT_EQ(e->m_traceRays, 1);
    EXPECT_FLOAT_EQ(t, 0.25f);  // where it enters the ellipsoid of radius 50
    // Not for a tester that is the entity itself.
    const RwV3d from{-100, 0, 0}, to{100, 0, 0};
    EXPECT_EQ(GameEntity::LineTest(e, &from, &to, nullptr, nullptr, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0), 0);
}

TEST_F(HitTest, ALineTestLeavesOutTheTestersOwnSkinAndItsOthersVehicleAndProp) {
    AddFloorWorld(-1000);
    const RwV3d a{-100, 0, 0}, b{100, 0, 0};
    // Stands at x = -300, outside the segment, so only the three boxes at -50, 0 and 50 can block.
    ProbeEntity* soldier = Probe({-300, 0, 0}, 0x20);
    ProbeEntity* vehicle = Solid({-50, 0, 0}, 10, 0x80);
    vehicle->m_vehicleClass = true;
    soldier->m_inVehicle = vehicle;
    ProbeEntity* prop = Solid({0, 0, 0}, 10);
    soldier->SetAttachedProp(prop, 0);
    ProbeEntity* passenger = Solid({50, 0, 0}, 10, 0x20);
    passenger->m_inVehicle = vehicle;
    EXPECT_EQ(Blocked(a, b, soldier), 1);  // the passenger of its vehicle still blocks
    passenger->ClearState(eEntityCollision);
    EXPECT_EQ(Blocked(a, b, soldier), 0);
    EXPECT_EQ(Blocked(a, b), 1);  // for anyone else they block
    // The vehicle as other leaves out those who sit in it.
    passenger->SetState(eEntityCollision);
    // With vehicle and prop out of collision, the passenger is the one box left on the line, so
    // the 0 below comes from its m_inVehicle link.
    vehicle->ClearState(eEntityCollision);
    prop->ClearState(eEntityCollision);
    EXPECT_EQ(Blocked(a, b, vehicle), 0);
    // The tester itself never blocks.
    prop->SetState(eEntityCollision);
    // The passenger blocks the prop's own line. Once it is out of collision the prop alone remains
    // and, as tester, is skipped.
    EXPECT_EQ(GameEntity::LineTest(prop, &a, &b, nullptr, nullptr, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0), 1);
    passenger->ClearState(eEntityCollision);
    EXPECT_EQ(GameEntity::LineTest(prop, &a, &b, nullptr, nullptr, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0), 0);
}

TEST_F(HitTest, ALineTestFiltersByKindAndAsksHitBoxes) {
    AddFloorWorld(-50);
    const RwV3d a{-100, 0, 0}, b{100, 0, 0};
    // Kind 0x102 shares a bit with the accepted mask 0x100, which is enough. The required mask
    // needs all its bits: 0x102 passes, while 0x101 fails on its lowest bit.
    ProbeEntity* box = Solid({0, 0, 0}, 10, 0x100 | 2);
    float t = 0;
    EXPECT_EQ(Blocked(a, b, nullptr, &t, 0x20), 0);            // not an accepted kind
    EXPECT_EQ(Blocked(a, b, nullptr, &t, 0x100, 0x102), 1);    // has every required bit
    EXPECT_EQ(Blocked(a, b, nullptr, &t, 0x100, 0x101), 0);
    // An accepted mask of 0 takes the tester's query mask.
    ProbeEntity* tester = Probe({0, 500, 0}, 0x20);
    // 0x20 shares no bit with the box's 0x102 and 0x100 does, so the same line turns from clear to
    // blocked.
    tester->m_queryMask = 0x20;
    EXPECT_EQ(GameEntity::LineTest(tester, &a, &b, nullptr, nullptr, 0, 0, 1, 0, 0, 0, 0), 0);
    tester->m_queryMask = 0x100;
    EXPECT_EQ(GameEntity::LineTest(tester, &a, &b, nullptr, nullptr, 0, 0, 1, 0, 0, 0, 0), 1);
    // Hit boxes: -1 is no hit; a zone is a hit at the box's parameter.
    box->m_hitTestMode = 1;
    box->m_hitBoxAnswer = -1;
    EXPECT_EQ(Blocked(a, b, nullptr, &t), 0);
    box->m_hitBoxAnswer = 3;
    box->m_hitBoxT = 0.3f;
    EXPECT_EQ(Blocked(a, b, nullptr, &t), 1);
    EXPECT_FLOAT_EQ(t, 0.3f);
    // Neither pass asked for.
    EXPECT_EQ(GameEntity::LineTest(nullptr, &a, &b, nullptr, &t, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0), 0);
    // With nothing tested the parameter is 1, the end of the segment.
    EXPECT_EQ(t, 1.0f);
    // The world pass alone.
    const RwV3d high{0, 100, 0}, low{0, -100, 0};
    // The floor at y = -50 lies 150 down a line of 200, so t is 0.75. The box is on this line too,
    // nearer the start, and would give a smaller t if the entity pass ran.
    EXPECT_EQ(GameEntity::LineTest(nullptr, &high, &low, nullptr, &t, 0, 0, 0, 1, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(t, 0.75f);
}

TEST_F(HitTest, AShotReachesWhatNoWallHides) {
    // A wall between x = 240 and 260, from 40 up to 200.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    // A straight line from the shot at (500, 0, 0) to (0, 100, 0) is 48 to 52 high where it
    // crosses the wall, above the lower edge of 40, so it is hidden. An aim point below about 77
    // passes underneath.
    rwwriter::AddBox(w, {240, 40, -300}, {260, 200, 300});
    AddWorld(w);
    ProbeEntity* shooter = Probe({600, 0, 0}, 0x20);
    const Source bullet({500, 0, 0}, 1);
    const Source blast({500, 0, 0}, 3);
    ShotRecord shot{&bullet, 2000};
    ShotRecord explosion{&blast, 2000};
    ProbeEntity* soldier = Probe({0, 100, 0}, 0x20);
    soldier->m_soldier = true;
    soldier->m_halfHeight = 90;
    ProbeEntity* player = Probe({0, 100, 0}, 0x10);
    player->m_isPlayer = true;
    player->m_halfHeight = 90;
    ProbeEntity* crate = Probe({0, 100, 0}, 0x100);
    // The two answers are separate: the blast on the soldier and the shot at the hidden crate both
    // return 1 with blocked set to 1, so the return value alone does not tell of the wall.
    struct Case {
        const char* what;
        GameEntity* target;
        const ShotRecord* shot;
        GameEntity* shooter;
        int result;
        int blocked;
    };
    const Case cases[] = {
        {"no shot", soldier, nullptr, shooter, 1, 0},
        {"a soldier behind the wall", soldier, &shot, shooter, 0, 1},
        {"a player aims lower: under the wall", player, &shot, shooter, 1, 0},
        {"a blast within half its range reaches a soldier anyway", soldier, &explosion, shooter, 1, 1},
        {"a blast without a shooter reaches at once", soldier, &explosion, nullptr, 1, 0},
        {"a crate without a shooter is reached", crate, &shot, nullptr, 1, 0},
        {"a crate behind the wall is not", crate, &shot, shooter, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -1 shows that blocked is written in each case, even with no shot.
        int blocked = -1;
        EXPECT_EQ(c.target->TestHitFrom(c.shot, c.shooter, &blocked), c.result);
        EXPECT_EQ(blocked, c.blocked);
    }
    // The soldier is about 510 from the blast: within half of 2000, but beyond a range of 200, so
    // the wall no longer gets ignored.
    const ShotRecord far{&blast, 200};
    int blocked = -1;
    EXPECT_EQ(soldier->TestHitFrom(&far, shooter, &blocked), 0);
}

TEST_F(HitTest, TheTargetPointIsTheLastAtomicsCentre) {
    RwV3d out{9, 9, 9};
    ProbeEntity::Options o;
    ProbeEntity* frameless = ProbeEntity::Create(o);
    // Without a root frame the call fails and leaves the output alone; a write would replace the
    // nines.
    EXPECT_EQ(frameless->GetTargetPoint(&out), 0);
    ExpectNear(out, {9, 9, 9});
    ProbeEntity* e = Probe({10, 20, 30}, 0x20);
    EXPECT_EQ(e->GetTargetPoint(&out), 1);
    ExpectNear(out, {10, 20, 30});
    RpClump* clump = BoxClump(3);  // boxes at x 0, 1 and 2 below the root
    RwFrameAddChild(e->GetRootFrame(), RpClumpGetFrame(clump));
    e->m_renderClump.Set(clump);
    RpAtomic* last = nullptr;
    // Each visit overwrites the pointer and returning the atomic keeps the walk going, so the last
    // one remains.
    RpClumpForAllAtomics(clump, [](RpAtomic* a, void* d) { *static_cast<RpAtomic**>(d) = a; return a; }, &last);
    const RwV3d c = RpAtomicGetBoundingSphere(last)->center;
    EXPECT_EQ(e->GetTargetPoint(&out), 1);
    ExpectNear(out, {10 + c.x, 20 + c.y, 30 + c.z});
}

TEST_F(HitTest, AttackersHearOfTheirTargetsDeathAndHits) {
    ProbeEntity* target = Probe({0, 0, 0}, 0x100);
    FakeController aiming;
    aiming.target = target->GetHandle();
    FakeController elsewhere;
    elsewhere.target = 12345;
    struct Attacker {
        int list;
        FakeController* controller;
        bool told;
    };
    // The first three match in both list and target. The fourth aims elsewhere, and the last two
    // aim at the target but are in lists that are not told.
    const Attacker attackers[] = {
        {eListSoldiersSide2, &aiming, true}, {eListSoldiers, &aiming, true}, {eListVehiclesSide2, &aiming, true},
        {eListVehicles, &elsewhere, false},  {eListPlayers, &aiming, false},  {eListAnimatedBG, &aiming, false},
    };
    std::vector<ProbeEntity*> made;
    for (const Attacker& a : attackers) {
        ProbeEntity* e = Probe({0, 0, 0}, 0x20, a.list);
        e->m_controller = a.controller;
        made.push_back(e);
    }
    NotifyTargetDestroyed(target, 1);
    EXPECT_TRUE(target->HasState(eEntityDead));
    std::size_t told = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        bool found = false;
        for (const PostedMessage& m : Posted())
            found |= m.name == "TargetDestroyed" && m.target == made[i]->GetAIObject() &&
                     m.args == std::vector<std::uint32_t>{0};
        EXPECT_EQ(found, attackers[i].told) << i;
        told += found;
    }
    // Equal totals rule out a second message to one attacker or a message to anyone else.
    EXPECT_EQ(Posted().size(), told);
    // The flag only drives the dead state, which 1 sets and 0 clears. Three more messages make
    // six.
    NotifyTargetDestroyed(target, 0);  // told again whatever the flag
    EXPECT_FALSE(target->HasState(eEntityDead));
    EXPECT_EQ(Posted().size(), 2 * told);

    Posted().clear();
    ProbeEntity* shooter = made[0];
    EXPECT_EQ(GameEntity::NotifyTargetHit(target, nullptr, nullptr), 0);
    EXPECT_EQ(GameEntity::NotifyTargetHit(target, shooter, nullptr), 1);
    EXPECT_TRUE(Posted().empty());  // it did not ask for hit notices
    // A hit is counted even where no notice is sent, but the call without a shooter added nothing.
    EXPECT_EQ(shooter->m_targetHits, 1);
    aiming.wantsHitNotices = true;
    GameEntity::NotifyTargetHit(target, shooter, nullptr);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].name, "TargetHit");
    EXPECT_EQ(Posted()[0].target, shooter->GetAIObject());
    GameEntity::NotifyTargetHit(made[3], shooter, nullptr);  // not its target
    EXPECT_EQ(Posted().size(), 1u);
    // Three calls named this shooter, and the one for a target it was not aiming at counts too.
    EXPECT_EQ(shooter->m_targetHits, 3);
}

TEST_F(HitTest, ASoldiersSweepPushesOutOfModelsAndStandsOnThem) {
    AddFloorWorld(-1000);
    ProbeEntity* crate = Solid({45, 0, 0}, 20);
    TestEntity* soldier = Mover({0, 0, 0}, 0x20 | 1);
    soldier->m_radius = 30;
    soldier->m_halfHeight = 90;
    const RwV3d radii{30, 90, 30};
    int step = 0, found = 0, contact = 0, ground = 0, wall = 0;
    float height = 0;
    SweepEntityAgainstWorld(soldier, soldier->GetRootFrame(), &soldier->m_centreOffset, &step, &radii, &height,
                            &found, &contact, 20, &ground, &wall, nullptr, 1);
    // The crate's near face is at 45 - 20 = 25, so a radius of 30 leaves the soldier at 25 - 30 =
    // -5.
    EXPECT_NEAR(At(soldier).x, -5.0f, 1e-3f);
    EXPECT_EQ(crate->m_struckBy, 1);
    // On top of the crate: stood on.
    const RwV3d above{45, 40, 0};
    soldier->SetPosition(&above);
    // Cleared so that the 1 below can only come from the second sweep.
    step = 0;
    SweepEntityAgainstWorld(soldier, soldier->GetRootFrame(), &soldier->m_centreOffset, &step, &radii, &height,
                            &found, &contact, 20, &ground, &wall, nullptr, 1);
    EXPECT_EQ(step, 1);
    EXPECT_NEAR(At(soldier).y, 20.0f, 1e-3f);  // onto its top
    // A model atomic without geometry counts as a contact.
    MoveContext c;
    // Never put into a clump, so the test has to destroy this atomic itself.
    RpAtomic* empty = RpAtomicCreate();
    EXPECT_EQ(crate->IntersectGeometry(empty, &c.sphere, &c), 1);
    EXPECT_EQ(c.entityContact, 1);
    RpAtomicDestroy(empty);
}
