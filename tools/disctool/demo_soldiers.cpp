#include "disctool/demo_soldiers.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "scriptasm/script_assembler.h"

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The natives and messages after the level image's own (natives 0-7,
// messages 0-6).
constexpr const char* kImageLines = R"(native ToggleCCESSPoolCreation index=8
native SetCCESSPoolManager index=9
native SetCCESSPoolManagerState index=10
native RegisterTimer index=11
native DestroySelf index=12
native GetPerformanceValue index=13
native SetPerformanceValue index=14
native GetTurnAmount index=15
native SetDeadFlag index=16
message SetDeletionDelay index=7 args=1
message SoldierDown index=8
message SoldierGone index=9
message PoolsOn index=10
)";

// A rifleman prints 11 as it appears (with its performance byte 3 set to
// 300's low byte: 44, and its animation's turn: 0) and falls dead a second
// later (12); it lies a second, its weapon dropping, before it goes (13).
const char* const kRiflemanClass = R"(blob class id=0x7034 name=MP_1_Rifleman
state 0
  handler 7 appeared
  handler 8 down
  handler 9 gone
appeared:
  push 11
  call 2
  push 3 300
  call 14
  push 3
  call 13
  call 2
  call 15
  call 2
  push 1.0
  push 8
  push 0
  call 11
  pop
  stop
down:
  push 12
  call 2
  push 1
  call 16
  push 1.0
  push 9
  push 0
  call 11
  pop
  stop
gone:
  push 13
  call 2
  push 0
  call 12
  stop
)";

// An officer prints 21 as it appears and stands its ground.
const char* const kOfficerClass = R"(blob class id=0x7035 name=MP_1_Officer
state 0
  handler 7 appeared
appeared:
  push 21
  call 2
  stop
)";

// A soldier trigger enrols itself in its side's pool (prints 10).
const char* const kSoldierTriggerClass = R"(blob class id=0x7036 name=MP_1_SoldierTrigger
state 0
  entry start
start:
  push 1
  call 8
  push 10
  call 2
  stop
)";

// The pool trigger becomes the manager and switches it on a second and a
// half into the level (prints 30), once the sections' floors are in: a
// soldier made before them would fall through.
const char* const kPoolTriggerClass = R"(blob class id=0x7037 name=MP_1_PoolTrigger
state 0
  entry start
  handler 10 on
start:
  push 1
  call 9
  push 1.5
  push 10
  push 0
  call 11
  pop
  stop
on:
  push 1
  call 10
  push 30
  call 2
  stop
)";

constexpr const char* kRiflemanClassKey = "Scripts+ClassList+DemoRifleman+Filename";
constexpr const char* kOfficerClassKey = "Scripts+ClassList+DemoOfficer+Filename";
constexpr const char* kSoldierTriggerClassKey = "Scripts+ClassList+DemoSoldierTrigger+Filename";
constexpr const char* kPoolTriggerClassKey = "Scripts+ClassList+DemoPoolTrigger+Filename";

// Character definition kinds: 1 fights for side 1, 0 for side 2.
constexpr std::uint32_t kRiflemanKind = 1;
constexpr std::uint32_t kOfficerKind = 0;
// Pickup type the rifleman's weapon drops as.
constexpr std::uint32_t kDroppedRifle = 5;

CmdGodId Id(const std::string& key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

Bytes Script(const char* source) {
    scriptasm::Output out;
    std::string error;
    return scriptasm::Assemble(source, out, error) ? out.bytes : Bytes{};
}

void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree) {
    tree.kind = 8;
    Bytes bytes;
    GodWriteRecord(tree, bytes);
    w.ChunkWithSize(1817, 28 + static_cast<std::uint32_t>(tree.body.size()), bytes);
}

bankwriter::ModelDesc BoxModel(const std::string& key, float half, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    bankwriter::ModelDesc model;
    model.key = key;
    rwwriter::MaterialDesc cloth;
    cloth.colour[0] = r;
    cloth.colour[1] = g;
    cloth.colour[2] = b;
    model.geometry.geometries.push_back(rwwriter::BoxGeometry(half, cloth));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    return model;
}

