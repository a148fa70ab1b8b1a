/*
 * Plays small hand-built clips on an AnimObject attached to a three-node model and checks layers,
 * blending, handles, events, root motion and bone matrices. The path is to push a layer, play a
 * clip from the fixture's bank and call Update, which advances time and leaves a pose; tests read
 * that pose through the hierarchy's interpolator, or call Apply and look at the bones or frames.
 * RootStepTest builds on the same fixture to see how the clump's own frame turns. The delivery
 * list, the layer queue settings and the root step switch are shared by all objects, so the code
 * resets them around the tests that use them.
 */
#include "anim_fixture.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace animwriter;

// Event data are 32-bit words, so the float's bit pattern is copied; a plain conversion would
// store the integer 64 for 64.0f.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A clip of two nodes holding one turn about z (a fraction of a half turn).
animwriter::Clip Holding(const std::string& name, float turn, float seconds = 1.0f) {
    animwriter::Clip c;
    c.name = name;
    c.duration = seconds;
    c.keys.nodeCount = 2;
    // A quaternion holds half the angle. For turn 0.5 the angle is a quarter turn, half is pi / 4,
    // and z and w are both about 0.707. With a single key the pose stays the same however long the
    // clip has played.
    const float half = turn * 3.14159265f * 0.5f;
    c.keys.rotations.push_back(RotationTrack{0, {RotationKey{0, 0, std::sin(half), std::cos(half), 0}}, {}, {}});
    return c;
}

struct Delivery {
    std::int32_t id;
    std::uint32_t key;
    const char* listener;
};
// Filled by both listeners in the order they are called. Tests clear it between updates, so that
// each check sees only the deliveries of the update just made.
std::vector<Delivery> g_deliveries;

void AnyListener(std::int32_t id, const std::uint32_t*, GameEntity*, AnimPlaySlot* slot, AnimObject*) {
    g_deliveries.push_back({id, slot ? slot->key : 0, "any"});
}
void PickUpListener(std::int32_t id, const std::uint32_t*, GameEntity*, AnimPlaySlot* slot, AnimObject*) {
    g_deliveries.push_back({id, slot ? slot->key : 0, "2200"});
}

class AnimObjectTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        g_deliveries.clear();
        // Index 1 gets id 100, the node that root motion and the root step look for. The default
        // translations are three floats per node, so node 1 sits 10 up from its parent.
        animwriter::ModelContainer m = ChainModel(3, {1, 100, 7});
        m.defaultTranslations = std::vector<float>{0, 0, 0, 0, 10, 0, 0, 20, 0};
        model = Model(m);
        ASSERT_NE(model, nullptr);
        AnimBindClumpHierarchy(model, nullptr);
        handle = AnimObjectCreate(2);
        object = AnimObjectFromHandle(handle);
        ASSERT_NE(object, nullptr);
        object->AttachHierarchy(Hierarchy(model));
        object->SetOwner(entityA);

        // Ticks 0, 12 and 24 are spaced so that an update of no time reaches only the first event,
        // and a following one of 0.15 s only the second.
        animwriter::Clip events = Holding("EVENTS", 0.0f);
        for (auto [id, tick] : {std::pair<int, int>{10, 0}, {2200, 12}, {11, 24}}) {
            Event e;
            e.id = static_cast<std::uint16_t>(id);
            e.tick = static_cast<std::int16_t>(tick);
            events.events.push_back(e);
        }
        animwriter::Clip walk;
        walk.name = "WALK";
        walk.keys.nodeCount = 2;
        walk.keys.rotations = {RotationTrack{0, {RotationKey{}}, {}, {}}, RotationTrack{1, {RotationKey{}}, {}, {}}};
        walk.keys.translations = {TranslationTrack{1, {TranslationKey{0, 0, 0, 0}, TranslationKey{0, 0, 64, 60}}}};
        // The event carries 64 as float bits in data[2], the same distance that the z track covers
        // between its two keys.
        Event motion;
        motion.id = 3;
        motion.data[2] = Bits(64.0f);
        walk.events.push_back(motion);
        Bank b;
        for (const animwriter::Clip& c : {Holding("STILL", 0.0f), Holding("TURNED", 0.5f), events, walk})
            b.entries.push_back(Entry{c, 0});
        bank = HeapBank(b);
        ASSERT_NE(bank, nullptr);
    }
    void TearDown() override {
        AnimObjectRelease(handle);
        AnimTest::TearDown();
    }

    // Finds the clip and its events by name and plays them from the start at normal speed. The
    // check is an EXPECT because gtest's fatal assertions need a function that returns void. The
    // low byte of the returned handle is the slot number.
    PlayHandle Play(const std::string& name, float weight = 1.0f, int mirrored = 0, AnimObject* on = nullptr) {
        const AnimClip* clip = nullptr;
        const AnimEventList* events = nullptr;
        EXPECT_TRUE(AnimBankFind(bank, AnimKey(name), &clip, &events)) << name;
        return (on ? on : object)->Play(clip, AnimKey(name), mirrored, events, 0.0f, weight, 1.0f);
    }
    // Goes through the model's hierarchy and not through an AnimObject, so when two objects are
    // attached to the same hierarchy it shows what the latest Update wrote.
    AnimPose& Pose() { return *static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(Hierarchy(model)))->pose; }
    // The inverse of Holding: gives the turn about z as a fraction of a half turn, so a pose of
    // TURNED alone reads 0.5. Only the ratio of z to w counts, so the quaternion need not have
    // unit length.
    static float Turn(const Quat& q) { return 2.0f * std::atan2(q.z, q.w) / 3.14159265f; }

    RpClump* model = nullptr;
    AnimObjectHandle handle = 0;
    AnimObject* object = nullptr;
    const AnimBank* bank = nullptr;
};

