// The world's own entity classes: custom trigger props, mesh-swap
// destructables, dogs and animated background objects, with stand-ins for
// the script objects, the AI controller and spline paths.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bankwriter/model_writer.h"
#include "box_hit.h"
#include "framework/game_clock.h"
#include "model_fixture.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/classes/animated_bg_entity.h"
#include "world/collision/hit_record.h"
#include "world/classes/custom_trigger_entity.h"
#include "world/classes/dog_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/collision/explosion_record.h"
#include "world/classes/mesh_swap_destructable_entity.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_trigger_services.h"
#include "world/proximity/trigger_volume.h"
#include "world/entity/world_entity_support.h"
#include "world/entity/topple_records.h"

#include <cstring>
#include <new>

namespace {

using namespace bankwriter;
using Names = std::vector<std::string>;

// A straight path whose address is passed off as a SplinePath and cast back in the spline
// services. With the default ends, position t lies at x = 100 * t, which the spline test relies
// on.
struct FakeSpline {
    float length = 100.0f;
    int mode = 0;
    RwV3d from{0, 0, 0};
    RwV3d to{100, 0, 0};
};

int g_aiObjects = 0;     // live AI objects of the stand-in
int g_pObjects = 0;
int g_particles = 0;
int g_controllers = 0;
int g_aiSteps = 0;
// Each live AI handle maps to an int whose address serves as the AIObject pointer. A map keeps its
// elements in place while others come and go, so that pointer holds until its own handle is
// erased.
std::map<std::uint32_t, int> g_aiStorage;

class WorldEntityTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // FrameTime is a global that outlives the test, so the old value is kept here and put back
        // in TearDown. At 1.0 an Update(1.0f) stands for one whole frame.
        m_savedFrameTime = FrameTime;
        FrameTime = 1.0f;
        g_aiObjects = g_pObjects = g_particles = g_controllers = g_aiSteps = 0;
        g_aiStorage.clear();
        // Starts from the services already in force, so entries that are not replaced below keep
        // their setting.
        EntityServices s = GetEntityServices();
        s.createAIObject = [](GameEntity*, GodID, GodID) -> std::uint32_t {
            // The counter is never reset, so handles do not repeat from one test to the next. The
            // first one handed out is 0x10001, because the increment comes before the return.
            static std::uint32_t next = 0x10000;
            ++g_aiObjects;
            g_aiStorage[++next] = 0;
            return next;
        };
        s.aiObjectOf = [](std::uint32_t h) -> AIObject* {
            auto it = g_aiStorage.find(h);
            return it == g_aiStorage.end() ? nullptr : reinterpret_cast<AIObject*>(&it->second);
        };
        s.destroyAIObject = [](std::uint32_t h) {
            // Counts down only when the handle was really there, so destroying the same handle
            // twice cannot hide a leak of another object.
            if (g_aiStorage.erase(h)) --g_aiObjects;
        };
        // The live count doubles as the handle. That is enough here, as destroyPObject ignores the
        // handle and only counts down.
        s.createPObject = [](GameEntity*, int) -> std::uint32_t { return static_cast<std::uint32_t>(++g_pObjects); };
        s.destroyPObject = [](std::uint32_t) { --g_pObjects; };
        s.spawnParticles = [](std::uint32_t, const RwV3d*) { ++g_particles; };
        s.aiCreateController = [](GameEntity*) -> AIData* {
            ++g_controllers;
            static int controller;
            return reinterpret_cast<AIData*>(&controller);
        };
        s.aiDestroyController = [](AIData*) { --g_controllers; };
        s.aiControllerStep = [](AIData*, int, float) { ++g_aiSteps; };
        s.splineLength = [](const SplinePath* p) { return reinterpret_cast<const FakeSpline*>(p)->length; };
        s.splineEndMode = [](const SplinePath* p) { return reinterpret_cast<const FakeSpline*>(p)->mode; };
        // Interpolates between the two ends, then applies the matrix if there is one. For the
        // default path t = 0.25 gives x = 25 before the matrix.
        s.splinePointAt = [](const SplinePath* p, RwV3d* out, const RwMatrix* m, float t) {
            const FakeSpline* f = reinterpret_cast<const FakeSpline*>(p);
            RwV3d q{f->from.x + (f->to.x - f->from.x) * t, f->from.y + (f->to.y - f->from.y) * t,
                    f->from.z + (f->to.z - f->from.z) * t};
            if (m) RwV3dTransformPoint(&q, &q, m);
            *out = q;
        };
        SetEntityServices(s);
    }
    void TearDown() override {
        FrameTime = m_savedFrameTime;
        // The entity system is shut down while the base fixture is still up, because the base
        // teardown comes last.
        EntitySystemShutdown();
        ModelTest::TearDown();
    }
    GodID Model(const std::string& key) {
        // A model that fails to load yields the empty id, which a test then notices when Create
        // returns null or the geometry does not match.
        GodClump* m = LoadModel(BoxModel(key, 20.0f, "crate"));
        return m ? m->id : GodID{};
    }
    // The names posted since the last call.
    static Names Posted() {
        // Hides the base class's Posted, hence the qualified calls. It empties the queue, so a
        // test that wants a message's arguments must read EntityTest::Posted() before it calls
        // this one.
        Names out;
        for (const PostedMessage& m : EntityTest::Posted()) out.push_back(m.name);
        EntityTest::Posted().clear();
        return out;
    }
    static HitRecord Bullet(GameEntity* shooter, float damage, int zone = 1) { return BoxHit(zone, damage, shooter); }
    // Arguments are stored as raw 32-bit words, so a float has to be taken from its bits, not
    // converted. A missing argument throws through at() and fails the test.
    static float Arg(const PostedMessage& m, int k) { return std::bit_cast<float>(m.args.at(k)); }
    // A freed clump's memory is reused at once, so a swap shows in the
    // geometry the drawn clump shares with the model it was made from.
    static const RpGeometry* DrawnGeometry(const RpClump* clump) {
        return clump && clump->atomicFirst ? clump->atomicFirst->geometry : nullptr;
    }
    static const RpGeometry* ModelGeometry(GodID model) {
        GodClump* m = LoadedModel(model);
        return m ? DrawnGeometry(m->GetClump()) : nullptr;
    }

