/*
 * Checks the references that track clumps, atomics, frames and lights, together with the game
 * records attached to those engine objects. A reference links itself into its target's record;
 * releasing the last one destroys the target, unless it is a frame that still carries objects, and
 * a target that dies empties the references linked to it. The tests build engine objects, release
 * or destroy them in a chosen order, and in many cases end by checking that nothing is left alive.
 */
#include <gtest/gtest.h>

#include "framework/level_lights.h"
#include "framework/rw_object_plugins.h"
#include "god/god_file_info.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "world/entity/atomic_ref.h"
#include "world/entity/clump_ref.h"
#include "world/entity/frame_ref.h"
#include "world/entity/light_ref.h"
#include "world/entity/rw_object_owners.h"
#include "world_engine_fixture.h"

namespace {

class TrackingRefTest : public WorldEngineTest {};

void ExpectNearTrackingRefs(const RwV3d& a, const RwV3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST_F(TrackingRefTest, RecordsStartFreshAndClonesGetFreshOnes) {
    RpClump* clump = BoxClump(2);
    ASSERT_NE(clump, nullptr);
    EntityLinkData* record = ClumpGameData(clump);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_flags, 1);
    EXPECT_EQ(record->GetSectionSlot(), 0xFFFF);
    EXPECT_EQ(record->m_sectionId, -1);
    EXPECT_EQ(record->m_owner, 0u);
    EXPECT_EQ(WorldGameData(nullptr), nullptr);

    ClumpRef ref;
    ref.Set(clump);
    ref.SetOwner(entityA);
    // Flags, slot, owner and game value all get values other than their defaults, so anything the
    // clone below took over from the original would show.
    ClumpSetFlags(clump, 9);
    record->SetSectionSlot(2);
    AtomicSetGameValue(clump->atomicFirst, 77);
    EXPECT_EQ(ClumpGetOwnerEntity(clump), entityA);
    EXPECT_EQ(AtomicGetOwnerEntity(clump->atomicFirst), entityA);

    // Cloning gives the copy a record in its starting state: no owner, no references, flags back
    // at 1. The copy has no reference to manage it, so it is destroyed by hand.
    RpClump* copy = RpClumpClone(clump);
    EntityLinkData* copied = ClumpGameData(copy);
    EXPECT_EQ(copied->m_owner, 0u);
    EXPECT_EQ(copied->FirstRef(), nullptr);
    EXPECT_EQ(copied->m_flags, 1);
    EXPECT_EQ(copied->GetSectionSlot(), 0xFFFF);
    EXPECT_EQ(AtomicGameData(copy->atomicFirst)->m_gameValue, 0u);
    EXPECT_EQ(AtomicGetOwnerEntity(copy->atomicFirst), nullptr);
    RpClumpDestroy(copy);

    // The section slot's two special values map to 16 bits and back.
    for (std::uint16_t slot : {std::uint16_t{0xFFFF}, std::uint16_t{0x7FFF}, std::uint16_t{2}}) {
        record->SetSectionSlot(slot);
        EXPECT_EQ(record->GetSectionSlot(), slot);
    }
    // The stored field keeps only a short form: 0xFFFF is held as 255 and 0x7FFF as 127, and
    // GetSectionSlot widens both again.
    record->SetSectionSlot(0xFFFF);
    EXPECT_EQ(record->m_sectionSlot, 255);
    record->SetSectionSlot(0x7FFF);
    EXPECT_EQ(record->m_sectionSlot, 127);
    EXPECT_TRUE(ref.Release());
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, TheLastAtomicReferenceDestroysTheAtomic) {
    RpAtomic* atomic = RpAtomicCreate();
    RwFrame* frame = RwFrameCreate();
    RpAtomicSetFrame(atomic, frame);
    AtomicRef first;
    AtomicRef second;
    first.Set(atomic);
    second.Set(atomic);
    EXPECT_EQ(AtomicGameData(atomic)->FirstRef(), &second);  // newest first
    first.Set(atomic);  // the same target: nothing changes
    EXPECT_EQ(second.Next(), &first);
    // Had the repeated Set linked the reference anew, first would now stand in front of second
    // instead of at the end of the list.
    EXPECT_EQ(first.Next(), nullptr);

    // With second still linked, this only unlinks first; the atomic and its frame go with the
    // release of second below.
    EXPECT_TRUE(first.Release());
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(second.Get(), atomic);
    EXPECT_EQ(RpAtomicGetRegistry().LiveObjects(), 1);
    EXPECT_TRUE(second.Release());
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_TRUE(first.Release());  // empty: nothing to do
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, SettingTheLastReferenceToNullLeavesTheObjectAlone) {
    RpAtomic* atomic = RpAtomicCreate();
    {
        AtomicRef ref;
        ref.Set(atomic);
        // Set(nullptr) only unlinks, where Release on the last reference would destroy the atomic.
        // That is why the test destroys the atomic itself at the end.
        ref.Set(nullptr);
        EXPECT_EQ(AtomicGameData(atomic)->FirstRef(), nullptr);
    }  // an empty reference's destruction touches nothing
    EXPECT_EQ(RpAtomicGetRegistry().LiveObjects(), 1);
    RpAtomicDestroy(atomic);
}

TEST_F(TrackingRefTest, DestroyingAClumpEmptiesEveryReferenceToItAndItsParts) {
    RpClump* clump = BoxClump(2);
    RpLight* light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetFrame(light, RpClumpGetFrame(clump));
    RpClumpAddLight(clump, light);
    ClumpRef clumpRef;
    AtomicRef atomicRef;
    FrameRef frameRef;
    LightRef lightRef;
    clumpRef.Set(clump);
    // The second atomic of the clump, which is why the model is built with two; the frame
    // reference follows the first atomic instead.
    atomicRef.Set(clump->atomicFirst->clumpNext);
    frameRef.Set(RpAtomicGetFrame(clump->atomicFirst));
    lightRef.Set(light);
    // Destroyed directly and not through clumpRef, so all four references must be emptied by the
    // dying objects themselves.
    RpClumpDestroy(clump);
    EXPECT_TRUE(clumpRef.IsEmpty());
    EXPECT_TRUE(atomicRef.IsEmpty());
    EXPECT_TRUE(frameRef.IsEmpty());
    EXPECT_TRUE(lightRef.IsEmpty());
    EXPECT_EQ(clumpRef.Next(), nullptr);
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, AForcedReleaseEmptiesTheOtherReferences) {
    RpClump* clump = BoxClump(1);
    ClumpRef a;
    ClumpRef b;
    a.Set(clump);
    b.Set(clump);
    // Without force, a release while b still holds the clump merely drops a. It is then set again
    // so that the forced release also starts with two references.
    EXPECT_TRUE(a.Release(false));
    EXPECT_EQ(b.Get(), clump);
    a.Set(clump);
    // Force destroys the clump although b still refers to it, and b must be emptied rather than
    // left pointing at freed memory.
    EXPECT_TRUE(a.Release(true));
    EXPECT_TRUE(b.IsEmpty());
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, ReleasingAClumpSparesWhatOtherEntitiesHungOnIt) {
    // The box takes its upper corner first and its lower corner second.
    const RwBBox box{RwV3d{1000, 1000, 1000}, RwV3d{-1000, -1000, -1000}};
    RpWorld* world = RpWorldCreate(&box);

    // Entity A's clump, moved to x = 100.
    RpClump* clumpA = BoxClump(1);
    ClumpRef refA;
    refA.Set(clumpA);
    refA.SetOwner(entityA);
    const RwV3d there{100, 0, 0};
    RwFrameTranslate(RpClumpGetFrame(clumpA), &there, rwCOMBINEREPLACE);
    RpWorldAddClump(world, clumpA);

    // Entity B's clump hangs its root frame directly under A's root, 5 up.
    RpClump* clumpB = BoxClump(1);
    ClumpRef refB;
    refB.Set(clumpB);
    refB.SetOwner(entityB);
    const RwV3d up{0, 5, 0};
    RwFrameTranslate(RpClumpGetFrame(clumpB), &up, rwCOMBINEREPLACE);
    // From here B's local offset of 5 up is relative to A's root at x = 100, which puts B's atomic
    // at (100, 5, 0) in the world.
    RwFrameAddChild(RpClumpGetFrame(clumpA), RpClumpGetFrame(clumpB));
    RpWorldAddClump(world, clumpB);
    RpAtomic* atomicB = clumpB->atomicFirst;

    // And one of B's atomics sits inside A's clump.
    RpAtomic* stray = RpAtomicCreate();
    RwFrame* strayFrame = RwFrameCreate();
    RpAtomicSetFrame(stray, strayFrame);
    RpClumpAddAtomic(clumpA, stray);
    RpWorldAddAtomic(world, stray);
    // The owner set on the atomic itself marks it as B's, although the clump it sits in belongs to
    // A.
    AtomicSetOwner(stray, entityB);
    AtomicRef strayRef;
    strayRef.Set(stray);

    ExpectNearTrackingRefs(RwFrameGetLTM(RpAtomicGetFrame(atomicB))->pos, RwV3d{100, 5, 0});
    EXPECT_TRUE(refA.Release());

    // B's model stays where it was, alive, detached from A's dead frames.
    EXPECT_EQ(refB.Get(), clumpB);
    // With the parent gone, B's root must hold the full position itself. Had it kept only its
    // local offset, the atomic would have dropped back to (0, 5, 0).
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(clumpB)), nullptr);
    ExpectNearTrackingRefs(RwFrameGetLTM(RpAtomicGetFrame(atomicB))->pos, RwV3d{100, 5, 0});
    EXPECT_EQ(RpClumpGetWorld(clumpB), world);
    // B's stray atomic survives in its world, outside any clump.
    EXPECT_EQ(strayRef.Get(), stray);
    EXPECT_EQ(RpAtomicGetClump(stray), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(stray), world);

    EXPECT_TRUE(strayRef.Release());
    EXPECT_TRUE(refB.Release());
    RpWorldDestroy(world);
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, OwnersReachDirectChildrenOnly) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    // The four frames form a single chain, 0 to 3, with the atomic on frame 1. Frame 2 is thus a
    // direct child of the atomic's frame and frame 3 lies one step too deep to be given an owner.
    desc.frames.resize(4);
    desc.frames[1].parent = 0;
    desc.frames[2].parent = 1;
    desc.frames[3].parent = 2;
    desc.atomics.push_back(rwwriter::AtomicDesc{1, 0, 5});
    RpClump* clump = ReadClump(desc);
    ClumpRef ref;
    ref.Set(clump);
    ref.SetOwner(entityB);
    RwFrame* root = RpClumpGetFrame(clump);
    RwFrame* f1 = RwFrameGetChild(root);
    RwFrame* f2 = RwFrameGetChild(f1);
    RwFrame* f3 = RwFrameGetChild(f2);
    EXPECT_EQ(FrameGetOwnerEntity(root), entityB);
    EXPECT_EQ(FrameGetOwnerEntity(f1), entityB);
    EXPECT_EQ(FrameGetOwnerEntity(f2), entityB);  // a direct child of the atomic's frame
    EXPECT_EQ(FrameGetOwnerEntity(f3), nullptr);  // deeper frames keep theirs
    ref.Release();
}