TEST_F(AnimObjectTest, PlaysBetweenUpdatesShareTheNewLayerAndTheFirstIsPrimary) {
    object->PushLayer(0.2f);
    const PlayHandle a = Play("STILL");
    const PlayHandle b = Play("TURNED");
    EXPECT_EQ(object->LayerCount(), 1);
    EXPECT_EQ(object->Slot(a & 0xFF).layer, object->Slot(b & 0xFF).layer);
    EXPECT_TRUE(object->Slot(a & 0xFF).flags & eAnimPlayPrimary);
    EXPECT_FALSE(object->Slot(b & 0xFF).flags & eAnimPlayPrimary);
    // The mask keeps the top bit and the slot byte, here slot 0, and leaves out the bits between
    // them, where the serial is.
    EXPECT_EQ(static_cast<std::uint32_t>(a) & 0x800000FFu, 0x80000000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(object->GetNewestLayerKey(), AnimKey("STILL"));
    // Passing 0 asks for the layer's first play, and passing a handle asks for the one after it. A
    // layer that does not exist gives kNoPlayHandle.
    EXPECT_EQ(object->GetLayerPlayHandle(0, 0), a);
    EXPECT_EQ(object->GetLayerPlayHandle(0, a), b);
    EXPECT_EQ(object->GetLayerPlayHandle(1, 0), kNoPlayHandle);
    EXPECT_FLOAT_EQ(object->GetPrimaryDuration(), 1.0f);
    EXPECT_EQ(object->CountPlaying(), 2);

    // The second slot blends in by its weight.
    object->SetWeight(b, 0.5f);
    ASSERT_TRUE(object->Update(nullptr, 0, 1.0f / 60));
    EXPECT_NEAR(Turn(Pose().Rotation(0)), 0.25f, 0.01f);
    EXPECT_EQ(object->Apply(0), 1);
    EXPECT_EQ(object->Apply(0), 0) << "nothing new to write";
}

TEST_F(AnimObjectTest, APlayBeforeAnyLayerGetsALayerOfItsOwn) {
    ASSERT_EQ(object->LayerCount(), 0);
    const PlayHandle h = Play("TURNED");
    EXPECT_EQ(object->LayerCount(), 1);
    EXPECT_EQ(object->Slot(h & 0xFF).layer, object->NewestLayer());
    ASSERT_TRUE(object->Update(nullptr, 0, 1.0f / 60));
    EXPECT_NEAR(Turn(Pose().Rotation(0)), 0.5f, 0.01f);
}

TEST_F(AnimObjectTest, LayersBlendInOverTheirTimeAndThenReplaceThoseBelow) {
    object->PushLayer(0.0f);
    Play("STILL");
    object->Update(nullptr, 0, 1.0f / 60);
    // Layer times count 100000 to the second, in whole numbers: 0.5 s is 50000 and a frame of 1/60
    // s is 1666. After 30 frames the layer is 49980 old and still blending; the next frame takes
    // it past 50000.
    object->PushLayer(0.5f);
    Play("TURNED");
    ASSERT_TRUE(object->Update(nullptr, 0, 1.0f / 60));
    EXPECT_EQ(object->LayerCount(), 2);
    // After one frame the new layer's factor is 1666 / 50000.
    const float f = 1666.0f / 50000.0f;
    const float s = std::sin(3.14159265f * 0.25f), c = std::cos(3.14159265f * 0.25f);
    // The expected value is a straight mix of the identity and the turned quaternion, without
    // normalising. It gives a turn of about 0.0151, while a spherical blend would give 0.0167, so
    // the tolerance of 1e-4 tells the two apart.
    const float z = f * s, w = 1.0f - f + f * c;
    EXPECT_NEAR(Turn(Pose().Rotation(0)), Turn(Quat{0, 0, z, w}), 1e-4f);
    // Starts at 2 because the update above was the first frame of this layer.
    for (int frame = 2; frame <= 30; ++frame) object->Update(nullptr, 0, 1.0f / 60);
    EXPECT_EQ(object->LayerCount(), 2) << "49980 ticks old";
    object->Update(nullptr, 0, 1.0f / 60);
    EXPECT_EQ(object->LayerCount(), 1) << "51646 ticks: the older layer is gone";
    EXPECT_EQ(object->CountPlaying(), 1);

    // Blend 0: everything below goes at the next update.
    object->PushLayer(0.0f);
    Play("STILL");
    object->Update(nullptr, 0, 1.0f / 60);
    EXPECT_EQ(object->LayerCount(), 1);
    EXPECT_NEAR(Turn(Pose().Rotation(0)), 0.0f, 1e-4f);
}

TEST_F(AnimObjectTest, TheThirteenthLayerFreesTheOldestAndWeightZeroContributesNothing) {
    std::vector<PlayHandle> plays;
    for (int i = 0; i < kAnimLayerCount; ++i) {
        object->PushLayer(1.0f);
        plays.push_back(Play("STILL"));
    }
    // Read before the push: the ring is full, so the head is both the oldest layer and the entry
    // that the next push takes over.
    const int oldest = object->LayerHead();
    object->PushLayer(1.0f);
    EXPECT_EQ(object->LayerCount(), kAnimLayerCount);
    EXPECT_EQ(object->NewestLayer(), oldest) << "its ring entry is reused";
    // A play ends together with its layer. Its slot then has layer -1, and the old handle has
    // nothing left to stop.
    EXPECT_EQ(object->Slot(plays[0] & 0xFF).layer, -1);
    EXPECT_FALSE(object->Stop(plays[0]));
    // The newest layer has no play yet, so there is one play fewer than there are layers.
    EXPECT_EQ(object->CountPlaying(), kAnimLayerCount - 1);

    const AnimObjectHandle lone = AnimObjectCreate(0);
    AnimObject* other = AnimObjectFromHandle(lone);
    other->AttachHierarchy(Hierarchy(model));
    other->PushLayer(0.0f);
    Play("TURNED", 0.0f, 0, other);
    EXPECT_FALSE(other->Update(nullptr, 0, 1.0f / 60)) << "a layer whose only slot has weight 0 has no pose";
    AnimObjectRelease(lone);
}

// The campaign's queue of 4 refuses a fifth push and keeps the four; with
// no layer queued there is no newest one.
TEST_F(AnimObjectTest, AFullQueueOfFourRefusesAPush) {
    // The queue setting is static and applies to all objects. The destructor puts it back however
    // the test ends; otherwise later tests would run with a queue of four.
    struct Restore {
        ~Restore() { AnimObject::SetLayerQueue(kAnimLayerCount, false, true); }
    } restore;
    AnimObject::SetLayerQueue(4, true, false);
    EXPECT_EQ(object->NewestLayer(), -1);
    std::vector<PlayHandle> plays;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(object->PushLayer(1.0f));
        plays.push_back(Play("STILL"));
    }
    const int head = object->LayerHead();
    const int newest = object->NewestLayer();
    // The newest layer lies count - 1 entries after the head, wrapping at the queue's size: with
    // head 2 it would be (2 + 3) % 4 = 1.
    EXPECT_EQ(newest, (head + 3) % 4);
    const std::uint32_t newestStart = object->Layer(newest).start;
    EXPECT_FALSE(object->PushLayer(0.5f));
    EXPECT_EQ(object->LayerCount(), 4);
    EXPECT_EQ(object->LayerHead(), head);
    EXPECT_EQ(object->NewestLayer(), newest);
    EXPECT_EQ(object->Layer(newest).start, newestStart);
    // The layer was pushed with 1.0 s, which is 100000; had the refused push written its 0.5 s,
    // this would read 50000.
    EXPECT_EQ(object->Layer(newest).blend, 100000) << "the refused push's blend is not written";
    for (PlayHandle p : plays) EXPECT_NE(object->Slot(p & 0xFF).layer, -1) << "every play goes on";
    EXPECT_EQ(object->CountPlaying(), 4);
}

