// The player getting into and out of a plain vehicle's seat (a tank's gun
// seat waits for the tank).
#include "actors/player_entity.h"
#include "actors/vehicle_entity.h"
#include "core/host_log.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_handle.h"

namespace {

constexpr std::uint32_t kSeatedClearFlags = 0xAE;
constexpr std::uint32_t kSeatedFlags = 0x50;
constexpr std::uint32_t kOnFootFlags = 0x2017E;
constexpr float kExitRaise = 150.0f;

}  // namespace

GameEntity* PlayerEntity::GetVehicle() {
    GameEntity* e = EntityFromHandleValue(m_vehicle);
    return e ? e->AsVehicleEntity() : nullptr;
}

void PlayerEntity::EnterVehicle(GameEntity* vehicle, int seat) {
    VehicleEntity* v = vehicle ? vehicle->AsVehicleEntity() : nullptr;
    // A null or non-vehicle entity leaves the player untouched, since nothing has been written
    // yet.
    if (!v) return;
    SetStance(0);
    m_seat = seat;
    m_weaponBeforeVehicle = m_currentWeapon;
    // The mask is widened before it is inverted; a 32-bit inversion would also wipe the upper half
    // of m_flags. Bit 0 is in neither constant and keeps its value.
    m_flags = (m_flags & ~static_cast<std::uint64_t>(kSeatedClearFlags)) | kSeatedFlags;
    m_state = seat == 1 ? ePassenger : eInVehicle;
    m_vehicle = v->GetHandle();
    HostLog("player: enters vehicle '%s' (seat %d)\n", v->m_name, seat);
    VehiclePlayerEnterHook(this, v);
}

void PlayerEntity::ExitVehicle() {
    VehicleEntity* v = GetVehicle() ? GetVehicle()->AsVehicleEntity() : nullptr;
    RwFrame* frame = GetRootFrame();
    if (frame && v && v->GetRootFrame()) {
        // A copy, so the raise does not move the vehicle itself. The frame must lose its parent
        // before the transform, because the replaced matrix is a local one and equals the world
        // placement only on a root frame.
        RwMatrix placed = *RwFrameGetLTM(v->GetRootFrame());
        placed.pos.y += kExitRaise;
        // A seat frame hangs under the vehicle's: it stands on its own again.
        if (RwFrameGetParent(frame)) RwFrameRemoveChild(frame);
        RwFrameTransform(frame, &placed, rwCOMBINEREPLACE);
    }
    // A scripted walk keeps its own state and flags; otherwise the low 32 flag bits are replaced
    // whole.
    if (m_state != eScriptedWalk) {
        m_state = eOnFoot;
        m_flags = (m_flags & ~0xFFFFFFFFull) | kOnFootFlags;
    }
    // From here GetVehicle finds nothing, so the exit hook gets the vehicle as an argument, which
    // may be null.
    m_vehicle = 0;
    if (v) HostLog("player: leaves vehicle '%s'\n", v->m_name);
    VehiclePlayerExitHook(this, v);
}

void PlayerEntity::SetVehicle(GameEntity* vehicle, int seat) {
    if (vehicle)
        EnterVehicle(vehicle, seat);
    else if (GetVehicle())
        ExitVehicle();
}