TEST_F(TrackingRefTest, AFrameWithObjectsIsDetachedButNotDestroyed) {
    RwFrame* parent = RwFrameCreate();
    RwFrame* frame = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrameAddChild(parent, frame);
    RwFrameAddChild(frame, child);
    const RwV3d shift{0, 0, 7};
    RwFrameTranslate(parent, &shift, rwCOMBINEREPLACE);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetFrame(atomic, frame);
    FrameRef ref;
    ref.Set(frame);
    // The atomic still uses the frame, so the release reports false and keeps it, yet cuts it
    // loose from both its parent and its child.
    EXPECT_FALSE(ref.Release());
    EXPECT_EQ(RwFrameGetParent(frame), nullptr);
    EXPECT_EQ(RwFrameGetParent(child), nullptr);
    // The shift of 7 was the parent's. The child has to take it into its own matrix when the links
    // are cut, or it would jump back to the origin.
    ExpectNearTrackingRefs(RwFrameGetLTM(child)->pos, RwV3d{0, 0, 7});  // kept its place
    EXPECT_EQ(RpAtomicGetFrame(atomic), frame);

    // Once no object hangs on the frame, the same release destroys it. The parent and the child
    // are separate by now and have to be destroyed one by one.
    RpAtomicSetFrame(atomic, nullptr);
    ref.Set(frame);
    EXPECT_TRUE(ref.Release());
    RpAtomicDestroy(atomic);
    RwFrameDestroy(parent);
    RwFrameDestroy(child);
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, LightsLeaveTheLevelListWhenTheyDie) {
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* second = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* frame = RwFrameCreate();
    RpLightSetFrame(sun, frame);
    LevelLightAdd(ambient);
    LevelLightAdd(sun);
    LevelLightAdd(second);
    // The latest ambient light added is the level's, and new lights go to the head of the list.
    EXPECT_EQ(LevelAmbientLight(), second);
    EXPECT_EQ(LevelDirectionalLight(), sun);
    EXPECT_EQ(LevelLightHead(), second);

    RpLightDestroy(ambient);  // the first ambient light: the second stays the level's
    EXPECT_EQ(LevelAmbientLight(), second);
    LightRef sunRef;
    sunRef.Set(sun);
    EXPECT_TRUE(sunRef.Release());  // takes its frame along
    EXPECT_EQ(LevelDirectionalLight(), nullptr);
    EXPECT_EQ(LevelLightHead(), second);
    // With the sun and the first ambient light both gone, second is the only entry, so its link
    // must not lead to either dead light.
    EXPECT_EQ(LightGameData(second)->m_nextLight, nullptr);
    RpLightDestroy(second);
    EXPECT_EQ(LevelLightHead(), nullptr);
    ExpectNothingAlive();
}