TEST_F(AnimObjectTest, PlayHandlesOnlyWorkOnTheirOwnSlot) {
    object->PushLayer(0.0f);
    const PlayHandle first = Play("STILL");
    EXPECT_TRUE(object->Stop(first));
    const PlayHandle second = Play("STILL");
    // Both handles name the same slot, so only the serial in the middle bits can tell the ended
    // play from the running one. Without that check, Stop with the old handle would end the new
    // play.
    EXPECT_EQ(first & 0xFF, second & 0xFF) << "the slot is reused";
    EXPECT_FALSE(object->Stop(first)) << "its serial differs";
    EXPECT_FALSE(object->SetWeight(first, 0.5f));
    EXPECT_EQ(object->GetWeight(first), 0.0f);
    EXPECT_FLOAT_EQ(object->GetWeight(second), 1.0f);

    // A slot number beyond the object's slots is no slot of it.
    const AnimObjectHandle small = AnimObjectCreate(0);
    AnimObject* four = AnimObjectFromHandle(small);
    // An object of kind 0 has four slots, 0 to 3. The low byte of 0x80000104 is 4, just past the
    // last slot, and that of 0x800001FF is 255. The two named constants are what failed calls
    // return, so callers may pass them on unchecked.
    for (PlayHandle h : {static_cast<PlayHandle>(0x80000104), static_cast<PlayHandle>(0x800001FF), kNoFreePlaySlot,
                         kNoPlayHandle}) {
        EXPECT_FALSE(four->Stop(h));
        EXPECT_FALSE(four->SetRootMotion(h, 1));
        EXPECT_EQ(four->FindEvent(h, -1, 0.0f), nullptr);
    }
    four->PushLayer(0.0f);
    for (int i = 0; i < 4; ++i) Play("STILL", 1.0f, 0, four);
    EXPECT_EQ(Play("STILL", 1.0f, 0, four), kNoFreePlaySlot);
    AnimObjectRelease(small);
    EXPECT_EQ(AnimObjectFromHandle(small), nullptr);
}

