/*
 * Checks how an entity plays clips through its animation object and how it answers the events a
 * clip fires: sounds, particles, script messages, actions, props and melee strikes. The fixture
 * installs services that write what they are asked into globals, so a test typically fires an
 * event at the entity and then compares the recorded lines, arguments or matrices in order. One
 * entity with a three-node model, an animation object and a bank of four clips is built before
 * each test, and the recordings are emptied there. Objects a test makes beyond that, such as a
 * second animation object or a collision world, have to be detached and released by the test
 * itself.
 */
#include "anim_fixture.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_named_object.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/collision/hit_record.h"
#include "world/animation/entity_anim_services.h"
#include "world/animation/entity_animation.h"
#include "world/banks/model_ext_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace animwriter;

// Event data travels as 32-bit words, so a float argument is passed as its bit pattern: 2.0f goes
// in as 0x40000000, not as 2. The memcpy keeps the conversion free of aliasing trouble.
std::uint32_t BitsEntityAnimation(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// What the services were asked, one line each.
std::vector<std::string> g_calls;
// One entry per posted message, in step with the "post" lines of g_calls but not with its other
// lines.
std::vector<std::vector<std::uint32_t>> g_args;
// Matrices are kept by value, so moving a frame after the spawn does not change what was recorded.
std::vector<RwMatrix> g_spawned;
int g_nextMessage = 5;
bool g_debug = false;
// The animated type each entity answers with; an entity that is not listed answers -1, which is
// neither of the types 0 and 1 the tests use.
std::vector<std::pair<GameEntity*, int>> g_types;

// Lower case, without prefix or leading zeros: 0xA1 becomes "a1". Expected strings in the tests
// have to be written the same way.
std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

// The lambdas capture nothing and reach the recordings through globals, so the returned struct
// stays usable after this function ends. The order of lines in g_calls is the order in which the
// services were called.
EntityAnimServices Recording() {
    EntityAnimServices s;
    s.performanceDone = [](PObject*, std::uint32_t key, int locked) {
        g_calls.push_back("done " + Hex(key) + " " + std::to_string(locked));
    };
    // Each id resolves to message 5 except 0xDEAD, which stands for an id that cannot be found.
    // The second id word is ignored.
    s.findScriptMessageIndexById = [](std::uint32_t a, std::uint32_t) { return a == 0xDEAD ? -1 : g_nextMessage; };
    // The message test relies on this 3: a message to an entity must arrive with exactly three
    // zero arguments.
    s.scriptMessageArgCount = [](int) { return 3; };
    s.postMessageByIndex = [](int index, AIObject* target, Trigger*, const std::uint32_t* args, int count) {
        g_calls.push_back("post " + std::to_string(index) + (target ? " to entity" : " to trigger"));
        g_args.emplace_back(args, args + count);
    };
    s.spawnParticleSystem = [](const RwMatrix* at, std::uint32_t definition) -> void* {
        g_calls.push_back("spawn " + std::to_string(definition));
        g_spawned.push_back(*at);
        // Any non-null address will do for the spawned system, because followAttachPoint below
        // ignores its first parameter.
        return &g_spawned;
    };
    s.followAttachPoint = [](void*, EntityHandle, ParticleFollowCallback, std::uint32_t tag) {
        g_calls.push_back("follow " + Hex(tag));
    };
    s.playSound = [](GameEntity*, GodID alias, GameEntity*, const RwV3d*) {
        g_calls.push_back("sound " + Hex(alias.first));
    };
    s.playSoundIndexed = [](GameEntity*, GodID alias, std::uint32_t key, GameEntity*, const RwV3d*) {
        g_calls.push_back("indexed " + Hex(alias.first) + " " + Hex(key));
    };
    s.playGlobalSound = [](GodID alias, const RwV3d*) { g_calls.push_back("global " + Hex(alias.first)); };
    s.soundDebugOn = [] { return g_debug; };
    // Recognisable in the recording: a melee strike ends with the line "sound 57".
    s.strikeSoundAlias = [] { return GodID{0x57, 1}; };
    // Answers with the entity that picks up, so the props test expects the entity itself in its
    // own prop slot.
    s.flagPickUp = [](GameEntity* e) -> GameEntity* {
        g_calls.push_back("pick up");
        return e;
    };
    s.animatedBGType = [](GameEntity* e) {
        for (auto& [entity, type] : g_types)
            if (entity == e) return type;
        return -1;
    };
    return s;
}

// An entity that keeps the hits it takes.
class Target : public TestEntity {
public:
    int OnHitByBullet(const HitRecord* hit) override {
        // The record is copied so that the test can read it after the strike has returned.
        hits.push_back(*hit);
        return 1;
    }
    std::vector<HitRecord> hits;
};

// Owns one entity, its model and its animation object for the length of a test. The animation
// object is held twice, as a handle for releasing it and as the pointer in the entity, and both
// have to be given up together.
class EntityAnimationTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        g_calls.clear();
        g_args.clear();
        g_spawned.clear();
        g_types.clear();
        g_debug = false;
        SetEntityAnimServices(Recording());
        ClockReset();
        TestEntity::Options o;
        o.withFrame = true;
        o.position = RwV3d{0, 0, 0};
        self = TestEntity::Create(o);
        ASSERT_NE(self, nullptr);
        animwriter::ModelContainer m = ChainModel(3);
        // The attach point sits on node 2 with an offset of 1 along z. Node 2 stands 20 up in this
        // chain, so the particle test looks for y = 20 and z = 1.
        m.attachPoints = std::vector<AttachPointDesc>{{FourCC("FIRE"), 2, Translation(0, 0, 1)}};
        model = Model(m);
        AnimBindClumpHierarchy(model, nullptr);
        self->m_renderClump.Set(model);
        handle = AnimObjectCreate(0);
        self->m_anim = AnimObjectFromHandle(handle);
        self->m_anim->AttachHierarchy(Hierarchy(model));
        self->m_anim->SetOwner(self);

        Bank bank;
        for (const char* name : {"IDLE", "WAVE", "SIT"}) bank.entries.push_back(Entry{TurningClip(name, 1.0f), 0});
        // A second of striding 60 straight ahead.
        Clip stride;
        stride.name = "STRIDE";
        // A single default key: the stride goes straight and does not turn the entity.
        stride.keys.rotations = {RotationTrack{0, {RotationKey{}}, {}, {}}};
        // From 0 to 60 along z over 60 frames, so one update of 1.0 is worth one unit. The root
        // motion test counts on this rate.
        stride.keys.translations = {TranslationTrack{0, {TranslationKey{0, 0, 0, 0}, TranslationKey{0, 0, 60, 60}}}};
        animwriter::Event motion;
        motion.id = 3;
        // The same 60 as in the last translation key, stored as float bits in the third data word.
        // Change both when the stride length changes.
        motion.data[2] = BitsEntityAnimation(60.0f);
        stride.events.push_back(motion);
        bank.entries.push_back(Entry{stride, 0});
        const Bytes bytes = WriteBank(bank);
        ASSERT_TRUE(AnimBanksSetup(1, 8192, nullptr));
        GodMemoryStream in(bytes.data(), bytes.size());
        ASSERT_TRUE(AnimBankParseIntoSlot(&in, AnimBankRequest{0, GodID{1, 1}, "test"}));
        // Assigned, not or-ed: whatever flags the parse left in the slot are replaced.
        AnimBankSlotAt(0)->flags = kAnimBankSlotActive;
    }
    // The entity lets go of the model and the animation object before the object is released, so
    // it does not hold a dangling pointer when the base class tears the rest down.
    void TearDown() override {
        self->m_renderClump.Set(nullptr);
        self->m_anim = nullptr;
        AnimObjectRelease(handle);
        SetEntityAnimServices(EntityAnimServices{});
        LevelSurfaceTableFree();
        AnimTest::TearDown();
    }
    // Fires an animation event directly, without playing a clip. The four words become the event
    // data, and the fixed key 0x77 is what turns up as "done 77" in the recording. The event goes
    // to the fixture's entity unless another is given.
    int Event(int id, std::uint32_t d0 = 0, std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 0,
              GameEntity* on = nullptr) {
        const std::uint32_t data[4] = {d0, d1, d2, d3};
        return (on ? on : self)->OnAnimationEvent(id, data, 0x77);
    }
    // The interpolator in the model's own hierarchy; its rootOnly flag shows whether the last
    // update posed the whole skeleton or just the root.
    AnimInterpolator* HierarchyInterpolator() {
        return static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(Hierarchy(model)));
    }

    TestEntity* self = nullptr;
    RpClump* model = nullptr;
    AnimObjectHandle handle = 0;
};

