#include "disctool/demo_pulse_zones.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kScriptKey = "Scripts+ClassList+DemoPulseZone+Filename";
constexpr const char* kEffectKey = "Demo+PulseZones+DamageEffect";

// The zone's trigger switches its zone off a tenth of a second in (it is
// made as the game starts, and its first pulse finds nobody yet) and on
// again later, printing 80.
const char* const kZoneClass = R"(blob class id=0x711E name=MP_1_DemoPulseZone
state 0
  entry start
  handler PulseZonesOff off
  handler PulseZonesOn on
start:
  push 0.1
  push PulseZonesOff
  push 0
  call RegisterTimer
  pop
  push ON_SECONDS
  push PulseZonesOn
  push 0
  call RegisterTimer
  pop
  stop
off:
  call GetMyTriggerPointer
  push 1
  call PZ_Manipulate
  stop
on:
  call GetMyTriggerPointer
  push 0
  call PZ_Manipulate
  push 80
  call PrintInt
  stop
)";

std::string ZoneClass() {
    std::string source = kZoneClass;
    const std::string mark = "ON_SECONDS";
    source.replace(source.find(mark), mark.size(), std::to_string(kDemoPulseZonesOn));
    return source;
}

}  // namespace

std::string DemoPulseZoneImageLines() {
    return "native GetMyTriggerPointer index=" + std::to_string(kDemoGetMyTriggerPointerNative) +
           "\nnative PZ_Manipulate index=" + std::to_string(kDemoPZManipulateNative) +
           "\nmessage PulseZonesOff index=" + std::to_string(kDemoPulseZonesOffMessage) +
           "\nmessage PulseZonesOn index=" + std::to_string(kDemoPulseZonesOnMessage) + "\n";
}

void AddDemoPulseZoneRecords(CommandStreamWriter& w) {
    const Bytes script = AssembleDemoScriptWithNames(
        ZoneClass(), "native PrintInt index=2\n" + DemoSoldierImageLines() + DemoPulseZoneImageLines());
    DatabaseRecord(w, GodRecordTree(GodKey(kScriptKey), script));
    DatabaseRecord(w, GodRecords::Value(GodKey(kEffectKey), kDemoDustParticle));
}

void AddDemoPulseZoneObjects(CommandStreamWriter& w) {
    w.Preallocate({{"PulseZoneTrigger", 2}});
    // Mode 1, every two seconds without end, no shock for the player.
    LevelObjectWriter barrage("PulseZoneTrigger", {0x150, 0, 0, 1});
    barrage.OwnU32(0, 1)
        .OwnU32(2, 0xFFFFFFFFu)
        .OwnFloat(3, kDemoBarrageInterval)
        .OwnU32(4, 0)
        .OwnU32(5, 0)
        .TriggerId(13, Id(kScriptKey))
        .Volume(2, kDemoBarrageHalf[0], kDemoBarrageHalf[1], kDemoBarrageHalf[2])
        .At(kDemoBarrageAt[0], kDemoBarrageAt[1], kDemoBarrageAt[2]);
    w.CreateInstance(false, barrage.Bytes());
    // Mode 0 on players only, once a second, four pulses (the first finds
    // nobody), with dust that shows once the script switches it on.
    LevelObjectWriter damage("PulseZoneTrigger", {0x151, 0, 0, 1});
    damage.OwnU32(0, 0)
        .OwnU32(1, 3)
        .OwnU32(2, 4)
        .OwnFloat(3, 1.0f)
        .OwnU32(4, kDemoDamageZoneDamage)
        .OwnId(7, Id(kEffectKey))
        .TriggerId(13, Id(kScriptKey))
        .Volume(0, kDemoDamageZoneRadius, 0.0f, 0.0f)
        .At(kDemoDamageZoneAt[0], kDemoDamageZoneAt[1], kDemoDamageZoneAt[2]);
    w.CreateInstance(false, damage.Bytes());
}
