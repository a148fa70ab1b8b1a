// The mounted-weapon level objects: the behaviour's conversions into the
// kind table, the trigger's overrides and defaults, and the selector.

#include "level_object_fixture.h"

#include "actors/defs/mounted_weapon_def.h"
#include "actors/mounted/mounted_weapon_objects.h"

#include <cmath>

namespace {

// Each test starts from a kind table holding only defaults, so a value found there was written by
// the object under test. The table is global, which is why its earlier contents are saved and put
// back.
class MountedWeaponObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        ASSERT_TRUE(RegisterMountedWeaponClasses());
        for (int k = 0; k < kMountedWeaponKinds; ++k) {
            m_saved[k] = *MountedWeaponDef::Get(k);
            *MountedWeaponDef::Get(k) = MountedWeaponDef{};
        }
    }
    void TearDown() override {
        for (int k = 0; k < kMountedWeaponKinds; ++k) *MountedWeaponDef::Get(k) = m_saved[k];
        LevelObjectTest::TearDown();
    }
    // Attribute 0 selects the kind. Tests that create two behaviours give them different ids.
    static LevelObjectWriter Behaviour(std::uint32_t kind, std::uint32_t id = 1) {
        LevelObjectWriter w("CMountedWeaponBehavior", Id(id));
        w.OwnU32(0, kind);
        return w;
    }
    MountedWeaponDef m_saved[kMountedWeaponKinds];
};

TEST_F(MountedWeaponObjectsTest, TheBehaviourConvertsAnglesTimesAndArcs) {
    LevelObjectWriter w = Behaviour(2);
    w.OwnFloat(1, 90.0f)
        .OwnFloat(4, 0.1f)
        .OwnFloat(24, 0.5f)
        .OwnFloat(26, 90.0f)
        .OwnFloat(27, 360.0f)
        .OwnU32(5, 30)
        .OwnVec3(19, 1.0f, 2.0f, 3.0f)
        .OwnU32(31, 0x11223344u)
        .OwnFloat(33, 2.5f)
        .OwnFloat(41, 9.0f)
        .OwnFloat(42, 77.0f);  // past the table: ignored
    ASSERT_NE(Create(w), nullptr);
    const MountedWeaponDef* d = MountedWeaponDef::Get(2);
    // An angle of 90 is stored as 1, the tangent of its half. Seconds become frames at 60 a
    // second, 0.1 to 6 and 0.5 to 30, and the arcs are kept as half angles to each side.
    EXPECT_NEAR(d->viewWindow, 1.0f, 1e-6f);
    EXPECT_NEAR(d->shotInterval, 6.0f, 1e-5f);
    EXPECT_NEAR(d->zoomTime, 30.0f, 1e-5f);
    EXPECT_FLOAT_EQ(d->pitchLimit, 45.0f);
    EXPECT_FLOAT_EQ(d->yawLimit, 180.0f);
    EXPECT_EQ(d->damage, 30);
    EXPECT_FLOAT_EQ(d->viewOffset.z, 3.0f);
    EXPECT_EQ(d->projectileHitSettings.colour, 0x11223344u);
    EXPECT_FLOAT_EQ(d->projectileHitSettings.widthScale, 2.5f);
    EXPECT_FLOAT_EQ(d->pauseLengthB, 9.0f);
    // The other records must still hold the default damage, so the write reached kind 2 alone.
    for (int k = 0; k < kMountedWeaponKinds; ++k) {
        if (k != 2) {
            EXPECT_EQ(MountedWeaponDef::Get(k)->damage, 0) << k;
        }
    }
}

TEST_F(MountedWeaponObjectsTest, AViewAngleOutsideTheOpenHalfCircleLeavesTheViewWindow) {
    // Both ends of the range are refused as well. NaN needs its own case because every ordered
    // comparison with it is false, so a test for values too small or too large would let it pass.
    for (float degrees : {0.0f, -10.0f, 180.0f, 200.0f, std::nanf("")}) {
        // Set again on every pass, so a value stored by one angle cannot hide behind the next.
        MountedWeaponDef::Get(3)->viewWindow = 0.25f;
        LevelObjectWriter w = Behaviour(3);
        w.OwnFloat(1, degrees);
        ASSERT_NE(Create(w), nullptr);
        EXPECT_FLOAT_EQ(MountedWeaponDef::Get(3)->viewWindow, 0.25f) << degrees;
    }
}

