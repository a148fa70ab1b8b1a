/*
 * Builds one gun's packet section by section in a LevelObjectWriter: the gun's own class, the
 * vehicle section, the trigger volume, then the placement. Own values come first because the
 * writer opens a section again whenever a call names a different one than the last. Optional
 * values that are not set are left out rather than written as zero.
 */
#include "cmdstream/flak_trigger_writer.h"

#include <cmath>

namespace {

constexpr const char* kVehicleSection = "VehicleTrigger";

CmdBytes Vec3(const float v[3]) {
    CmdBytes b;
    for (int i = 0; i < 3; ++i) CmdPutFloat(b, v[i]);
    return b;
}

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

LevelObjectWriter FlakTriggerObject(const FlakTriggerDesc& d) {
    const VehicleTriggerDesc& v = d.vehicle;
    LevelObjectWriter w("FlakTrigger", v.instance);
    if (d.arcDegrees) w.OwnFloat(0, *d.arcDegrees);
    if (d.gunner) w.OwnU32(1, U(*d.gunner));
    if (d.loader) w.OwnU32(2, U(*d.loader));
    if (d.reserve) w.OwnU32(3, U(*d.reserve));
    w.In(kVehicleSection, 2, GodIdPayload(v.model))
        .InU32(kVehicleSection, 6, U(v.vehicleClass))
        .InU32(kVehicleSection, 7, U(v.controlMode))
        .InU32(kVehicleSection, 8, U(v.mass))
        .InU32(kVehicleSection, 9, U(v.power))
        .InFloat(kVehicleSection, 10, v.topSpeed)
        .InU32(kVehicleSection, 12, U(v.physicsMode))
        .InU32(kVehicleSection, 25, U(v.hitPoints))
        .InU32(kVehicleSection, 26, U(v.armour))
        .InU32(kVehicleSection, 27, U(d.weaponDamage))
        .InU32(kVehicleSection, 29, U(d.weaponRate))
        .In(kVehicleSection, 43, Vec3(v.seatOffset))
        .InFloat(kVehicleSection, 46, d.turretTurnSpeed);
    // One value fills both attributes, so the gun sees equally far calm and alert.
    if (d.vision) w.InFloat(kVehicleSection, 20, *d.vision).InFloat(kVehicleSection, 21, *d.vision);
    if (v.scriptClass) w.In(kVehicleSection, 13, GodIdPayload(*v.scriptClass));
    if (v.namedObject) w.In(kVehicleSection, 0, GodIdPayload(*v.namedObject));
    w.Volume(0, 300.0f, 0.0f, 0.0f);
    // Degrees become radians for a turn about the up axis: a yaw of 90 gives c = 0 and s = 1
    // (within rounding), so the right row is (0, 0, -1) and the at row (1, 0, 0).
    const float r = v.yawDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    w.Placement({c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c, v.position[0], v.position[1], v.position[2]});
    return w;
}
