// Tanks as the game wires them, in the running demo level: the truck's
// trigger, given the tank definition the level loads, makes a tank both as
// a trigger of class 1 and through "CreateTank"; the AI's turret, gun and
// fire-point services and a tank mode's turret call reach the real tank and
// its pose; the main gun fires; the zone and the turret tracking follow the
// player; and the tank natives of the table act on the tank of their owner.

#include "running_demo.h"
#include "native_call.h"

#include "actors/camera_entity.h"
#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "actors/player_weapon_defs.h"
#include "actors/projectile.h"
#include "actors/projectile_manager.h"
#include "actors/soldier_entity.h"
#include "actors/tank_entity.h"
#include "ai/ai_actor_services.h"
#include "ai/ai_data.h"
#include "ai/ai_vehicle_services.h"
#include "core/heap_layer.h"
#include "disctool/demo_vehicles.h"
#include "framework/level_camera.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "levelobjects/vehicle_trigger.h"
#include "pad_script/pad_script_writer.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "script/ai_object.h"
#include "script/natives/native_services.h"
#include "script/named_asset.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_blobs.h"
#include "script/script_resources.h"
#include "script/script_vm.h"
#include "script/state_machine_object.h"
#include "scriptasm/script_assembler.h"
#include "world/banks/render_parts.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

constexpr float kRadToDeg = 57.29578f;

ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }

// The horizontal angle of a direction from +z, in degrees.
float Heading(const RwV3d& d) { return std::atan2(d.x, d.z) * kRadToDeg; }

class RunningTankTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 400 && !(Truck() && Player() && Player()->m_state == PlayerEntity::eOnFoot);
             ++frame)
            Frame();
        ASSERT_NE(Truck(), nullptr) << m_session->Log().Text();
        ASSERT_NE(Player(), nullptr);
        m_trigger = Truck()->CreatingTrigger();
        ASSERT_NE(m_trigger, nullptr);
        m_saved = Saved{m_trigger->modelId, m_trigger->namedObjectId, m_trigger->vehicleClass,
                        m_trigger->turretTurnSpeed, {}};
        std::memcpy(m_saved.rates, m_trigger->weaponRate, sizeof m_saved.rates);
        // The tank's definition on the truck's trigger, with a turret that
        // turns a degree a frame and a main gun that fires once a second.
        m_trigger->modelId = GodKey(kDemoTankKey);
        m_trigger->namedObjectId = GodID{};
        m_trigger->vehicleClass = 1;
        m_trigger->turretTurnSpeed = 60.0f;
        m_trigger->weaponRate[0] = 1;
        m_trigger->weaponRate[1] = 10;
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        for (TankEntity* t : m_tanks) GameEntity::DestroyNow(t);
        m_tanks.clear();
        if (m_blobRegistered) {
            UnregisterScriptBlob(&m_blob);
            ReleaseScriptBlob(m_blob);
            MemFreeRaw(m_block);
            m_blobRegistered = false;
        }
        for (GodID id : m_names) GodAssetRelease(id);
        m_names.clear();
        if (m_trigger) {
            m_trigger->modelId = m_saved.model;
            m_trigger->namedObjectId = m_saved.name;
            m_trigger->vehicleClass = m_saved.vehicleClass;
            m_trigger->turretTurnSpeed = m_saved.turretTurnSpeed;
            std::memcpy(m_trigger->weaponRate, m_saved.rates, sizeof m_saved.rates);
        }
        RunningDemo::TearDown();
    }
    static VehicleEntity* Truck() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) -> VehicleEntity* {
            VehicleEntity* v = e->AsVehicleEntity();
            return v && !v->AsTankEntity() ? v : nullptr;
        });
    }
    // A tank of the trigger, standing at the point facing along the
    // direction.
    TankEntity* MakeTank(const RwV3d& at, const RwV3d& facing = RwV3d{0.0f, 0.0f, 1.0f}) {
        GameEntity* e = m_trigger->CreateEntity();
        TankEntity* tank = e ? e->AsTankEntity() : nullptr;
        if (!tank) return nullptr;
        m_tanks.push_back(tank);
        tank->SetPosition(&at);
        tank->SetFacing(&facing);
        return tank;
    }
    // The tank runs an idle machine of its own: the handle the natives run
    // under.
    ObjectHandle GiveMachine(TankEntity* tank) {
        if (!m_blobRegistered) {
            scriptasm::Output out;
            std::string error;
            EXPECT_TRUE(scriptasm::Assemble("blob class id=0x7E17\nstate 0\n  stop\n", out, error)) << error;
            m_block = MemAllocRaw(out.bytes.size());
            std::memcpy(m_block, out.bytes.data(), out.bytes.size());
            EXPECT_TRUE(RelocateScriptBlob(m_blob, m_block, static_cast<std::uint32_t>(out.bytes.size()), "idle"));
            EXPECT_EQ(RegisterScriptClass(&m_blob), &m_blob);
            m_blobRegistered = true;
        }
        const ObjectHandle h = AIObject::Create();
        AIObject* ai = AIObject::Resolve(h);
        if (!ai) return 0;
        ai->SetOwner(tank, eAIOwnerEntity);
        ai->SetStateMachine(0x7E17, false);
        tank->m_aiObject = h;
        StateMachineObject* machine = ai->GetStateMachine();
        return machine ? machine->m_handle : 0;
    }
    // A level name bound to the entity.
    GodID Name(GameEntity* e) {
        const GodID id{0x7E41D, static_cast<std::uint32_t>(0x100 + m_names.size())};
        GodAssetRequest(id, GodNamedObject::kType, nullptr, nullptr, nullptr);
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(GodRecordTree(id, GodBodies::Refs({})), bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        EXPECT_TRUE(GodReadRecordHeader(stream, &header));
        EXPECT_TRUE(GodAssetReadRecords(stream, header));
        BindNamedObject(id, e, 34);
        m_names.push_back(id);
        return id;
    }
    // A pad button on port 0 held for some frames, then the frames after
    // its press (by default those of the view switch's two fades).
    static void Press(const char* button, std::uint32_t held = 1, std::uint32_t after = 40) {
        const std::uint32_t at = PadStandInFrame() + 1;
        PadScriptWriter pad;
        pad.State(at, 0, button).State(at + held, 0, "-");
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(pad.Text(), &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
        while (PadStandInFrame() < at + after) Frame();
    }
    // The main gun's muzzle as the pose places it.
    static RwMatrix Muzzle(TankEntity* tank) {
        RwMatrix m{};
        EXPECT_TRUE(AIVehicles::FirePointMatrix(tank, 0, &m));
        return m;
    }

    struct Saved {
        GodID model, name;
        std::int32_t vehicleClass;
        float turretTurnSpeed;
        std::int32_t rates[4];
    };

    VehicleTrigger* m_trigger = nullptr;
    Saved m_saved{};
    std::vector<TankEntity*> m_tanks;
    std::vector<GodID> m_names;
    ScriptBlob m_blob;
    void* m_block = nullptr;
    bool m_blobRegistered = false;
};

TEST_F(RunningTankTest, AClassOneTriggerAndCreateTankMakeTanksWithTheModelsParts) {
    TankEntity* tank = MakeTank(RwV3d{700.0f, 0.0f, 200.0f});
    ASSERT_NE(tank, nullptr) << m_session->Log().Text();
    EXPECT_NE(m_session->Log().Text().find("tank 'Tank': created"), std::string::npos) << m_session->Log().Text();
    EXPECT_EQ(tank->KindWord(), 0x40002u) << "nationality 0: side 2, the tank class bit";
    EXPECT_EQ(tank->m_body.differential, 0) << "tracks turn it on the spot";
    EXPECT_GE(tank->m_turretBone, 0);
    EXPECT_GE(tank->m_gunBone, 0);
    for (const TankHatch& h : tank->m_hatches) EXPECT_GE(h.bone, 0);
    EXPECT_EQ(tank->m_weapons.weapons[0].firePoint, VehicleTag("RIFA"));
    EXPECT_EQ(tank->m_weapons.weapons[1].firePoint, VehicleTag("RIFB"));
    EXPECT_EQ(tank->m_weapons.weapons[2].firePoint, VehicleTag("RIFC"));
    EXPECT_EQ(tank->m_weapons.weapons[3].firePoint, 0u);
    EXPECT_NE(tank->m_leftTread.atomic, nullptr);
    EXPECT_NE(tank->m_rightTread.atomic, nullptr);
    EXPECT_NE(tank->m_leftTread.material, tank->m_rightTread.material);
    EXPECT_EQ(tank->m_weapons.weapons[0].clipSize, 1);
    EXPECT_FLOAT_EQ(tank->m_weapons.weapons[0].reloadTime, 180.0f);
    EXPECT_EQ(tank->m_turretArc, 360.0f);
    EXPECT_EQ(tank->m_cameraDistance[0], TankEntity::kCameraDistance);
    EXPECT_EQ(tank->m_targetConeCos, -1.0f);
    EXPECT_GE(std::fabs(tank->m_turretWobble.angle), 6.0f);
    EXPECT_LE(std::fabs(tank->m_turretWobble.angle), 10.0f);
    EXPECT_GE(std::fabs(tank->m_gunWobble.angle), 15.0f);
    EXPECT_LE(std::fabs(tank->m_gunWobble.angle), 40.0f);
    // The AI's turret facts are the tank's; the truck has none.
    EXPECT_EQ(AIActors::TurretIndex(tank), tank->m_turretBone);
    EXPECT_EQ(AIActors::TurretIndex(Truck()), -1);
    EXPECT_EQ(AIActors::AdjustTurretTurn(Truck(), 0.5f), -1);
    EXPECT_EQ(AIActors::AdjustTurretTurn(tank, 0.5f), 0);
    EXPECT_FLOAT_EQ(tank->m_turretInput, 0.5f);

    // "CreateTank" makes a tank whatever class the trigger names.
    m_trigger->vehicleClass = 0;
    ASSERT_NE(GetScriptNativeServices().createTank, nullptr);
    GameEntity* second = GetScriptNativeServices().createTank(m_trigger);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->AsTankEntity(), nullptr);
    m_tanks.push_back(second->AsTankEntity());
    // A class-0 trigger still makes a plain vehicle.
    GameEntity* plain = m_trigger->CreateEntity();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->AsTankEntity(), nullptr);
    GameEntity::DestroyNow(plain);
    Frames(3);
}