TEST_F(AnimObjectTest, EventsReachTheNewestLayersPrimaryAndPickUpsTwice) {
    ResetAnimListeners();
    // The expectations below rest on this order: an event goes to the first listener in the table
    // that fits, and -1 fits any id. The 2200 events must therefore not show up under "any" as
    // well.
    ASSERT_TRUE(AddAnimListener(2200, PickUpListener));
    ASSERT_TRUE(AddAnimListener(-1, AnyListener));
    object->PushLayer(0.0f);
    Play("EVENTS");
    Play("EVENTS");  // the second slot, not primary
    object->Update(nullptr, 0, 0.0f);
    ASSERT_EQ(g_deliveries.size(), 1u) << "the event at the start time, from the primary only";
    EXPECT_EQ(g_deliveries[0].id, 10);
    EXPECT_STREQ(g_deliveries[0].listener, "any");
    EXPECT_EQ(g_deliveries[0].key, AnimKey("EVENTS"));
    g_deliveries.clear();
    // This passes tick 12 but not tick 24, and event 10 does not come again. Event 2200 is the one
    // that slots other than the primary deliver too.
    object->Update(nullptr, 0, 0.15f);
    int pickUps = 0;
    for (const Delivery& d : g_deliveries) {
        EXPECT_EQ(d.id, 2200);
        EXPECT_STREQ(d.listener, "2200") << "the listener of its id comes first in the table";
        ++pickUps;
    }
    EXPECT_EQ(pickUps, 3) << "twice from the primary, once from the other";

    // On an older layer nothing more is delivered.
    g_deliveries.clear();
    // With a blend of 1 s the EVENTS layer is still there during the next update, which goes past
    // tick 24. Event 11 must stay silent because its layer is no longer the newest.
    object->PushLayer(1.0f);
    Play("STILL");
    object->Update(nullptr, 0, 0.3f);
    EXPECT_TRUE(g_deliveries.empty());
}

TEST_F(AnimObjectTest, AHandlerMayPlayAndPushWhileTheUpdateRuns) {
    // A listener is a plain function pointer, so the lambda cannot capture anything and reaches
    // the object and the clip through statics.
    static AnimObject* target;
    static const AnimClip* clip;
    target = object;
    AnimBankFind(bank, AnimKey("TURNED"), &clip, nullptr);
    ResetAnimListeners();
    AddAnimListener(-1, [](std::int32_t, const std::uint32_t*, GameEntity*, AnimPlaySlot*, AnimObject*) {
        // A full ring: the push drops the layer whose slot fired.
        for (int i = 0; i < kAnimLayerCount; ++i) {
            target->PushLayer(0.0f);
            // Played without an event list, so these plays cannot call the handler again.
            target->Play(clip, 1, 0, nullptr, 0.0f, 1.0f, 1.0f);
        }
    });
    object->PushLayer(0.0f);
    Play("EVENTS");
    object->Update(nullptr, 0, 0.2f);
    EXPECT_EQ(object->LayerCount(), kAnimLayerCount);
    // Only the layers pushed by the handler are left, so this update must build its pose from them
    // and give the full 0.5 of TURNED.
    EXPECT_TRUE(object->Update(nullptr, 0, 0.1f));
    EXPECT_NEAR(Turn(Pose().Rotation(0)), 0.5f, 0.01f);
}

