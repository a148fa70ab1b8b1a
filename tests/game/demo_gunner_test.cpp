// The demo's soldier on the twin gun as the running level plays it: the
// gunner's script makes the gun's node his cover point, which has his AI
// remember the gun there, and snaps to it, which mans the gun; the gun
// turns its barrels onto the truck his script named his target, tells him
// when it is on target, and his bursts' bullets leave its barrels toward
// the truck. Nothing of it ever takes the player for a target.

#include "running_demo.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/player_entity.h"
#include "actors/projectile.h"
#include "actors/projectile_manager.h"
#include "actors/projectile_query.h"
#include "actors/soldier_entity.h"
#include "actors/vehicle_entity.h"
#include "ai/path_graph.h"
#include "ai/path_graph_node.h"
#include "disctool/demo_gunner.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "world/entity/entity_handle.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_list.h"
#include "world/entity/rw_object_owners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class RunningDemoGunnerTest : public RunningDemo {
protected:
    static MountedWeaponEntity* TwinGun() {
        for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) {
            MountedWeaponEntity* w = e->AsMountedWeaponEntity();
            if (w && !e->HasState(eEntityDestroyPending) && w->m_kind == MountedWeaponEntity::kTwinKind) return w;
        }
        return nullptr;
    }
    static SoldierEntity* Gunner(MountedWeaponEntity* gun) {
        GameEntity* user = gun ? gun->User() : nullptr;
        return user ? user->AsSoldierEntity() : nullptr;
    }
    // A live bullet of the shooter's, none when it has none in flight.
    static Projectile* BulletOf(GameEntity* shooter) {
        for (Projectile* p = ProjectileManager::Head(0); p; p = p->next)
            if (EntityFromHandleValue(p->shooter) == shooter) return p;
        return nullptr;
    }
    bool Printed(int value) const { return Count(": prints " + std::to_string(value) + "\n") > 0; }
};

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST_F(RunningDemoGunnerTest, TheSoldierTakesTheTwinGunAtItsNodeAndHisBulletsLeaveItTowardHisTarget) {
    const int due = static_cast<int>(kDemoGunnerDelay * 60.0f);
    int frame = 0;
    for (; frame < due + 120 && !TwinGun(); ++frame) Frame();
    MountedWeaponEntity* gun = TwinGun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    // The gun claimed the node out there and moved it to its use point.
    ASSERT_GE(gun->m_pathNode, 0);
    PathGraphNode* node = PathGraph::GetNode(gun->m_pathNode);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), ePathNodeMountedWeapon);
    RwMatrix use;
    ASSERT_EQ(gun->GetUsePoint(&use, 1, 0), 1);
    EXPECT_NEAR(node->position.x, use.pos.x, 0.01f);
    EXPECT_NEAR(node->position.z, use.pos.z, 0.01f);
    EXPECT_EQ(gun->User(), nullptr) << "free until the gunner comes";

    for (; frame < due + 240 && !Gunner(gun); ++frame) Frame();
    SoldierEntity* gunner = Gunner(gun);
    ASSERT_NE(gunner, nullptr) << m_session->Log().Text();
    EXPECT_STREQ(gunner->m_name, "Gunner");
    EXPECT_EQ(gunner->m_onMountedWeapon, 1);
    EXPECT_EQ(EntityFromHandle(&gunner->m_mountedWeapon), gun);
    EXPECT_EQ(gun->m_npcUsing, 1);
    // His cover point is the gun's node, and he stands on it.
    EXPECT_EQ(gunner->m_ai.m_currentCover, node);
    const RwV3d* at = gunner->GetPosition();
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(at->x, node->position.x, 1.0f);
    EXPECT_NEAR(at->z, node->position.z, 1.0f);
    EXPECT_TRUE(Printed(153)) << "the gun's trigger heard him take it";

    // His target is the truck, never the player.
    GameEntity* target = gunner->m_ai.GetTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->AsVehicleEntity(), nullptr);
    EXPECT_STREQ(target->AsVehicleEntity()->m_name, kDemoGunTargetName);
    EXPECT_NE(target, Player());

    // The barrels turn onto the truck and a burst's bullets leave them.
    Projectile* bullet = nullptr;
    for (; frame < due + 900 && !(bullet = BulletOf(gunner)); ++frame) Frame();
    ASSERT_NE(bullet, nullptr) << m_session->Log().Text();
    EXPECT_TRUE(Printed(155)) << "the burst started on the gun's word";
    EXPECT_LT(gun->m_ammo, 12) << "the gunner spends the gun's rounds";
    RwV3d aim{};
    target->GetTargetPoint(&aim, gunner);
    RwMatrix muzzle;
    gun->GetMuzzleMatrix(&muzzle, -1);
    const RwV3d toTarget{aim.x - muzzle.pos.x, aim.y - muzzle.pos.y, aim.z - muzzle.pos.z};
    const float cosine =
        (bullet->velocity.x * toTarget.x + bullet->velocity.y * toTarget.y + bullet->velocity.z * toTarget.z) /
        (Length(bullet->velocity) * Length(toTarget));
    EXPECT_GT(cosine, std::cos(8.0f * 3.14159265f / 180.0f)) << "the bullet flies at the truck";
    // The truck stands to the gun's right: its barrels turned that way.
    EXPECT_LT(gun->m_yaw, -5.0f);
    const RwV3d start = bullet->position;
    const float before = Length(RwV3d{start.x - muzzle.pos.x, start.y - muzzle.pos.y, start.z - muzzle.pos.z});
    EXPECT_LT(before, 120.0f) << "it starts at the barrels";
    Frame();
    bool live = false;
    for (Projectile* p = ProjectileManager::Head(0); p; p = p->next) live = live || p == bullet;
    ASSERT_TRUE(live) << "a bullet flies for longer than a frame";
    const RwV3d p = bullet->position;
    EXPECT_GT(Length(RwV3d{p.x - muzzle.pos.x, p.y - muzzle.pos.y, p.z - muzzle.pos.z}), before + 20.0f)
        << "and away from the gun";
}