private:
    float m_savedFrameTime = 0.0f;
};

}  // namespace

// Walks one prop through its model choices and then its hits. The order matters: several checks
// rest on the clump being absent or present from the call before.
TEST_F(WorldEntityTest, CustomTriggerPropsChooseTheirModelAndHearThePlayersBullets) {
    CustomTriggerData data;
    data.staticModels[0] = Model("Custom+Static0");
    data.staticModels[1] = Model("Custom+Static1");
    data.animatedModels[0] = GodID{7, 7};  // not loaded
    data.stateMachine = GodID{1, 2};
    FakeTrigger* trigger = NewTrigger();
    trigger->type = CustomTriggerEntity::kTriggerType;
    CustomTriggerEntity* prop = CustomTriggerEntity::Create(trigger->AsTrigger(), data);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->KindWord(), eKindCustomTrigger);
    EXPECT_EQ(prop->m_listIndex, eListCustomTrigger);
    EXPECT_EQ(prop->m_renderClump.Get(), nullptr) << "no model until the script picks one";
    EXPECT_EQ(g_aiObjects, 1);

    prop->SetObject(0);
    ASSERT_NE(prop->m_renderClump.Get(), nullptr);
    // Model 0 is the one on show, yet model 1 counts as used too: the answer comes from the
    // trigger's list and not from the drawn clump.
    EXPECT_EQ(prop->UsesAsset(data.staticModels[1]), 1);
    // Every model the script may show holds its bank, the animated ones too.
    EXPECT_EQ(prop->UsesAsset(data.animatedModels[0]), 1);
    EXPECT_EQ(prop->UsesAsset(GodID{7, 8}), 0);
    EXPECT_EQ(prop->UsesAsset(GodID{}), 0);
    prop->SetObject(5);  // beyond the trigger's models: ignored
    EXPECT_NE(prop->m_renderClump.Get(), nullptr);
    // A negative index takes the model away, unlike one beyond the list, which leaves the present
    // model alone. The next call shows that the prop can still get a model afterwards.
    prop->SetObject(-1);
    EXPECT_EQ(prop->m_renderClump.Get(), nullptr);
    prop->SetObject(1);
    EXPECT_NE(prop->m_renderClump.Get(), nullptr);
    // Static model 1 is on show at this point, so the null clump proves that the old model is
    // dropped even when the animated one cannot replace it.
    prop->SetAnimatedObject(0);
    EXPECT_EQ(prop->m_renderClump.Get(), nullptr) << "an animated model that is not loaded leaves none";
    EXPECT_EQ(prop->m_anim, nullptr);
    // The type is changed on the trigger after the prop was created, so it has to be read at each
    // call. The clump is already null here, so a null result means that SetObject(0) loaded
    // nothing.
    trigger->type = 3;
    prop->SetObject(0);
    EXPECT_EQ(prop->m_renderClump.Get(), nullptr) << "only a custom trigger's entity changes models";

    TestEntity* player = MakePlayer({0, 0, 0});
    TestEntity::Options soldierOptions;
    soldierOptions.kind = 0x22;
    TestEntity* soldier = TestEntity::Create(soldierOptions);
    // Three shots that differ in one respect each from the accepted one: the first has the wrong
    // shooter, the second the player but no damage. Only the third may post.
    const HitRecord bySoldier = Bullet(soldier, 10.0f), harmless = Bullet(player, 0.0f),
                          byPlayer = Bullet(player, 10.0f);
    prop->OnHitByBullet(&bySoldier);
    prop->OnHitByBullet(&harmless);
    EXPECT_TRUE(Posted().empty());
    prop->OnHitByBullet(&byPlayer);
    EXPECT_EQ(Posted(), (Names{"HitByBullet", "HitByBulletRWS"}));

    prop->SetSceneValue(2, 9);
    prop->SetSceneValue(3, 9);  // out of range: ignored
    EXPECT_EQ(prop->m_sceneValues[2], 9);
    GameEntity::DestroyNow(prop);
    // Destruction has to give back what creation took. A physics count below zero would mean that
    // more was released than was made.
    EXPECT_EQ(g_aiObjects, 0);
    EXPECT_EQ(g_pObjects, 0);
}

