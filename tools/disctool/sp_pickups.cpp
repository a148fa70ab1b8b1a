/*
 * Puts level 38's grenade pickup and its pool manager into a command stream. AddSpPickupRecords
 * stores the demo's pickup records and the assembled manager script under a class key, and
 * AddSpPickupObjects places the demo's pickup objects and a trigger that refers to the script by
 * that key.
 */
#include "disctool/sp_pickups.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_pickups.h"
#include "disctool/demo_records.h"
#include "disctool/demo_script.h"
#include "godwriter/god_records.h"

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kPoolManagerClassKey = "Scripts+ClassList+SpPoolManager+Filename";

// The manager from the start; its pools stay off (no soldier enrols).
constexpr const char* kPoolManagerClass = "blob class id=0x7205 name=SP_PoolManager\nstate 0\n  entry start\nstart:\n"
                                          "  push 1\n  call SetCCESSPoolManager\n  stop\n";

}  // namespace

void AddSpPickupRecords(CommandStreamWriter& w, const std::string& imageLines) {
    AddDemoPickupRecords(w);
    DatabaseRecord(w, GodRecordTree(GodKey(kPoolManagerClassKey), AssembleDemoScriptWithNames(kPoolManagerClass, imageLines)));
}

void AddSpPickupObjects(CommandStreamWriter& w) {
    AddDemoPickupObjects(w, false, kSpGrenadePickupAt);
    w.Preallocate({{"CCESSPoolTrigger", 1}});
    LevelObjectWriter pool("CCESSPoolTrigger", {0xA9, 0, 0, 1});
    // The id must come from the key the record is stored under, or the trigger would name another
    // class.
    pool.TriggerId(13, Id(kPoolManagerClassKey)).Volume(0, 10.0f, 0.0f, 0.0f).At(-200.0f, 0.0f, -200.0f);
    w.CreateInstance(false, pool.Bytes());
}
