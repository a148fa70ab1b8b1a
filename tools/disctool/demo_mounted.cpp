#include "disctool/demo_mounted.h"
#include "disctool/demo_records.h"
#include "disctool/demo_gunner.h"
#include "disctool/demo_paint.h"

#include "animwriter/model_container_writer.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "scriptasm/script_assembler.h"
#include "rwwriter/object_writers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kImageLines = R"(native CreateMyChild index=42
message MountedGunDue index=35
message EntityAttachedToWeapon index=36
message EntityDetachedFromWeapon index=37
)";

// The trigger prints 70 as it makes its gun (half a second in, once the
// level's models are in), 71 when someone takes it and 72 when he leaves.
const char* const kTriggerClass = R"(blob class id=0x711A name=MP_1_DemoMountedGun
state 0
  entry start
  handler 35 due
  handler 36 taken
  handler 37 left
start:
  push 0.5
  push 35
  push 0
  call 11
  pop
  stop
due:
  call 42
  pop
  push 70
  call 2
  stop
taken:
  push 71
  call 2
  stop
left:
  push 72
  call 2
  stop
)";

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoMountedGun+Filename";

Bytes Script(const char* source) {
    scriptasm::Output out;
    std::string error;
    return scriptasm::Assemble(source, out, error) ? out.bytes : Bytes{};
}

// A painted box from min to max, named as a render part.
rwwriter::GeometryDesc PartBox(const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               const char* name) {
    rwwriter::GeometryDesc box = demopaint::PaintedBox(min, max, r, g, b);
    box.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {name}});
    return box;
}

using rwwriter::TranslationMatrix;

// The gun: a mount on the floor and, on a frame of its own 45 above the
// foot, the barrel (along +z) with its low shield; the user stands behind it.
bankwriter::ModelDesc GunModel() {
    bankwriter::ModelDesc model;
    model.key = kDemoMountedModelKey;
    rwwriter::ClumpDesc& c = model.geometry;
    rwwriter::FrameDesc pivot;
    pivot.pos = RwV3d{0.0f, 45.0f, 0.0f};
    pivot.parent = 0;
    c.frames.push_back(pivot);
    c.geometries.push_back(PartBox({-12.0f, 0.0f, -12.0f}, {12.0f, 40.0f, 12.0f}, 70, 70, 60, "mount"));
    c.geometries.push_back(PartBox({-4.0f, -4.0f, -25.0f}, {4.0f, 4.0f, 60.0f}, 40, 40, 40, "weapon"));
    // The shield stays below the user's eye (the view offsets put it 12
    // and 10 over the barrel), so that he sees over it.
    c.geometries.push_back(PartBox({-20.0f, -6.0f, 10.0f}, {20.0f, 5.0f, 13.0f}, 90, 95, 70, "shield"));
    c.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    c.atomics.push_back(rwwriter::AtomicDesc{1, 1, 0x05});
    c.atomics.push_back(rwwriter::AtomicDesc{1, 2, 0x05});
    model.attachPoints = std::vector<animwriter::AttachPointDesc>{
        {animwriter::AttachTag("ATMT"), 0, TranslationMatrix(0.0f, 0.0f, -50.0f)},
        {animwriter::AttachTag("MONA"), 0, TranslationMatrix(0.0f, 0.0f, -60.0f)},
    };
    return model;
}

// The kind asset: its model (kind 1) and the kind it fills (kind 5).
GodRecordTree KindAsset(const bankwriter::ModelDesc& model) {
    const GodID number = GodKey(std::string(kDemoMountedKindKey) + "+Number");
    GodRecordTree tree(GodKey(kDemoMountedKindKey), GodBodies::Refs({{1, bankwriter::ModelId(model)}, {5, number}}));
    tree.Nest(GodRecords::Value(number, kDemoMountedKind));
    tree.Nest(bankwriter::ModelRecords(model));
    return tree;
}