// Hits only lower the count and post messages; the change of model waits for
// SwapToDestroyedVersion. The first barrel covers a destroyed model that is absent, the second one
// that is loaded.
TEST_F(WorldEntityTest, MeshSwapObjectsCountHitsAndSwapWhenTheScriptSays) {
    MeshSwapDestructableData data;
    data.model = Model("Barrel+Whole");
    data.destroyedModel = GodID{9, 9};  // not loaded
    data.hitPoints = 50;
    data.destructionParticles = 0x1234;
    data.side2Hits = false;
    MeshSwapDestructableEntity* barrel = MeshSwapDestructableEntity::Create(nullptr, data);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->KindWord(), eKindCustomTrigger);
    EXPECT_TRUE(barrel->HasState(eEntityCollision));
    EXPECT_FALSE(barrel->HasState(eEntityMoving) || barrel->HasState(eEntityGravity));

    TestEntity::Options o;
    o.kind = 0x22;  // side 2: refused
    const HitRecord refused = Bullet(TestEntity::Create(o), 40.0f);
    barrel->OnHitByBullet(&refused);
    EXPECT_EQ(barrel->GetHitPoints(), 50);
    o.kind = 0x21;
    const HitRecord hit = Bullet(TestEntity::Create(o), 40.0f);
    barrel->OnHitByBullet(&hit);
    barrel->OnHitByBullet(&hit);
    // Two hits of 40 take 50 to -30. The count is not held at zero, and passing zero does not swap
    // the model by itself.
    EXPECT_EQ(barrel->GetHitPoints(), -30);
    EXPECT_NE(barrel->m_renderClump.Get(), nullptr) << "the model stays until the swap";
    EXPECT_EQ(Posted(), (Names{"HitByBullet", "HitByBulletRWS", "HitByBullet", "HitByBulletRWS"}));

    // A vehicle resting against it costs 100 a report, at any speed.
    o.kind = eKindVehicle | 1;
    o.withFrame = true;
    o.position = {3, 4, 5};
    TestEntity* tank = TestEntity::Create(o);
    // The tank has no velocity set, and still 100 comes off: -30 becomes -130. The first message
    // carries the tank's x, 3, as its first argument.
    barrel->OnEntityImpact(tank);
    EXPECT_EQ(barrel->GetHitPoints(), -130);
    // The queue was drained after the bullets, so these two messages belong to the impact alone.
    // They are read through the base class because the arguments are needed.
    ASSERT_EQ(EntityTest::Posted().size(), 2u);
    EXPECT_EQ(Arg(EntityTest::Posted()[0], 0), 3.0f);
    EXPECT_EQ(Arg(EntityTest::Posted()[0], 3), 1.0f);
    Posted();

    // The destroyed model is not there: no model, no particles, collision kept.
    barrel->SwapToDestroyedVersion();
    EXPECT_EQ(barrel->m_renderClump.Get(), nullptr);
    EXPECT_EQ(g_particles, 0);
    EXPECT_TRUE(barrel->HasState(eEntityCollision));

    // The same data now names a destroyed model that is loaded. g_particles ends at 1 because the
    // first barrel's swap spawned none, and here the collision state goes with the old model.
    data.destroyedModel = Model("Barrel+Broken");
    MeshSwapDestructableEntity* other = MeshSwapDestructableEntity::Create(nullptr, data);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(DrawnGeometry(other->m_renderClump.Get()), ModelGeometry(data.model));
    other->SwapToDestroyedVersion();
    EXPECT_NE(other->m_renderClump.Get(), nullptr);
    EXPECT_EQ(DrawnGeometry(other->m_renderClump.Get()), ModelGeometry(data.destroyedModel));
    EXPECT_EQ(g_particles, 1);
    EXPECT_FALSE(other->HasState(eEntityCollision));

    data.model = GodID{5, 5};
    EXPECT_EQ(MeshSwapDestructableEntity::Create(nullptr, data), nullptr) << "no model, no entity";
}