// A character definition: body (kind 1), head (kind 2) and optional hat
// (kind 3) through references, and its kind value (kind 7).
GodRecordTree CharacterDef(const std::string& key, std::uint32_t kind, const bankwriter::ModelDesc& body,
                           const bankwriter::ModelDesc& head, const bankwriter::ModelDesc* hat) {
    std::vector<GodBodies::Ref> refs = {{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}};
    if (hat) refs.push_back({3, GodKey(key + "+Ref2")});
    refs.push_back({7, GodKey(key + "+Kind")});
    GodRecordTree tree(GodKey(key), GodBodies::Refs(refs));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, bankwriter::ModelId(body)}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, bankwriter::ModelId(head)}})));
    if (hat) tree.Nest(GodRecordTree(GodKey(key + "+Ref2"), GodBodies::Refs({{1, bankwriter::ModelId(*hat)}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kind));
    return tree;
}

LevelObjectWriter SoldierTriggerObject(const CmdId16& instance, const std::string& character, const char* soldierClass,
                                       const char* name, float x, float z) {
    LevelObjectWriter t("SoldierTrigger", instance);
    t.OwnString(1, name)
        .OwnId(3, Id(character))
        .OwnId(7, Id(soldierClass))
        .OwnU32(11, 0)    // pool slot 0
        .OwnU32(22, 100)  // hit points
        .OwnId(38, Id(kDemoNPCRifleDataKey))
        .OwnId(39, Id(kDemoNPCGrenadeDataKey))
        .TriggerId(13, Id(kSoldierTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(x, 0.0f, z);
    return t;
}

}  // namespace

std::string DemoSoldierImageLines() { return kImageLines; }

void AddDemoSoldierRecords(CommandStreamWriter& w) {
    const bankwriter::ModelDesc body = BoxModel("Demo+Characters+Body", 30.0f, 90, 110, 70);
    const bankwriter::ModelDesc head = BoxModel("Demo+Characters+Head", 10.0f, 220, 180, 150);
    const bankwriter::ModelDesc hat = BoxModel(kDemoHatKey, 12.0f, 70, 80, 60);
    GodRecordTree rifleman = CharacterDef(kDemoRiflemanKey, kRiflemanKind, body, head, &hat);
    for (const bankwriter::ModelDesc* m : {&body, &head, &hat}) rifleman.Nest(bankwriter::ModelRecords(*m));
    DatabaseRecord(w, rifleman);
    DatabaseRecord(w, CharacterDef(kDemoOfficerKey, kOfficerKind, body, head, nullptr));
    DatabaseRecord(w, GodRecordTree(GodKey(kRiflemanClassKey), Script(kRiflemanClass)));
    DatabaseRecord(w, GodRecordTree(GodKey(kOfficerClassKey), Script(kOfficerClass)));
    DatabaseRecord(w, GodRecordTree(GodKey(kSoldierTriggerClassKey), Script(kSoldierTriggerClass)));
    DatabaseRecord(w, GodRecordTree(GodKey(kPoolTriggerClassKey), Script(kPoolTriggerClass)));
}

void AddDemoSoldierObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SoldierTrigger", 2}, {"CCESSPoolTrigger", 1}});
    LevelObjectWriter rifleman =
        SoldierTriggerObject({0x70, 0, 0, 1}, kDemoRiflemanKey, kRiflemanClassKey, "Rifleman", 640.0f, 260.0f);
    rifleman.OwnU32(42, kDroppedRifle).OwnU32(43, 1);  // its rifle drops as a pickup
    w.CreateInstance(false, rifleman.Bytes());
    w.CreateInstance(false, SoldierTriggerObject({0x71, 0, 0, 1}, kDemoOfficerKey, kOfficerClassKey, "Officer", 760.0f,
                                                 260.0f)
                                .Bytes());
    // Slot 0 keeps one soldier of each side, refilled at once.
    LevelObjectWriter pool("CCESSPoolTrigger", {0x72, 0, 0, 1});
    pool.OwnU32(0, 1).OwnU32(1, 1).OwnFloat(9, 0.0f).OwnFloat(10, 0.0f).OwnU32(11, 1).OwnU32(12, 1);
    pool.TriggerId(13, Id(kPoolTriggerClassKey)).Volume(0, 10.0f, 0.0f, 0.0f).At(700.0f, 0.0f, 380.0f);
    w.CreateInstance(false, pool.Bytes());
}
