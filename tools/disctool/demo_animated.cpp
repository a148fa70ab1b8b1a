#include "disctool/demo_animated.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_mission.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_script.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "bankwriter/model_writer.h"
#include "rwwriter/object_writers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoAnimatedTrigger+Filename";
constexpr const char* kCrateClassKey = "Scripts+ClassList+DemoRidingCrate+Filename";
constexpr const char* kTaskKey = "Scripts+TaskList+DemoObjectiveTask+Filename";
constexpr const char* kRideSplineName = "Demo+Splines+CrateRide";
constexpr const char* kSwapPackKey = "Demo+AnimPacks+Wave";
// The animated objects' models are database records (a trigger asks for
// its model while the level loads, before the clump banks are in).
constexpr const char* kPerformerModelKey = "Demo+Models+Performer";
constexpr const char* kCrateModelKey = "Demo+Models+RidingCrate";
// The officer's place (his soldier trigger's), and where the player stands
// (his eyes) as he takes the mounted gun.
constexpr float kOfficerAt[3] = {580.0f, 0.0f, 340.0f};
constexpr float kSwapAt[3] = {200.0f, 100.0f, 360.0f};

std::string ImageLines() {
    return "native SetPerformanceID index=" + std::to_string(kDemoSetPerformanceIdNative) +
           "\nnative SetTriggerCollision index=" + std::to_string(kDemoSetTriggerCollisionNative) +
           "\nmessage TaskObjectiveDue index=" + std::to_string(kDemoTaskObjectiveMessage) +
           "\nmessage AddTaskToObject index=" + std::to_string(kDemoAddTaskToObjectMessage) + " args=2\n";
}

// Every animated trigger of the demo makes its object as the game starts.
constexpr const char* kTriggerClass = R"(blob class id=0x711F name=MP_1_AnimatedTrigger
state 0
  entry start
start:
  call CreateMyChild
  pop
  stop
)";

// The riding crate prints 84 as its script starts and lays dust from its
// attach point PTa1 (its frame: the crate has no such point) every half
// second, twenty times, and a trail of it every 10 units it has moved.
constexpr const char* kCrateClass = R"(blob class id=0x711F0001 name=MP_1_RidingCrate
state 0
  handler Initialize init
init:
  push 84
  call PrintInt
  push 4325379
  push 20
  push 1.0
  push 1
  push 0.5
  push 10.0
  push 0
  call SpawnParticleSpawner
  stop
)";

// The task the officer is handed: it prints 87 and activates the second
// objective through a message of its own.
std::string ObjectiveTask() {
    char head[64];
    std::snprintf(head, sizeof head, "blob task id=0x%08X name=MP_1_ObjectiveTask\n", kDemoObjectiveTaskId);
    return std::string(head) + R"(start:
  push 87
  call PrintInt
  push )" + DemoKeyCells(kDemoObjectiveBKey) + R"(
  push TaskObjectiveDue
  call SetActivateMessage
  pop
  post TaskObjectiveDue broadcast
  stop
)";
}

Bytes Ids(std::initializer_list<const char*> keys) {
    Bytes out;
    for (const char* key : keys) {
        const GodID id = key ? GodKey(key) : GodID{};
        for (std::uint32_t w : {id.first, id.second})
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return out;
}

}  // namespace

std::string DemoAnimatedImageLines() { return ImageLines(); }

void AddDemoAnimatedRecords(CommandStreamWriter& w, const std::string& imageLines) {
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(kTriggerClass, imageLines)));
    DatabaseRecord(w, GodRecordTree(GodKey(kCrateClassKey), AssembleDemoScriptWithNames(kCrateClass, imageLines)));
    DatabaseRecord(w, GodRecordTree(GodKey(kTaskKey), AssembleDemoScriptWithNames(ObjectiveTask(), imageLines)));
    DatabaseRecord(w, GodRecords::Ref(GodKey(kRideSplineName), GodKey(std::string(kRideSplineName) + "+Path")));
    DatabaseRecord(w, GodRecords::String(GodKey(kSwapPackKey), kDemoSwapPack));
    DatabaseRecord(w, bankwriter::ModelRecords(bankwriter::BoxModel(kPerformerModelKey, 20.0f, "crate")));
    DatabaseRecord(w, bankwriter::ModelRecords(bankwriter::BoxModel(kCrateModelKey, 20.0f, "crate")));
}

void AddDemoAnimatedObjects(CommandStreamWriter& w, const std::string& performerClassKey) {
    w.Preallocate({{"AnimatedBGTrigger", 2}, {"SplinePath", 1}, {"AddTaskTrigger", 1}, {"AnimPackTrigger", 1}});
    // The performer stands where the level's origin is.
    const GodID performerClass = GodKey(performerClassKey);
    LevelObjectWriter performer("AnimatedBGTrigger", {0x160, 0, 0, 1});
    performer.OwnId(0, Id(kPerformerModelKey))
        .OwnId(7, {performerClass.first, performerClass.second})
        .OwnFloat(10, 100.0f)
        .TriggerId(13, Id(kTriggerClassKey));
    w.CreateInstance(false, performer.Bytes());

    // The crate's ride: along the middle section's near edge, below the
    // sky, behind the player and out of the shots' way, back and forth.
    constexpr CmdId16 kResource{0x161, 0, 0, 1};
    demorecords::AddSplinePath(w, kResource, "crate ride", 0x162, kRideSplineName,
                               {{kDemoRideFrom[0], kDemoRideFrom[1], kDemoRideFrom[2]},
                                {510.0f, 40.0f, 60.0f},
                                {kDemoRideTo[0], kDemoRideTo[1], kDemoRideTo[2]}},
                               2);
    const CmdGodId ride = Id(kRideSplineName);
    // The crate rides at 40 units a second, takes no damage and makes no
    // one its target.
    LevelObjectWriter crate("AnimatedBGTrigger", {0x163, 0, 0, 1});
    crate.OwnId(0, Id(kCrateModelKey))
        .OwnId(7, Id(kCrateClassKey))
        .OwnFloat(10, 100.0f)
        .OwnU32(14, 0)
        .OwnU32(15, 0)
        .OwnId(20, ride)
        .OwnFloat(21, 40.0f)
        .TriggerId(13, Id(kTriggerClassKey))
        .At(kDemoRideFrom[0], kDemoRideFrom[1], kDemoRideFrom[2]);
    w.CreateInstance(false, crate.Bytes());

    // The officer, standing in it from the start, is handed the task once.
    LevelObjectWriter task("AddTaskTrigger", {0x164, 0, 0, 1});
    task.OwnU32(0, 1)
        .OwnId(1, Id(kTaskKey))
        .OwnU32(2, 7)
        .OwnU32(13, 1)
        .OwnU32(15, 1)
        .OwnU32(17, 1)
        .Volume(0, 40.0f, 0.0f, 0.0f)
        .At(kOfficerAt[0], kOfficerAt[1], kOfficerAt[2]);
    w.CreateInstance(false, task.Bytes());

    // Where the pad script walks up to the mounted gun, the wave pack goes
    // into slot 1.
    LevelObjectWriter swap("AnimPackTrigger", {0x165, 0, 0, 1});
    swap.Own(0, Ids({nullptr, kSwapPackKey, nullptr, nullptr, nullptr, nullptr}))
        .Volume(0, 60.0f, 0.0f, 0.0f)
        .At(kSwapAt[0], kSwapAt[1], kSwapAt[2]);
    w.CreateInstance(false, swap.Bytes());
}

animwriter::Bank DemoSwapBank() {
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip(kDemoSwapClip, 0.5f), 0});
    return bank;
}
