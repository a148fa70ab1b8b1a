/*
 * Builds the demo level's pickups in two steps that must agree: first the database records for the
 * assets, the trigger's script and the pickup text, then the objects that refer to them by key.
 * Each asset ties a painted box model to a pickup type number. The selector lists the assets by
 * id, while the behaviour and the trigger carry the grenades' type, the same number the grenade
 * asset holds. Both steps need the same matchRifle, or the selector's list and the records written
 * here no longer match.
 */
#include "disctool/demo_pickups.h"
#include "disctool/demo_match.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "scriptasm/script_assembler.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

// The trigger's script uses bare numbers, so index 22 has to match its `call 22`, and index 14
// both its `handler 14` and the `push 14` that asks for the delayed message.
constexpr const char* kImageLines = R"(native SpecialCCESSPoolCreation index=22
message PickupDue index=14
)";

// The pickup trigger prints 40 as it starts, and half a second later (the
// pool trigger has made itself the manager by then) makes its pickup
// through the spawn pools' special creation and prints 41.
const char* const kPickupTriggerClass = R"(blob class id=0x7038 name=MP_1_PickupTrigger
state 0
  entry start
  handler 14 due
start:
  push 40
  call 2
  push 0.5
  push 14
  push 0
  call 11
  pop
  stop
due:
  call 22
  pop
  push 41
  call 2
  stop
)";

// Used twice: as the key of the script's record and as the id the trigger object carries in
// attribute 13.
constexpr const char* kPickupTriggerClassKey = "Scripts+ClassList+DemoPickupTrigger+Filename";
constexpr std::uint32_t kRiflePickupType = 5;  // what the demo rifleman drops
constexpr std::uint32_t kHealthPickupType = 75;  // what a match's dead player drops beside his weapon
constexpr std::uint32_t kMatchRiflePickupType = 2;  // the match's rifle (player weapon 8)
constexpr const char* kMatchRiflePickupKey = "Demo+Pickups+MatchRifle";

bankwriter::ModelDesc BoxModel(const std::string& key, float half, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    bankwriter::ModelDesc model;
    model.key = key;
    rwwriter::MaterialDesc paint;
    paint.colour[0] = r;
    paint.colour[1] = g;
    paint.colour[2] = b;
    model.geometry.geometries.push_back(rwwriter::BoxGeometry(half, paint));
    model.geometry.geometries.back().flags |= 0x40;  // in its paint: an unmodulated material draws white
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    return model;
}

// A pickup asset: its model (kind 1) and the pickup type it names (kind 2).
GodRecordTree PickupAsset(const std::string& key, std::uint32_t type, const bankwriter::ModelDesc& model) {
    // The type is a record of its own under a derived key: "Demo+Pickups+Grenades" finds its 88
    // under "Demo+Pickups+Grenades+Number". That record and the model's are nested in the asset's
    // tree, so both of its references are written along with it.
    const GodID number = GodKey(key + "+Number");
    GodRecordTree tree(GodKey(key), GodBodies::Refs({{1, bankwriter::ModelId(model)}, {2, number}}));
    tree.Nest(GodRecords::Value(number, type));
    tree.Nest(bankwriter::ModelRecords(model));
    return tree;
}

// The assembler's message is dropped: a source that does not assemble gives an empty body, and the
// record is still written with it.
Bytes Script(const char* source) {
    scriptasm::Output out;
    std::string error;
    return scriptasm::Assemble(source, out, error) ? out.bytes : Bytes{};
}

// Appends the id's eight bytes as they lie in memory, with no length or separator, so a reader of
// the list depends on the count in front.
void PutId(Bytes& out, const std::string& key) {
    const GodID id = GodKey(key);
    std::uint8_t b[8];
    std::memcpy(b, &id, 8);
    out.insert(out.end(), b, b + 8);
}

}  // namespace

std::string DemoPickupImageLines() { return kImageLines; }

void AddDemoPickupRecords(CommandStreamWriter& w, bool matchRifle) {
    if (matchRifle)
        DatabaseRecord(w, PickupAsset(kMatchRiflePickupKey, kMatchRiflePickupType,
                                      BoxModel("Demo+Pickups+MatchRifleBox", 6.0f, 90, 70, 50)));
    DatabaseRecord(w, PickupAsset(kDemoGrenadePickupKey, kDemoGrenadePickupType,
                                  BoxModel("Demo+Pickups+GrenadeBox", 8.0f, 60, 90, 40)));
    DatabaseRecord(w, PickupAsset(kDemoRiflePickupKey, kRiflePickupType,
                                  BoxModel("Demo+Pickups+RifleBox", 6.0f, 120, 80, 40)));
    DatabaseRecord(w, PickupAsset(kDemoHealthPickupKey, kHealthPickupType,
                                  BoxModel("Demo+Pickups+HealthBox", 7.0f, 200, 200, 200)));
    DatabaseRecord(w, GodRecordTree(GodKey(kPickupTriggerClassKey), Script(kPickupTriggerClass)));
    DatabaseRecord(w, GodRecords::Text(GodKey(kDemoGrenadePickupTextKey), {{11, kDemoGrenadePickupText}}));
}

void AddDemoPickupObjects(CommandStreamWriter& w, bool matchRifle, const float* at) {
    w.Preallocate({{"CPickupSelector", 1}, {"CPickupBehavior", 1}, {"PickupTrigger", 1}});
    Bytes assets;
    // The list is a four-byte count and then that many eight-byte ids: 4 + 3 * 8 = 28 bytes, or 36
    // with the match's rifle. An id added below needs the count raised with it.
    const std::uint32_t count = matchRifle ? 4 : 3;
    assets.resize(4);
    std::memcpy(assets.data(), &count, 4);
    PutId(assets, kDemoGrenadePickupKey);
    PutId(assets, kDemoRiflePickupKey);
    PutId(assets, kDemoHealthPickupKey);
    if (matchRifle) PutId(assets, kMatchRiflePickupKey);
    w.CreateInstance(false, AttributePacketWriter().Section("CPickupSelector").InstanceId({0xA0, 0, 0, 1})
                                .Attribute(0, assets)
                                .Bytes());
    LevelObjectWriter behaviour("CPickupBehavior", {0xA1, 0, 0, 1});
    behaviour.OwnU32(0, kDemoGrenadePickupType).OwnFloat(1, 12.0f).OwnVec3(2, 0.0f, 45.0f, 0.0f);
    w.CreateInstance(false, behaviour.Bytes());
    LevelObjectWriter trigger("PickupTrigger", {0xA2, 0, 0, 1});
    trigger.OwnU32(0, kDemoGrenadePickupType)
        .OwnU32(1, kDemoGrenadePickupCount)
        .OwnU32(2, 0)  // where it is put, never falling
        .OwnU32(4, 1)
        .TriggerId(13, Id(kPickupTriggerClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .At(at[0], at[1], at[2]);
    w.CreateInstance(false, trigger.Bytes());
}