TEST_F(RunningTankTest, TheAIsServicesTurnTheRealTurretAndGunAndThePoseCarriesTheMuzzle) {
    TankEntity* tank = MakeTank(RwV3d{700.0f, 0.0f, 200.0f});
    ASSERT_NE(tank, nullptr);
    Frames(2);
    const RwMatrix rest = Muzzle(tank);
    EXPECT_NEAR(Heading(rest.at), 0.0f, 0.5f) << "the gun points ahead";

    AIVehicles::TurnTurret(tank, 1.0f);
    AIVehicles::TiltGun(tank, -1.0f);
    Frames(30);
    AIVehicles::TurnTurret(tank, 0.0f);
    AIVehicles::TiltGun(tank, 0.0f);
    Frames(2);
    const float yaw = AIVehicles::TurretYaw(tank);
    EXPECT_EQ(yaw, tank->m_turretYaw);
    EXPECT_NEAR(yaw, 30.0f, 2.0f) << "a degree a frame";
    EXPECT_EQ(AIVehicles::GunPitch(tank), tank->m_gunPitch);
    EXPECT_NEAR(tank->m_gunPitch, -30.0f, 2.0f);
    // The muzzle turned with the turret and rose with the gun.
    const RwMatrix turned = Muzzle(tank);
    EXPECT_NEAR(std::fabs(Heading(turned.at)), yaw, 1.0f);
    EXPECT_GT(turned.at.y, 0.4f) << "the gun raised";

    // A tank mode's turret call: back toward the front from 357 degrees.
    tank->m_turretYaw = 357.0f;
    tank->m_ai.RestTurret(tank);
    EXPECT_NEAR(tank->m_turretInput, 0.6f, 1e-4f);
    // The mode's main-gun aim reads the real muzzle.
    RwV3d axis, muzzle;
    float alignment, targetPitch, gunPitch;
    const RwV3d aim{turned.pos.x, turned.pos.y, turned.pos.z + 1000.0f};
    EXPECT_TRUE(tank->m_ai.AimMainGun(tank, &aim, &axis, &alignment, &targetPitch, &gunPitch, &muzzle, 0.0f));
    EXPECT_NEAR(muzzle.x, turned.pos.x, 1.0f);
    EXPECT_NEAR(muzzle.z, turned.pos.z, 1.0f);
}

