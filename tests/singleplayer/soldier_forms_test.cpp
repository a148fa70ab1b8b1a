// The campaign's soldiers: the grenade event and where its throw goes (the
// skill's scatter, memory points, a forced point, the two sweeps' arcs, no
// target), the memory points' tests, and the aim blend worked out from the
// weapon's aim point.

#include "collision_fixture.h"

#include "actors/defs/npc_weapon_defs.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/soldiers/soldier_variants.h"
#include "ai/controller/ai_data.h"
#include "platform/rw/rw_camera.h"
#include "singleplayer/entities/entity_forms.h"
#include "singleplayer/soldiers/soldier_forms.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/entity/crt_random.h"
#include "world/entity/entity_list.h"
#include "world/entity/world_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kGrenadeDef = 5;

void StillPose(AnimObject*, AnimInterpolator*, GameEntity*, int) {}

// An animation's key list: the count, then six words a key (id, time, xyz).
struct Keys {
    std::vector<std::uint32_t> words{0};
    Keys& Add(std::uint32_t id, const RwV3d& v) {
        ++words[0];
        std::uint32_t e[6] = {id, 0, 0, 0, 0, 0};
        std::memcpy(&e[2], &v.x, 4);
        std::memcpy(&e[3], &v.y, 4);
        std::memcpy(&e[4], &v.z, 4);
        words.insert(words.end(), e, e + 6);
        return *this;
    }
    const AnimEventList* List() const { return reinterpret_cast<const AnimEventList*>(words.data()); }
};

class SoldierFormsTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        AnimSystemStart();
        NPCWeaponDefsInit();
        GetNPCThrowParams() = NPCThrowParams{};
        GetSoldierVariants().grenadeEvent = SinglePlayer::GrenadeEvent;
        GetSoldierVariants().fiveWayBlend = SinglePlayer::FiveWayBlend;
        CrtSrand(5);
    }
    void TearDown() override {
        GetSoldierVariants() = SoldierVariants{};
        for (SoldierEntity* s : m_soldiers) {
            s->m_grenade.defIndex = -1;
            s->m_ai.Detach();
            ReleasePrimaryAnimObject(s);
            GameEntity::Destroy(s, 0);
        }
        GetNPCThrowParams() = NPCThrowParams{};
        for (int i = 0; i < kNPCWeaponDefs; ++i) *GetNPCWeaponDef(i) = NPCWeaponDef{};
        NPCWeaponDefsInit();
        AnimSystemStop();
        CollisionTest::TearDown();
    }
    // A listed soldier with its AI, standing at the position facing +z.
    SoldierEntity* Soldier(const RwV3d& at, int side = 1, bool animated = false) {
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* s = new (memory) SoldierEntity();
        s->SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        s->m_rootFrameRef.Set(TestFrameAt(at));
        s->m_halfHeight = 90.0f;
        s->m_ai.Attach(s);
        if (animated) {
            s->m_animHandle = AnimObjectCreate(2);
            s->m_anim = AnimObjectFromHandle(s->m_animHandle);
            if (s->m_anim) s->m_anim->SetOwner(s);
        }
        GameEntity::AddToList(s, eListSoldiers);
        m_soldiers.push_back(s);
        return s;
    }
    // A thrower at the origin aiming at an enemy it last saw at the place.
    SoldierEntity* Thrower(const RwV3d& lastSeen, SoldierEntity** enemyOut = nullptr) {
        SoldierEntity* s = Soldier({0, 0, 0}, 1);
        SoldierEntity* enemy = Soldier(lastSeen, 2);
        s->m_ai.m_target = enemy->GetHandle();
        s->m_ai.GetTargetRecord(enemy)->lastKnownPos = lastSeen;
        if (enemyOut) *enemyOut = enemy;
        return s;
    }
    // The grenade definition held, so that a throw writes its settings (the
    // weapon has no model, so no projectile leaves).
    static void HoldGrenade(SoldierEntity* s) {
        GetNPCWeaponDef(kGrenadeDef)->clipSize = 1;
        s->m_grenade.defIndex = kGrenadeDef;
    }
    std::vector<SoldierEntity*> m_soldiers;
};

