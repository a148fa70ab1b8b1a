#include "disctool/demo_world_objects.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/clump_writer.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

// Each trigger of the class asks for its entity half a second in (the
// level's models are in by then) and prints 80. The entities' AI objects run
// the same class; having hit points tells them apart: the first bullet that
// reaches the crate breaks it (81), and the dog's creation message greets
// it (82).
std::string TriggerClass() {
    return R"(blob class id=0x7120 name=MP_1_DemoWorldObject
state 0
  entry start
  handler WorldObjectDue due
  handler WorldObjectGreeting greeted
  handler HitByBullet hit
state 1
start:
  call GetMyAIObjectPointer
  call GetHitPoints
  push 0
  greater
  jumpiffalse wait
  stop
wait:
  push 0.5
  push WorldObjectDue
  push 0
  call RegisterTimer
  pop
  stop
due:
  call CreateMyChild
  pop
  push 80
  call PrintInt
  gotostate 1
greeted:
  push 82
  call PrintInt
  stop
hit:
  call SwapToDestroyedVersion
  push 81
  call PrintInt
  gotostate 1
)";
}

constexpr const char* kGreetingKey = "Demo+World+Greeting";
constexpr const char* kCrateKey = "Demo+World+Crate";
constexpr const char* kWreckKey = "Demo+World+Wreck";
constexpr const char* kDogKey = "Demo+World+Dog";

CmdGodId Id(const bankwriter::ModelDesc& model) {
    const GodID id = bankwriter::ModelId(model);
    return CmdGodId{id.first, id.second};
}

// A painted box from min to max.
rwwriter::GeometryDesc PaintedBox(const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    rwwriter::MaterialDesc paint;
    paint.colour[0] = r;
    paint.colour[1] = g;
    paint.colour[2] = b;
    rwwriter::GeometryDesc box = rwwriter::BoxGeometryBetween(min, max, paint);
    box.flags |= 0x40;  // in its paint: an unmodulated material draws white
    return box;
}

bankwriter::ModelDesc Model(const char* key, const std::vector<rwwriter::GeometryDesc>& parts) {
    bankwriter::ModelDesc model;
    model.key = key;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        model.geometry.geometries.push_back(parts[i]);
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, static_cast<std::uint32_t>(i), 0x05});
    }
    return model;
}

// A plank crate, its broken remains, and a dog: a brown body on four legs.
bankwriter::ModelDesc Crate() { return Model(kCrateKey, {PaintedBox({-25, 0, -25}, {25, 70, 25}, 150, 105, 55)}); }
bankwriter::ModelDesc Wreck() {
    return Model(kWreckKey, {PaintedBox({-30, 0, -20}, {10, 8, 25}, 110, 75, 40),
                             PaintedBox({5, 0, -28}, {32, 14, 0}, 95, 65, 35)});
}
bankwriter::ModelDesc Dog() {
    std::vector<rwwriter::GeometryDesc> parts = {PaintedBox({-10, 25, -30}, {10, 45, 30}, 120, 85, 50),
                                                 PaintedBox({-7, 40, 28}, {7, 55, 45}, 100, 70, 40)};
    for (float x : {-8.0f, 4.0f})
        for (float z : {-26.0f, 22.0f}) parts.push_back(PaintedBox({x, 0, z}, {x + 4, 25, z + 4}, 90, 60, 35));
    return Model(kDogKey, parts);
}

CmdBytes IdBytes(const CmdGodId& id) {
    CmdBytes b;
    CmdPut32(b, id[0]);
    CmdPut32(b, id[1]);
    return b;
}

LevelObjectWriter& Placed(LevelObjectWriter& w, const float* at) { return w.At(at[0], at[1], at[2]); }

}  // namespace

std::string DemoWorldObjectImageLines() {
    return "native SwapToDestroyedVersion index=" + std::to_string(kDemoSwapToDestroyedNative) +
           "\nmessage WorldObjectDue index=" + std::to_string(kDemoWorldObjectDueMessage) +
           "\nmessage WorldObjectGreeting index=" + std::to_string(kDemoWorldObjectGreetingMessage) +
           " key=" + kGreetingKey + "\n";
}