TEST_F(TrackingRefTest, ASharedClumpLeavesTheFileInfoTableWhenItDies) {
    // The pool is created before the table and destroyed after it.
    GodFileInfoPoolCreate();
    GodFileInfoTableCreate();
    RpClump* clump = BoxClump(1);
    // The key on the clump has to equal the header's fileKey, since that is what ties the dying
    // clump to its table entry.
    ClumpSetSharedKey(clump, 0x1234);
    GodRecordHeader header;
    header.fileKey = 0x1234;
    GodAssetFileInfoAdd(header, clump, 64);
    EXPECT_EQ(GodAssetFileInfoLookup(0x1234, clump), 64u);
    RpClumpDestroy(clump);
    // A lookup that finds nothing returns kGodFileInfoAnySize, which tells a missing entry from
    // the stored size of 64.
    EXPECT_EQ(GodAssetFileInfoLookup(0x1234, clump), kGodFileInfoAnySize);
    EXPECT_EQ(GodAssetFileInfoCount(), 0);
    GodFileInfoTableDestroy();
    GodFileInfoPoolDestroy();
}

TEST_F(TrackingRefTest, MaterialSurfaceValuesStreamAndKeepTheirLowBitsForMinusOne) {
    struct Case {
        std::uint32_t written;
        std::uint32_t read;
    };
    // An upper half of 0xFFFF is read as 0 while the lower half is kept: 0xFFFFFFFF becomes 0xFFFF
    // and 0xFFFF0000 becomes 0. With any other upper half the word stays as it is, so 0xFFFEFFFF
    // is unchanged.
    for (const Case c : {Case{0xFFFFFFFFu, 0xFFFFu}, Case{0x00020005u, 0x00020005u}, Case{0xFFFF0000u, 0u},
                         Case{0xFFFEFFFFu, 0xFFFEFFFFu}}) {
        rwwriter::MaterialDesc material;
        material.surface = c.written;
        rwwriter::ClumpDesc desc;
        desc.geometries.push_back(rwwriter::BoxGeometry(1.0f, material));
        desc.atomics.push_back(rwwriter::AtomicDesc{});
        RpClump* clump = ReadClump(desc);
        ASSERT_NE(clump, nullptr);
        const RpMaterial* m = RpGeometryGetMaterial(RpAtomicGetGeometry(clump->atomicFirst), 0);
        const std::uint32_t value = MaterialGameData(m)->m_value;
        EXPECT_EQ(value, c.read) << std::hex << c.written;
        if (c.written == 0x00020005u) {
            EXPECT_EQ(value & 0xFFFFu, 5u);
            EXPECT_EQ(value >> 16, 2u);  // mask bit 1
        }
        // Unlike a clump's record, a material's value is carried over to its clone.
        RpMaterial* copy = RpMaterialClone(m);
        EXPECT_EQ(MaterialGameData(copy)->m_value, c.read);
        RpMaterialDestroy(copy);
        RpClumpDestroy(clump);
    }

    // A payload shorter than four bytes fails the material and so the clump.
    rwwriter::MaterialDesc shortSurface;
    shortSurface.plugins.push_back(rwwriter::PluginChunk{kMaterialSurfacePluginId, {1, 2}});
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f, shortSurface));
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    EXPECT_EQ(ReadClump(desc), nullptr);
    ExpectNothingAlive();

    // Writing gives back the four bytes.
    RpMaterial* m = RpMaterialCreate();
    // Four different bytes, so that the check of the first one also shows the byte order: the
    // lowest, 0xD0, is written first.
    MaterialGameData(m)->m_value = 0xA0B0C0D0u;
    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(MaterialSurfaceWrite(out, 4, m, RpMaterialGetPluginOffset(kMaterialSurfacePluginId), 4), nullptr);
    EXPECT_EQ(MaterialSurfaceSize(m, 0, 4), 4);
    RwMemory bytes{};
    // Closing a memory stream opened for writing hands its buffer to the caller, who must free it
    // with RwFree.
    RwStreamClose(out, &bytes);
    ASSERT_EQ(bytes.length, 4u);
    EXPECT_EQ(bytes.start[0], 0xD0);
    RwFree(bytes.start);
    RpMaterialDestroy(m);
}
