// Vehicle cover points in the running demo level: the flak gun's gunner,
// done with the gun, is told by the natives his script would call to keep
// to the truck beside him and to search cover; his cover search finds the
// truck's nearest free point, the path to it confirms it, and it is
// reported and chosen; he takes it, the truck withdraws its points and
// offers them again, he leaves the point, and the point left is not
// offered to him again.

#include "running_demo.h"
#include "native_call.h"

#include "actors/soldier_entity.h"
#include "actors/vehicle_entity.h"
#include "ai/ai_data.h"
#include "disctool/demo_vehicles.h"
#include "script/ai_object.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr std::int32_t kFollowVehicleOnly = 0x400000;

class RunningVehicleCoverTest : public RunningDemo {
protected:
    static VehicleEntity* Truck() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) -> VehicleEntity* {
            VehicleEntity* v = e->AsVehicleEntity();
            return v && std::strcmp(v->m_name, kDemoTruckName) == 0 ? v : nullptr;
        });
    }
    static SoldierEntity* FlakGunner() {
        return FirstLive({eListSoldiers}, [](GameEntity* e) -> SoldierEntity* {
            SoldierEntity* s = e->AsSoldierEntity();
            return s && std::strcmp(s->m_name, "FlakGunner") == 0 ? s : nullptr;
        });
    }
    static ObjectHandle Owner(GameEntity* e) {
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }
    // The truck's free point nearest the soldier, as the search should find it.
    static int NearestFreePoint(VehicleEntity* truck, GameEntity* soldier) {
        const RwV3d* at = soldier->GetPosition();
        int best = -1;
        float bestDist2 = 0.0f;
        for (int i = 0; i < VehicleEntity::kCoverPoints; ++i) {
            const VehicleCoverPoint& c = truck->m_coverPoints[i];
            if ((c.flags & 7u) != 3u) continue;
            const float dx = c.position.x - at->x, dy = c.position.y - at->y, dz = c.position.z - at->z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (best < 0 || d2 < bestDist2) {
                best = i;
                bestDist2 = d2;
            }
        }
        return best;
    }
};

}  // namespace

TEST_F(RunningVehicleCoverTest, ASoldierKeepingToTheTruckFindsTakesAndLeavesItsNearestPoint) {
    for (int frame = 0; frame < 900 && !(Truck() && FlakGunner() && Count(": prints 82\n") > 0); ++frame) Frame();
    VehicleEntity* truck = Truck();
    SoldierEntity* soldier = FlakGunner();
    ASSERT_TRUE(truck && soldier && Count(": prints 82\n") > 0) << "the gunner leaves the flak gun\n"
                                                                << m_session->Log().Text();
    const ObjectHandle owner = Owner(soldier);
    const ObjectHandle truckObject = truck->GetAIObjectHandle();
    ASSERT_NE(truckObject, 0u);
    AIData& ai = soldier->m_ai;
    EXPECT_EQ(CallNativeResult("GetVehicleAIObjFromVehicleCoverPoint", owner), 0u) << "none held";
    EXPECT_EQ(CallNativeResult("OccupyVehicleCoverpointSelected", owner), 0u) << "none selected";

    CallNative("SetAIFlag", owner, {IntToCell(kFollowVehicleOnly)});
    CallNative("SetVehicleToFollow", owner, {truckObject});
    CallNative("SetCoverPointSearch", owner, {IntToCell(1)});
    const int expected = NearestFreePoint(truck, soldier);
    ASSERT_GE(expected, 0) << "the truck offers cover";
    for (int frame = 0; frame < 120 && ai.m_chosenVehicleCover.vehicle == 0; ++frame) Frame();
    ASSERT_EQ(EntityFromHandleValue(ai.m_chosenVehicleCover.vehicle), truck) << "found, confirmed and reported";
    EXPECT_EQ(ai.m_chosenVehicleCover.index, expected);
    EXPECT_GT(ai.m_vehicleCoverPath.astar.pathLength, 0) << "the path that confirmed it";
    EXPECT_EQ(CallNativeResult("GetCoverPointSearch", owner), 0u) << "the report stops the searches";
    EXPECT_EQ(CallNativeResult("GetVehicleCoverPointSearch", owner), 0u);

    // He takes it: the truck's record is his.
    CallNative("SetVehicleCoverPoint", owner, {});
    const VehicleCoverPoint& point = truck->m_coverPoints[expected];
    EXPECT_NE(point.flags & VehicleCoverPoint::eOccupied, 0u);
    EXPECT_EQ(EntityFromHandleValue(point.user), soldier);
    EXPECT_EQ(CallNativeResult("GetVehicleAIObjFromVehicleCoverPoint", owner), truckObject);
    EXPECT_EQ(ai.m_chosenVehicleCover.vehicle, 0u);

    // The truck withdraws its points and offers them again.
    CallNative("EnableVehicleCoverPoints", owner, {truckObject, IntToCell(0)});
    int offered = 0;
    for (const VehicleCoverPoint& c : truck->m_coverPoints) offered += (c.flags & VehicleCoverPoint::eEnabled) ? 1 : 0;
    EXPECT_EQ(offered, 0);
    CallNative("EnableVehicleCoverPoints", owner, {truckObject, IntToCell(1)});
    EXPECT_NE(point.flags & VehicleCoverPoint::eEnabled, 0u);
    EXPECT_EQ(truck->m_coverPoints[0].flags & VehicleCoverPoint::eEnabled, 0u) << "the front points never";

    // He leaves it; searching again, it is not offered to him again.
    CallNative("ClearVehicleCoverPoint", owner, {});
    EXPECT_EQ(point.flags & VehicleCoverPoint::eOccupied, 0u);
    EXPECT_EQ(point.user, 0u);
    EXPECT_EQ(CallNativeResult("GetVehicleAIObjFromVehicleCoverPoint", owner), 0u);
    CallNative("SetCoverPointSearch", owner, {IntToCell(1)});
    Frames(60);
    EXPECT_EQ(ai.m_chosenVehicleCover.vehicle, 0u);
    EXPECT_EQ(CallNativeResult("GetCoverPointSearch", owner), 1u) << "nothing reported";
}
