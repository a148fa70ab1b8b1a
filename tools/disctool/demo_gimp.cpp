#include "disctool/demo_gimp.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_scenery.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/object_writers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kClassKey = "Scripts+ClassList+DemoPuppet+Filename";
constexpr CmdId16 kPathResource{0x1E7, 0, 0, 1};
constexpr std::uint32_t kBackAndForth = 2;
// A character definition of kind 4 is on no side: nobody fights it.
constexpr std::uint32_t kNoSide = 4;

// One class for the trigger and its puppet. The trigger (no hit points)
// asks for its puppet a second in and prints 90 when it came; the puppet
// sets off along its path and prints 91 at each end.
std::string ClassSource() {
    const std::string due = std::to_string(kDemoGimpDueMessage);
    const std::string arrived = std::to_string(kDemoSceneryArrivedMessage);
    return "blob class id=0x7122 name=MP_1_DemoPuppet\n"
           "state 0\n"
           "  entry start\n"
           "  handler " + due + " due\n"
           "  handler " + arrived + " arrived\n"
           "start:\n" +
           DemoJumpWithoutHitPointsLines("maker") +
           "  push 1\n"
           "  call " + std::to_string(kDemoSetSplineGoodToGoNative) + "\n"
           "  stop\n"
           "maker:\n" +
           DemoTimerLines(std::to_string(kDemoGimpDueSeconds), due) +
           "  stop\n"
           "due:\n"
           "  call " + std::to_string(kDemoCreateMyChildNative) + "\n"
           "  jumpiffalse none\n"
           "  push 90\n"
           "  call PrintInt\n"
           "none:\n"
           "  stop\n"
           "arrived:\n"
           "  push 91\n"
           "  call PrintInt\n"
           "  stop\n";
}

// The rifleman's models (their records come with his definition) on a
// definition of its own: body, skinned head, hat and kind.
GodRecordTree PuppetDef() {
    const std::string key = kDemoGimpKey;
    const std::vector<GodBodies::Ref> refs = {
        {2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}, {3, GodKey(key + "+Ref2")}, {7, GodKey(key + "+Kind")}};
    GodRecordTree tree(GodKey(key), GodBodies::Refs(refs));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, GodKey("Demo+Characters+Body")}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, GodKey("Demo+Characters+SkinnedHead")}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref2"), GodBodies::Refs({{1, GodKey(kDemoHatKey)}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kNoSide));
    return tree;
}

}  // namespace

std::string DemoGimpImageLines() {
    return "native SetSplineGoodToGo index=" + std::to_string(kDemoSetSplineGoodToGoNative) +
           "\nmessage GimpDue index=" + std::to_string(kDemoGimpDueMessage) + "\n";
}

void AddDemoGimpRecords(CommandStreamWriter& w, const std::string& imageLines) {
    DatabaseRecord(w, PuppetDef());
    DatabaseRecord(w, GodRecords::Ref(GodKey(kDemoGimpPathName), GodKey(std::string(kDemoGimpPathName) + "+Path")));
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(ClassSource(), imageLines)));
}

void AddDemoGimpObjects(CommandStreamWriter& w) {
    // The level's pool sizes: the default counts, and records of the
    // puppets' size (pool 4) and of the puppet vehicles' (pool 5), which
    // the defaults leave out; the puppet tank's demo takes one of pool 5.
    w.Preallocate({{"CPoolSizes", 1}});
    LevelObjectWriter sizes("CPoolSizes", {0x1E2, 0, 0, 1});
    // Attributes 0-8 fill pools 0, 1, 2, 4, 3, 5, 7, 6 and 8.
    const std::uint32_t counts[9] = {32, 25, 10, 4, 5, 2, 1, 32, 0};
    for (std::uint32_t a = 0; a < 9; ++a) sizes.OwnU32(a, counts[a]);
    w.CreateInstance(false, sizes.Bytes());

    w.Preallocate({{"SplinePath", 1}, {"GimpTrigger", 1}});
    demorecords::AddSplinePath(w, kPathResource, kDemoGimpPathName, 0x1E0, kDemoGimpPathName,
                               {{kDemoGimpPathFrom[0], kDemoGimpPathFrom[1], kDemoGimpPathFrom[2]},
                                {kDemoGimpPathTo[0], kDemoGimpPathTo[1], kDemoGimpPathTo[2]}},
                               kBackAndForth);
    // Moved by its speed along the path, 100 hit points, deleted a second
    // after its death.
    LevelObjectWriter puppet("GimpTrigger", {0x1E1, 0, 0, 1});
    puppet.OwnId(2, Id(kDemoGimpKey))
        .OwnId(6, Id(kClassKey))
        .OwnFloat(8, 100.0f)
        .OwnFloat(12, 1.0f)
        .OwnId(15, Id(kDemoGimpPathName))
        .OwnU32(16, 1)
        .TriggerId(13, Id(kClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(kDemoGimpPathFrom[0], kDemoGimpPathFrom[1], kDemoGimpPathFrom[2]);
    w.CreateInstance(false, puppet.Bytes());
}