TEST_F(RunningTankTest, TheMainGunFiresRecoilsAndShakesTheNearPlayer) {
    PlayerEntity* player = Player();
    const RwV3d p = *player->GetPosition();
    // The muzzle about 300 units in front of the player, pointing away.
    TankEntity* tank = MakeTank(RwV3d{p.x, 0.0f, p.z + 220.0f});
    ASSERT_NE(tank, nullptr);
    Frames(2);
    const RwMatrix m = Muzzle(tank);
    const float dx = m.pos.x - p.x, dy = m.pos.y - p.y, dz = m.pos.z - p.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    ASSERT_LT(distance, 500.0f);
    PlayerWeaponDef* shell = GetPlayerWeaponDef(TankEntity::kShellDefinition);
    ASSERT_NE(shell, nullptr);
    const float savedShake = shell->viewValue;
    shell->viewValue = 10.0f;
    auto* camera = dynamic_cast<CameraEntity*>(player->m_cameraEntity);
    if (camera) camera->m_shakeAmplitude = camera->m_shakeTime = 0.0f;
    tank->m_weapons.weapons[0].rounds = 1;
    EXPECT_EQ(AIVehicles::FireWeapon(tank, 0, nullptr), false) << "the reload is not done";
    EXPECT_EQ(tank->FireWeapon(0, nullptr, 1), 1);
    shell->viewValue = savedShake;
    EXPECT_EQ(tank->m_weapons.weapons[0].rounds, 0);
    EXPECT_EQ(tank->m_impulseFrames, 60);
    EXPECT_LT(tank->m_impulse.z, 0.0f) << "the recoil pushes back along the gun";
    if (camera) {
        // The camera keeps half the size it is shaken by.
        EXPECT_NEAR(camera->m_shakeAmplitude, 0.5f * (500.0f - distance) / 500.0f * 10.0f, 0.05f);
    }
    Frames(60);
}

TEST_F(RunningTankTest, TheZoneAndTheTurretTrackingFollowThePlayer) {
    PlayerEntity* player = Player();
    const RwV3d p = *player->GetPosition();
    TankEntity* tank = MakeTank(RwV3d{p.x - 500.0f, 0.0f, p.z}, RwV3d{1.0f, 0.0f, 0.0f});
    ASSERT_NE(tank, nullptr);
    Frames(2);
    tank->SetRestrictedTargetZone(1000.0f, 90.0f);
    EXPECT_EQ(AIActors::CanTarget(tank, player), true) << "ahead, 500 away";
    tank->SetRestrictedTargetZone(400.0f, 90.0f);
    EXPECT_EQ(AIActors::CanTarget(tank, player), false) << "too far";
    tank->SetRestrictedTargetZone(1000.0f, 90.0f);
    const RwV3d aside{0.0f, 0.0f, 1.0f};
    tank->SetFacing(&aside);
    EXPECT_EQ(AIActors::CanTarget(tank, player), false) << "90 degrees aside";
    tank->ClearRestrictedTargetZone();
    EXPECT_EQ(AIActors::CanTarget(tank, player), true);

    // Facing +z, the player 90 degrees aside: tracking turns the turret
    // until the muzzle points at the player, and ignores other input.
    const GodID name = Name(player);
    tank->EnableTurretTrack(NamedAsset(name));
    EXPECT_EQ(tank->m_tracking, 1);
    EXPECT_EQ(tank->UsesAsset(name), 1);
    EXPECT_EQ(tank->TurnTurret(1.0f, 1), 1);
    Frames(150);
    const RwMatrix m = Muzzle(tank);
    const RwV3d to{p.x - m.pos.x, 0.0f, p.z - m.pos.z};
    const float cosine = (m.at.x * to.x + m.at.z * to.z) /
                         (std::sqrt(m.at.x * m.at.x + m.at.z * m.at.z) * std::sqrt(to.x * to.x + to.z * to.z));
    EXPECT_GT(cosine, 0.99f) << "yaw " << tank->m_turretYaw;
    tank->DisableTurretTrack();
    EXPECT_EQ(tank->m_tracking, 0);
    EXPECT_EQ(tank->m_turretInput, 0.0f);
}