TEST_F(AnimObjectTest, RootMotionIsExtractedOnTheNewestLayerOnly) {
    EXPECT_EQ(RpHAnimIDGetIndex(Hierarchy(model), kAnimRootMotionNodeId), 1);
    object->PushLayer(0.0f);
    const PlayHandle h = Play("WALK");
    EXPECT_TRUE(object->Slot(h & 0xFF).flags & eAnimPlayRootFollowsMotion);
    ASSERT_TRUE(object->SetRootMotion(h, 1));
    // Starts at 9 so that clearing can be told from leaving it untouched.
    RwV3d out{9, 9, 9};
    object->Update(&out, 0, 0.25f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 0.0f) << "the output is only cleared";
    EXPECT_NEAR(Pose().Translation(1).z, 0.0f, 1e-4f) << "no change yet on the first update";
    object->Update(&out, 0, 0.25f);
    // The track moves z by 64 in a second, so a quarter second is worth 16. The absolute position
    // at 0.5 s would be 32, so 16 shows that the pose holds the difference.
    EXPECT_NEAR(Pose().Translation(1).z, 16.0f, 0.05f) << "the change since the last update";

    // Without the motion event's flag the root stays at the origin.
    const AnimObjectHandle still = AnimObjectCreate(1);
    AnimObject* o = AnimObjectFromHandle(still);
    o->AttachHierarchy(Hierarchy(model));
    // Set before Play, since the check after it expects the slot to lack the flag as soon as the
    // play has started.
    o->m_flags |= 1;
    o->PushLayer(0.0f);
    const PlayHandle h2 = Play("WALK", 1.0f, 0, o);
    EXPECT_FALSE(o->Slot(h2 & 0xFF).flags & eAnimPlayRootFollowsMotion);
    o->SetRootMotion(h2, 1);
    o->Update(nullptr, 0, 0.25f);
    o->Update(nullptr, 0, 0.25f);
    EXPECT_EQ(Pose().Translation(1).z, 0.0f);
    AnimObjectRelease(still);
}

TEST_F(AnimObjectTest, ThePoseReachesTheBonesWithTheModelsDefaultTranslations) {
    object->PushLayer(0.0f);
    Play("TURNED");  // a quarter turn about z at node 0
    object->Update(nullptr, 0, 1.0f / 60);
    ASSERT_EQ(object->Apply(0), 1);
    const RwMatrix* bones = object->GetBoneMatrices();
    ASSERT_NE(bones, nullptr);
    // Node 1 is at (0, 10, 0) from its parent. A quarter turn about z at node 0 takes that to
    // (-10, 0, 0).
    EXPECT_NEAR(bones[1].pos.x, -10.0f, 1e-3f) << "node 1's default translation, turned";
    EXPECT_NEAR(bones[1].pos.y, 0.0f, 1e-3f);
    EXPECT_FALSE(object->m_flags & 4);

    // Hierarchies that drive their frames write the local matrices into them.
    RpHAnimHierarchy* h = Hierarchy(model);
    h->flags |= rpHANIMHIERARCHYUPDATEMODELLINGMATRICES;
    object->Update(nullptr, 0, 1.0f / 60);
    object->Apply(0);
    // The frame's own matrix is relative to its parent and keeps the 10 in y. The parent's turn
    // appears only in the LTM, as x = -10.
    EXPECT_NEAR(RwFrameGetMatrix(h->pNodeInfo[1].pFrame)->pos.y, 10.0f, 1e-4f);
    EXPECT_NEAR(RwFrameGetLTM(h->pNodeInfo[1].pFrame)->pos.x, -10.0f, 1e-3f);
    h->flags &= ~rpHANIMHIERARCHYUPDATEMODELLINGMATRICES;

    Play("TURNED", 1.0f, 1);
    object->Update(nullptr, 0, 1.0f / 60);
    object->Apply(0);
    EXPECT_TRUE(object->m_flags & 4) << "a mirrored slot mirrors the pose";
}

