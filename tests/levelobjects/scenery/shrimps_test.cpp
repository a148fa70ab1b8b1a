// Shrimps: items a trigger releases at its path's start, moving a step a
// frame, turning back, starting again or leaving at the ends, drawn as one
// batch that faces each the way it travels; the pool and the one shared
// entity that every trigger's items share, and what the spawn pools hear.

#include "levelobjects/moving_scenery_fixture.h"

#include "god/god_database.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/ccess_pool_trigger.h"
#include "levelobjects/scenery/shrimp_entity.h"
#include "levelobjects/scenery/shrimp_trigger.h"
#include "levelobjects/scenery/shrimps.h"
#include "platform/rw/rp_random.h"
#include "render/mesh_batch_testing.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Runs triggers' items against a path, a shared pool and a shared entity. A typical test lays a
// path, makes a trigger from attribute records, gets items through spawner.Spawn or CreateEntity,
// steps them with Shrimps::Tick or spawner.UpdateItems, and reads positions back from the
// spawner's linked list. The pool, the shared entity and the spawn pool counts are static, so an
// item taken by one trigger is missing for the next. The drawing tests install a backend whose
// kick copies instance matrices into g_drawn, and restore the default backend before they compare.
class ShrimpsTest : public MovingSceneryTest {
protected:
    void SetUp() override {
        MovingSceneryTest::SetUp();
        // A fixed seed makes the chance draws repeat from run to run, so the 1 percent case gives
        // the same count each time.
        RpRandomSeed(51);
    }
    // Attribute 0 is the model, 1 the path, 2 the speed and 4 the chance in percent. The count,
    // attribute 3, is left out, so these triggers are unlimited. A None path omits attribute 1
    // altogether, which is how a trigger without a path is made.
    ShrimpTrigger* Shrimp(std::uint32_t n, float speed, float chance = 100.0f, GodID path = PathName(1)) {
        LevelObjectWriter w("ShrimpTrigger", Id(n));
        w.OwnId(0, {box.first, box.second}).OwnFloat(2, speed).OwnFloat(4, chance);
        if (!path.IsNone()) w.OwnId(1, {path.first, path.second});
        return CreateAs<ShrimpTrigger>(w);
    }
    // The values come in list order. A spawner without items gives an empty vector, so element 0
    // exists only while an item lives.
    static std::vector<float> Positions(const ShrimpTrigger* t) {
        std::vector<float> out;
        for (const ShrimpItem* i = t->spawner.items; i; i = i->next) out.push_back(i->t);
        return out;
    }
};

TEST_F(ShrimpsTest, TheChanceInPercentDecidesEachSpawn) {
    Path(1, 2);
    // 100 and above is certain and below 0 is impossible. At 1 percent, 400 tries give 4 items on
    // average; the bounds 1 to 12 leave room for chance around that.
    struct Case {
        float chance;
        int low, high;
    } cases[] = {{100.0f, 400, 400}, {250.0f, 400, 400}, {-1.0f, 0, 0}, {1.0f, 1, 12}};
    std::uint32_t n = 1;
    for (const Case& c : cases) {
        ShrimpTrigger* t = Shrimp(n++, 0.1f, c.chance);
        ASSERT_NE(t, nullptr);
        int made = 0;
        // Spawn returns 1 for an item made and 0 otherwise, so the sum is the number of items.
        for (int i = 0; i < 400; ++i) made += t->spawner.Spawn();
        EXPECT_GE(made, c.low) << "chance " << c.chance;
        EXPECT_LE(made, c.high) << "chance " << c.chance;
        // The pool holds 500 items for all triggers. Without this the second case would find only
        // 100 left and stop short of its 400.
        t->spawner.ClearItems();
    }
}