TEST_F(RunningTankTest, TheTankNativesActOnTheTankOfTheirOwner) {
    TankEntity* tank = MakeTank(RwV3d{700.0f, 0.0f, 200.0f});
    ASSERT_NE(tank, nullptr);
    const ObjectHandle owner = GiveMachine(tank);
    ASSERT_NE(owner, 0u);

    CallNative("SetRestrictedTankTargetZone", owner, {F(1000.0f), F(90.0f)});
    EXPECT_EQ(tank->m_targetZoneOn, 1);
    EXPECT_NEAR(tank->m_targetConeCos, 0.70711f, 1e-4f);
    CallNative("ClearRestrictedTankTargetZone", owner, {});
    EXPECT_EQ(tank->m_targetZoneRadiusSq, 1e37f);

    CallNative("VehicleSetHatchState", owner, {I(2), I(80), I(4), F(1.0f), I(1)});
    EXPECT_EQ(CallNative("VehicleGetHatchState", owner, {I(2)}), (Cells{1}));
    EXPECT_EQ(tank->m_hatches[2].angle, 80.0f);
    EXPECT_EQ(tank->m_hatches[2].axis, 4);
    EXPECT_EQ(CallNative("VehicleGetHatchState", owner, {I(7)}), (Cells{0})) << "no such hatch";

    const GodID name = Name(Player());
    CallNative("VehicleEnableTurretTrack", owner, {name.first, name.second});
    EXPECT_EQ(tank->m_tracking, 1);
    CallNative("VehicleDisableTurretTrack", owner, {});
    EXPECT_EQ(tank->m_tracking, 0);

    CallNative("FireWeaponContinuous", owner, {I(1)});
    EXPECT_EQ(tank->m_weapons.selected, 0);
    CallNative("FireWeaponContinuous", owner, {I(0)});
    EXPECT_EQ(tank->m_weapons.selected, -1);

    // The seated player's view is the posture the scripts read.
    EXPECT_EQ(CallNative("VehicleGetPlayerPosture", owner, {}), (Cells{0}));
    PlayerEntity* player = Player();
    tank->AttachDriver(player);
    ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle);
    RpAtomic* turret = ClumpFindRenderPart(tank->m_renderClump.Get(), "turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(RpAtomicGetFlags(turret) & rpATOMICRENDER, 0u) << "the player sits inside";
    player->m_vehicleView = 2;
    EXPECT_EQ(CallNative("VehicleGetPlayerPosture", owner, {}), (Cells{2}));
    // Out of the hatch the player rides the turret bone.
    player->m_vehicleView = 1;
    Frames(2);
    const RwMatrix* bones = tank->GetBoneMatrices();
    ASSERT_NE(bones, nullptr);
    const RwV3d seat = RwFrameGetLTM(player->GetRootFrame())->pos;
    const RwV3d bone = bones[tank->m_turretBone].pos;
    EXPECT_NEAR(seat.x, bone.x, 1.0f);
    EXPECT_NEAR(seat.y, bone.y, 1.0f);
    EXPECT_NEAR(seat.z, bone.z, 1.0f);
    tank->DetachDriver();
    EXPECT_NE(RpAtomicGetFlags(turret) & rpATOMICRENDER, 0u);
    EXPECT_EQ(CallNative("VehicleGetPlayerPosture", owner, {}), (Cells{0}));
    Frames(2);
}

}  // namespace