TEST_F(SoldierFormsTest, TheSkillsLobsAndScatters) {
    struct Case {
        int skill;
        float lob, scatter;
    } cases[] = {{0, 12.0f, 0.3f}, {1, 6.0f, 0.2f}, {2, 2.0f, 0.1f}, {7, 6.0f, 0.2f}, {-1, 6.0f, 0.2f}};
    for (const Case& c : cases) {
        const SinglePlayer::GrenadeSkill s = SinglePlayer::GrenadeSkillOf(c.skill);
        EXPECT_FLOAT_EQ(s.lob, c.lob) << c.skill;
        EXPECT_FLOAT_EQ(s.scatter, c.scatter) << c.skill;
    }
}

// Without a trigger the soldier throws with the middle skill: 0.8 of the way
// with a scatter of 0.2 either side, never more.
TEST_F(SoldierFormsTest, TheThrowScattersWithinTheSkillsShareOfTheDistance) {
    SoldierEntity* s = Thrower({0, 0, 1000});
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        const SinglePlayer::GrenadeAim aim = SinglePlayer::ChooseGrenadeAim(*s);
        ASSERT_FALSE(aim.memoryPoint || aim.forced);
        EXPECT_FLOAT_EQ(aim.point.x, 0.0f);
        const float share = aim.point.z / 1000.0f;
        lowest = std::fmin(lowest, share);
        highest = std::fmax(highest, share);
    }
    EXPECT_GE(lowest, 0.6f - 1e-5f);
    EXPECT_LT(highest, 1.0f + 1e-5f);
    EXPECT_LT(lowest, 0.62f) << "the scatter reaches its low end";
    EXPECT_GT(highest, 0.98f) << "and its high end";
}

// A target more than 200 above is thrown at 0.9 of the way; a player's
// point is lowered by its height offset first.
TEST_F(SoldierFormsTest, HeightChoosesTheDistanceFactor) {
    SoldierEntity* s = Thrower({0, 500, 1000});
    float sum = 0.0f;
    for (int i = 0; i < 400; ++i) sum += SinglePlayer::ChooseGrenadeAim(*s).point.z;
    EXPECT_NEAR(sum / 400.0f, 900.0f, 25.0f) << "0.9 on average";
    SoldierEntity* low = Thrower({0, -500, 1000});
    sum = 0.0f;
    for (int i = 0; i < 400; ++i) sum += SinglePlayer::ChooseGrenadeAim(*low).point.z;
    EXPECT_NEAR(sum / 400.0f, 800.0f, 25.0f) << "0.8 below";
}

TEST_F(SoldierFormsTest, AMemoryPointIsAimedAtExactlyAndLobsWhenSeen) {
    SoldierEntity* enemy = nullptr;
    SoldierEntity* s = Thrower({0, 0, 1000}, &enemy);
    // A plain point behind the enemy, facing away from the thrower.
    enemy->m_ai.m_grenadeHintCount = 1;
    enemy->m_ai.m_grenadeHintPos[0] = {30, 0, 1200};
    enemy->m_ai.m_grenadeHintDir[0] = {0, 0, -1};
    SinglePlayer::GrenadeAim aim = SinglePlayer::ChooseGrenadeAim(*s);
    EXPECT_TRUE(aim.memoryPoint);
    EXPECT_FLOAT_EQ(aim.point.x, 30.0f);
    EXPECT_FLOAT_EQ(aim.point.z, 1200.0f);
    EXPECT_FLOAT_EQ(aim.lob, 0.0f) << "record bit 0 clear: no lob";
    s->m_ai.GetTargetRecord(enemy)->sightBits |= 1u;
    EXPECT_FLOAT_EQ(SinglePlayer::ChooseGrenadeAim(*s).lob, 6.0f);
    // Thrown through the event: the memory point with neither sweep
    // blocked goes low 10, high 30.
    HoldGrenade(s);
    const std::uint32_t throwNow[4] = {0, 0, 0, 0};
    EXPECT_EQ(s->OnAnimationEvent(1900, throwNow, 0), 1);
    EXPECT_EQ(GetNPCThrowParams().minAngle, 10);
    EXPECT_EQ(GetNPCThrowParams().maxAngle, 30);
    EXPECT_FLOAT_EQ(GetNPCThrowParams().maxDistance, 3000.0f);
    EXPECT_FLOAT_EQ(GetNPCThrowParams().yawJitter, 6.0f);
}

