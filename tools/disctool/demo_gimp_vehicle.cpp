#include "disctool/demo_gimp_vehicle.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_scenery.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_vehicles.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kClassKey = "Scripts+ClassList+DemoGimpVehicle+Filename";
// The truck's trigger class makes the trigger's child as the game starts.
constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoTruckTrigger+Filename";
constexpr std::uint32_t kTriggerId = 0x1E9;

// Drives to B, then back and forth; fires at the player between the two
// late timers.
const char* const kClass = R"(blob class id=0x7123 variables=1 name=MP_1_DemoGimpVehicle
state 0
  entry start
  handler GimpVehicleGo go
  handler IHaveArrived arrived
  handler GimpVehicleFireOn fireon
  handler GimpVehicleFireOff fireoff
start:
  push GO
  push GimpVehicleGo
  push 0
  call RegisterTimer
  pop
  push FIREON
  push GimpVehicleFireOn
  push 0
  call RegisterTimer
  pop
  push FIREOFF
  push GimpVehicleFireOff
  push 0
  call RegisterTimer
  pop
  stop
go:
  push SPEED
  call SetGimpVehicleMoveSpeed
  push TURN
  call SetGimpVehicleRotSpeed
  push 1
  storeobjvar 0
  push BX
  push BY
  push BZ
  push 100.0
  call SetupGotoPoint
  push 1
  call SetGimpVehicleMoveState
  stop
arrived:
  loadobjvar 0
  jumpiffalse tob
  push 0
  storeobjvar 0
  push AX
  push AY
  push AZ
  push 100.0
  call SetupGotoPoint
  stop
tob:
  push 1
  storeobjvar 0
  push BX
  push BY
  push BZ
  push 100.0
  call SetupGotoPoint
  stop
fireon:
  push 0
  call GetPlayerAIObject
  call SetMyTarget
  push 1
  call SetGimpVehicleFireState
  stop
fireoff:
  push 0
  call SetGimpVehicleFireState
  stop
)";

CmdGodId Id(const std::string& key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

std::string Float(float v) {
    std::string s = std::to_string(v);
    return s;
}

void Replace(std::string& s, const std::string& mark, const std::string& value) {
    for (std::size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + value.size()))
        s.replace(at, mark.size(), value);
}

std::string Class() {
    std::string s = kClass;
    Replace(s, "FIREON", Float(kDemoGimpVehicleFireOn));
    Replace(s, "FIREOFF", Float(kDemoGimpVehicleFireOff));
    Replace(s, "push GO\n", "push " + Float(kDemoGimpVehicleGo) + "\n");
    Replace(s, "SPEED", Float(kDemoGimpVehicleSpeed));
    Replace(s, "TURN", Float(kDemoGimpVehicleTurn));
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        Replace(s, std::string("push A") + axes[i] + "\n", "push " + Float(kDemoGimpVehicleGotoA[i]) + "\n");
        Replace(s, std::string("push B") + axes[i] + "\n", "push " + Float(kDemoGimpVehicleGotoB[i]) + "\n");
    }
    return s;
}

void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    tree.kind = 8;
    Bytes bytes;
    GodWriteRecord(tree, bytes);
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

}  // namespace

std::string DemoGimpVehicleImageLines() {
    return "native SetupGotoPoint index=" + std::to_string(kDemoSetupGotoPointNative) +
           "\nnative SetGimpVehicleMoveState index=" + std::to_string(kDemoSetGimpVehicleMoveStateNative) +
           "\nnative SetGimpVehicleFireState index=" + std::to_string(kDemoSetGimpVehicleFireStateNative) +
           "\nnative SetGimpVehicleMoveSpeed index=" + std::to_string(kDemoSetGimpVehicleMoveSpeedNative) +
           "\nnative SetGimpVehicleRotSpeed index=" + std::to_string(kDemoSetGimpVehicleRotSpeedNative) +
           "\nmessage GimpVehicleGo index=" + std::to_string(kDemoGimpVehicleGoMessage) +
           "\nmessage GimpVehicleFireOn index=" + std::to_string(kDemoGimpVehicleFireOnMessage) +
           "\nmessage GimpVehicleFireOff index=" + std::to_string(kDemoGimpVehicleFireOffMessage) + "\n";
}

void AddDemoGimpVehicleRecords(CommandStreamWriter& w) {
    // The player's object and the target native are the cover fight's.
    const std::string names = "native PrintInt index=2\nnative GetPlayerAIObject index=28\nnative SetMyTarget index=29\n" +
                              DemoSoldierImageLines() + DemoSceneryImageLines() + DemoGimpVehicleImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(Class(), names)));
}

void AddDemoGimpVehicleObjects(CommandStreamWriter& w) {
    // Its record comes from the pool-5 records the puppet's demo gives the
    // level's pool sizes.
    w.Preallocate({{"GimpVehicleTrigger", 1}});
    // The armed kind of the tank's definition, its armour and hit points
    // the defaults.
    LevelObjectWriter tank("GimpVehicleTrigger", {kTriggerId, 0, 0, 1});
    tank.OwnId(2, Id(kDemoTankKey))
        .OwnU32(5, 1)
        .OwnFloat(6, kDemoGimpVehicleSpeed)
        .OwnFloat(7, kDemoGimpVehicleTurn)
        .OwnId(8, Id(kClassKey))
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 100.0f, 0.0f, 0.0f)
        .At(kDemoGimpVehicleAt[0], kDemoGimpVehicleAt[1], kDemoGimpVehicleAt[2]);
    w.CreateInstance(false, tank.Bytes());
}
