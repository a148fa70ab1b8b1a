// Stand-ins for the vehicle's per-frame life and its crew, driving input
// and damage until their own files (vehicle_entity_update.cpp,
// vehicle_crew.cpp) take their place: the body steps and the frame shows
// it, everything else does the least.
#include "actors/player_entity.h"
#include "actors/vehicle_entity.h"
#include "platform/rw/rw_frame.h"

// Carries a vehicle through a frame with the least state that its callers rely on. Move does the
// real work, and the inputs it reads from m_body are cleared again in PostUpdate, so throttle and
// steering have to be set anew each frame. Seating is reduced to the m_driver handle and the
// player's SetVehicle call. Queries answer with the base class result or with a neutral value such
// as 0 or null.
void VehicleEntity::PreUpdate(float) {}
void VehicleEntity::Update(float dt) { GameEntity::Update(dt); }

void VehicleEntity::Move(float dt) {
    VehicleTrigger* trigger = CreatingTrigger();
    // The order matters: the display body is stepped from m_body, so it needs this frame's result,
    // and the frame then takes the display matrix. Replacing it keeps the motion from piling up on
    // last frame's matrix. The bodies step even without a root frame.
    VehiclePhysicsBody::Step(&m_body, trigger, this, dt);
    VehiclePhysicsBody::StepDisplay(&m_displayBody, this, &m_body, dt);
    if (RwFrame* frame = GetRootFrame()) RwFrameTransform(frame, &m_displayBody.matrix, rwCOMBINEREPLACE);
}

void VehicleEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    // throttleOut is left as it was, so the last throttle can still be read there after the input
    // is cleared.
    m_body.throttle = 0.0f;
    m_body.steering = 0.0f;
}

int VehicleEntity::Render(RwCamera* camera) { return GameEntity::Render(camera); }
int VehicleEntity::OnHitByBullet(const HitRecord*) { return 0; }
int VehicleEntity::OnHitByExplosion(const ExplosionRecord*) { return 0; }
int VehicleEntity::OnCollisionByEntity(GameEntity*) { return 0; }
void VehicleEntity::SetPosition(const RwV3d* p) { GameEntity::SetPosition(p); }
void VehicleEntity::SetRotation(const float q[4]) { GameEntity::SetRotation(q); }
void VehicleEntity::LookAt(const RwV3d* p) { GameEntity::LookAt(p); }
void VehicleEntity::SetFacing(const RwV3d* d) { GameEntity::SetFacing(d); }
void VehicleEntity::GetHeadMatrix(RwMatrix* out) { GameEntity::GetHeadMatrix(out); }
void VehicleEntity::GetHeadPosition(RwV3d* out) { GameEntity::GetHeadPosition(out); }
int VehicleEntity::GetTargetPoint(RwV3d* out, GameEntity* aimer) { return GameEntity::GetTargetPoint(out, aimer); }
// The value is dropped, but the answer still separates kind 7, which is refused, from the others.
int VehicleEntity::SetAIParam(int kind, float) { return kind == 7 ? 0 : 1; }
int VehicleEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    return GameEntity::OnAnimationEvent(event, data, key);
}
void VehicleEntity::BlockNodesNear() {}
void VehicleEntity::UpdateWheelSpeeds() {}
void VehicleEntity::ApplyImpulse(int frames, const RwV3d* force, const RwV3d* point) {
    // Keeps a quarter of the force for the given number of frames. Both pointers are read
    // unchecked and must be valid.
    m_impulseFrames = frames;
    m_impulse = RwV3d{force->x * 0.25f, force->y * 0.25f, force->z * 0.25f};
    m_impulsePoint = *point;
}
void VehicleEntity::AttachDriver(PlayerEntity* player) {
    // The player must not be null. Its frame is not attached to the vehicle's here.
    StoreEntityHandle(&m_driver, player);
    player->SetVehicle(this, 0);
}
void VehicleEntity::AttachToMountedWeapon(PlayerEntity*) {}
void VehicleEntity::DetachDriver() {
    // The player is told before the handle is cleared, since DriverPlayer could not find it
    // afterwards.
    if (PlayerEntity* player = DriverPlayer()) player->SetVehicle(nullptr, 0);
    m_driver = 0;
}
void VehicleEntity::DetachFromMountedWeapon() {}
void VehicleEntity::SetEngine(int on) { m_engineOn = on; }
void VehicleEntity::SetThrottle(float value) {
    const float limit = m_maxThrottle;
    // With a maximum of 0.5, an input of 0.8 gives 0.5 and -0.8 gives -0.5; with the engine off or
    // moving forbidden it is 0.
    const float v = m_engineOn && m_moveAllowed ? (value > limit ? limit : value < -limit ? -limit : value) : 0.0f;
    m_body.throttle = v;
    m_body.throttleOut = v;
}
void VehicleEntity::SetSteering(float value) {
    if (m_moveAllowed) m_body.steering = value;
}
// Reports whether there is a wheel bone without turning it.
int VehicleEntity::TurnSteeringWheel(float) { return m_steeringWheelBone < 0 ? -1 : 0; }
void VehicleEntity::ScrollTread(VehicleTread*, float) {}
void VehicleEntity::UpdateEngineSound() {}
void VehicleEntity::UpdateSlopeSound() {}
void VehicleEntity::GetGunMatrix(RwMatrix* out) { GameEntity::GetHeadMatrix(out); }
void VehicleEntity::AttachPassenger(PlayerEntity* player, std::uint32_t, float, float, float) {
    StoreEntityHandle(&m_driver, player);
    player->SetVehicle(this, 1);
}
// Works for both seats because AttachPassenger fills m_driver too.
void VehicleEntity::DetachPassenger() { DetachDriver(); }
void VehicleEntity::ScanSurroundings(const RwV3d*, float) {}
int VehicleEntity::IsThreatening(GameEntity*, const RwV3d*, const float*) { return 0; }
int VehicleEntity::IsBlockedBy(GameEntity*, int, const RwV3d*, const float*) { return 0; }
int VehicleEntity::GetFirePointMatrix(int, RwMatrix*) { return 0; }
void VehicleEntity::UpdatePlayerDriving(float) {}
void VehicleEntity::GetTravelDirection(RwV3d* outDirection, RwV3d* outHeading) {
    *outDirection = RwV3d{0.0f, 0.0f, 0.0f};
    *outHeading = m_body.matrix.at;
}
void VehicleEntity::UpdateCoverPoints() {}
int VehicleEntity::DrivePoseCallback(void*, void*, int) { return 0; }
void VehicleEntity::OnHitBy(GameEntity*, const HitRecord*) {}
int VehicleEntity::SwitchToDestroyedClump() { return 0; }
void VehicleEntity::EnableCoverPoints(int) {}
VehicleCoverPoint* VehicleEntity::GetCoverPoint(GameEntity*, const void*) { return nullptr; }
// These four leave the counts and m_moveAllowed untouched, so the gate in SetThrottle rests on the
// value already there.
void VehicleEntity::IncrementRiderCount() {}
void VehicleEntity::DecrementRiderCount() {}
void VehicleEntity::IncrementIncomingRiderCount() {}
void VehicleEntity::DecrementIncomingRiderCount() {}
RpUVAnim* VTrack::Init() { return nullptr; }