// Items read the frame time: a step is 0.35 of the path at speed 1.
TEST_F(ShrimpsTest, TheEndModeTurnsRestartsOrRemovesItemsAtTheEnds) {
    Path(1, 2);
    ShrimpTrigger* t = Shrimp(1, 1.0f);
    ASSERT_EQ(t->spawner.Spawn(), 1);
    // With mode 2 the step from 0.7 would reach 1.05 and is held at 1.0. The next frame goes back
    // to 0.65, then 0.3, then -0.05 held at 0.0, and the item sets out again to 0.35.
    const float turn[] = {0.35f, 0.7f, 1.0f, 0.65f, 0.3f, 0.0f, 0.35f};
    for (float expected : turn) {
        Shrimps::Tick(1.0f);
        ASSERT_EQ(Positions(t).size(), 1u);
        EXPECT_NEAR(Positions(t)[0], expected, 1e-5f);
    }

    struct Case {
        std::uint32_t mode;
        float speed;
        std::size_t left;
        float at;
    } cases[] = {
        {0, 0.0f, 0, 0.0f},   // still: at an end at once, and gone
        {3, 0.0f, 0, 0.0f},
        {2, 0.0f, 1, 0.0f},   // turning a still item keeps it
        {1, -1.0f, 1, 0.0f},  // backwards on a loop: back to the start, for ever
        {1, 1.0f, 1, 0.0f},   // 0.35, 0.7, then the end: the start again
        {0, 1.0f, 0, 0.0f},
    };
    std::uint32_t n = 10;
    for (const Case& c : cases) {
        // Path and trigger both take n, from 10 up, so each case has a path with its own end mode,
        // apart from path 1 above.
        Path(n, c.mode);
        ShrimpTrigger* s = Shrimp(n, c.speed, 100.0f, PathName(n));
        ASSERT_EQ(s->spawner.Spawn(), 1);
        // Three frames are just enough for speed 1 to pass the end: 0.35, 0.7, 1.05.
        for (int frame = 0; frame < 3; ++frame) s->spawner.UpdateItems();
        ASSERT_EQ(Positions(s).size(), c.left) << "mode " << c.mode << " speed " << c.speed;
        if (c.left) {
            // The comparison is exact because an item sent back to the start gets 0 itself, not
            // the 0.05 by which it overshot.
            EXPECT_EQ(Positions(s)[0], c.at) << "mode " << c.mode;
        }
        ++n;
    }
}

TEST_F(ShrimpsTest, WithoutAModelOrAPathItemsAreNotMadeOrNeverMove) {
    Path(1, 0);
    LevelObjectWriter w("ShrimpTrigger", Id(1));
    // No model is loaded under the first id. The chance is 100, so the refusal below comes from
    // the model and not from the draw.
    w.OwnId(0, {0x70, 1}).OwnId(1, {0x60, 1}).OwnFloat(4, 100.0f);
    auto* missing = CreateAs<ShrimpTrigger>(w);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->CreateEntity(), nullptr);
    EXPECT_EQ(missing->spawner.ready, 0) << "the next attempt looks for the model again";
    EXPECT_EQ(Shrimps::SharedEntity(), nullptr);

    ShrimpTrigger* pathless = Shrimp(2, 1.0f, 100.0f, GodID{});
    ASSERT_NE(pathless->CreateEntity(), nullptr);
    EXPECT_EQ(pathless->spawner.ready, 1);
    // Without a path the item is made and stays listed, but its position never leaves 0, so it
    // never reaches an end that would remove it.
    for (int i = 0; i < 5; ++i) Shrimps::Tick(1.0f);
    EXPECT_EQ(Positions(pathless), std::vector<float>{0.0f});
}

TEST_F(ShrimpsTest, TheCountOfSpawnableEntitiesStaysUnlimitedOrSaturates) {
    ShrimpTrigger* t = Shrimp(1, 1.0f);
    EXPECT_EQ(t->GetMaxPoolCount(), ShrimpTrigger::kUnlimited) << "no count given";
    // With add 0 the number replaces the count, and -1 means unlimited. With add 1 it is added, so
    // -1 takes one away: 3 becomes 2. A sum above the 32-bit range becomes unlimited, one below it
    // stops at the smallest value, and an unlimited count stays so.
    struct Case {
        std::int32_t before;
        int add, n;
        std::int32_t after;
    } cases[] = {
        {ShrimpTrigger::kUnlimited, 1, 5, ShrimpTrigger::kUnlimited},
        {3, 0, -1, ShrimpTrigger::kUnlimited},
        {3, 0, 7, 7},
        {3, 1, 2, 5},
        {3, 1, -1, 2},
        {0x7FFFFFF0, 1, 100, ShrimpTrigger::kUnlimited},
        {-0x7FFFFFF0, 1, -100, -0x7FFFFFFF - 1},
    };
    for (const Case& c : cases) {
        t->remaining = c.before;
        t->SetNumSpawnableEntities(c.add, c.n);
        EXPECT_EQ(t->remaining, c.after) << c.before << " " << c.add << " " << c.n;
    }
    LevelObjectWriter w("ShrimpTrigger", Id(2));
    // The attribute travels as an unsigned word. Read back as signed it is -4, and a negative
    // count is stored as unlimited.
    auto* negative = CreateAs<ShrimpTrigger>(w.OwnU32(3, static_cast<std::uint32_t>(-4)));
    EXPECT_EQ(negative->remaining, ShrimpTrigger::kUnlimited);
    LevelObjectWriter v("ShrimpTrigger", Id(3));
    EXPECT_EQ(CreateAs<ShrimpTrigger>(v.OwnU32(3, 12))->remaining, 12);
}

