/*
 * Writes one value from a script call into a puppet vehicle. Each native hands a small setter to a
 * shared helper, which reads the single argument cell, completes the call, resolves the owner
 * handle and runs the setter only on a vehicle. States are stored as signed integers and logged;
 * speeds are stored as floats.
 */
#include "actors/puppets/gimp_vehicle_natives.h"

#include "actors/puppets/gimp_vehicle_entity.h"
#include "core/host_log.h"
#include "script/natives/services/native_owner.h"

#include <cstring>

namespace {

GimpVehicleEntity* OwnerVehicle(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return e ? e->AsGimpVehicleEntity() : nullptr;
}

// Takes the one cell and hands it to the owner when it is a puppet vehicle.
template <class Apply>
void WithCell(ObjectHandle owner, const ScriptNativeRecord* record, Apply apply) {
    NativeCall call(record);
    const std::uint32_t cell = call.Word(0);
    // The call completes before the owner is looked up, so it ends the same way with or without a
    // vehicle to change.
    call.Return();
    if (GimpVehicleEntity* v = OwnerVehicle(owner)) apply(v, cell);
}

// Copies the bit pattern instead of converting the number: 0x3f800000 becomes 1.0, where a cast
// would give 1065353216.0.
float CellBits(std::uint32_t cell) {
    float f;
    std::memcpy(&f, &cell, sizeof f);
    return f;
}

}  // namespace

void GimpVehicleNativeSetMoveState(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithCell(owner, record, [](GimpVehicleEntity* v, std::uint32_t cell) {
        v->m_moveState = static_cast<std::int32_t>(cell);
        HostLog("puppet vehicle: move state %d\n", v->m_moveState);
    });
}

void GimpVehicleNativeSetFireState(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithCell(owner, record, [](GimpVehicleEntity* v, std::uint32_t cell) {
        v->m_fireState = static_cast<std::int32_t>(cell);
        HostLog("puppet vehicle: fire state %d\n", v->m_fireState);
    });
}

void GimpVehicleNativeSetMoveSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithCell(owner, record, [](GimpVehicleEntity* v, std::uint32_t cell) { v->m_moveSpeed = CellBits(cell); });
}

void GimpVehicleNativeSetRotSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithCell(owner, record, [](GimpVehicleEntity* v, std::uint32_t cell) { v->m_rotSpeed = CellBits(cell); });
}
