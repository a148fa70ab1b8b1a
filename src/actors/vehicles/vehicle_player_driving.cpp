#include "actors/vehicles/vehicle_player_driving.h"

#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "levelobjects/spawning/player_trigger.h"

namespace {

constexpr int kInputVehicleFunction = 18;
// World collision, gravity, support and ground off; the proximity test on.
constexpr std::uint32_t kSeatedClear = 0xBE;
constexpr std::uint32_t kSeatedSet = 0x40;

VehicleEntity* SeatOf(PlayerEntity* p) {
    GameEntity* v = p ? p->GetVehicle() : nullptr;
    return v ? v->AsVehicleEntity() : nullptr;
}

void Seat(PlayerEntity* p) {
    p->m_move.m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
    p->m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    p->ClearState(kSeatedClear);
    p->SetState(kSeatedSet);
}

}  // namespace

void UpdatePlayerInVehicle(PlayerEntity* p, float dt) {
    if (!p) return;
    Seat(p);
    VehicleEntity* v = SeatOf(p);
    p->m_yawRate = 0.0f;
    if (!v) return;
    // Reads are 0 while the game quits.
    v->SetThrottle(p->ReadInput(PlayerEntity::eInputMove));
    v->SetSteering(p->ReadInput(PlayerEntity::eInputStrafe));
    v->TurnTurret(p->ReadInput(PlayerEntity::eInputTurn), 0);
    v->TiltGun(p->ReadInput(PlayerEntity::eInputLook));
    p->m_pitch = 0.0f;
    if (p->ReadInput(kInputVehicleFunction) > 0.0f) v->UpdatePlayerControl(dt);
    VehiclePlayerUpdateHook(p, v);
}

void UpdatePlayerAsPassenger(PlayerEntity* p, float dt) {
    if (!p) return;
    Seat(p);
    PlayerTrigger* t = p->Trigger();
    if (t) {
        p->Look(t->m_pitchRate, dt);
        p->Turn(t->m_turnRate, dt);
    }
    // The movement step turns the seat about the world's up axis by the
    // yaw rate.
    if (VehicleEntity* v = SeatOf(p)) VehiclePlayerUpdateHook(p, v);
}
