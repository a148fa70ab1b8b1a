/*
 * Builds the packets of a vehicle trigger and of an enter-exit volume. Both fill the object's own
 * section first, then the trigger volume and the placement, so each section is opened once. The
 * vehicle gets a fixed volume and a yaw; the enter-exit object takes its radius from the
 * description and is not turned.
 */
#include "cmdstream/vehicle_trigger_writer.h"

#include <cmath>

// className names the section that all the vehicle's values go into, and must not be null because
// it is turned into a std::string.
LevelObjectWriter VehicleTriggerObject(const VehicleTriggerDesc& d, const char* className) {
    LevelObjectWriter w(className, d.instance);
    w.OwnId(2, d.model)
        .OwnU32(6, static_cast<std::uint32_t>(d.vehicleClass))
        .OwnU32(7, static_cast<std::uint32_t>(d.controlMode))
        .OwnU32(8, static_cast<std::uint32_t>(d.mass))
        .OwnU32(9, static_cast<std::uint32_t>(d.power))
        .OwnFloat(10, d.topSpeed)
        .OwnU32(12, static_cast<std::uint32_t>(d.physicsMode))
        .OwnU32(25, static_cast<std::uint32_t>(d.hitPoints))
        .OwnU32(26, static_cast<std::uint32_t>(d.armour))
        .OwnVec3(43, d.seatOffset[0], d.seatOffset[1], d.seatOffset[2]);
    if (d.scriptClass) w.OwnId(13, *d.scriptClass);
    if (d.namedObject) w.OwnId(0, *d.namedObject);
    w.Volume(0, 300.0f, 0.0f, 0.0f);
    const float r = d.yawDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    w.Placement({c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c, d.position[0], d.position[1], d.position[2]});
    return w;
}

LevelObjectWriter VehicleEnterExitObject(const VehicleEnterExitDesc& d) {
    LevelObjectWriter w("VehicleEnterExitTrigger", d.instance);
    // An empty list leaves the attribute out altogether instead of writing a list with a count of
    // 0.
    if (!d.enterMessage.empty()) w.Own(0, MessageListPayload(d.enterMessage));
    w.OwnId(1, d.enterTask);
    if (!d.exitMessage.empty()) w.Own(2, MessageListPayload(d.exitMessage));
    w.OwnId(3, d.exitTask).OwnU32(4, static_cast<std::uint32_t>(d.autoUse));
    w.Volume(0, d.radius, 0.0f, 0.0f).At(d.position[0], d.position[1], d.position[2]);
    return w;
}