TEST_F(ShrimpsTest, TwoTriggersShareThePoolAndTheOneEntity) {
    Path(1, 2);
    ShrimpTrigger* a = Shrimp(1, 0.1f);
    ShrimpTrigger* b = Shrimp(2, 0.1f);
    // CreateEntity takes an item from the pool but returns the entity that all items share, so two
    // calls can give the same pointer for two items.
    GameEntity* shared = a->CreateEntity();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->KindWord(), 0x800001u) << "the shrimp class and side bit 1";
    EXPECT_EQ(shared->UsesAsset(box), 0);
    // The entity refers to the trigger that caused it to be made; b's later call gets the same
    // entity.
    EXPECT_EQ(shared->m_triggerRef.Get(), a);
    EXPECT_EQ(b->CreateEntity(), shared);
    // Starts at 2 because a and b already hold one item each; 498 more fill the pool of 500.
    for (int i = 2; i < Shrimps::kPoolItems; ++i) ASSERT_NE(a->CreateEntity(), nullptr) << i;
    EXPECT_EQ(b->CreateEntity(), nullptr) << "the 501st item";
    EXPECT_EQ(Shrimps::ShrimpPool().InUseCount(), Shrimps::kPoolItems);
    EXPECT_EQ(b->spawner.ItemCount(), 1);
    // b holds exactly one item, so this frees one place in the shared pool.
    b->spawner.ClearItems();
    EXPECT_NE(b->CreateEntity(), nullptr) << "the freed item is taken again";
}

TEST_F(ShrimpsTest, AfterARestartRemovalsReportNothingUntilANewSpawn) {
    Path(1, 0);
    auto* pool = CreateAs<CCESSPoolTrigger>(LevelObjectWriter("CCESSPoolTrigger", Id(90)).OwnU32(0, 50));
    ASSERT_NE(pool, nullptr);
    CCESSPoolManager::LevelStart();
    CCESSPoolManager::SetManager(pool, 1);
    CCESSPoolManager::SetEnabled(1);
    ShrimpTrigger* t = Shrimp(1, 1.0f);
    // Creation through the manager is what raises the special count; each removed item is expected
    // to lower it again.
    ASSERT_NE(CCESSPoolManager::SpecialCreation(t), nullptr);
    ASSERT_NE(CCESSPoolManager::SpecialCreation(t), nullptr);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 2);

    // Drops the shared entity but leaves the items in their spawner's list.
    Shrimps::LevelClear();
    EXPECT_EQ(Shrimps::SharedEntity(), nullptr);
    Shrimps::Tick(1.0f);
    EXPECT_NEAR(Positions(t)[0], 0.35f, 1e-5f) << "items keep moving";
    // The item goes to 0.7 and then past 1, where end mode 0 removes it.
    for (int i = 0; i < 2; ++i) Shrimps::Tick(1.0f);
    EXPECT_EQ(t->spawner.ItemCount(), 0);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 2) << "no shared entity: nothing reported";

    // A direct creation brings the shared entity back, and with it the reporting of removals.
    ASSERT_NE(t->CreateEntity(), nullptr);
    EXPECT_NE(Shrimps::SharedEntity(), nullptr);
    CCESSPoolManager::SpecialCreation(t);
    // Read here rather than written as a number, since the two items were made in different ways
    // and the earlier two were never reported.
    const int before = CCESSPoolManager::SpecialCount();
    for (int i = 0; i < 3; ++i) Shrimps::Tick(1.0f);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), before - 2) << "both new items report";
    CCESSPoolManager::LevelStop();
}

// Recorded instance blocks: the count, then five quadwords an instance.
std::vector<RwMatrix> g_drawn;

// The count lies at byte 48 and the instances start at byte 64, 80 bytes apart, so instance 1 is
// at 144. Only the 64 bytes of the matrix are copied; the fifth quadword is skipped. memcpy avoids
// reading the byte chain through a wider pointer.
void RecordKick(const std::uint8_t* chain, int, std::uint32_t, const std::uint8_t*) {
    std::uint32_t n;
    std::memcpy(&n, chain + 48, 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        RwMatrix m;
        std::memcpy(&m, chain + 64 + 80 * i, 64);
        g_drawn.push_back(m);
    }
}

