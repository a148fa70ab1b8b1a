#include "disctool/demo_vehicles.h"
#include "disctool/demo_records.h"

#include "bankwriter/vehicle_models.h"
#include "cmdstream/vehicle_trigger_writer.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_script.h"
#include "disctool/demo_vehicle_board.h"
#include "godwriter/god_writer.h"
#include "godwriter/vehicle_records.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoTruckTrigger+Filename";

// The truck trigger makes its truck as it starts and prints 70.
std::string TriggerClass() {
    return R"(blob class id=0x7116 name=MP_1_TruckTrigger
state 0
  entry start
start:
  call )" + std::to_string(kDemoCreateMyChildNative) + R"(
  pop
  push 70
  call 2
  stop
)";
}

}  // namespace

std::string DemoVehicleImageLines() {
    return "native CreateMyChild index=" + std::to_string(kDemoCreateMyChildNative) + "\n";
}

void AddDemoVehicleRecords(CommandStreamWriter& w) {
    bankwriter::TruckOptions options;
    options.scale = kDemoTruckScale;  // the demo's sections are small
    const bankwriter::ModelDesc model = bankwriter::TruckModel(std::string(kDemoTruckKey) + "+Model", options);
    VehicleDefDesc def;
    def.key = kDemoTruckKey;
    def.model = bankwriter::ModelId(model);
    def.name = kDemoTruckName;
    def.nationality = 0;  // side 2: the cover fight's soldiers do not take it for their target
    GodRecordTree tree = VehicleDefRecords(def);
    tree.Nest(bankwriter::ModelRecords(model));
    DatabaseRecord(w, tree);
    bankwriter::TankOptions tankOptions;
    tankOptions.scale = 0.4f;
    const bankwriter::ModelDesc tankModel = bankwriter::TankModel(std::string(kDemoTankKey) + "+Model", tankOptions);
    VehicleDefDesc tank = TankDefDesc(kDemoTankKey, bankwriter::ModelId(tankModel), kDemoTankName);
    tank.nationality = 0;
    // Every gun flashes at its fire point; the main gun also smokes.
    for (std::uint32_t& p : tank.muzzleParticle) p = kDemoMuzzleFlashParticle;
    tank.smokeParticle[0] = kDemoMuzzleSmokeParticle;
    GodRecordTree tankTree = VehicleDefRecords(tank);
    tankTree.Nest(bankwriter::ModelRecords(tankModel));
    DatabaseRecord(w, tankTree);
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey),
                                    AssembleDemoScriptWithNames(TriggerClass(), "native PrintInt index=2\n" +
                                                                                   DemoVehicleImageLines())));
}

void AddDemoVehicleObjects(CommandStreamWriter& w) { AddDemoVehicleObjectsAt(w, kDemoTruckAt, kDemoTruckYaw); }

void AddDemoVehicleObjectsAt(CommandStreamWriter& w, const float at[3], float yaw) {
    w.Preallocate({{"VehicleTrigger", 1}});
    VehicleTriggerDesc truck;
    truck.instance = {0x140, 0, 0, 1};
    truck.model = Id(kDemoTruckKey);
    truck.vehicleClass = 0;
    // Scripted: its own AI object runs the boarding class, which seats the
    // player and lets it out.
    truck.controlMode = 3;
    truck.scriptClass = Id(kDemoBoardClassKey);
    truck.mass = 4000;
    truck.power = 3000;
    truck.topSpeed = 40.0f;
    // Frozen until the player boards it (the class enables its body then):
    // the frames stay the same however the sections' loading is timed.
    truck.physicsMode = 3;
    for (int i = 0; i < 3; ++i) truck.position[i] = at[i];
    truck.yawDegrees = yaw;
    LevelObjectWriter object = VehicleTriggerObject(truck);
    object.TriggerId(13, Id(kTriggerClassKey));
    w.CreateInstance(false, object.Bytes());
}