// The truck stands out past the far wall, outside every section's world:
// the gunner's bullets still meet it there and end on its near face, short
// of its far side, as on anything inside the sections.
TEST_F(RunningDemoGunnerTest, HisBulletsStopAtTheTruckOutsideTheSections) {
    const int due = static_cast<int>(kDemoGunnerDelay * 60.0f);
    int frame = 0;
    SoldierEntity* gunner = nullptr;
    for (; frame < due + 360 && !(gunner = Gunner(TwinGun())); ++frame) Frame();
    ASSERT_NE(gunner, nullptr) << m_session->Log().Text();
    GameEntity* target = gunner->m_ai.GetTarget();
    ASSERT_NE(target, nullptr);
    VehicleEntity* truck = target->AsVehicleEntity();
    ASSERT_NE(truck, nullptr);
    const RwV3d at = *truck->GetPosition();
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        const RwBBox& box = *RpWorldGetBBox(world);
        const bool inside = at.x >= box.inf.x && at.x <= box.sup.x && at.z >= box.inf.z && at.z <= box.sup.z;
        EXPECT_FALSE(inside) << "the truck lies outside section slot " << slot;
    }

    // A bullet of his, followed to its end.
    Projectile* bullet = nullptr;
    for (; frame < due + 1200 && !(bullet = BulletOf(gunner)); ++frame) Frame();
    ASSERT_NE(bullet, nullptr) << m_session->Log().Text();
    RwV3d last = bullet->position, velocity = bullet->velocity;
    for (int flight = 0; flight < 600; ++flight) {
        Frame();
        bool live = false;
        for (Projectile* p = ProjectileManager::Head(0); p && !live; p = p->next) live = p == bullet;
        if (!live) break;
        last = bullet->position;
        velocity = bullet->velocity;
    }
    // Its last step meets the truck.
    const RwV3d end{last.x + velocity.x * 2.0f, last.y + velocity.y * 2.0f, last.z + velocity.z * 2.0f};
    const ProjectileHit hit = ProjectileSegmentQuery(last, end, 0x200 | 1, gunner, gunner->KindWord());
    ASSERT_NE(hit.hitAtomic, nullptr) << "the bullet ended at " << last.x << "," << last.y << "," << last.z;
    EXPECT_EQ(AtomicGetOwnerEntity(hit.hitAtomic), truck) << "on the truck";
    const RwV3d toTruck{at.x - last.x, 0.0f, at.z - last.z};
    EXPECT_GT(toTruck.x * velocity.x + toTruck.z * velocity.z, 0.0f) << "short of the truck's middle, not past it";
}
