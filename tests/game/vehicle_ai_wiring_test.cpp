// Vehicles as the AI and the scripts reach them in the running game: a
// vehicle under its own AI controller driven through the installed vehicle
// services, the vehicle facts the AI asks, a soldier's crew position, and
// the vehicle natives of the table acting on a real vehicle.

#include "actors/soldiers/soldier_entity.h"
#include "native_call.h"
#include "actors/vehicles/vehicle_entity.h"
#include "actors/vehicles/vehicle_natives.h"
#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "ai/paths/path_graph.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rw_frame.h"
#include "core/heap_layer.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "script/objects/ai_object.h"
#include "script/objects/handle_table.h"
#include "script/image/script_blobs.h"
#include "script/image/script_resources.h"
#include "script/objects/state_machine_object.h"
#include "scriptasm/script_assembler.h"
#include "script/natives/core/script_natives.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/world_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

// A machine that does nothing: its handle is the natives' owner.
const char* const kIdleClass = "blob class id=0x348\nstate 0\n  stop\n";

// A source that fails to assemble is recorded with the assembler's message, but the test runs on
// with whatever bytes were put out.
std::vector<std::uint8_t> Assemble(const char* source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

// Copies the bytes into a block of the game's raw heap, so that it can be given back with
// MemFreeRaw as TearDown does. Empty input still gets a block of one byte, and the copy is skipped
// because an empty vector's data pointer may be null.
void* Block(const std::vector<std::uint8_t>& bytes) {
    void* block = MemAllocRaw(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }
// A native that returns no cells reads as -99, which fails the comparison with a recognisable
// number instead of reading past the end.
float AsFloat(const Cells& c) { return c.empty() ? -99.0f : CellToFloat(c[0]); }

// Runs the script machinery and the AI without a level, and makes entities complete enough for
// natives to act on. An entity made here has a handle, a root frame and an AI object whose idle
// machine serves as the owner in CallNative. The fixture owns all of them and takes them down in
// TearDown.
class VehicleAIWiringTest : public RwEngineTest {
protected:
    // RenderWare accepts plugins only before the engine opens, since they change the size of its
    // objects; hence this hook and not the body of SetUp.
    void AttachPlugins() override {
        ASSERT_TRUE(RegisterAtomicSpareWordPlugin());
        ASSERT_TRUE(RegisterAtomicFlagPlugin());
        ASSERT_TRUE(AtomicLinkPluginAttach());
        ASSERT_TRUE(ClumpLinkPluginAttach());
        ASSERT_TRUE(WorldLinkPluginAttach());
        ASSERT_TRUE(LightLinkPluginAttach());
        ASSERT_TRUE(FrameLinkPluginAttach());
        ASSERT_TRUE(MaterialSurfacePluginAttach());
    }
    void SetUp() override {
        RwEngineTest::SetUp();
        EntityHandleTableClear();
        HandleTableStart();
        ScriptVMStart();
        ScriptResourcesStart();
        ScriptObjectsStart();
        tavimessman::Start();
        ScriptObjectsCreatePools();
        // The image holds nothing but two message declarations, at index 0 and 1, with one
        // argument each.
        const std::vector<std::uint8_t> image = Assemble("image\nmessage Tick index=0 args=1\nmessage SetIncoming index=1 args=1\n");
        ASSERT_TRUE(LoadScriptImage(Block(image), static_cast<std::uint32_t>(image.size())));
        const std::vector<std::uint8_t> idle = Assemble(kIdleClass);
        m_block = Block(idle);
        // Relocation works on the block itself, so m_block has to outlive the blob that refers to
        // it.
        ASSERT_TRUE(RelocateScriptBlob(m_blob, m_block, static_cast<std::uint32_t>(idle.size()), "idle"));
        ASSERT_EQ(RegisterScriptClass(&m_blob), &m_blob);
        PathGraph::Start();
        AIData::Start();
        GameTime = 0.0f;
        // Pools that already exist belong to someone else; the fixture shuts down only those it
        // created itself.
        m_ownPools = !GodAssetPoolsExist();
        if (m_ownPools) GodAssetPoolsInit();
    }
    // Takes things down against the order of their making: entities let go of their controllers
    // and handles first, then the AI objects and names go, and the services they rely on stop
    // last.
    void TearDown() override {
        for (auto& v : m_vehicles) Release(v.get());
        for (auto& s : m_soldiers) Release(s.get());
        m_vehicles.clear();
        m_soldiers.clear();
        for (AIObject* o : m_objects) o->Destroy();
        m_objects.clear();
        for (GodID id : m_names) GodAssetRelease(id);
        m_names.clear();
        if (m_ownPools) GodAssetPoolsShutdown();
        AIData::Shutdown();
        PathGraph::Shutdown();
        tavimessman::Stop();
        ScriptObjectsStop();
        // The class leaves the registry before its blob is released, and the blob is released
        // before its memory is freed, so nothing registered points at freed memory.
        UnregisterScriptBlob(&m_blob);
        ReleaseScriptBlob(m_blob);
        MemFreeRaw(m_block);
        m_block = nullptr;
        ScriptResourcesStop();
        ScriptVMStop();
        HandleTableStop();
        EntityHandleTableClear();
        RwEngineTest::TearDown();
    }

    // A vehicle standing at the point facing +z, under its own AI, with an
    // AI object for its scripts; its engine runs.
    VehicleEntity* NewVehicle(const RwV3d& at) {
        // Held by pointer so that the address handed out stays valid when the vector grows.
        m_vehicles.push_back(std::make_unique<VehicleEntity>());
        VehicleEntity* v = m_vehicles.back().get();
        Place(v, at);
        // The body keeps a position of its own beside the root frame set by Place, and the two
        // have to start at the same point.
        v->m_body.matrix.pos = at;
        v->m_ai.Attach(v);
        v->m_aiObject = NewAIObject(v);
        // With the engine off the throttle stays at 0, so the driving tests depend on this.
        v->SetEngine(1);
        return v;
    }
    // Unlike NewVehicle this leaves the AI controller unattached; a test that needs it calls
    // m_ai.Attach itself.
    SoldierEntity* NewSoldier(const RwV3d& at) {
        m_soldiers.push_back(std::make_unique<SoldierEntity>());
        SoldierEntity* s = m_soldiers.back().get();
        Place(s, at);
        s->m_aiObject = NewAIObject(s);
        return s;
    }
    // A level name bound to the entity, as its trigger binds it.
    GodID Name(GameEntity* e) {
        // The second number grows with the names already made, 0x100 for the first and 0x101 for
        // the next, so ids stay distinct within a test as long as each is added to m_names.
        const GodID id{0x7E41C, static_cast<std::uint32_t>(0x100 + m_names.size())};
        GodAssetRequest(id, GodNamedObject::kType, nullptr, nullptr, nullptr);
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(GodRecordTree(id, GodBodies::Refs({})), bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        // One header and one read are enough, because the record has no nested ones.
        EXPECT_TRUE(GodReadRecordHeader(stream, &header));
        EXPECT_TRUE(GodAssetReadRecords(stream, header));
        BindNamedObject(id, e, 34);
        m_names.push_back(id);
        return id;
    }

    // The handle of the entity's machine: what a native runs under.
    static ObjectHandle Owner(GameEntity* e) {
        // Goes from the entity to its AI object and on to that object's machine, and gives 0 if
        // either is absent.
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }

private:
    void Place(GameEntity* e, const RwV3d& at) {
        EntityHandleAllocate(e);
        RwFrame* frame = RwFrameCreate();
        // Replacing instead of combining makes the frame's matrix a pure translation to the point,
        // with no rotation, which gives the +z facing the tests count on.
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        e->m_rootFrameRef.Set(frame);
    }
    static void Release(GameEntity* e) {
        // A controller without an owner was never attached, as with most soldiers here, and is
        // left alone. Detaching comes before the handle is freed, while the entity can still be
        // found by it.
        if (AIData* ai = e->GetAIController(); ai && ai->GetOwner()) ai->Detach();
        EntityHandleTableSlotFree(e->GetHandle());
    }
    ObjectHandle NewAIObject(GameEntity* e) {
        const ObjectHandle h = AIObject::Create();
        AIObject* ai = AIObject::Resolve(h);
        EXPECT_NE(ai, nullptr);
        // The expectation above does not end the function, so the null case must leave here before
        // the pointer is used.
        if (!ai) return 0;
        ai->SetOwner(e, eAIOwnerEntity);
        // The number must equal the id in kIdleClass, the class SetUp registers; the machine made
        // from it is what Owner returns.
        ai->SetStateMachine(0x348, false);
        m_objects.push_back(ai);
        return h;
    }

    std::vector<std::unique_ptr<VehicleEntity>> m_vehicles;
    std::vector<std::unique_ptr<SoldierEntity>> m_soldiers;
    // Not owned through C++ lifetimes: TearDown ends each with its own Destroy.
    std::vector<AIObject*> m_objects;
    // Registered by its address, so it must stay in place until TearDown unregisters it.
    ScriptBlob m_blob;
    void* m_block = nullptr;
    std::vector<GodID> m_names;
    bool m_ownPools = false;
};

TEST_F(VehicleAIWiringTest, AnAIVehicleSteersAndCreepsTowardAPointAsideThroughItsOwnInputs) {
    VehicleEntity* v = NewVehicle({0, 0, 0});
    v->m_ai.m_aiMode = AIMODE_VEHICLE_GO_TO_POINT;
    v->m_ai.m_movePoint = RwV3d{1000, 0, 0};
    // The cursor stands past finalPoint. The move point and the end point both lie along +x, so
    // the way to either is 90 degrees from the vehicle's +z facing.
    v->m_ai.m_activePath.cursor = 2;
    v->m_ai.m_activePath.finalPoint = 1;
    v->m_ai.m_activePath.endPoint = RwV3d{5000, 0, 0};
    v->m_ai.RunModeHandler(AIMODE_VEHICLE_GO_TO_POINT, 1.0f);
    EXPECT_FLOAT_EQ(v->m_body.throttle, 0.1f) << "at rest, a point 90 degrees aside";
    // Only that it steers is checked, not to which side the sign turns it.
    EXPECT_NE(v->m_body.steering, 0.0f);
    // Halted: no throttle, the brake on.
    v->m_ai.m_vehicleHalt = 1;
    // The throttle still holds 0.1 from the first run, so the 0 below shows that the halt cleared
    // it.
    v->m_ai.RunModeHandler(AIMODE_VEHICLE_GO_TO_POINT, 1.0f);
    EXPECT_EQ(v->m_body.throttle, 0.0f);
    EXPECT_NE(v->m_body.brake, 0);
}

TEST_F(VehicleAIWiringTest, TheAIAsksTheVehicleAndTheSoldierWhatTheyAre) {
    VehicleEntity* v = NewVehicle({0, 0, 0});
    // The two ranges differ so that an answer taken from the wrong field would show.
    v->m_aiRangeFar = 1800.0f;
    v->m_aiRangeNear = 400.0f;
    EXPECT_FALSE(AIActors::IsStationary(v));
    EXPECT_EQ(AIActors::TurretIndex(v), -1) << "a truck has no turret";
    EXPECT_EQ(AIActors::RunDownRange(v), 1800.0f);
    EXPECT_EQ(AIVehicles::AIRangeNear(v), 400.0f);
    v->m_attackAllowed = 0;
    EXPECT_FALSE(AIActors::AttackAllowed(v));
    v->m_attackAllowed = 1;
    EXPECT_TRUE(AIActors::AttackAllowed(v));
    EXPECT_TRUE(AIActors::CanTarget(v, nullptr));
    EXPECT_EQ(AIActors::VehicleMountedWeapon(v), nullptr);
    EXPECT_FALSE(AIVehicles::FireWeapon(v, 0, nullptr)) << "a plain vehicle has no gun";

    SoldierEntity* s = NewSoldier({100, 0, 0});
    EXPECT_EQ(AIActors::CrewPosition(s), 0);
    // Written through the script native and read back through the AI's service, so both must use
    // the same field of the soldier.
    CallNative("SetCrewAttachPosition", Owner(s), {I(18)});
    EXPECT_EQ(AIActors::CrewPosition(s), 18) << "at the vehicle's machine gun";
}

TEST_F(VehicleAIWiringTest, TheControlNativesDriveTheOwnerVehicle) {
    VehicleEntity* v = NewVehicle({0, 0, 0});
    const ObjectHandle me = Owner(v);
    // The limit comes first because the next call is clamped to it: -5 against a limit of 2
    // becomes -2.
    CallNative("VehicleSetMaxThrottle", me, {F(2.0f)});
    CallNative("VehicleSetThrottle", me, {F(-5.0f)});
    EXPECT_FLOAT_EQ(v->m_body.throttle, -2.0f) << "clamped, sign kept";
    // The throttle is at -2 from the step before, which is what makes the 0 below meaningful.
    CallNative("VehicleSetBrake", me, {I(1)});
    EXPECT_EQ(v->m_body.throttle, 0.0f) << "the brake zeroes the throttle";
    EXPECT_NE(v->m_body.brake, 0);
    CallNative("VehicleSetMaxSpeed", me, {F(100.0f)});
    // The speed is not stored as given: 100 ends up as about 74.93.
    EXPECT_NEAR(v->m_body.maxSpeed, 74.93f, 0.01f);
    CallNative("SetVehicleWeaponDisabled", me, {I(33), I(1)});
    EXPECT_EQ(v->m_disabledWeapons, 0x2u) << "weapon 33 is bit 1";
    // Weapon 1 shares bit 1 with weapon 33, 33 being 32 + 1, so enabling it clears the bit that 33
    // set and leaves the mask at 0.
    CallNative("SetVehicleWeaponDisabled", me, {I(1), I(0)});
    EXPECT_EQ(v->m_disabledWeapons, 0u);
    CallNative("VehicleEnablePhysics", me, {I(0)});
    EXPECT_EQ(v->m_body.enabled, 0);
    CallNative("VehicleSetGimpLevel", me, {I(3)});
    EXPECT_EQ(v->m_gimpLevel, 3);
    v->m_body.velocity = RwV3d{3, 0, 4};
    // The native answers with the length of the velocity, not its parts: the root of 9 + 0 + 16 is
    // 5.
    EXPECT_FLOAT_EQ(AsFloat(CallNative("VehicleGetVelocity", me, {})), 5.0f);
    EXPECT_EQ(CallNative("VehicleFireWeapon", me, {I(0)}), Cells{I(0)}) << "a plain vehicle fires nothing";
    v->m_deathTask = 7;
    EXPECT_EQ(CallNative("VehicleGetDeathTask", me, {}), Cells{I(7)});
    // With the engine off the throttle stays 0.
    CallNative("VehicleSetEngine", me, {I(0)});
    // 0.5 is well within the limit of 2 set above, so it is the engine and not the clamp that
    // holds the throttle at 0.
    CallNative("VehicleSetThrottle", me, {F(0.5f)});
    EXPECT_EQ(v->m_body.throttle, 0.0f);
}

TEST_F(VehicleAIWiringTest, TheVehicleNativesLeaveTheirDefaultsWithoutAVehicle) {
    // The natives run under a soldier's machine, so they find an owner, but not one that is a
    // vehicle.
    SoldierEntity* s = NewSoldier({0, 0, 0});
    const ObjectHandle me = Owner(s);
    for (const char* name : {"VehicleGetVelocity", "GetTankHFOV", "GetPreferredAttackRange"}) {
        const ScriptNativeEntry* entry = FindNativeEntry(name);
        // Checked first so that a missing native stops the test by name and the entry is not used
        // while null.
        ASSERT_TRUE(entry && NativeIsBuilt(*entry)) << name;
        // Round brackets make as many zero cells as the signature takes; the braces of Cells{0}
        // below make a single cell holding 0.
        const Cells args(NativeSignatureCells(entry->arguments), 0);
        EXPECT_EQ(CallNative(name, me, args), Cells{0}) << name;
    }
    EXPECT_EQ(CallNative("VehicleFireWeapon", me, {I(0)}), Cells{I(0)});
    EXPECT_EQ(CallNative("VehicleGetAttachedEntity", me, {}), Cells{0});
    EXPECT_EQ(CallNative("GetWeaponType", me, {}), Cells{I(-1)}) << "a soldier holding nothing";
    // An unresolved name attaches nothing and answers 1.
    EXPECT_EQ(CallNative("AttachToEntity", me, {0, 0, I(5), I(0)}), Cells{I(1)});
    EXPECT_EQ(s->m_attached, 0);
    EXPECT_EQ(CallNative("NamedEntityExists", me, {0, 0}), Cells{I(0)});
}

TEST_F(VehicleAIWiringTest, RidingIsTheAIsWordAndTheVehiclesFlag) {
    SoldierEntity* s = NewSoldier({0, 0, 0});
    // The riding state and the facing flag live in the AI controller, which NewSoldier leaves
    // unattached.
    s->m_ai.Attach(s);
    const ObjectHandle me = Owner(s);
    CallNative("RideVehicle", me, {0, 0});
    EXPECT_EQ(CallNative("GetRidingVehicle", me, {}), Cells{I(1)}) << "set even for a name that resolves to nothing";
    CallNative("StopRidingVehicle", me, {});
    EXPECT_EQ(CallNative("GetRidingVehicle", me, {}), Cells{I(0)});
    CallNative("BlockFacing", me, {I(3)});
    // The mask looks at this one bit alone, so other flags may change freely; 3 sets it and 2
    // clears it again.
    EXPECT_EQ(s->m_ai.m_aiFlags & 0x400u, 0x400u);
    CallNative("BlockFacing", me, {I(2)});
    EXPECT_EQ(s->m_ai.m_aiFlags & 0x400u, 0u);
}

TEST_F(VehicleAIWiringTest, TheRiderCountsDecideWhetherATroopVehicleMayMoveAndAttack) {
    VehicleEntity* v = NewVehicle({0, 0, 0});
    const GodID name = Name(v);
    SoldierEntity* s = NewSoldier({100, 0, 0});
    // The calls run under the soldier's machine and reach the vehicle by its name, not as their
    // owner.
    const ObjectHandle me = Owner(s);
    const Cells byName{name.first, name.second};
    // Both permissions start at 0, so a 1 further down can only come from the natives.
    v->m_attackAllowed = 0;
    v->m_moveAllowed = 0;
    CallNative("Vehicle_IncrementRiderCount", me, byName);
    EXPECT_EQ(v->m_attackAllowed, 1);
    EXPECT_EQ(v->m_moveAllowed, 0) << "one rider";
    CallNative("Vehicle_IncrementRiderCount", me, byName);
    EXPECT_EQ(v->m_moveAllowed, 1) << "two riders and none coming";
    CallNative("Vehicle_IncrementIncomingRiderCount", me, byName);
    EXPECT_EQ(v->m_moveAllowed, 0);
    // This makes three riders with one still expected: counting a rider in does not take one off
    // the incoming count.
    CallNative("Vehicle_IncrementRiderCount", me, byName);
    EXPECT_EQ(v->m_moveAllowed, 0) << "a rider is still coming";
    // Four calls against three riders go 3, 2, 1, 0 and then stay at 0.
    for (int i = 0; i < 4; ++i) CallNative("Vehicle_DecrementRiderCount", me, byName);
    EXPECT_EQ(v->m_riderCount, 0) << "not below 0";
    EXPECT_EQ(v->m_attackAllowed, 0);
    // No riders are left and one is still expected, so the counts alone would forbid moving; the
    // native sets the permission regardless.
    CallNative("Vehicle_AllowMove", me, {name.first, name.second, I(1)});
    EXPECT_EQ(v->m_moveAllowed, 1);
    CallNative("Vehicle_AllowAttack", me, {name.first, name.second, I(1)});
    EXPECT_EQ(v->m_attackAllowed, 1);
    // The name's entity and whether it lives.
    EXPECT_EQ(CallNative("NamedEntityExists", me, byName), Cells{I(1)});
    EXPECT_EQ(CallNative("Vehicle_GetVehicleEntityHandle", me, byName), Cells{v->GetHandle()});
    // A soldier rides the named vehicle: the vehicle is ridden.
    s->m_ai.Attach(s);
    // Riding is recorded on both sides, the vehicle's handle in the soldier and a flag on the
    // vehicle, and stopping has to clear both.
    CallNative("RideVehicle", me, byName);
    EXPECT_EQ(s->m_attachEntity, v->GetHandle());
    EXPECT_NE(v->m_ridden, 0);
    CallNative("StopRidingVehicle", me, {});
    EXPECT_EQ(v->m_ridden, 0);
    EXPECT_EQ(s->m_attachEntity, 0u);
    // A soldier is nothing to attach to.
    SoldierEntity* other = NewSoldier({200, 0, 0});
    const GodID otherName = Name(other);
    // A name that resolves to an unsuitable entity answers 0, whereas an unresolved name answers
    // 1.
    EXPECT_EQ(CallNative("AttachToEntity", me, {otherName.first, otherName.second, I(5), I(0)}), Cells{I(0)});
}

TEST_F(VehicleAIWiringTest, TheRingMountTurnsTheShortWayToTheGunnersFacing) {
    // In turn: the same direction gives 0; opposite directions give 179.74, just short of a half
    // turn; directions that differ only in height give 0, as both point along +z once y is
    // ignored; and a gunner with no direction at all gives 0.
    struct Case {
        RwV3d gunner, bone;
        float angle;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}, 0.0f},
        {{0, 0, 1}, {0, 0, -1}, 179.74f},
        {{0, 0.5f, 1}, {0, -2, 3}, 0.0f},
        {{0, 0, 0}, {0, 0, 1}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std::fabs(VehicleNatives::RingMountAngle(c.gunner, c.bone)), c.angle, 0.01f) << c.bone.z;
    // (1, 0, 1) and (-1, 0, 1) lie 45 degrees to either side of +z. The results must be equal and
    // opposite, which proves the turn takes the short way; which side is positive is left open.
    const float left = VehicleNatives::RingMountAngle({0, 0, 1}, {1, 0, 1});
    const float right = VehicleNatives::RingMountAngle({0, 0, 1}, {-1, 0, 1});
    EXPECT_NEAR(std::fabs(left), 45.0f, 0.01f);
    EXPECT_FLOAT_EQ(left, -right);
}

}  // namespace