void AddDemoWorldObjectRecords(CommandStreamWriter& w) {
    const std::string names = "native PrintInt index=2\n" + DemoSoldierImageLines() +
                              DemoCombatImageLines() + DemoMountedImageLines() + DemoWorldObjectImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoWorldObjectClassKey), AssembleDemoScriptWithNames(TriggerClass(), names)));
    for (const bankwriter::ModelDesc& model : {Crate(), Wreck(), Dog()}) DatabaseRecord(w, bankwriter::ModelRecords(model));
}

void AddDemoWorldObjects(CommandStreamWriter& w) {
    w.Preallocate({{"RenderTrigger", 1},
                   {"WorldLight", 2},
                   {"FogTrigger", 1},
                   {"MeshSwapDestructableObjectTrigger", 1},
                   {"DogTrigger", 1}});
    // Linear fog of a pale grey far off, which the fog trigger brings in.
    LevelObjectWriter render("RenderTrigger", {0x1C0, 0, 0, 1});
    render.OwnU32(15, 1).OwnU32(16, 0xFFA8B0B8u).OwnFloat(18, 6000.0f);
    w.CreateInstance(false, render.Bytes());
    // A cool ambient light and a warm sun from above the far wall.
    LevelObjectWriter ambient("WorldLight", {0x1C1, 0, 0, 1});
    ambient.At(600.0f, 300.0f, 200.0f).OwnU32(0, 2).OwnU32(4, 0xFF3C4660u);
    w.CreateInstance(false, ambient.Bytes());
    LevelObjectWriter sun("WorldLight", {0x1C2, 0, 0, 1});
    sun.Placement({1.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, -0.8f, 0.6f, 600.0f, 400.0f, 100.0f})
        .OwnU32(0, 1)
        .OwnU32(4, 0xFFFFE0B0u);
    w.CreateInstance(false, sun.Bytes());
    // Walking to the mounted gun the player enters the fog trigger: the fog
    // closes to 900 over two seconds and the far clip to 4000 at once.
    LevelObjectWriter fog("FogTrigger", {0x1C3, 0, 0, 1});
    fog.At(300.0f, 0.0f, 330.0f)
        .Volume(1, 80.0f, 200.0f, 0.0f)
        .OwnFloat(0, 900.0f)
        .OwnFloat(1, 2.0f)
        .OwnFloat(2, 4000.0f)
        .OwnFloat(3, 0.0f);
    w.CreateInstance(false, fog.Bytes());
    // The crate: 30 hit points, every side's bullets; the script breaks it.
    LevelObjectWriter crate("MeshSwapDestructableObjectTrigger", {0x1C4, 0, 0, 1});
    Placed(crate, kDemoCrateAt)
        .OwnId(0, Id(Crate()))
        .OwnId(1, Id(Wreck()))
        .In("DestructableObjectTrigger", 1, IdBytes(Id(kDemoWorldObjectClassKey)))
        .InU32("DestructableObjectTrigger", 3, 30)
        .InU32("DestructableObjectTrigger", 6, 0)
        .TriggerId(13, Id(kDemoWorldObjectClassKey))
        .Volume(0, 40.0f, 0.0f, 0.0f);
    w.CreateInstance(false, crate.Bytes());
    // The dog: the player's side, out of everyone's way.
    LevelObjectWriter dog("DogTrigger", {0x1C5, 0, 0, 1});
    Placed(dog, kDemoDogAt)
        .OwnId(1, Id(Dog()))
        .OwnId(4, Id(kDemoWorldObjectClassKey))
        .OwnU32(6, 1)
        .OwnU32(14, 100)
        .Own(7, MessageListPayload({{Id(kGreetingKey), 0}}))
        .TriggerId(13, Id(kDemoWorldObjectClassKey))
        .Volume(0, 40.0f, 0.0f, 0.0f);
    w.CreateInstance(false, dog.Bytes());
}