TEST_F(ShrimpsTest, EachItemIsDrawnFacingTheWayItTravels) {
    SplinePath* path = Path(1, 2, 1000.0f);
    RwV3d at90, at50;
    ASSERT_TRUE(path->GetPointAt(&at90, nullptr, 0.9f) && path->GetPointAt(&at50, nullptr, 0.5f));
    g_drawn.clear();
    MeshBatchBackend backend;
    backend.openPacket = [](const std::uint8_t*, int) {};
    backend.kick = RecordKick;
    backend.execute = [](int, RpAtomic*) {};
    MeshBatchSetBackend(backend);

    ShrimpTrigger* forward = Shrimp(1, 0.25f);
    ShrimpTrigger* back = Shrimp(2, -0.25f);
    ShrimpTrigger* still = Shrimp(3, 0.0f);
    for (ShrimpTrigger* t : {forward, back, still}) ASSERT_EQ(t->spawner.Spawn(), 1);
    forward->spawner.items->t = 0.9f;  // 0.9 + 0.25 is past the end: looks back and flips
    // Half way there is room on both sides, so the negative speed alone decides that it faces -x.
    back->spawner.items->t = 0.5f;
    // Rendering in this order fixes the indices below: 0 forward, 1 back, 2 still.
    for (ShrimpTrigger* t : {forward, back, still}) t->spawner.Render();
    // Restored before the ASSERT on the count, which would leave the test early.
    MeshBatchResetBackend();

    ASSERT_EQ(g_drawn.size(), 3u);
    EXPECT_NEAR(g_drawn[0].pos.x, at90.x, 1e-3f);
    EXPECT_NEAR(g_drawn[0].at.x, 1.0f, 1e-4f) << "towards the end it travels to";
    EXPECT_NEAR(g_drawn[1].pos.x, at50.x, 1e-3f);
    EXPECT_NEAR(g_drawn[1].at.x, -1.0f, 1e-4f);
    // Still: no direction to look along, the model's own turn.
    EXPECT_EQ(g_drawn[2].pos.x, 0.0f);
    EXPECT_EQ(g_drawn[2].right.x, 1.0f);
    EXPECT_EQ(g_drawn[2].at.z, 1.0f);
    // Normalising a direction of length zero would give NaN, which is the risk for the still item.
    for (const RwMatrix& m : g_drawn) EXPECT_FALSE(std::isnan(m.at.x) || std::isnan(m.right.y));
    g_drawn.clear();
}

// The model's bank may go while its items fly: they are no longer drawn,
// rather than through the atomic that went with it.
TEST_F(ShrimpsTest, ItemsOfAModelThatWentAreNotDrawn) {
    Path(1, 2);
    ShrimpTrigger* t = Shrimp(1, 0.25f);
    ASSERT_EQ(t->spawner.Spawn(), 1);
    g_drawn.clear();
    MeshBatchBackend backend;
    backend.openPacket = [](const std::uint8_t*, int) {};
    backend.kick = RecordKick;
    backend.execute = [](int, RpAtomic*) {};
    MeshBatchSetBackend(backend);
    t->spawner.Render();
    EXPECT_EQ(g_drawn.size(), 1u);
    GodAssetRelease(box);
    t->spawner.Render();
    MeshBatchResetBackend();
    // Still 1: the second Render found the model gone, cleared its atomic and added nothing.
    EXPECT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(t->spawner.atomic, nullptr);
    Shrimps::Tick(1.0f);
    EXPECT_EQ(t->spawner.ItemCount(), 1) << "the item still moves";
    g_drawn.clear();
}

TEST_F(ShrimpsTest, ThePassDrawsNothingWithoutACameraAndTheStopEmptiesThePool) {
    Path(1, 2);
    ShrimpTrigger* t = Shrimp(1, 0.5f);
    for (int i = 0; i < 3; ++i) ASSERT_NE(t->CreateEntity(), nullptr);
    // A null camera ends the pass with nothing drawn and leaves the three items in the pool.
    EXPECT_EQ(Shrimps::Render(nullptr), 0);
    EXPECT_EQ(Shrimps::ShrimpPool().InUseCount(), 3);
    Shrimps::LevelStop();
    EXPECT_EQ(t->spawner.items, nullptr);
    // The trigger object outlives the stop, but its spawner is no longer in the list that the pass
    // walks.
    EXPECT_EQ(Shrimps::FirstSpawner(), nullptr);
    EXPECT_EQ(Shrimps::SharedEntity(), nullptr);
    // A stopped level spawns nothing; the next start has a full pool.
    EXPECT_EQ(t->CreateEntity(), nullptr);
    Shrimps::LevelStart();
    EXPECT_EQ(Shrimps::ShrimpPool().FreeCount(), Shrimps::kPoolItems);
}

}  // namespace