void PutId(Bytes& out, const std::string& key) {
    const GodID id = GodKey(key);
    std::uint8_t b[8];
    std::memcpy(b, &id, 8);
    out.insert(out.end(), b, b + 8);
}

}  // namespace

std::string DemoMountedImageLines() { return kImageLines; }

bankwriter::ModelDesc DemoMountedGunModel() { return GunModel(); }

void AddDemoMountedRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, KindAsset(GunModel()));
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), Script(kTriggerClass)));
}

void AddDemoMountedObjects(CommandStreamWriter& w) { AddDemoMountedObjectsAt(w, kDemoMountedAt); }

void AddDemoMountedObjectsAt(CommandStreamWriter& w, const float at[3]) {
    w.Preallocate({{"CMountedWeaponSelector", 1}, {"CMountedWeaponBehavior", 1}, {"MountedWeaponTrigger", 1}});
    // Both the level's kinds: a selector clears what earlier ones loaded.
    Bytes assets(4);
    const std::uint32_t count = 2;
    std::memcpy(assets.data(), &count, 4);
    PutId(assets, kDemoMountedKindKey);
    PutId(assets, kDemoTwinKindKey);
    w.CreateInstance(false, AttributePacketWriter().Section("CMountedWeaponSelector").InstanceId({0x170, 0, 0, 1})
                                .Attribute(0, assets)
                                .Bytes());
    // A quick gun: ten shots a second, a narrow spread, a 120-degree yaw
    // arc and a 50-degree pitch arc, a zoom of a third of a second, tracers.
    LevelObjectWriter behaviour("CMountedWeaponBehavior", {0x171, 0, 0, 1});
    behaviour.OwnU32(0, kDemoMountedKind)
        .OwnFloat(1, 60.0f)
        .OwnVec3(2, 0.0f, 0.0f, 62.0f)
        .OwnFloat(3, 40.0f)
        .OwnFloat(4, 0.1f)
        .OwnU32(5, 25)
        .OwnFloat(6, 0.5f)
        .OwnU32(8, 60)
        .OwnFloat(11, 0.4f)
        .OwnFloat(12, 0.2f)
        .OwnVec3(19, 0.0f, 12.0f, -55.0f)
        .OwnVec3(22, 0.0f, 10.0f, -35.0f)
        .OwnU32(21, 1)
        .OwnFloat(24, 0.33f)
        .OwnFloat(25, 2.0f)
        .OwnFloat(26, 50.0f)
        .OwnFloat(27, 120.0f)
        .OwnFloat(28, 3.0f)
        .OwnFloat(29, 1.5f)
        .OwnFloat(30, 40.0f)
        // Its bullets' tracers: warm yellow to orange, 80 to 120 long.
        .OwnU32(31, 0xC0FFE080u)
        .OwnU32(32, 0xC0FFA040u)
        .OwnFloat(33, 1.5f)
        .OwnFloat(34, 1.5f)
        .OwnFloat(35, 4.0f)
        .OwnFloat(36, 2.0f)
        .OwnFloat(38, 40.0f)
        .OwnFloat(39, 15.0f)
        .OwnFloat(40, 30.0f)
        .OwnFloat(41, 60.0f);
    w.CreateInstance(false, behaviour.Bytes());
    LevelObjectWriter trigger("MountedWeaponTrigger", {0x172, 0, 0, 1});
    trigger.OwnU32(1, kDemoMountedKind)
        .OwnU32(3, 500)  // rounds for the player (who spends none)
        .OwnU32(4, 30)
        .OwnU32(5, 7)  // the player and every soldier
        .OwnU32(7, 1)
        .OwnU32(8, 1)
        .OwnU32(9, 1)
        .OwnFloat(10, -1.0f)
        .OwnFloat(11, -1.0f)
        .OwnU32(12, 0xFFFFFFFFu)
        .OwnU32(13, 0xFFFFFFFFu)
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .Placement({-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, at[0], at[1], at[2]});
    w.CreateInstance(false, trigger.Bytes());
}