// Follows one dog through creation, wounds, tuning, its timer and destruction. The hit points
// carry over from step to step, so a changed step shifts the numbers after it.
TEST_F(WorldEntityTest, ADogsLifeFromCreationToDeath) {
    DogTriggerData data;
    data.model = Model("Dogs+Alsatian");
    data.side = 2;
    data.stateMachine = GodID{3, 3};
    data.actionMessages[0] = 12;
    data.actionMessages[1] = 13;
    DogEntity* dog = DogEntity::Create(nullptr, data);
    ASSERT_NE(dog, nullptr);
    // Side 2 shows in two places: as the low bits of the kind word and as the list the dog is put
    // on.
    EXPECT_EQ(dog->KindWord(), eKindDog | 2);
    EXPECT_EQ(dog->m_listIndex, eListSoldiersSide2);
    EXPECT_EQ(dog->m_queryMask, 0x0027BFF7u);
    EXPECT_EQ(dog->m_move.m_gravity, -2.0f);
    EXPECT_FALSE(dog->HasState(eEntityTriggerCollision));
    EXPECT_TRUE(dog->HasState(eEntityGravity | eEntityWorldCollision | eEntityCollision));
    EXPECT_EQ(dog->m_radius, 45.0f);
    EXPECT_EQ(dog->m_hitTestMode, 1);
    EXPECT_EQ(g_controllers, 1);
    EXPECT_EQ(dog->GetHitPoints(), 100);
    EXPECT_EQ(dog->GetSceneActionCount(), 2);
    EXPECT_EQ(dog->GetSceneActionMessage(1), 13);
    EXPECT_EQ(dog->GetSceneActionMessage(7), -1) << "out of range";

    // Zone -1 marks a shot that hit nothing, which costs no points and posts no message. For the
    // real hit the damage loses its fraction before it is subtracted: 100 - 30 = 70, where cutting
    // 69.3 afterwards would give 69.
    const HitRecord miss = Bullet(nullptr, 50.0f, -1), bite = Bullet(nullptr, 30.7f);
    dog->OnHitByBullet(&miss);
    EXPECT_EQ(dog->GetHitPoints(), 100);
    EXPECT_TRUE(Posted().empty());
    dog->OnHitByBullet(&bite);
    EXPECT_EQ(dog->GetHitPoints(), 70);
    EXPECT_EQ(Posted(), (Names{"HitByBullet"}));
    const std::uint8_t* last = static_cast<const std::uint8_t*>(dog->GetLastHitData());
    // These bytes are checked by offset, so moving fields in the hit record breaks this test.
    EXPECT_EQ(last[1], 25);
    EXPECT_EQ(last[11], 1);

    TestEntity::Options o;
    o.kind = eKindVehicle | 1;
    o.withFrame = true;
    TestEntity* truck = TestEntity::Create(o);
    // A vehicle hurts a dog only above some speed: 0.2 does nothing and 0.3 costs 100, taking 70
    // to -30. The single message counted below shows that the slow contact posted nothing either.
    truck->m_move.m_velocity = RwV3d{0.2f, 0, 0};
    dog->OnEntityImpact(truck);
    EXPECT_EQ(dog->GetHitPoints(), 70);
    truck->m_move.m_velocity = RwV3d{0.3f, 0, 0};
    dog->OnEntityImpact(truck);
    EXPECT_EQ(dog->GetHitPoints(), -30);
    ASSERT_EQ(EntityTest::Posted().size(), 1u);
    EXPECT_EQ(EntityTest::Posted()[0].name, "HitByExplosion");
    EXPECT_EQ(Arg(EntityTest::Posted()[0], 3), 1.0f);
    Posted();

    // One row per parameter: the type and value passed in, the field it should land in, and what
    // that field should then hold. The pointer to member lets one loop check fields of the dog by
    // row.
    struct Param {
        int type;
        float value;
        float DogEntity::*member;
        float expected;
    };
    // The view angles are full cones stored as the cosine of their half: 180 gives cos 90 = 0 and
    // 90 gives cos 45 = 0.7071. Distances are scaled by 100, so 12 becomes 1200. Types 0 and 1 are
    // halved, and type 6 is stored as it is.
    const Param params[] = {
        {0, 5.0f, &DogEntity::m_aiParamA, 2.5f},          {1, 9.0f, &DogEntity::m_aiParamB, 4.5f},
        {2, 180.0f, &DogEntity::m_viewCosH, 0.0f},         {3, 90.0f, &DogEntity::m_viewCosV, 0.70710677f},
        {4, 12.0f, &DogEntity::m_visionDistance, 1200.0f}, {5, 3.0f, &DogEntity::m_alertVisionDistance, 300.0f},
        {6, 0.25f, &DogEntity::m_attackFactor, 0.25f},     {7, 4.0f, &DogEntity::m_aiDistance, 400.0f},
    };
    for (const Param& p : params) {
        EXPECT_EQ(dog->SetAIParam(p.type, p.value), 1);
        EXPECT_NEAR(dog->*p.member, p.expected, 1e-6f) << p.type;
    }
    EXPECT_EQ(dog->SetAIParam(8, 1.0f), 1);
    EXPECT_NEAR(dog->GetPreferredAttackRange(), 75.0f, 1e-4f);

    // -30 + 500 = 470, well past the 100 the dog began with.
    dog->AddHitPoints(500);
    EXPECT_EQ(dog->GetHitPoints(), 470) << "no upper limit";
    // The timer lasts 60 units. After 59 updates of 1.0 it still runs, and the sixtieth ends it.
    // The same updates also drive the AI controller, which g_aiSteps confirms.
    dog->StartTimer();
    for (int k = 0; k < 59; ++k) dog->Update(1.0f);
    EXPECT_EQ(dog->IsTimerRunning(), 1);
    dog->Update(1.0f);
    EXPECT_EQ(dog->IsTimerRunning(), 0);
    EXPECT_GT(g_aiSteps, 0);

    GameEntity::DestroyNow(dog);
    EXPECT_EQ(g_controllers, 0);
    EXPECT_EQ(g_aiObjects, 0);

    data.side = 3;
    DogEntity* stray = DogEntity::Create(nullptr, data);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->KindWord() & eKindDog, 0u) << "side 3 gives no class bit";
    // An empty model id refuses creation altogether, unlike the odd side above, which still gives
    // a dog.
    data.model = GodID{};
    EXPECT_EQ(DogEntity::Create(nullptr, data), nullptr);
}