namespace {

TEST_F(RunningTankTest, ASoldierAsksWhetherTheTankThatWarnedItThreatensIt) {
    SoldierEntity* soldier = nullptr;
    for (int frame = 0; frame < 300 && !soldier; ++frame) {
        for (int list : {eListSoldiersSide2, eListSoldiers})
            for (GameEntity* e = GetEntityList(list).head; e && !soldier; e = e->m_next)
                if (e->GetAIObjectHandle() && !e->HasState(eEntityDestroyPending)) soldier = e->AsSoldierEntity();
        if (!soldier) Frame();
    }
    ASSERT_NE(soldier, nullptr) << "the demo's soldiers";
    AIObject* ai = AIObject::Resolve(soldier->GetAIObjectHandle());
    StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
    ASSERT_NE(machine, nullptr);
    const ObjectHandle owner = machine->m_handle;
    soldier->m_threateningTank = 0;
    EXPECT_EQ(CallNative("IsThreatenedByTank", owner, {}), (Cells{0})) << "no tank warned it";

    const RwV3d p = *soldier->GetPosition();
    const float side = p.z > 200.0f ? -1.0f : 1.0f;
    TankEntity* tank = MakeTank(RwV3d{p.x, 0.0f, p.z + side * 150.0f}, RwV3d{0.0f, 0.0f, -side});
    ASSERT_NE(tank, nullptr);
    StoreEntityHandle(&soldier->m_threateningTank, tank);
    // The tank heads for the soldier.
    const RwV3d* t = tank->GetPosition();
    tank->m_lookAhead = RwV3d{t->x, t->y, t->z - side * 600.0f};
    EXPECT_EQ(CallNative("IsThreatenedByTank", owner, {}), (Cells{1}));
    // Heading away it threatens nobody.
    tank->m_lookAhead = RwV3d{t->x, t->y, t->z + side * 600.0f};
    EXPECT_EQ(CallNative("IsThreatenedByTank", owner, {}), (Cells{0}));
    soldier->m_threateningTank = 0;
}

}  // namespace