TEST_F(SoldierFormsTest, AForcedPointThrowsLowAndHighWithoutLob) {
    SoldierEntity* enemy = nullptr;
    SoldierEntity* s = Thrower({0, 0, 1000}, &enemy);
    s->m_ai.GetTargetRecord(enemy)->sightBits |= 1u;
    s->SetGrenadeThrowPoint({100, 0, 300}, 0);
    HoldGrenade(s);
    const SinglePlayer::GrenadeAim aim = SinglePlayer::ChooseGrenadeAim(*s);
    EXPECT_TRUE(aim.forced);
    EXPECT_FLOAT_EQ(aim.point.x, 100.0f);
    EXPECT_FLOAT_EQ(aim.point.z, 300.0f);
    SinglePlayer::ThrowGrenadeAtTarget(*s);
    EXPECT_EQ(GetNPCThrowParams().minAngle, 10);
    EXPECT_EQ(GetNPCThrowParams().maxAngle, 30);
    EXPECT_FLOAT_EQ(GetNPCThrowParams().yawJitter, 0.0f);
}

TEST_F(SoldierFormsTest, WithoutATargetTheGrenadeGoes1100Ahead) {
    SoldierEntity* s = Soldier({50, 0, 50});
    const SinglePlayer::GrenadeAim aim = SinglePlayer::ChooseGrenadeAim(*s);
    EXPECT_FLOAT_EQ(aim.point.x, 50.0f);
    EXPECT_FLOAT_EQ(aim.point.z, 1150.0f);
    EXPECT_FALSE(aim.forced || aim.memoryPoint);
}

TEST_F(SoldierFormsTest, TheSweepsChooseTheArcs) {
    struct Case {
        bool steep, flat, forced, memory;
        int low, high;
    } cases[] = {
        {false, false, false, false, 10, 50}, {true, false, false, false, 10, 30},
        {false, true, false, false, 50, 50},  {true, true, false, false, 45, 50},
        {false, false, false, true, 10, 30},  {true, false, false, true, 10, 30},
        {true, true, true, false, 10, 30},    {false, false, true, true, 10, 30},
    };
    for (const Case& c : cases) {
        const SinglePlayer::GrenadeArcs a = SinglePlayer::ChooseGrenadeArcs(c.steep, c.flat, c.forced, c.memory);
        EXPECT_EQ(a.low, c.low) << c.steep << c.flat << c.forced << c.memory;
        EXPECT_EQ(a.high, c.high) << c.steep << c.flat << c.forced << c.memory;
    }
}

// A wall between the thrower and its target blocks both sweeps.
TEST_F(SoldierFormsTest, AWallCloseInFrontBlocksBothArcs) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddBox(w, {-500, 0, 50}, {500, 900, 70});
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    SoldierEntity* s = Thrower({0, 0, 1000});
    HoldGrenade(s);
    SinglePlayer::ThrowGrenadeAtTarget(*s);
    EXPECT_EQ(GetNPCThrowParams().minAngle, 45);
    EXPECT_EQ(GetNPCThrowParams().maxAngle, 50);
}

TEST_F(SoldierFormsTest, ThePreparingEventTakesTheGrenadeInHand) {
    SoldierEntity* s = Soldier({0, 0, 0});
    const std::uint32_t high[4] = {1, 1, 0, 0};
    const std::uint32_t low[4] = {1, 0, 0, 0};
    const std::uint32_t other[4] = {2, 1, 0, 0};
    EXPECT_EQ(s->OnAnimationEvent(1900, high, 0), 1);
    EXPECT_EQ(s->m_grenadeHandBone, 155);
    EXPECT_EQ(s->m_grenade.inWorld, 1);
    EXPECT_EQ(s->OnAnimationEvent(1900, low, 0), 1);
    EXPECT_EQ(s->m_grenadeHandBone, 255);
    s->m_grenadeHandBone = 7;
    EXPECT_EQ(s->OnAnimationEvent(1900, other, 0), 1);
    EXPECT_EQ(s->m_grenadeHandBone, 7) << "other values do nothing";
    // The other program ignores the event.
    GetSoldierVariants().grenadeEvent = nullptr;
    EXPECT_EQ(s->OnAnimationEvent(1900, high, 0), 1);
    EXPECT_EQ(s->m_grenadeHandBone, 7);
}