// Each row moves a fresh cart for five frames and compares its position on the path after every
// one, the number of arrivals and whether the path is still held at the end.
TEST_F(WorldEntityTest, AnimatedObjectsFollowTheirSplineByEndMode) {
    struct Case {
        const char* what;
        int mode;
        float length;
        float speed;
        std::vector<float> positions;  // after each frame
        int arrivals;
        bool following;
    };
    // A speed of 0.5 moves the cart 0.25 a frame, while 20 moves it 20 / 100 = 0.2. On arrival
    // mode 0 drops the path and resets the position to 0, mode 1 starts again from 0, and mode 2
    // stops at 1.0 and turns back. With no length there is no step and no arrival.
    const Case cases[] = {
        {"once: arrives at 1 and stops", 0, 100.0f, 0.5f, {0.25f, 0.5f, 0.75f, 0.0f, 0.0f}, 1, false},
        {"loop", 1, 100.0f, 0.5f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f}, 1, true},
        {"back and forth", 2, 100.0f, 0.5f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f}, 1, true},
        {"fast: by length", 0, 100.0f, 20.0f, {0.2f, 0.4f, 0.6f, 0.8f, 0.0f}, 1, false},
        {"a path of no length stays", 0, 0.0f, 0.5f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, true},
    };
    const GodID model = Model("Props+Cart");
    for (const Case& c : cases) {
        // The cart is given only this local's address, so the spline must outlive it. DestroyNow
        // at the foot of the loop body sees to that.
        FakeSpline spline;
        spline.mode = c.mode;
        spline.length = c.length;
        AnimatedBGTriggerData data;
        data.model = model;
        data.spline = reinterpret_cast<SplinePath*>(&spline);
        data.splineSpeeds[0] = c.speed;
        AnimatedBGEntity* cart = AnimatedBGEntity::Create(nullptr, data);
        ASSERT_NE(cart, nullptr) << c.what;
        EXPECT_EQ(cart->KindWord(), eKindAnimatedBG);
        // Drops whatever creation posted, so that the count below covers the updates only.
        Posted();
        int arrivals = 0;
        for (std::size_t k = 0; k < c.positions.size(); ++k) {
            cart->Update(1.0f);
            EXPECT_NEAR(cart->m_splinePosition, c.positions[k], 1e-5f) << c.what << " frame " << k;
            for (const std::string& n : Posted()) arrivals += n == "IHaveArrived";
            // After a one-way arrival the path is gone and the position reads 0, which no longer
            // says where the cart stands. While the path is held, 0.25 means x = 25.
            if (c.length > 0.0f && cart->GetSplinePath()) {
                EXPECT_NEAR(cart->GetPosition()->x, 100.0f * cart->m_splinePosition, 1e-3f) << c.what;
            }
        }
        EXPECT_EQ(arrivals, c.arrivals) << c.what;
        EXPECT_EQ(cart->GetSplinePath() != nullptr, c.following) << c.what;
        // Turning back is done by flipping the sign of the speed, so one arrival at the far end
        // leaves it negative.
        if (c.mode == 2) {
            EXPECT_EQ(cart->GetSplineSpeed(), -c.speed);
        }
        GameEntity::DestroyNow(cart);
    }
}