TEST_F(EntityAnimationTest, PlayAnimFindsPushesAndKeepsALockedPerformance) {
    TestEntity* bare = TestEntity::Create();
    EXPECT_EQ(bare->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.2f, 1.0f, 1.0f), 0) << "no animation object";
    EXPECT_EQ(self->PlayAnim(AnimKey("MISSING"), 0, 0, 0, 0.2f, 1.0f, 1.0f), 0);
    AnimObject* anim = self->m_anim;
    EXPECT_EQ(self->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.2f, 1.0f, 1.0f), 1);
    EXPECT_EQ(self->PlayAnim(AnimKey("WAVE"), 0, 0, 0, 0.2f, 0.5f, 1.0f), 1);
    EXPECT_EQ(anim->LayerCount(), 1) << "the second play of the frame joins the new layer";
    // The current key stays with the first play. WAVE came later in the same layer, but with 0.5
    // where IDLE passed 1.0.
    EXPECT_EQ(self->GetCurrentAnimKey(), AnimKey("IDLE"));
    // This update is what separates the layers: before it a play joins the newest layer, after it
    // the next play opens a second one.
    self->UpdateAnimation(1.0f);
    // The fourth argument is 1 here and nowhere else in this test; it is what locks the
    // performance.
    EXPECT_EQ(self->PlayAnim(AnimKey("SIT"), 0, 0, 1, 0.2f, 1.0f, 1.0f), 1);
    EXPECT_EQ(anim->LayerCount(), 2) << "the newest layer is no longer new";
    EXPECT_TRUE(self->Flag2(eFlag2LockedAnim));

    // The refused play below still returns 1, so its result cannot show that nothing started. The
    // counts taken before and after do.
    const int playing = anim->CountPlaying();
    EXPECT_EQ(self->PlayAnim(AnimKey("IDLE"), 0, 1, 0, 0.2f, 1.0f, 1.0f), 1) << "a locked performance stays";
    EXPECT_EQ(anim->CountPlaying(), playing);
    EXPECT_EQ(anim->LayerCount(), 2);

    // The recorded 1 is the lock as it was when the performance ended, though the flag is already
    // clear when the event returns. Only with the lock gone can the plays below start.
    Event(eEntityEventPerformanceDone);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "done 77 1");
    EXPECT_FALSE(self->Flag2(eFlag2LockedAnim));

    // Four slots: the fifth play of a layer finds none.
    EXPECT_EQ(self->PlayAnim(AnimKey("IDLE"), 0, 1, 0, 0.0f, 1.0f, 1.0f), 1);
    self->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.0f, 1.0f, 1.0f);
    self->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(self->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(Event(eEntityEventPerformanceDone, 0, 0, 0, 0, bare), 0) << "nothing without an animation object";
    GameEntity::DestroyNow(bare);
}