TEST_F(MountedWeaponObjectsTest, TheLaterBehaviourOfAKindWinsWhatItSetsAndKindsOutsideWriteNothing) {
    LevelObjectWriter first = Behaviour(1, 1);
    first.OwnU32(5, 10).OwnFloat(3, 50.0f);
    LevelObjectWriter second = Behaviour(1, 2);
    // Sets the damage but not the speed, so the speed of 50 read below can only come from the
    // first behaviour.
    second.OwnU32(5, 20);
    ASSERT_NE(Create(first), nullptr);
    ASSERT_NE(Create(second), nullptr);
    EXPECT_EQ(MountedWeaponDef::Get(1)->damage, 20);
    EXPECT_FLOAT_EQ(MountedWeaponDef::Get(1)->projectileSpeed, 50.0f);

    // The last kind attribute picks the record; kind 7 has none.
    LevelObjectWriter last("CMountedWeaponBehavior", Id(3));
    // Names kind 1 and then kind 7. If the first one counted, or the damage went to the record
    // chosen earlier, kind 1 would hold 99.
    last.OwnU32(0, 1).OwnU32(0, 7).OwnU32(5, 99);
    ASSERT_NE(Create(last), nullptr);
    for (int k = 0; k < kMountedWeaponKinds; ++k) EXPECT_NE(MountedWeaponDef::Get(k)->damage, 99) << k;
}

TEST_F(MountedWeaponObjectsTest, TheTriggerHalvesItsArcsButKeepsTheKindsMark) {
    // A given -1 is a mark and stays -1 instead of becoming -0.5. Other values are halved,
    // negative ones too, so -2 also ends as -1.
    struct Case {
        float given, stored;
    } cases[] = {{-1.0f, -1.0f}, {360.0f, 180.0f}, {90.0f, 45.0f}, {0.0f, 0.0f}, {-2.0f, -1.0f}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        LevelObjectWriter w("MountedWeaponTrigger", Id(id++));
        w.OwnFloat(10, c.given).OwnFloat(11, c.given);
        auto* t = CreateAs<MountedWeaponTrigger>(w);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->m_pitchLimit, c.stored) << c.given;
        EXPECT_FLOAT_EQ(t->m_yawLimit, c.stored) << c.given;
    }
}

TEST_F(MountedWeaponObjectsTest, ATriggerLevelDataLeavesOutIsACompleteWeaponOfItsKind) {
    LevelObjectWriter bare("MountedWeaponTrigger", Id(1));
    auto* t = CreateAs<MountedWeaponTrigger>(bare);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTriggerType(), 27);
    EXPECT_EQ(t->m_kind, 1);
    EXPECT_EQ(t->m_npcDamage, -1);
    EXPECT_EQ(t->m_reloadAmmo, -1);
    // Three flags of 1 each: a bare trigger shows all its parts.
    EXPECT_EQ(t->m_showWeapon + t->m_showMount + t->m_showShield, 3);
    EXPECT_EQ(t->GetModelId(), &t->m_objectId);

    LevelObjectWriter full("MountedWeaponTrigger", Id(2));
    // The values differ from one another, so an attribute stored in the wrong field is noticed.
    full.OwnU32(1, 4).OwnU32(2, 1).OwnU32(3, 5).OwnU32(4, 6).OwnU32(5, 3).OwnU32(8, 0).OwnU32(12, 9).OwnU32(13, 44);
    t = CreateAs<MountedWeaponTrigger>(full);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_kind, 4);
    EXPECT_EQ(t->m_keepCrosshair, 1);
    EXPECT_EQ(t->m_startAmmo, 5);
    EXPECT_EQ(t->m_npcAmmo, 6);
    EXPECT_EQ(t->m_usableBy, 3);
    EXPECT_EQ(t->m_showMount, 0);
    EXPECT_EQ(t->m_reloadAmmo, 9);
    EXPECT_EQ(t->m_npcDamage, 44);
    // Without the kind's model there is no weapon to make.
    EXPECT_EQ(t->CreateEntity(), nullptr);
}

TEST_F(MountedWeaponObjectsTest, TheSelectorClearsEveryLoadedFlagAndReadsOnlyWhatThePayloadHolds) {
    // Raised for every kind first, so the check below can tell a cleared flag from one that was
    // never set.
    for (int k = 0; k < kMountedWeaponKinds; ++k) MountedWeaponDef::Get(k)->loaded = 1;
    CmdBytes list;
    // After the count comes one entry of two words, 12 bytes in all. The result is 1 because the
    // payload's size limits the reading, not the count.
    CmdPut32(list, 5);  // says five, holds one
    CmdPut32(list, 0x77);
    CmdPut32(list, 0x1);
    EXPECT_EQ(CMountedWeaponSelector::RequestKindAssets(list.data(), static_cast<std::uint32_t>(list.size())), 1);
    for (int k = 0; k < kMountedWeaponKinds; ++k) EXPECT_EQ(MountedWeaponDef::Get(k)->loaded, 0) << k;
    // Three bytes are too few even for the four-byte count, so no entry is read.
    EXPECT_EQ(CMountedWeaponSelector::RequestKindAssets(list.data(), 3), 0);
}

}  // namespace
