// The cover-point and mounted-gun performances as the running demo level
// plays them for its gunner, whose script made the twin gun's node his
// cover point: his registration performance plays at that node, turned
// round from the way it faces, and his pick-up of the gun at the gun's use
// point, the gun his own. The level's performance map holds one
// performance for his record.

#include "running_demo.h"
#include "native_call.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "ai/path_graph_node.h"
#include "animwriter/anim_map_writer.h"
#include "disctool/demo_gunner.h"
#include "god/god_memory_stream.h"
#include "script/ai_object.h"
#include "script/pobject.h"
#include "script/state_machine_object.h"
#include "world/animation/anim_maps.h"
#include "world/animation/performance_map.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kPerformance = 77;

class RunningCoverPerformanceTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        const int due = static_cast<int>(kDemoGunnerDelay * 60.0f) + 240;
        for (int frame = 0; frame < due && !(m_gunner = GunnerOnGun()); ++frame) Frame();
        ASSERT_NE(m_gunner, nullptr) << m_session->Log().Text();
        // One entry for the gunner's record, whatever his hold class.
        animwriter::PerformanceEntryDesc entry;
        for (int i = 0; i < 6; ++i) entry.key[i] = m_gunner->m_performance[0].values[i];
        for (int hold = 0; hold < 35; ++hold) entry.pairs.push_back({hold, {kPerformance, -1}});
        m_bytes = animwriter::WritePerformanceMap({entry});
        GodMemoryStream in(m_bytes.data(), m_bytes.size());
        m_map.Read(in);
        m_map.Sort();
        m_saved = CurrentPerformanceMap();
        SetCurrentPerformanceMap(&m_map);
    }
    void TearDown() override {
        if (m_gunner) {
            SetCurrentPerformanceMap(m_saved);
            m_map.Destroy();
        }
        RunningDemo::TearDown();
    }
    static SoldierEntity* GunnerOnGun() {
        for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) {
            MountedWeaponEntity* w = e->AsMountedWeaponEntity();
            GameEntity* user = w && w->m_kind == MountedWeaponEntity::kTwinKind ? w->User() : nullptr;
            if (user && user->AsSoldierEntity()) return user->AsSoldierEntity();
        }
        return nullptr;
    }
    static ObjectHandle Owner(GameEntity* e) {
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }

    SoldierEntity* m_gunner = nullptr;
    std::vector<std::uint8_t> m_bytes;
    PerformanceMap m_map;
    PerformanceMap* m_saved = nullptr;
};

}  // namespace

TEST_F(RunningCoverPerformanceTest, TheRegistrationPlaysAtTheCoverPointTurnedRoundFromItsFacing) {
    PathGraphNode* node = m_gunner->m_ai.m_currentCover;
    ASSERT_NE(node, nullptr) << "his script made the gun's node his cover point";
    PObject* performer = m_gunner->GetPObject();
    ASSERT_NE(performer, nullptr);
    CallNative("PlayCoverPointRegistrationPerformance", Owner(m_gunner), {});
    EXPECT_EQ(performer->Pending(), kPerformance);
    EXPECT_EQ(performer->m_category, 1);
    EXPECT_NE(performer->RequestFlags() & ePerfRequestCover, 0u) << "a move onto the cover point";
    EXPECT_FLOAT_EQ(performer->RequestPosition().x, node->position.x);
    EXPECT_FLOAT_EQ(performer->RequestPosition().z, node->position.z);
    // Turned round from the way the node faces, then by its peek turn: a
    // gun's node peeks straight back, so the two turns face the node's way.
    RwV3d offset{}, angles{};
    node->GetPeekOffset(&offset, &angles);
    ASSERT_EQ(angles.y, 180.0f);
    const RwV3d facing = CoverNodeFacing(node);
    EXPECT_NEAR(performer->RequestDirection().x, facing.x, 1e-4f);
    EXPECT_NEAR(performer->RequestDirection().y, facing.y, 1e-4f);
    EXPECT_NEAR(performer->RequestDirection().z, facing.z, 1e-4f);

    // Without a cover point it plays where he stands.
    Frame();
    ASSERT_EQ(performer->Pending(), -1) << "the frame took the request";
    CallNative("ClearCoverPoint", Owner(m_gunner), {});
    ASSERT_EQ(m_gunner->m_ai.m_currentCover, nullptr);
    CallNative("PlayCoverPointRegistrationPerformance", Owner(m_gunner), {});
    EXPECT_EQ(performer->Pending(), kPerformance);
    EXPECT_EQ(performer->RequestFlags() & (ePerfRequestCover | ePerfRequestPosition | ePerfRequestDirection), 0u)
        << "no place given";
}

TEST_F(RunningCoverPerformanceTest, ThePickUpMakesTheGunAtTheCoverPointHisAndPlaysAtItsUsePoint) {
    MountedWeaponEntity* gun = EntityFromHandle(&m_gunner->m_mountedWeapon)
                                   ? EntityFromHandle(&m_gunner->m_mountedWeapon)->AsMountedWeaponEntity()
                                   : nullptr;
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(MountedWeaponEntity::FindAtPathNode(m_gunner->m_ai.m_currentCover), gun);
    PObject* performer = m_gunner->GetPObject();
    ASSERT_NE(performer, nullptr);
    // Forgotten, it is found again at his cover point.
    m_gunner->SetMountedWeapon(nullptr);
    CallNative("PlayPickUpMMGPerformance", Owner(m_gunner), {});
    EXPECT_EQ(EntityFromHandle(&m_gunner->m_mountedWeapon), gun);
    EXPECT_EQ(performer->Pending(), kPerformance);
    EXPECT_NE(performer->RequestFlags() & ePerfRequestAlign, 0u) << "played afresh";
    EXPECT_NE(performer->RequestFlags() & ePerfRequestScriptedMove, 0u) << "a walk to the use point";
    RwMatrix use;
    ASSERT_EQ(gun->GetUsePoint(&use, 1, 0), 1);
    EXPECT_FLOAT_EQ(performer->RequestPosition().x, use.pos.x);
    EXPECT_FLOAT_EQ(performer->RequestPosition().z, use.pos.z);
    EXPECT_NEAR(performer->RequestDirection().x, use.at.x, 1e-5f);
    EXPECT_NEAR(performer->RequestDirection().z, use.at.z, 1e-5f);

    // Without a cover point or a ridden vehicle there is no gun to pick up.
    Frame();
    ASSERT_EQ(performer->Pending(), -1) << "the frame took the request";
    CallNative("ClearCoverPoint", Owner(m_gunner), {});
    m_gunner->SetMountedWeapon(nullptr);
    CallNative("PlayPickUpMMGPerformance", Owner(m_gunner), {});
    EXPECT_EQ(EntityFromHandle(&m_gunner->m_mountedWeapon), nullptr);
    EXPECT_EQ(performer->Pending(), -1) << "nothing plays";
}
