#include "disctool/demo_vehicle_board.h"

#include "disctool/demo_match.h"
#include "disctool/demo_records.h"

#include "cmdstream/vehicle_trigger_writer.h"
#include "disctool/demo_script.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kNearKey = "Demo+Messages+VehicleNear";
constexpr const char* kFarKey = "Demo+Messages+VehicleFar";
constexpr const char* kEnterTaskKey = "Scripts+TaskList+DemoGetInTruck+Filename";
constexpr const char* kExitTaskKey = "Scripts+TaskList+DemoGetOutOfTruck+Filename";

// In a match level the player also hears the bomb sites and flag bases as
// he walks into and out of them, and tells the rules where he stands.
// Each owner does its own part: the natives of the other do nothing for
// it. The player takes the volume it walks into (the message's trigger
// slot, frame cell 0) and lets it go as it leaves; the truck seats the
// entity the message names (frame cell 3), or lets its driver out for none.
const char* const kBoardClass = R"(blob class id=0x7119 name=MP_1_Boarding
state 0
  entry start
  handler VehicleNear near
  handler VehicleFar far
  handler EntityToAttach attach
@HANDLERS@start:
  stop
@BODIES@near:
  loadframe 0
  call VehicleInProximity
  stop
far:
  push -1
  call VehicleInProximity
  stop
attach:
  loadframe 3
  jumpiffalse leave
  push 1
  call VehicleEnablePhysics
  push 1
  call VehicleSetEngine
  loadframe 3
  call VehicleAttachEntity
  stop
leave:
  push 0
  call VehicleAttachEntity
  push 0
  call VehicleSetEngine
  stop
)";

// The match's part of the player's class.
constexpr const char* kMatchHandlers = R"(  handler SiteNear siteNear
  handler SiteFar siteFar
  handler FlagBaseNear baseNear
  handler FlagBaseFar baseFar
)";
constexpr const char* kMatchBodies = R"(siteNear:
  loadframe 0
  push 1
  call SetBombSiteInProximity
  stop
siteFar:
  loadframe 0
  push 0
  call SetBombSiteInProximity
  stop
baseNear:
  loadframe 0
  push 1
  call SetCaptureFlagBaseInProximity
  stop
baseFar:
  loadframe 0
  push 0
  call SetCaptureFlagBaseInProximity
  stop
)";

std::string BoardClass(bool match) {
    std::string source = kBoardClass;
    source.replace(source.find("@HANDLERS@"), 10, match ? kMatchHandlers : "");
    source.replace(source.find("@BODIES@"), 8, match ? kMatchBodies : "");
    return source;
}

std::string Key(const char* key) { return std::string(" key=") + key; }

}  // namespace

std::string DemoVehicleBoardImageLines() {
    return "native VehicleInProximity index=" + std::to_string(kDemoVehicleInProximityNative) +
           "\nnative VehicleAttachEntity index=" + std::to_string(kDemoVehicleAttachEntityNative) +
           "\nnative VehicleSetEngine index=" + std::to_string(kDemoVehicleSetEngineNative) +
           "\nnative VehicleEnablePhysics index=" + std::to_string(kDemoVehicleEnablePhysicsNative) +
           "\nmessage VehicleNear index=" + std::to_string(kDemoVehicleNearMessage) + Key(kNearKey) +
           " args=1\nmessage VehicleFar index=" + std::to_string(kDemoVehicleFarMessage) + Key(kFarKey) +
           " args=1\nmessage EntityToAttach index=" + std::to_string(kDemoEntityToAttachMessage) + " args=1\n";
}

void AddDemoVehicleBoardRecords(CommandStreamWriter& w, bool matchSites) {
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoBoardClassKey),
                                    AssembleDemoScriptWithNames(BoardClass(matchSites), DemoVehicleBoardImageLines() + DemoMatchImageLines(matchSites))));
    // The volume asks for its tasks and offers itself only once they are in.
    DatabaseRecord(w, GodRecordTree(GodKey(kEnterTaskKey), {}));
    DatabaseRecord(w, GodRecordTree(GodKey(kExitTaskKey), {}));
}

void AddDemoVehicleBoardObjects(CommandStreamWriter& w) {
    w.Preallocate({{"VehicleEnterExitTrigger", 1}});
    VehicleEnterExitDesc board;
    board.instance = {0x1B0, 0, 0, 1};
    board.enterTask = Id(kEnterTaskKey);
    board.exitTask = Id(kExitTaskKey);
    for (int i = 0; i < 3; ++i) board.position[i] = kDemoBoardAt[i];
    board.radius = kDemoBoardRadius;
    LevelObjectWriter object = VehicleEnterExitObject(board);
    // The player's own AI object hears it arrive and leave.
    object.TriggerU32(16, 1)
        .MessageList(0, {{Id(kNearKey), 0}})
        .MessageList(1, {{Id(kFarKey), 0}});
    w.CreateInstance(false, object.Bytes());
}