// Bullets wear the tower down until it swaps, then a second object from the same data is destroyed
// by a single blast. A fresh one is needed because the swap happens once per object.
TEST_F(WorldEntityTest, AnimatedObjectsTakeDamageAndSwapOnce) {
    AnimatedBGTriggerData data;
    data.model = Model("Props+Tower");
    data.destroyedModel = Model("Props+TowerRuin");
    data.hitPoints = 10.9f;
    data.side1Hits = false;
    data.actionMessages[0] = 4;
    AnimatedBGEntity* tower = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(tower, nullptr);
    // The starting points lose their fraction, so 10.9 becomes 10. That whole number is also the
    // ceiling for AddHitPoints further down.
    EXPECT_EQ(tower->GetHitPoints(), 10);
    EXPECT_EQ(DrawnGeometry(tower->m_renderClump.Get()), ModelGeometry(data.model));

    TestEntity::Options o;
    o.kind = 0x21;
    const HitRecord refused = Bullet(TestEntity::Create(o), 8.0f);
    tower->OnHitByBullet(&refused);
    EXPECT_EQ(tower->GetHitPoints(), 10);
    EXPECT_TRUE(Posted().empty());

    o.kind = 0x22;
    const HitRecord hit = Bullet(TestEntity::Create(o), 8.0f);
    // The first hit leaves 10 - 8 = 2, so nothing breaks. The second takes it below zero, which
    // posts "Destroyed" after the two hit messages and changes the model.
    tower->OnHitByBullet(&hit);
    EXPECT_EQ(Posted(), (Names{"HitByBullet", "HitByBulletRWS"}));
    tower->OnHitByBullet(&hit);
    EXPECT_EQ(Posted(), (Names{"HitByBullet", "HitByBulletRWS", "Destroyed"}));
    EXPECT_EQ(tower->m_destroyed, 1);
    EXPECT_EQ(DrawnGeometry(tower->m_renderClump.Get()), ModelGeometry(data.destroyedModel));
    tower->OnHitByBullet(&hit);
    EXPECT_EQ(Posted(), (Names{"HitByBullet", "HitByBulletRWS"})) << "destroyed once";
    // Adding 100 stops at the starting 10, so the health fraction is 10 / 10 = 1. The object stays
    // destroyed and only its points come back.
    tower->AddHitPoints(100);
    EXPECT_EQ(tower->GetHitPoints(), 10) << "never above the start";
    EXPECT_NEAR(tower->GetHealthFraction(), 1.0f, 1e-6f);

    // An explosion that destroys swaps without "Destroyed".
    AnimatedBGEntity* shed = AnimatedBGEntity::Create(nullptr, data);
    ExplosionRecord blast;
    blast.damage = 50.0f;
    blast.radiusX = 7.0f;
    // 50 damage against 10 points destroys the shed at once.
    shed->OnHitByExplosion(&blast);
    EXPECT_EQ(Posted(), (Names{"HitByExplosion", "HitByExplosionRWS"}));
    EXPECT_EQ(shed->m_destroyed, 1);

    EXPECT_EQ(shed->GetSceneActionMessage(0), 4);
    EXPECT_EQ(shed->GetSceneActionMessage(-1), -1);
    EXPECT_EQ(shed->GetSceneActionCount(), 1);
    // The negative index must be ignored; it would otherwise write in front of the array.
    shed->SetSceneValue(-1, 3);
    shed->SetSceneValue(0, 3);
    EXPECT_EQ(shed->m_sceneValues[0], 3);
}

namespace {

// A vehicle as far as a topple asks: its type query and its speed.
class VehicleStandIn : public TestEntity {
public:
    // The object behind this pointer is still a TestEntity. Code that read a member added by
    // VehicleEntity itself would not find it here.
    VehicleEntity* AsVehicleEntity() override { return reinterpret_cast<VehicleEntity*>(this); }
};

// Attackers by the handle that a topple is given. It is global so that the lambda without captures
// can reach it; a handle that is not listed yields no attacker.
std::map<std::uint32_t, GameEntity*> g_owners;

}  // namespace

// Three objects are hooked in turn: one with a soldier as attacker, one with a tank, one with
// nobody. The results seen are 1 when the call is accepted, 0 when the object is already toppling
// and 2 when the attacker is not found.
TEST_F(WorldEntityTest, AToppleTiltsByTheVehiclesSpeedAndASoldierOnlyLeavesItsRecord) {
    ToppleRecordsClear();
    EntityServices s = GetEntityServices();
    s.aiObjectOwner = [](std::uint32_t h) -> GameEntity* {
        auto it = g_owners.find(h);
        return it == g_owners.end() ? nullptr : it->second;
    };
    SetEntityServices(s);

    // TestEntity::Create would build a plain TestEntity, so the vehicle is constructed by hand in
    // pool memory. Its frame, list and kind must then be set here too. VehicleStandIn adds no
    // data, so the size for TestEntity still fits.
    void* memory = GameEntity::Allocate(TestEntity::kConsoleSize, 0, 0);
    auto* tank = new (memory) VehicleStandIn();
    tank->m_rootFrameRef.Set(TestFrameAt({0, 0, -200}));
    GameEntity::AddToList(tank, eListVehicles);
    tank->SetKindWord(eKindVehicle | 1);
    tank->m_move.m_velocity = RwV3d{0, 0, 30};
    TestEntity::Options o;
    o.kind = 0x21;
    o.withFrame = true;
    o.position = {0, 0, -100};
    TestEntity* soldier = TestEntity::Create(o);
    g_owners = {{1, tank}, {2, soldier}};

    AnimatedBGTriggerData data;
    data.model = Model("Props+Post");
    AnimatedBGEntity* post = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->SetUpdateHook(1, nullptr, 2), 1);
    ASSERT_NE(post->GetToppleRecord(), nullptr);
    EXPECT_EQ(post->m_frameCallback, nullptr) << "a soldier installs no callback";
    float words[11];
    // The record is copied out as eleven raw words. Most are read as floats, but word 10 holds the
    // attacker's handle as an integer and is taken from its bits.
    std::memcpy(words, post->GetToppleRecord()->words, sizeof words);
    EXPECT_EQ(words[8], 0.0125f);
    EXPECT_EQ(std::bit_cast<std::int32_t>(words[10]), 2);
    EXPECT_EQ(post->SetUpdateHook(1, nullptr, 1), 0) << "one topple at a time";

    AnimatedBGEntity* pole = AnimatedBGEntity::Create(nullptr, data);
    // The post still has its record, and yet the pole gets one: the limit of one topple applies to
    // each object, not to the world. The tank gives 0.035 in word 8, against the soldier's 0.0125.
    EXPECT_EQ(pole->SetUpdateHook(1, nullptr, 1), 1);
    std::memcpy(words, pole->GetToppleRecord()->words, sizeof words);
    EXPECT_EQ(words[8], 0.035f);
    EXPECT_NE(pole->m_frameCallback, nullptr);
    // The tank drives along z, so the level axis across its path lies along x.
    EXPECT_NEAR(words[3], 1.0f, 1e-5f) << "tilts about the axis across the attacker's approach";
    // With no ground it falls past 90 degrees, bounces twice and rests.
    for (int frame = 0; frame < 2000 && pole->GetToppleRecord(); ++frame) pole->Update(1.0f);
    // The loop above stops at 2000 frames, so a topple that never rests fails here and does not
    // hang the run. Both the record and the callback must be gone.
    EXPECT_EQ(pole->GetToppleRecord(), nullptr);
    EXPECT_EQ(pole->m_frameCallback, nullptr);

    AnimatedBGEntity* third = AnimatedBGEntity::Create(nullptr, data);
    // 99 is not in g_owners, so the lookup gives null.
    EXPECT_EQ(third->SetUpdateHook(1, nullptr, 99), 2) << "no attacker";
    EXPECT_EQ(third->SetUpdateHook(0, nullptr, 0), 1);
}

