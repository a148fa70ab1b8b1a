/*
 * Writes a projectile generator's values into its own class section, then its script and volume
 * into the trigger section, and the placement last. The own numbers need not rise from call to
 * call, since each value is written with its number. Optional ids and gravity are left out when
 * not set, while plain fields are written even at their defaults.
 */
#include "cmdstream/projectile_generator_trigger_writer.h"

#include <cmath>

LevelObjectWriter ProjectileGeneratorTriggerObject(const ProjectileGeneratorTriggerDesc& d) {
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    LevelObjectWriter w("ProjectileGeneratorTrigger", d.instance);
    w.OwnU32(0, u(d.side)).OwnU32(1, u(d.type)).OwnU32(3, u(d.attachIndex)).OwnU32(5, u(d.useTurretFrame));
    if (d.parent) w.OwnId(2, *d.parent);
    if (d.turret) w.OwnId(4, *d.turret);
    if (d.gunner) w.OwnId(6, *d.gunner);
    w.OwnU32(10, u(d.targetMode));
    if (d.namedPoint) w.OwnId(11, *d.namedPoint);
    w.OwnFloat(12, d.pointRadius)
        .OwnU32(15, u(d.clipSize))
        .OwnFloat(16, d.reloadFrames)
        .OwnFloat(17, d.shotFrames)
        .OwnU32(22, u(d.modelType))
        .OwnFloat(23, d.damage)
        .OwnFloat(24, d.muzzleSpeed)
        .OwnU32(47, u(d.burstMin))
        .OwnU32(48, u(d.burstMax))
        .OwnFloat(49, d.burstPauseMin)
        .OwnFloat(50, d.burstPauseMax)
        .OwnFloat(51, d.walkStepMin)
        .OwnFloat(52, d.walkStepMax)
        .OwnFloat(53, d.walkTurn)
        .OwnFloat(54, d.spreadYaw)
        .OwnFloat(55, d.spreadPitch)
        .OwnFloat(56, d.coneHorizontal)
        .OwnFloat(57, d.coneVertical);
    // Each stage takes three numbers: stage 0 has 72 to 74 and stage 2 has 78 to 80. All three
    // stages are written, zeros included.
    for (std::uint32_t s = 0; s < 3; ++s) {
        w.OwnFloat(72 + 3 * s, d.stages[s].radius)
            .OwnU32(73 + 3 * s, u(d.stages[s].shotsMin))
            .OwnU32(74 + 3 * s, u(d.stages[s].shotsMax));
    }
    w.OwnFloat(82, d.turnRate).OwnU32(84, u(d.highArc));
    if (d.gravity) w.OwnFloat(85, *d.gravity);
    // This belongs to the trigger section, so it follows the last own value; Volume then carries
    // on in the same section.
    if (d.scriptClass) w.TriggerId(13, *d.scriptClass);
    w.Volume(0, 20.0f, 0.0f, 0.0f);
    // The turn leaves the up row at (0, 1, 0), so the object stays level at any yaw.
    const float r = d.yawDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    w.Placement({c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c, d.position[0], d.position[1], d.position[2]});
    return w;
}
