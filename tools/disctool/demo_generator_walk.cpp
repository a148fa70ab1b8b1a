#include "disctool/demo_generator_walk.h"
#include "disctool/demo_records.h"

#include "disctool/demo_generators.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"

#include "cmdstream/level_object_writer.h"
#include "cmdstream/projectile_generator_trigger_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <string>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kClassKey = "Scripts+ClassList+DemoGeneratorWalk+Filename";

std::string ImageLines() {
    return "message GeneratorWalkOff index=" + std::to_string(kDemoGeneratorWalkOffMessage) + "\n";
}

// Half a second in the trigger makes its generator, which stays off until
// the player has left the mounted gun; a second timer switches it off
// again.
std::string TriggerClass() {
    return std::string(R"(blob class id=0x7128 variables=1 name=MP_1_DemoGeneratorWalk
state 0
  entry start
  handler GeneratorDue due
  handler GeneratorOn on
  handler GeneratorWalkOff off
  handler ProjectileGeneratorFire fired
  handler StopProjectileGeneratorForever stopped
start:
  push 0.5
  push GeneratorDue
  push 0
  call RegisterTimer
  pop
  stop
due:
  push 0
  push 0
  call PG_ManipulateProjectileGenerator
  storeobjvar 0
  loadobjvar 0
  push 0
  notequal
  jumpiffalse none
  push 100
  call PrintInt
  push )") + std::to_string(kDemoGeneratorWalkOnSeconds - 0.5f) + R"(
  push GeneratorOn
  push 0
  call RegisterTimer
  pop
none:
  stop
on:
  loadobjvar 0
  push 2
  call PG_ManipulateProjectileGenerator
  pop
  push 101
  call PrintInt
  push )" + std::to_string(kDemoGeneratorWalkOffSeconds - kDemoGeneratorWalkOnSeconds) + R"(
  push GeneratorWalkOff
  push 0
  call RegisterTimer
  pop
  stop
fired:
  push 102
  call PrintInt
  stop
off:
  loadobjvar 0
  push 1
  call PG_ManipulateProjectileGenerator
  pop
  push 103
  call PrintInt
  stop
stopped:
  loadobjvar 0
  push 3
  call PG_ManipulateProjectileGenerator
  storeobjvar 0
  push 104
  call PrintInt
  stop
)";
}

}  // namespace

std::string DemoGeneratorWalkImageLines() { return ImageLines(); }

void AddDemoGeneratorWalkRecords(CommandStreamWriter& w) {
    const std::string names =
        "native PrintInt index=2\n" + DemoSoldierImageLines() + DemoGeneratorImageLines() + ImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(TriggerClass(), names)));
}

void AddDemoGeneratorWalkObjects(CommandStreamWriter& w) {
    w.Preallocate({{"ProjectileGeneratorTrigger", 1}});
    // Bursts of three drop shells on the high arc, each burst of the first
    // three stages starting on its stage's circle round the player and
    // walking in, then straight at him. No damage and no blast (the trigger
    // gives neither an explosive nor a radius): a shell that strikes him or
    // the ground by him only shows its impact.
    ProjectileGeneratorTriggerDesc mortar;
    mortar.instance = {0x139, 0, 0, 1};
    mortar.side = 2;
    mortar.type = 1;
    mortar.targetMode = 0;
    mortar.clipSize = 100;
    mortar.shotFrames = 12.0f;
    mortar.damage = 0.0f;
    mortar.muzzleSpeed = 50.0f;
    mortar.gravity = 2.0f;
    mortar.highArc = 1;
    // Fixed counts: making the generator draws no random numbers.
    mortar.burstMin = mortar.burstMax = 3;
    mortar.burstPauseMin = mortar.burstPauseMax = 24.0f;
    mortar.walkStepMin = 0.25f;
    mortar.walkStepMax = 0.35f;
    mortar.walkTurn = 10.0f;
    mortar.spreadYaw = 1.0f;
    mortar.spreadPitch = 1.0f;
    mortar.coneHorizontal = 359.0f;
    mortar.coneVertical = 179.0f;
    for (int s = 0; s < 3; ++s) mortar.stages[s] = {kDemoGeneratorWalkRadii[s] / 100.0f, 1, 1};
    mortar.scriptClass = Id(kClassKey);
    mortar.position[0] = kDemoGeneratorWalkAt[0];
    mortar.position[1] = kDemoGeneratorWalkAt[1];
    mortar.position[2] = kDemoGeneratorWalkAt[2];
    // Facing along the sections (+x).
    mortar.yawDegrees = 90.0f;
    w.CreateInstance(false, ProjectileGeneratorTriggerObject(mortar).Bytes());
}
