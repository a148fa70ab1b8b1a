// A vehicle's machine gun as the game makes it, in the running demo level:
// a vehicle trigger that says its vehicle carries one makes the gun with the
// trigger's own values (kind, ammunition, who may use it, limits, reload,
// turn rates, parts, crosshair), the carriers' hook gives a vehicle's gun
// the same, and the gun goes with its vehicle.

#include "running_demo.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/vehicle_entity.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_vehicles.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "godwriter/god_writer.h"
#include "levelobjects/vehicle_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/attach_points.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr RwV3d kGunTruckAt{300.0f, 0.0f, 1600.0f};

class RunningVehicleGunTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        // The truck's records and the mounted gun's kind are in once the
        // demo's own truck and gun stand.
        for (int frame = 0; frame < 240 && !Ready(); ++frame) Frame();
    }
    bool Ready() const {
        return MountedWeaponDef::Get(kDemoMountedKind)->loaded &&
               m_session->Log().Text().find("vehicle 'Truck': created") != std::string::npos;
    }
    // A truck trigger whose truck carries a gun of the demo's kind.
    static VehicleTrigger* GunTruckTrigger() {
        auto* t = new (std::nothrow) VehicleTrigger();
        if (!t) return nullptr;
        t->modelId = GodKey(kDemoTruckKey);
        // Out past the level's far end, where nothing else stands.
        t->SetPosition(kGunTruckAt.x, kGunTruckAt.y, kGunTruckAt.z);
        t->vehicleClass = 0;
        t->physicsMode = 3;
        t->hasMountedWeapon = 1;
        t->mountedWeaponKind = kDemoMountedKind;
        t->mountedWeaponAmmo = 30;
        t->mountedWeaponUsers = 0x1 | 0x4;  // the player and other AI, not side 1
        t->mountedPitchLimit = 20.0f;
        t->mountedYawLimit = -1.0f;  // the kind's own
        t->mountedReloadAmmo = 50;
        t->mountedTurnRate = 2.0f;
        t->mountedZoomTurnRate = 1.0f;
        t->mountedShowWeapon = 1;
        t->mountedShowMount = 1;
        t->mountedShowShield = 0;
        t->mountedKeepCrosshair = 1;
        return t;
    }
    static void ExpectTheTriggersValues(const MountedWeaponEntity* w) {
        EXPECT_EQ(w->m_ownerKind, eMountedOwnerVehicle);
        EXPECT_EQ(w->m_kind, kDemoMountedKind);
        EXPECT_EQ(w->m_ammo, 30);
        EXPECT_EQ(w->m_attached.usableBy, 0x5);
        EXPECT_FLOAT_EQ(w->GetPitchLimit(), 20.0f);
        EXPECT_FLOAT_EQ(w->GetYawLimit(), w->Def()->yawLimit) << "-1 takes the kind's limit";
        EXPECT_EQ(w->GetReloadAmmo(), 50);
        EXPECT_FLOAT_EQ(w->GetTurnRate(false), 2.0f);
        EXPECT_FLOAT_EQ(w->GetTurnRate(true), 1.0f);
        EXPECT_EQ(w->m_keepCrosshair, 1);
        EXPECT_EQ(w->m_attached.showShield, 0);
        EXPECT_EQ(w->m_playerMayUse, 0) << "taken through its vehicle, not by reach";
    }
};

}  // namespace

TEST_F(RunningVehicleGunTest, AVehicleCarriesTheGunItsTriggerDescribes) {
    ASSERT_TRUE(Ready()) << m_session->Log().Text();
    VehicleTrigger* trigger = GunTruckTrigger();
    ASSERT_NE(trigger, nullptr);
    GameEntity* made = trigger->CreateEntity();
    VehicleEntity* truck = made ? made->AsVehicleEntity() : nullptr;
    ASSERT_NE(truck, nullptr) << m_session->Log().Text();
    GameEntity* carried = truck->GetMountedWeapon();
    MountedWeaponEntity* gun = carried ? carried->AsMountedWeaponEntity() : nullptr;
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    ExpectTheTriggersValues(gun);
    // On its mount from the start and on every frame after: the gun's own
    // mount point sits on the truck's.
    auto mountGap = [&] {
        RwMatrix mount, own;
        if (!AttachPointGetMatrix(truck->m_renderClump.Get(), &mount, VehicleEntity::kMountTagBase, 0) ||
            !AttachPointGetMatrix(gun->m_renderClump.Get(), &own, VehicleEntity::kWeaponMountTag, 0))
            return -1.0f;
        const RwV3d d{mount.pos.x - own.pos.x, mount.pos.y - own.pos.y, mount.pos.z - own.pos.z};
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    for (int frame = 0; frame < 12; ++frame) {
        const float gap = mountGap();
        EXPECT_GE(gap, 0.0f) << "frame " << frame << ": both points";
        EXPECT_LT(gap, 0.5f) << "frame " << frame << ": the gun on its mount";
        Frame();
    }

    // The carriers' hook gives a vehicle's gun the same values.
    GameEntity* hooked = GetEntityServices().createAttachedWeapon(trigger, truck);
    MountedWeaponEntity* second = hooked ? hooked->AsMountedWeaponEntity() : nullptr;
    ASSERT_NE(second, nullptr);
    ExpectTheTriggersValues(second);
    GameEntity::Destroy(second, 0);

    // It rides on the truck's mount point, and goes with the truck.
    for (int frame = 0; frame < 20; ++frame) Frame();
    RwFrame* gunFrame = gun->GetRootFrame();
    ASSERT_NE(gunFrame, nullptr);
    const RwV3d at = RwFrameGetLTM(gunFrame)->pos;
    const RwV3d* truckAt = truck->GetPosition();
    ASSERT_NE(truckAt, nullptr);
    EXPECT_NEAR(truckAt->z, kGunTruckAt.z, 1.0f);
    EXPECT_NEAR(at.x, truckAt->x, 100.0f);
    EXPECT_NEAR(at.z, truckAt->z, 100.0f);
    EXPECT_GT(at.y, truckAt->y) << "on its mount, above the floor of the truck";
    const EntityHandle gunHandle = gun->GetHandle();
    GameEntity::Destroy(truck, 0);
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(EntityFromHandleValue(gunHandle), nullptr);
    delete trigger;
}