// Plays five layers that do nothing, so that only their weights matter: a base and four
// directions. The blend eases towards a target angle and length and turns them into weights.
TEST_F(WorldEntityTest, TheFiveWayBlendWeighsItsLayersByTheEasedDirection) {
    AnimatedBGTriggerData data;
    data.model = Model("Props+Turret");
    // Has to come before the turret is created, which is where its animation object comes from.
    AnimSystemStart();
    AnimatedBGEntity* turret = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(turret, nullptr);
    AnimObject* anim = turret->m_anim;
    ASSERT_NE(anim, nullptr);
    // The five plays start in order on the new layer, with the base first. UpdateFiveWayBlend must
    // find them again in that same order, beginning at slot 0.
    anim->PushLayer(0.0f);
    const AnimProceduralCallback still = [](AnimObject*, AnimInterpolator*, GameEntity*, int) {};
    PlayHandle handles[5];
    for (PlayHandle& h : handles) {
        h = anim->PlayProcedural(still, 1.0f, 1.0f);
        ASSERT_NE(h, kNoPlayHandle);
    }
    turret->SetFiveWayBlend(1);
    ASSERT_EQ(turret->m_fiveWayBase, 0);
    turret->m_fiveWayTargetAngle = 0.0f;
    turret->m_fiveWayTargetLength = 1.0f;
    turret->UpdateFiveWayBlend();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(turret->m_fiveWayHandles[k], handles[k]);
    // One update brings the length from 0 to only 0.03 of the wanted 1. At angle 0 all of it goes
    // to layer 1, while the base stays at full weight.
    const float first[5] = {1.0f, 0.03f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(anim->GetWeight(handles[k]), first[k], 1e-5f) << k;
    EXPECT_NEAR(turret->m_fiveWayLength, 0.03f, 1e-6f);

    // Toward -y at full length: the top layer alone over the base.
    turret->m_fiveWayTargetAngle = -1.5707964f;
    // As a single update covers so little, it takes many calls to come close to the target.
    for (int k = 0; k < 600; ++k) turret->UpdateFiveWayBlend();
    EXPECT_LT(turret->m_fiveWayAngle, -1.5f);
    // A layer shows through by its weight times what the top one leaves: 0.5 under 0.999 adds 0.5
    // * 0.001 = 0.0005, inside the limit below.
    EXPECT_NEAR(anim->GetWeight(handles[4]), 1.0f, 1e-3f);
    // What the lower layers still add is what the top one leaves.
    for (int k = 1; k <= 3; ++k) EXPECT_LT(anim->GetWeight(handles[k]) * (1.0f - anim->GetWeight(handles[4])), 1e-3f) << k;
    EXPECT_EQ(anim->GetWeight(handles[2]), 0.0f) << "no -x at all";
    EXPECT_EQ(anim->GetWeight(handles[0]), 1.0f);

    // The first layer's slot plays something else: the blend ends.
    anim->Stop(handles[0]);
    // The stop is noticed at the next update, which switches the blend off and forgets the
    // handles.
    turret->UpdateFiveWayBlend();
    EXPECT_EQ(turret->m_fiveWayOn, 0);
    EXPECT_EQ(turret->m_fiveWayHandles[0], kNoPlayHandle);
    // The turret and its animation object go first, while the animation system is still running.
    GameEntity::DestroyNow(turret);
    AnimSystemStop();
}

namespace {
TestEntity* g_weapon = nullptr;
}  // namespace

// Covers two kinds of passenger: the weapon, which is placed at the carrier without being checked
// for a parent, and the player, whose frame is hung under the carrier's root.
TEST_F(WorldEntityTest, TheMountedWeaponRidesItsCarrierAndARiderLeavesWhereItStands) {
    EntityServices s = GetEntityServices();
    s.createAttachedWeapon = [](Trigger*, GameEntity*) -> GameEntity* {
        TestEntity::Options o;
        o.kind = 0x80000;
        o.withFrame = true;
        g_weapon = TestEntity::Create(o);
        return g_weapon;
    };
    s.playerState = [](GameEntity*) { return AnimatedBGEntity::kPlayerStateRiding; };
    SetEntityServices(s);
    AnimatedBGTriggerData data;
    data.model = Model("Props+Halftrack");
    // This flag makes Create ask the service above for a weapon, which is why g_weapon is set by
    // the time it is compared.
    data.mountedWeapon = true;
    data.attachIndex = 13;
    AnimatedBGEntity* carrier = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(carrier->GetMountedWeapon(), g_weapon);
    const RwV3d there{100, 5, -20};
    carrier->SetPosition(&there);
    // The weapon's matrix is read only after PostUpdate, once the carrier has moved.
    carrier->PostUpdate(1.0f);
    const RwMatrix* w = RwFrameGetMatrix(g_weapon->GetRootFrame());
    EXPECT_EQ(w->pos.x, 100.0f) << "no PGN3 point: the carrier's root; no ATMT point: no offset";
    EXPECT_EQ(w->pos.z, -20.0f);

    TestEntity* player = MakePlayer({100, 5, -20});
    carrier->AttachPlayer(player, 0, 1, 1);
    EXPECT_EQ(RwFrameGetParent(player->GetRootFrame()), carrier->GetRootFrame());
    // Copied by value while the player still rides, since detaching changes the frame behind the
    // pointer. Leaving must carry the world position over to a frame that has no parent any more.
    const RwV3d riding = RwFrameGetLTM(player->GetRootFrame())->pos;
    carrier->DetachPlayer(player);
    EXPECT_EQ(RwFrameGetParent(player->GetRootFrame()), nullptr);
    EXPECT_NEAR(RwFrameGetLTM(player->GetRootFrame())->pos.y, riding.y, 1e-4f) << "left where it stood";

    // The handle is taken while the weapon lives. After the carrier is destroyed only the handle
    // can be asked, and it must find nothing.
    const EntityHandle weapon = g_weapon->GetHandle();
    GameEntity::DestroyNow(carrier);
    EXPECT_EQ(EntityFromHandleValue(weapon), nullptr) << "the weapon goes with its carrier";
}

namespace {
// Its address is registered as a Trigger, and the services cast it back to reach the volume and
// the two counters.
struct VolumeStandIn {
    TriggerVolume volume;
    int enters = 0;
    int leaves = 0;
};
}  // namespace

TEST_F(WorldEntityTest, ADogWalkingThroughATriggerVolumeEntersAndLeavesItOnce) {
    ProximityTriggerServices p;
    // These services replace the whole set, unlike the entity services, which are copied and then
    // changed. The counters look at the dog bit, so another entity in the volume would not disturb
    // the result.
    p.triggerType = [](const Trigger*) { return 11; };
    p.flags = [](const Trigger*) -> std::uint64_t { return 0x1; };
    p.proximitySlot = [](const Trigger*) { return 0; };
    p.volume = [](const Trigger* t) -> const TriggerVolume* { return &reinterpret_cast<const VolumeStandIn*>(t)->volume; };
    p.onEnter = [](Trigger* t, GameEntity* e) {
        if (e->KindWord() & eKindDog) ++reinterpret_cast<VolumeStandIn*>(t)->enters;
    };
    p.onLeave = [](Trigger* t, GameEntity* e) {
        if (e->KindWord() & eKindDog) ++reinterpret_cast<VolumeStandIn*>(t)->leaves;
    };
    SetProximityTriggerServices(p);
    ProximityInit();
    // The gate is a local whose address gets registered, so ProximityShutdown has to run before
    // the test returns.
    VolumeStandIn gate;
    gate.volume.kind = eVolumeBox;
    // The sizes are half extents: around x = 500 the box reaches from 450 to 550.
    gate.volume.a = 50.0f;
    gate.volume.b = 200.0f;
    gate.volume.c = 50.0f;
    gate.volume.matrix.pos = {500, 0, 0};
    ASSERT_EQ(ProximityTriggerRegister(reinterpret_cast<Trigger*>(&gate)), 0);
    ProximityActivateAll();

    DogTriggerData data;
    data.model = Model("Dogs+Walker");
    DogEntity* dog = DogEntity::Create(nullptr, data);
    ASSERT_NE(dog, nullptr);
    dog->EnableProximityTest(1);  // dogs start without it
    // Steps of 20 never land on an edge: 440 is outside and 460 inside, then 540 is inside and 560
    // outside. Each count must go to 1 at its crossing and stay there for the rest of the walk.
    for (float x = 0.0f; x <= 1000.0f; x += 20.0f) {
        const RwV3d at{x, 0, 0};
        dog->SetPosition(&at);
        dog->UpdateProximity(1.0f);
        EXPECT_EQ(gate.enters, x > 450.0f ? 1 : 0) << x;
        EXPECT_EQ(gate.leaves, x >= 550.0f ? 1 : 0) << x;
    }
    GameEntity::DestroyNow(dog);
    ProximityShutdown();
    // The services are global, so they are put back to the defaults. Otherwise later tests would
    // have their triggers cast to VolumeStandIn.
    SetProximityTriggerServices(ProximityTriggerServices{});
}