namespace {

float Dot3(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length3(const RwV3d& v) { return std::sqrt(Dot3(v, v)); }

TEST_F(RunningTankTest, TheSeatedPlayerSwitchesViewsOnThePadAndSeesAndShootsThroughEach) {
    PlayerEntity* player = Player();
    TankEntity* tank = MakeTank(RwV3d{700.0f, 0.0f, 200.0f});
    ASSERT_NE(tank, nullptr);
    Frames(2);
    const int carried = player->m_currentWeapon;
    ASSERT_NE(carried, TankEntity::kGunWeaponType);
    // On foot the two view inputs are the stance inputs.
    Press("circle");
    EXPECT_EQ(player->m_stance, 1) << "circle crouches";
    Press("triangle");
    EXPECT_EQ(player->m_stance, 0) << "triangle stands";
    tank->AttachDriver(player);
    ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle);
    EXPECT_EQ(player->m_currentWeapon, TankEntity::kGunWeaponType) << "the gun sight works the tank gun";
    RpAtomic* turretPart = ClumpFindRenderPart(tank->m_renderClump.Get(), "turret");
    ASSERT_NE(turretPart, nullptr);
    Frames(2);

    // Triangle: the chase view, the tank gun still in hand.
    Press("triangle");
    ASSERT_EQ(player->m_vehicleView, 2) << m_session->Log().Text();
    EXPECT_EQ(player->m_currentWeapon, TankEntity::kGunWeaponType);
    // The view inputs are the stance inputs on foot: seated he stays as
    // he got in.
    EXPECT_EQ(player->m_stance, 0) << "the view switch is no stance change";
    EXPECT_NE(RpAtomicGetFlags(turretPart) & rpATOMICRENDER, 0u) << "the turret is seen from behind";
    Frames(3);
    // The level camera is the chase camera: above and behind the turret,
    // looking along the main gun.
    const RwMatrix view = *RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    EXPECT_NEAR(view.pos.x, tank->m_cameraPosition[0], 1.0f);
    EXPECT_NEAR(view.pos.y, tank->m_cameraPosition[1], 1.0f);
    EXPECT_NEAR(view.pos.z, tank->m_cameraPosition[2], 1.0f);
    const RwMatrix* bones = tank->GetBoneMatrices();
    ASSERT_NE(bones, nullptr);
    const RwV3d turret = bones[tank->m_turretBone].pos;
    const RwV3d back{view.pos.x - turret.x, view.pos.y - turret.y, view.pos.z - turret.z};
    EXPECT_GT(back.y, 100.0f) << "above the turret";
    const RwMatrix muzzle = Muzzle(tank);
    EXPECT_LT(Dot3(back, muzzle.at), -100.0f) << "behind it";
    EXPECT_GT(Dot3(view.at, muzzle.at) / Length3(muzzle.at), 0.999f) << "along the gun";

    // The fire button fires the tank's main gun.
    VehicleWeapon& main = tank->m_weapons.weapons[0];
    const std::int32_t rounds = main.rounds;
    // The fire button held a few frames: the main gun fires at the player
    // gun's own rate, whatever the tank's reload says.
    Press("r1", 3, 6);
    EXPECT_LT(main.rounds, rounds) << "the tank's main gun fired";

    // The player's own shots spread as his gun does at his stance.
    PlayerWeaponDef* gunDef = GetPlayerWeaponDef(TankEntity::kGunWeaponType);
    ASSERT_NE(gunDef, nullptr);
    const float savedJitter = gunDef->aimJitter[0];
    auto shotAngle = [&](float jitter) {
        gunDef->aimJitter[0] = jitter;
        const RwMatrix m = Muzzle(tank);
        EXPECT_EQ(tank->FireWeapon(0, nullptr, 1), 1);
        Projectile* shell = ProjectileManager::Head(3);
        EXPECT_NE(shell, nullptr);
        if (!shell) return -1.0f;
        const float c = Dot3(shell->velocity, m.at) / (Length3(shell->velocity) * Length3(m.at));
        return std::acos(std::min(1.0f, c)) * kRadToDeg;
    };
    EXPECT_LT(shotAngle(0.0f), 0.05f) << "no jitter: straight along the gun";
    const float spread = shotAngle(5.0f);
    EXPECT_GT(spread, 0.01f);
    EXPECT_LT(spread, 7.1f) << "within 5 degrees on each of two axes";
    gunDef->aimJitter[0] = savedJitter;

    // Triangle again: out of the hatch with the carried weapon, the camera
    // at the player's head by the turret.
    Press("triangle");
    ASSERT_EQ(player->m_vehicleView, 1);
    EXPECT_EQ(player->m_currentWeapon, carried);
    Frames(2);
    const RwMatrix head = *RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    const RwV3d hatch = tank->GetBoneMatrices()[tank->m_turretBone].pos;
    const RwV3d off{head.pos.x - hatch.x, head.pos.y - hatch.y, head.pos.z - hatch.z};
    EXPECT_LT(Length3(off), 250.0f) << "the player looks out from the turret";

    // Circle twice: back through the chase view into the gun sight.
    Press("circle");
    EXPECT_EQ(player->m_vehicleView, 2);
    EXPECT_EQ(player->m_stance, 0);
    Press("circle");
    EXPECT_EQ(player->m_vehicleView, 0);
    EXPECT_EQ(player->m_stance, 0);
    EXPECT_EQ(player->m_currentWeapon, TankEntity::kGunWeaponType);
    EXPECT_EQ(RpAtomicGetFlags(turretPart) & rpATOMICRENDER, 0u);
    tank->DetachDriver();
    EXPECT_EQ(player->m_currentWeapon, carried) << "out of the tank the carried weapon again";
    Frames(2);
}

}  // namespace