TEST_F(AnimObjectTest, AnExhaustedPoolTakesNoHandleTableEntry) {
    std::vector<AnimObjectHandle> made;
    for (int i = 0; i < kAnimObjectKindTable[0].objects; ++i) made.push_back(AnimObjectCreate(0));
    // The handle table has just as many entries as the three pools have objects together. If a
    // refused create used one up, the last creates below would find none left.
    EXPECT_EQ(AnimObjectCreate(0), 0u);
    EXPECT_EQ(AnimObjectCreate(0), 0u);
    EXPECT_EQ(AnimObjectCreate(3), 0u) << "no such kind";
    // The other kinds still find entries: 178 = 128 + 16 + 34.
    for (int i = 0; i < kAnimObjectKindTable[1].objects; ++i) made.push_back(AnimObjectCreate(1));
    // Starts at 1 because SetUp already holds one object of kind 2.
    for (int i = 1; i < kAnimObjectKindTable[2].objects; ++i) made.push_back(AnimObjectCreate(2));
    for (AnimObjectHandle h : made) {
        EXPECT_NE(h, 0u);
        EXPECT_NE(AnimObjectFromHandle(h), nullptr);
    }
    EXPECT_EQ(AnimObjectPoolFree(2), 0);
    for (AnimObjectHandle h : made) AnimObjectRelease(h);
    EXPECT_EQ(AnimObjectsInUse(0), 0);
}

}  // namespace

namespace {

// The root step without an output (an owner's other object, or one without
// owner): where the program has it, the clump's frame becomes the base with
// the root node's matrix applied before it; the frame's parent chain is its
// own. Bit 0 of the flags, or a hierarchy without node 100, leaves it.
class RootStepTest : public AnimObjectTest {
protected:
    void SetUp() override {
        AnimObjectTest::SetUp();
        animwriter::Clip turn;
        turn.name = "ROOTTURN";
        turn.duration = 1.0f;
        turn.keys.nodeCount = 2;
        const float half = 3.14159265f * 0.25f;  // a quarter turn about z
        turn.keys.rotations = {RotationTrack{0, {RotationKey{}}, {}, {}},
                               RotationTrack{1, {RotationKey{0, 0, std::sin(half), std::cos(half), 0}}, {}, {}}};
        // The same clip but with no turn at the root node, so that any turn of the frame seen with
        // it comes from the alignment.
        animwriter::Clip still = turn;
        still.name = "ROOTSTILL";
        still.keys.rotations[1] = RotationTrack{1, {RotationKey{}}, {}, {}};
        Bank b;
        b.entries.push_back(Entry{turn, 0});
        b.entries.push_back(Entry{still, 0});
        turnBank = HeapBank(b);
        ASSERT_NE(turnBank, nullptr);
    }
    void TearDown() override {
        // The switch is static, so it is turned off here, which also runs when an ASSERT ended the
        // test early.
        AnimObject::SetRootStepWithoutOutput(false);
        AnimObjectTest::TearDown();
    }
    void PlayTurn(AnimObject* on) {
        const AnimClip* clip = nullptr;
        const AnimEventList* events = nullptr;
        ASSERT_TRUE(AnimBankFind(turnBank, AnimKey("ROOTTURN"), &clip, &events));
        on->PushLayer(0.0f);
        on->Play(clip, AnimKey("ROOTTURN"), 0, events, 0.0f, 1.0f, 1.0f);
    }
    // The right row of the clump frame's own matrix: (1, 0, 0) while untouched, (0, 1, 0) after a
    // quarter turn about z.
    static RwV3d Right(RpClump* clump) { return RwFrameGetMatrix(RpClumpGetFrame(clump))->right; }
    const AnimBank* turnBank = nullptr;
};

TEST_F(RootStepTest, WithoutAnOutputTheProgramsStepTurnsTheClumpsFrame) {
    ASSERT_NE(entityA->m_anim, object) << "an owner's other object: its own clump's frame";
    PlayTurn(object);
    object->Update(nullptr, 0, 0.1f);
    EXPECT_NEAR(Right(model).x, 1.0f, 1e-5f) << "the other program leaves the frame";
    AnimObject::SetRootStepWithoutOutput(true);
    object->Update(nullptr, 0, 0.1f);
    const RwV3d r = Right(model);
    EXPECT_NEAR(r.x, 0.0f, 1e-4f);
    EXPECT_NEAR(r.y, 1.0f, 1e-4f);
    EXPECT_EQ(RwFrameGetMatrix(RpClumpGetFrame(model))->pos.x, 0.0f);
    // Again from the base: the turn does not add up from update to update.
    object->Update(nullptr, 0, 0.1f);
    // If turns added up, a second quarter turn would make the right row (-1, 0, 0) and y would be
    // 0.
    EXPECT_NEAR(Right(model).y, 1.0f, 1e-4f);
    // The owner's frame was not touched.
    if (RwFrame* owners = entityA->GetRootFrame()) {
        EXPECT_NEAR(RwFrameGetMatrix(owners)->right.x, 1.0f, 1e-5f);
    }
}

TEST_F(RootStepTest, TheStepOffOrNoRootNodeLeavesTheFrame) {
    AnimObject::SetRootStepWithoutOutput(true);
    object->m_flags |= 1;
    PlayTurn(object);
    object->Update(nullptr, 0, 0.1f);
    object->Update(nullptr, 0, 0.1f);
    EXPECT_NEAR(Right(model).x, 1.0f, 1e-5f) << "bit 0: no root step";

    // ChainModel is called without ids here, so this hierarchy has no node 100.
    RpClump* plain = Model(ChainModel(2));
    ASSERT_NE(plain, nullptr);
    AnimBindClumpHierarchy(plain, nullptr);
    const AnimObjectHandle h = AnimObjectCreate(2);
    AnimObject* o = AnimObjectFromHandle(h);
    ASSERT_NE(o, nullptr);
    o->AttachHierarchy(Hierarchy(plain));
    PlayTurn(o);
    RwV3d out{9, 9, 9};
    o->Update(&out, 0, 0.1f);
    // A first update has no earlier position to compare with, so the second is the one that could
    // report motion.
    o->Update(&out, 0, 0.1f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f) << "no node 100: the output stays 0";
    o->Update(nullptr, 0, 0.1f);
    EXPECT_NEAR(Right(plain).x, 1.0f, 1e-5f);
    AnimObjectRelease(h);
}

}  // namespace