// The memory points' tests (soldier at the origin, target at z 1000).
TEST_F(SoldierFormsTest, MemoryPointsBehindOrAtACornerOfTheTarget) {
    SoldierEntity* s = Soldier({0, 0, 0});
    SoldierEntity* target = Soldier({0, 0, 1000}, 2);
    struct Case {
        RwV3d point, normal;
        bool corner, found;
        const char* why;
    } cases[] = {
        {{0, 0, 1200}, {0, 0, -1}, false, true, "behind, facing back"},
        {{0, 0, 1200}, {0, 0, 1}, false, false, "behind, facing away"},
        {{0, 0, 200}, {0, 0, -1}, false, false, "nearer the soldier than the target"},
        {{0, 0, -1200}, {0, 0, 1}, false, false, "behind the soldier"},
        {{0, 0, 900}, {0, 0, 1}, true, true, "a corner short of the target facing on"},
        {{0, 0, 1200}, {0, 0, 1}, true, false, "a corner beyond the target"},
        {{0, 0, 900}, {0, 0, -1}, true, false, "a corner facing the soldier"},
    };
    for (const Case& c : cases) {
        target->m_ai.m_grenadeHintCount = 1;
        target->m_ai.m_grenadeHintMask = c.corner ? 1u : 0u;
        target->m_ai.m_grenadeHintPos[0] = c.point;
        target->m_ai.m_grenadeHintDir[0] = c.normal;
        RwV3d out{-1, -1, -1};
        EXPECT_EQ(AIData::FindMemoryPoint(target->m_ai, s, &out), c.found ? 1 : 0) << c.why;
        if (c.found) {
            EXPECT_FLOAT_EQ(out.z, c.point.z) << c.why;
        }
    }
    // The first point not rejected wins; a count past three reads three.
    target->m_ai.m_grenadeHintMask = 0;
    target->m_ai.m_grenadeHintCount = 7;
    target->m_ai.m_grenadeHintPos[0] = {0, 0, 1200};
    target->m_ai.m_grenadeHintDir[0] = {0, 0, 1};
    target->m_ai.m_grenadeHintPos[1] = {10, 0, 1300};
    target->m_ai.m_grenadeHintDir[1] = {0, 0, -1};
    RwV3d out{};
    EXPECT_EQ(AIData::FindMemoryPoint(target->m_ai, s, &out), 1);
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    target->m_ai.m_grenadeHintCount = 0;
    EXPECT_EQ(AIData::FindMemoryPoint(target->m_ai, s, &out), 0);
}

// The scan's culling keeps a soldier manning a mounted gun even behind the
// camera; one on foot there leaves it.
TEST_F(SoldierFormsTest, ASoldierOnAMountedGunStaysInTheScanBehindTheCamera) {
    RwCamera* camera = RwCameraCreate();
    for (int i = 0; i < rwCAMERAPLANES; ++i) camera->frustumPlanes[i].plane = RwPlane{{1.0f, 0.0f, 0.0f}, 1e6f};
    camera->frustumPlanes[0].plane = RwPlane{{0.0f, 0.0f, -1.0f}, 0.0f};
    SoldierEntity* gunner = Soldier({0, 0, -2000});
    SoldierEntity* walker = Soldier({0, 0, -2000});
    gunner->m_onMountedWeapon = 1;
    EXPECT_EQ(SinglePlayer::FrameScanAtView(gunner, camera), 1);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(walker, camera), 0);
    gunner->m_onMountedWeapon = 0;
    RwCameraDestroy(camera);
}

// --- The aim blend ---

