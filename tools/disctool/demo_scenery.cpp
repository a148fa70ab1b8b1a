#include "disctool/demo_scenery.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_script.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/object_writers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kClassKey = "Scripts+ClassList+DemoScenery+Filename";
constexpr CmdId16 kLiftPathResource{0x1D8, 0, 0, 1};
constexpr CmdId16 kBirdPathResource{0x1D9, 0, 0, 1};
constexpr std::uint32_t kBackAndForth = 2;

// A trigger asks for its child half a second in. A mechanism has hit
// points and makes nothing; the lift's trigger gets its mechanism's AI
// object back, the birds' trigger none (the shared bird entity has no
// script), so it asks again until the flock is out.
std::string ClassSource() {
    const std::string due = std::to_string(kDemoSceneryDueMessage);
    const std::string arrived = std::to_string(kDemoSceneryArrivedMessage);
    return "blob class id=0x7121 variables=1 name=MP_1_DemoScenery\n"
           "state 0\n"
           "  entry start\n"
           "  handler " + due + " due\n"
           "  handler " + arrived + " arrived\n"
           "start:\n" +
           DemoJumpWithoutHitPointsLines("maker") +
           "  stop\n"
           "maker:\n" +
           DemoTimerLines("0.5", due) +
           "  stop\n"
           "due:\n"
           "  call CreateMyChild\n"
           "  jumpiffalse bird\n"
           "  push 80\n"
           "  call PrintInt\n"
           "  stop\n"
           "bird:\n"
           "  loadobjvar 0\n"
           "  push 1\n"
           "  add\n"
           "  storeobjvar 0\n"
           "  loadobjvar 0\n"
           "  push " + std::to_string(kDemoSceneryBirds) + "\n"
           "  less\n"
           "  jumpiffalse flock\n" +
           DemoTimerLines("0.3", due) +
           "  stop\n"
           "flock:\n"
           "  push 82\n"
           "  call PrintInt\n"
           "  stop\n"
           "arrived:\n"
           "  push 81\n"
           "  call PrintInt\n"
           "  stop\n";
}

// A painted box from min to max.
bankwriter::ModelDesc BoxModel(const char* key, const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b) {
    rwwriter::MaterialDesc paint;
    paint.colour[0] = r;
    paint.colour[1] = g;
    paint.colour[2] = b;
    rwwriter::GeometryDesc box = rwwriter::BoxGeometryBetween(min, max, paint);
    box.flags |= 0x40;  // in its paint: an unmodulated material draws white
    bankwriter::ModelDesc model;
    model.key = key;
    model.geometry.geometries.push_back(box);
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    return model;
}

void AddPath(CommandStreamWriter& w, const CmdId16& resource, std::uint32_t instance, const char* name,
             std::vector<RwV3d> points) {
    demorecords::AddSplinePath(w, resource, name, instance, name, std::move(points), kBackAndForth);
}

}  // namespace

std::string DemoSceneryImageLines() {
    return "message IHaveArrived index=" + std::to_string(kDemoSceneryArrivedMessage) +
           " args=1\nmessage SceneryDue index=" + std::to_string(kDemoSceneryDueMessage) + "\n";
}

void AddDemoSceneryRecords(CommandStreamWriter& w, const std::string& imageLines) {
    // A stone platform and a dark bird, its length along its heading (+z).
    DatabaseRecord(w, bankwriter::ModelRecords(BoxModel(kDemoLiftModelKey, {-40.0f, 0.0f, -30.0f},
                                                        {40.0f, 12.0f, 30.0f}, 150, 140, 120)));
    DatabaseRecord(w, bankwriter::ModelRecords(BoxModel(kDemoBirdModelKey, {-9.0f, -2.0f, -6.0f}, {9.0f, 2.0f, 6.0f},
                                                        30, 30, 35)));
    for (const char* name : {kDemoLiftPathName, kDemoBirdPathName})
        DatabaseRecord(w, GodRecords::Ref(GodKey(name), GodKey(std::string(name) + "+Path")));
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(ClassSource(), imageLines)));
}

void AddDemoSceneryObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SplinePath", 2}, {"SimpleMechanicTrigger", 1}, {"ShrimpTrigger", 1}});
    // Up and down above the middle section's far wall (its top at 200),
    // out of everyone's way.
    AddPath(w, kLiftPathResource, 0x1D0, kDemoLiftPathName, {{620.0f, 210.0f, 395.0f}, {620.0f, 280.0f, 395.0f}});
    // Along the walls of all three sections, a little above and behind them.
    AddPath(w, kBirdPathResource, 0x1D1, kDemoBirdPathName,
            {{60.0f, 225.0f, 440.0f}, {600.0f, 250.0f, 420.0f}, {1140.0f, 225.0f, 440.0f}});

    LevelObjectWriter lift("SimpleMechanicTrigger", {0x1D2, 0, 0, 1});
    lift.OwnId(2, Id(kDemoLiftModelKey))
        .OwnId(5, Id(kClassKey))
        .OwnU32(7, 50)
        .OwnId(8, Id(kDemoLiftPathName))
        .OwnFloat(9, 1.0f / 240.0f)
        .TriggerId(13, Id(kClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .At(620.0f, 210.0f, 395.0f);
    w.CreateInstance(false, lift.Bytes());

    LevelObjectWriter birds("ShrimpTrigger", {0x1D3, 0, 0, 1});
    birds.OwnId(0, Id(kDemoBirdModelKey))
        .OwnId(1, Id(kDemoBirdPathName))
        .OwnFloat(2, 0.01f)
        .OwnFloat(4, 100.0f)
        .TriggerId(13, Id(kClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .At(60.0f, 225.0f, 440.0f);
    w.CreateInstance(false, birds.Bytes());
}