namespace {

// With the alignment flag the root step adds the alignment rotation by how
// far the newest animation has played: none at its start, half of it (by
// spherical interpolation) at half its duration, all of it from its end.
TEST_F(RootStepTest, TheAlignmentTurnGrowsWithTheAnimationsProgress) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    ASSERT_TRUE(AnimBankFind(turnBank, AnimKey("ROOTSTILL"), &clip, &events));
    object->PushLayer(0.0f);
    object->Play(clip, AnimKey("ROOTSTILL"), 0, events, 0.0f, 1.0f, 1.0f);
    const float half = 3.14159265f * 0.25f;  // a quarter turn about z
    object->m_alignmentValid = 1;
    object->m_alignmentFactor = 1.0f;
    object->m_alignmentRotation = Quat{0.0f, 0.0f, std::sin(half), std::cos(half)};
    RwV3d out{};
    // The clip lasts one second and has played 0.5, 1.0 and 1.5 s after the three steps. The share
    // of the turn is therefore 0.5, then 1, and it stays at 1 past the end.
    struct Step {
        float seconds;
        float angle;  // of the frame's right row, in turns of a quarter
    } steps[] = {{0.5f, 0.5f}, {0.5f, 1.0f}, {0.5f, 1.0f}};
    for (const Step& s : steps) {
        object->Update(&out, 0, s.seconds);
        const RwV3d r = Right(model);
        EXPECT_NEAR(std::atan2(r.y, r.x) / (3.14159265f * 0.5f), s.angle, 1e-3f) << s.seconds;
    }
}

}  // namespace