class FiveWayFormTest : public SoldierFormsTest {
protected:
    // Centre +z and four corners round it counter-clockwise from up-right,
    // each pose's aim key with the aim origin on the first.
    static constexpr RwV3d kDirections[5] = {{0, 0, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    void PlayBlend(SoldierEntity* s, int count = 5, bool withKeys = true, const RwV3d* dirs = kDirections) {
        m_keys.assign(5, Keys{});
        if (withKeys) {
            m_keys[0].Add(5, {0, 100, 0});
            for (int i = 0; i < 5; ++i) m_keys[i].Add(6, dirs[i]);
        }
        s->m_anim->PushLayer(0.0f);
        s->EnableFiveWayBlend(1);
        for (int i = 0; i < count; ++i) {
            const PlayHandle h = s->m_anim->PlayProcedural(StillPose, 1.0f, 1.0f);
            s->m_anim->Slot(static_cast<int>(static_cast<std::uint32_t>(h) & 0xFF)).events = m_keys[i % 5].List();
        }
    }
    static void AimAt(SoldierEntity* s, const RwV3d& point) {
        s->m_weapon.equipped = 1;
        s->m_weapon.hasShotLocation = 1;
        s->m_weapon.shotLocation = point;
    }
    std::vector<Keys> m_keys;
};

TEST_F(FiveWayFormTest, TheWeaponsAimPointWeighsTheCornersAtOnce) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    ASSERT_NE(s->m_anim, nullptr);
    PlayBlend(s);
    AimAt(s, {0, 100, 1000});
    s->UpdateAnimation(1.0f);
    ASSERT_TRUE(s->m_blendFlags & 1u);
    EXPECT_NEAR(s->m_blendAWeights[0], 1.0f, 1e-5f) << "straight ahead of the aim origin: the centre";
    // Up and a little right of the aim origin: on the edge of the upper
    // corners, by the angles' share (atan 0.5 against atan 1).
    AimAt(s, {500, 1100, 1000});
    s->UpdateAnimation(1.0f);
    EXPECT_NEAR(s->m_blendAWeights[0], 0.0f, 1e-4f);
    EXPECT_NEAR(s->m_blendAWeights[1], 0.795167f, 1e-4f);
    EXPECT_NEAR(s->m_blendAWeights[2], 0.204833f, 1e-4f);
    EXPECT_FLOAT_EQ(s->m_blendAWeights[3], 0.0f);
    EXPECT_FLOAT_EQ(s->m_blendAWeights[4], 0.0f);
    EXPECT_NEAR(s->m_anim->GetWeight(s->m_blendAPlays[2]), 0.204833f, 1e-4f) << "set at once";
    EXPECT_NEAR(s->m_anim->GetWeight(s->m_blendAPlays[1]), 1.0f, 1e-4f);
    // Behind the soldier: the centre direction.
    AimAt(s, {0, 100, -1000});
    s->UpdateAnimation(1.0f);
    EXPECT_NEAR(s->m_blendAWeights[0], 1.0f, 1e-5f);
}

TEST_F(FiveWayFormTest, FourOrSixAnimationsSwitchTheBlendOffKeepingItsWeights) {
    for (int count : {4, 6}) {
        SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
        ASSERT_NE(s->m_anim, nullptr);
        s->m_blendAWeights[0] = 0.25f;
        s->m_blendAWeights[3] = 0.75f;
        PlayBlend(s, count);
        AimAt(s, {0, 100, 1000});
        s->UpdateAnimation(1.0f);
        EXPECT_FALSE(s->m_blendFlags & 1u) << count;
        EXPECT_FLOAT_EQ(s->m_blendAWeights[0], 0.25f) << count;
        EXPECT_FLOAT_EQ(s->m_blendAWeights[3], 0.75f) << count;
    }
}

// Sound behaviour: a centre along the vertical has no frame to look along
// it, and a corner square to the centre projects to no depth: both switch
// the blend off instead of dividing by 0.
TEST_F(FiveWayFormTest, ACentreAlongTheVerticalOrAFlatCornerSwitchesTheBlendOff) {
    const RwV3d upright[5] = {{0, 1, 0}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    const RwV3d flat[5] = {{0, 0, 1}, {1, 0, 0}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    for (const RwV3d* dirs : {upright, flat}) {
        SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
        ASSERT_NE(s->m_anim, nullptr);
        PlayBlend(s, 5, true, dirs);
        AimAt(s, {0, 100, 1000});
        s->UpdateAnimation(1.0f);
        EXPECT_FALSE(s->m_blendFlags & 1u) << dirs[0].y;
        for (float w : s->m_blendAWeights) EXPECT_TRUE(std::isfinite(w));
    }
}

TEST_F(FiveWayFormTest, AMissingAimKeySwitchesTheBlendOff) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    ASSERT_NE(s->m_anim, nullptr);
    PlayBlend(s, 5, false);
    AimAt(s, {0, 100, 1000});
    s->UpdateAnimation(1.0f);
    EXPECT_FALSE(s->m_blendFlags & 1u);
    EXPECT_EQ(s->m_blendAPlays[0], kNoPlayHandle);
}

}  // namespace