TEST_F(EntityAnimationTest, UpdateAnimationAdvancesBothObjectsRootOnlyUnlessScanned) {
    const AnimObjectHandle second = AnimObjectCreate(0);
    // Shares the hierarchy with the first object and is given no clip directly, yet its clock has
    // to advance by the same amount.
    self->m_anim2 = AnimObjectFromHandle(second);
    self->m_anim2->AttachHierarchy(Hierarchy(model));
    self->PlayAnim(AnimKey("IDLE"), 0, 0, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(self->UpdateAnimation(1.0f), 0);
    EXPECT_EQ(self->m_anim->Clock(), 1666u) << "one raw frame in ticks";
    EXPECT_EQ(self->m_anim2->Clock(), 1666u);
    EXPECT_TRUE(HierarchyInterpolator()->rootOnly) << "an entity nobody scanned";
    self->SetState(eEntityScanned);
    self->UpdateAnimation(1.0f);
    EXPECT_FALSE(HierarchyInterpolator()->rootOnly);
    self->ClearState(eEntityScanned);
    self->m_isPlayer = true;
    self->UpdateAnimation(1.0f);
    EXPECT_FALSE(HierarchyInterpolator()->rootOnly) << "players are always posed in full";
    self->m_isPlayer = false;

    // A short step with m_limited set makes the update return 1 instead of 0, and the displacement
    // stored beforehand must survive it.
    self->m_move.m_limited = 1;
    self->m_move.m_extraDisplacement = RwV3d{1, 2, 3};
    EXPECT_EQ(self->UpdateAnimation(0.05f), 1);
    EXPECT_EQ(self->m_move.m_extraDisplacement.z, 3.0f);
    // Detached before the release; the fixture's teardown knows nothing of this second object.
    self->m_anim2 = nullptr;
    AnimObjectRelease(second);
}

// On a skeleton with the root-motion node the root's motion moves the
// entity: the move goes into its displacement, in its own axes, for its
// move to make; the root's turn turns its frame, a turn given meanwhile
// stays, and the object's "no root step" flag takes nothing.
TEST_F(EntityAnimationTest, TheRootNodesMotionBecomesTheEntitysMoveInItsOwnAxes) {
    TestEntity::Options o;
    o.withFrame = true;
    o.position = RwV3d{100, 0, 0};
    TestEntity* walker = TestEntity::Create(o);
    ASSERT_NE(walker, nullptr);
    // The fixture's own model is a plain chain, so this test needs a body built with the
    // root-motion node.
    RpClump* body = Model(ChainModel(1, {kAnimRootMotionNodeId}));
    AnimBindClumpHierarchy(body, nullptr);
    walker->m_renderClump.Set(body);
    const AnimObjectHandle h = AnimObjectCreate(0);
    walker->m_anim = AnimObjectFromHandle(h);
    walker->m_anim->AttachHierarchy(Hierarchy(body));
    walker->m_anim->SetOwner(walker);
    // Facing east tells the two axis systems apart: a stride ahead is x in the world but z in the
    // entity's own axes. The sums below must therefore be 30 in z and 0 in x.
    const RwV3d east{1, 0, 0};
    walker->SetFacing(&east);
    auto forward = [&] { return *walker->GetForward(); };

    ASSERT_EQ(walker->PlayAnim(AnimKey("STRIDE"), 0, 1, 0, 0.0f, 1.0f, 1.0f), 1);
    RwV3d moved{0, 0, 0};
    for (int i = 0; i < 30; ++i) {
        // Cleared before each update so that the loop adds up separate steps: 30 updates of one
        // unit make 30.
        walker->m_move.m_extraDisplacement = RwV3d{0, 0, 0};
        walker->UpdateAnimation(1.0f);
        RwV3dAdd(&moved, &moved, &walker->m_move.m_extraDisplacement);
    }
    EXPECT_NEAR(moved.z, 30.0f, 0.1f) << "half a second: 30 ahead in its own axes";
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    EXPECT_NEAR(walker->GetPosition()->x, 100.0f, 1e-3f) << "its own move moves it, not the animation";
    EXPECT_NEAR(forward().x, 1.0f, 1e-4f);

    // A script turns it; the striding keeps the new facing.
    const RwV3d south{0, 0, -1};
    walker->SetFacing(&south);
    walker->m_move.m_extraDisplacement = RwV3d{0, 0, 0};
    walker->UpdateAnimation(1.0f);
    EXPECT_NEAR(forward().z, -1.0f, 1e-4f);
    // One update of the stride, 60 units over 60 frames, again along the entity's own z although
    // it now faces another way.
    EXPECT_NEAR(walker->m_move.m_extraDisplacement.z, 1.0f, 0.05f);

    // The quarter turn of a turning clip turns the frame; with the flag set
    // nothing is taken.
    ASSERT_EQ(walker->PlayAnim(AnimKey("IDLE"), 0, 1, 0, 0.0f, 1.0f, 1.0f), 1);
    for (int i = 0; i < 60; ++i) walker->UpdateAnimation(1.0f);
    // The absolute value accepts a turn to either side: from (0, 0, -1) a quarter turn ends at x =
    // 1 or x = -1.
    EXPECT_NEAR(std::fabs(forward().x), 1.0f, 0.02f) << "a quarter turn from south";
    // Bit 0 is the "no root step" flag. The comparison after the five updates is exact, since not
    // even a small step may get through.
    walker->m_anim->m_flags |= 1;
    walker->PlayAnim(AnimKey("STRIDE"), 0, 1, 0, 0.0f, 1.0f, 1.0f);
    walker->m_move.m_extraDisplacement = RwV3d{0, 0, 0};
    for (int i = 0; i < 5; ++i) walker->UpdateAnimation(1.0f);
    EXPECT_EQ(walker->m_move.m_extraDisplacement.z, 0.0f);

    // The same order as in TearDown, which covers only the fixture's own entity.
    walker->m_renderClump.Set(nullptr);
    walker->m_anim = nullptr;
    AnimObjectRelease(h);
    GameEntity::DestroyNow(walker);
}

TEST_F(EntityAnimationTest, SoundsChooseTheirSurfaceRowOnlyInsideTheTable) {
    ASSERT_TRUE(LevelSurfaceTableMake(3, 3));
    // Rows 0 and 2 hold different values, so the key in an "indexed" line tells which row was
    // read.
    LevelSurfaceRow(0)->value2 = 0x100;
    LevelSurfaceRow(2)->value2 = 0x102;
    Event(eEntityEventSound, 0xA1, 0, 0);
    self->m_surfaceIndex = 2;
    Event(eEntityEventSound, 0xA2, 0, 1);
    // With no surface index and sound debugging on, the global warning sound comes first. The
    // event then falls back to row 0, stores that index in the entity and plays with key 0x100.
    self->m_surfaceIndex = -1;
    g_debug = true;
    Event(eEntityEventSound, 0xA3, 0, 1);
    EXPECT_EQ(self->m_surfaceIndex, 0);
    self->m_surfaceId = 9;  // outside the table
    Event(eEntityEventSound, 0xA4, 0, 0x10);
    self->m_surfaceId = -1;
    // Flag 0x10 goes by m_surfaceId instead of m_surfaceIndex. Both 9 and -1 lie outside the
    // table, so neither event plays anything, even though m_surfaceIndex is a valid 0 by now; the
    // expected list ends with a3.
    Event(eEntityEventSound, 0xA5, 0, 0x10);
    const std::vector<std::string> want = {"sound a1", "indexed a2 102", "global 9fafd39b", "indexed a3 100"};
    EXPECT_EQ(g_calls, want);
}

TEST_F(EntityAnimationTest, ParticlesAtOffsetsPointsAndAttachPoints) {
    RwV3d turn{0, 1, 0};
    // The turn replaces the matrix, so it has to come before the move. It takes the entity's
    // forward axis from z to x, and the move is then added in world axes: an offset of 5 ahead
    // lands at x = 10 + 5 = 15.
    RwFrameRotate(self->GetRootFrame(), &turn, 90.0f, rwCOMBINEREPLACE);
    RwV3d to{10, 0, 0};
    RwFrameTranslate(self->GetRootFrame(), &to, rwCOMBINEPOSTCONCAT);
    // The model's frame is moved but not turned, so the attach point's offset still shows as z =
    // 1.
    RwFrameTranslate(RpClumpGetFrame(model), &to, rwCOMBINEPOSTCONCAT);
    Event(eEntityEventParticlesAtOffset, BitsEntityAnimation(0), BitsEntityAnimation(0), BitsEntityAnimation(5), 3);
    Event(eEntityEventParticlesAtPoint, BitsEntityAnimation(1), BitsEntityAnimation(2), BitsEntityAnimation(3), 4);
    Event(eEntityEventParticlesAtAttachPoint, FourCC("FIRE"), 1, 0, 6);
    Event(eEntityEventParticlesAtAttachPoint, FourCC("NONE"), 1, 0, 7);
    // "NONE" leaves no line at all: a missing attach point neither spawns nor follows. The tag
    // 46495245 is "FIRE" in ASCII, first letter in the highest byte.
    const std::vector<std::string> want = {"spawn 3", "spawn 4", "spawn 6", "follow 46495245"};
    EXPECT_EQ(g_calls, want);
    ASSERT_EQ(g_spawned.size(), 3u);
    EXPECT_NEAR(g_spawned[0].pos.x, 15.0f, 1e-4f) << "five along the entity's own forward axis";
    EXPECT_NEAR(g_spawned[0].pos.z, 0.0f, 1e-4f);
    EXPECT_EQ(g_spawned[1].pos.y, 2.0f);
    EXPECT_NEAR(g_spawned[2].pos.y, 20.0f, 1e-4f) << "node 2 of the model";
    EXPECT_NEAR(g_spawned[2].pos.z, 1.0f, 1e-4f);

    RwMatrix m;
    RwMatrixSetIdentity(&m);
    // The result tells whether the entity still exists, not whether the point was found: a missing
    // point also gives 1, and only the handle that leads to no entity gives 0.
    EXPECT_EQ(ParticleFollowAttachPoint(self->GetHandle(), FourCC("FIRE"), &m), 1);
    EXPECT_NEAR(m.pos.y, 20.0f, 1e-4f);
    m.pos = RwV3d{0, 0, 0};
    EXPECT_EQ(ParticleFollowAttachPoint(self->GetHandle(), FourCC("NONE"), &m), 1);
    EXPECT_EQ(m.pos.y, 0.0f) << "a point that is not there leaves the matrix";
    EXPECT_EQ(ParticleFollowAttachPoint(0x12345, FourCC("FIRE"), &m), 0);
}

// In the first event the low half of the third word is the integer 7 and the high half is 0x0200 =
// 512, so the float is 512 / 256 = 2.0. The type nibbles start at bit 16 of the fourth word; the 0
// after 1 and 2 adds no argument, which leaves two although the message declares three.
TEST_F(EntityAnimationTest, ScriptMessagesCarryTypedArguments) {
    // Type nibbles 1, 2, 0: an integer and a float of value / 256.
    Event(eEntityEventMessageToTrigger, 1, 2, 0x0200'0007, 0x0021'0000);
    Event(eEntityEventMessageToTrigger, 0xDEAD, 2, 0, 0x1110'0000);
    ASSERT_EQ(g_calls.size(), 1u) << "index -1 posts nothing";
    EXPECT_EQ(g_calls[0], "post 5 to trigger");
    ASSERT_EQ(g_args[0].size(), 2u);
    EXPECT_EQ(g_args[0][0], 7u);
    EXPECT_EQ(g_args[0][1], BitsEntityAnimation(2.0f));

    GodAssetPoolsInit();
    const GodID named{0x44, 1};
    auto* object = static_cast<GodNamedObject*>(GodAssetCreate(named, GodNamedObject::kType));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(GodAssetRegister(object));
    object->flags = GodNamedObject::kEntity;
    TestEntity* other = TestEntity::Create();
    // The event names the asset, and the asset leads to the entity through this handle. An id that
    // was never registered and a handle of 0 break that chain at different places.
    object->target = other->GetHandle();
    Event(eEntityEventMessageToEntity, 1, 2, named.first, named.second);
    Event(eEntityEventMessageToEntity, 1, 2, 0x55, 0x55);
    object->target = 0;
    Event(eEntityEventMessageToEntity, 1, 2, named.first, named.second);
    // Shut down before the checks, because a failing ASSERT leaves the test at once and would skip
    // it.
    GodAssetPoolsShutdown();
    ASSERT_EQ(g_calls.size(), 2u) << "a missing asset or a stale handle posts nothing";
    EXPECT_EQ(g_calls[1], "post 5 to entity");
    EXPECT_EQ(g_args[1], std::vector<std::uint32_t>(3, 0)) << "zeros, as many as the message takes";
}

// The entity stands at the origin. For type 0 the distances are 200, 200 and 290, and of the two
// that tie the one met first in the list wins; the one at 100 is nearer but has type 1.
TEST_F(EntityAnimationTest, PlayActionGoesToTheNearestAnimatedObjectOfItsType) {
    auto place = [&](RwV3d at, int type) {
        TestEntity::Options o;
        o.withFrame = true;
        o.position = at;
        TestEntity* e = TestEntity::Create(o);
        g_types.emplace_back(e, type);
        return e;
    };
    place({250, 0, 0}, 1);
    place({0, 0, -200}, 0);  // as near, but further down the list (lists take new entities at their head)
    TestEntity* first = place({0, 0, 200}, 0);
    place({100, 0, 0}, 1);
    place({290, 0, 0}, 0);
    Event(eEntityEventPlayActionType0);
    ASSERT_EQ(Posted().size(), 1u);
    // Actions go out by name through the entity services, so they appear in Posted() and not in
    // g_calls.
    EXPECT_EQ(Posted()[0].name, "PlayAction");
    EXPECT_EQ(Posted()[0].target, first->GetAIObject());
    EXPECT_EQ(Posted()[0].args, std::vector<std::uint32_t>{0});
    Event(eEntityEventPlayActionType1);
    EXPECT_EQ(Posted().size(), 2u);
    // The earlier entities still exist but now answer -1, which leaves the one at 301 as the only
    // candidate, just out of range.
    g_types.clear();
    place({301, 0, 0}, 0);
    Event(eEntityEventPlayActionType0);
    EXPECT_EQ(Posted().size(), 2u) << "nothing within 300 units";
}

TEST_F(EntityAnimationTest, PropsStayInsideTheirTwoSlots) {
    TestEntity* prop = TestEntity::Create(TestEntity::Options{976, 0, 0, nullptr, 0x100, eListAnimatedBG, true});
    // The third word is the value to keep and the fourth the prop slot. For slot 2 the pick-up
    // service is not even asked, so the call count stays at 1.
    Event(eEntityEventPropPickUp, 0, 0, 42, 1);
    EXPECT_EQ(self->GetAttachedProp(1), self) << "the flag objectives' answer";
    EXPECT_EQ(self->m_propValues[1], 42);
    Event(eEntityEventPropPickUp, 0, 0, 43, 2);
    EXPECT_EQ(g_calls.size(), 1u) << "prop 2 does not exist";

    self->SetAttachedProp(prop, 0);
    // Cleared first, so that any of these states seen later must have been set by the drop.
    prop->ClearState(eEntityGravity | eEntityWorldCollision | eEntityCollision);
    // The fourth word packs two bytes: the prop slot in the lowest and g in the next. 0x0100 is
    // slot 0 with g = 1, and 0x0105 is slot 5 with g = 1.
    Event(eEntityEventPropDrop, 0, 0, 0, 0x0000);  // prop 0, g = 0
    EXPECT_EQ(self->GetAttachedProp(0), nullptr);
    EXPECT_EQ(prop->m_isAttachedProp, 0);
    EXPECT_FALSE(prop->HasState(eEntityGravity)) << "g = 0 leaves gravity and collision off";
    self->SetAttachedProp(prop, 0);
    Event(eEntityEventPropDrop, 0, 0, 0, 0x0100);
    EXPECT_TRUE(prop->HasState(eEntityGravity | eEntityCollision | eEntityWorldCollision));
    // A drop resets the slot's value to -1.
    EXPECT_EQ(self->m_propValues[0], -1);
    Event(eEntityEventPropDrop, 0, 0, 0, 0x0105);
    EXPECT_EQ(self->m_propValues[1], 42) << "prop 5 does not exist";

    Event(eEntityEventCollidable, 0);
    EXPECT_FALSE(self->HasState(eEntityCollision));
    Event(eEntityEventCollidable, 1);
    EXPECT_TRUE(self->HasState(eEntityCollision | eEntityWorldCollision));
    EXPECT_EQ(Event(12345), 0);
}

TEST_F(EntityAnimationTest, TheMeleeStrikeHitsTheNearestHostileInFront) {
    // RwBBox takes its upper corner first.
    const RwBBox box{{1000, 1000, 1000}, {-1000, -1000, -1000}};
    RpWorld* world = RpWorldCreate(&box);
    ASSERT_NE(world, nullptr);
    // The world is hooked into section slot 0 by hand, so it must be unhooked again before it is
    // destroyed.
    SectionSlot& slot = GetSectionSlot(0);
    slot.loaded = 1;
    slot.opaque = world;
    // The low bits give the side: the striker is on side 1 and hostile targets are on side 2. The
    // whole word, 0x21, comes back as shooterTeam in the hit record.
    self->SetKindWord(0x20 | 1);
    // Targets are built in place in this raw storage, so nothing destroys them automatically, and
    // each element must be free again before make() reuses it.
    alignas(16) unsigned char memory[2][sizeof(Target)];
    std::vector<Target*> targets;
    std::vector<RpClump*> clumps;
    // Builds a target of the given side together with a box clump in the world. The clump stands
    // for the target's body; the two are linked only by the owner handle written into the atomics.
    auto make = [&](int i, RwV3d at, int side, float half) {
        Target* t = new (memory[i]) Target();
        t->SetKindWord(0x20 | static_cast<std::uint32_t>(side));
        t->SetState(eEntityCollision);
        rwwriter::ClumpDesc desc;
        desc.frames[0].pos = at;
        desc.geometries.push_back(rwwriter::BoxGeometry(half));
        desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
        RpClump* c = ReadClump(desc);
        RpClumpForAllAtomics(
            c,
            [](RpAtomic* a, void* owner) {
                // The handle is passed by address and copied into each atomic, which lets a strike
                // get from geometry in the world back to the entity.
                AtomicGameData(a)->m_owner = *static_cast<EntityHandle*>(owner);
                return a;
            },
            &t->m_handle);
        RpWorldAddClump(world, c);
        targets.push_back(t);
        clumps.push_back(c);
    };
    make(0, RwV3d{0, 0, 60}, 2, 5.0f);    // in front, hostile
    make(1, RwV3d{0, 0, -40}, 2, 5.0f);   // nearer, behind
    // The target behind is at 40 and the one in front at 60, so choosing by distance alone would
    // hit the wrong one.
    EXPECT_EQ(self->MeleeStrike(), 1);
    ASSERT_EQ(targets[0]->hits.size(), 1u);
    EXPECT_TRUE(targets[1]->hits.empty()) << "outside the cone";
    const HitRecord& hit = targets[0]->hits[0];
    EXPECT_EQ(hit.flags, 0x201u);
    EXPECT_EQ(hit.melee, 1);
    EXPECT_EQ(hit.shooter, self);
    EXPECT_EQ(hit.shooterTeam, 0x21u);
    EXPECT_EQ(g_calls.back(), "sound 57");

    // Standing inside the target's bounds (r over d beyond 1) still strikes.
    for (RpClump* c : clumps) {
        RpWorldRemoveClump(world, c);
        RpClumpDestroy(c);
    }
    clumps.clear();
    for (Target* t : targets) {
        // Read before the destructor runs, since the member may not be touched afterwards; the
        // handle slot is freed last.
        const EntityHandle h = t->m_handle;
        t->~Target();
        EntityHandleTableSlotFree(h);
    }
    targets.clear();
    // A box of half size 50 at distance 3: its bounds reach far past the striker, and the ratio is
    // at least 50 / 3, or about 16.
    make(0, RwV3d{0, 0, 3}, 2, 50.0f);
    make(1, RwV3d{0, 0, 10}, 1, 5.0f);  // the striker's own side
    EXPECT_EQ(self->MeleeStrike(), 1);
    EXPECT_EQ(targets[0]->hits.size(), 1u);
    EXPECT_TRUE(targets[1]->hits.empty());

    for (RpClump* c : clumps) {
        RpWorldRemoveClump(world, c);
        RpClumpDestroy(c);
    }
    for (Target* t : targets) {
        const EntityHandle h = t->m_handle;
        t->~Target();
        EntityHandleTableSlotFree(h);
    }
    // The slot gives up the world before it is destroyed, so no section refers to freed memory
    // when the base class tears down.
    slot.loaded = 0;
    slot.opaque = nullptr;
    RpWorldDestroy(world);
}

}  // namespace
