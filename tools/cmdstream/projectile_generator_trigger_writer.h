#pragma once
// A projectile generator trigger as an attribute packet: the values a
// level usually gives a machine-gun nest or a mortar, in level data's
// units (seconds, metres as hundredths, full angles).

#include "cmdstream/level_object_writer.h"

#include <cstdint>
#include <optional>

struct ProjectileGeneratorStageDesc {
    float radius = 0.0f;  // x 100
    std::int32_t shotsMin = 0, shotsMax = 0;  // a minimum of 0 leaves the stage out
};

struct ProjectileGeneratorTriggerDesc {
    CmdId16 instance;
    std::int32_t side = 2;        // 0
    std::int32_t type = 0;        // 1: 0 direct fire, 1 arc fire
    std::optional<CmdGodId> parent;  // 2
    std::int32_t attachIndex = 0;    // 3
    std::optional<CmdGodId> turret;  // 4
    std::int32_t useTurretFrame = 1;  // 5
    std::optional<CmdGodId> gunner;  // 6
    std::int32_t targetMode = 1;     // 10
    std::optional<CmdGodId> namedPoint;  // 11
    float pointRadius = 0.0f;        // 12
    std::int32_t clipSize = 30;      // 15
    float reloadFrames = 120.0f;     // 16
    float shotFrames = 6.0f;         // 17
    std::int32_t modelType = 0;      // 22
    float damage = 10.0f;            // 23
    float muzzleSpeed = 40.0f;       // 24
    std::int32_t burstMin = 3, burstMax = 6;  // 47, 48
    float burstPauseMin = 30.0f, burstPauseMax = 60.0f;  // 49, 50
    float walkStepMin = 0.1f, walkStepMax = 0.2f;  // 51, 52 (x 100)
    float walkTurn = 10.0f;          // 53
    float spreadYaw = 2.0f, spreadPitch = 2.0f;  // 54, 55
    float coneHorizontal = 120.0f, coneVertical = 90.0f;  // 56, 57
    ProjectileGeneratorStageDesc stages[3];  // 72-80
    float turnRate = 0.15f;          // 82
    std::int32_t highArc = 1;        // 84
    std::optional<float> gravity;    // 85, as level data gives it (positive falls)
    std::optional<CmdGodId> scriptClass;  // the trigger's own script (trigger attribute 13)
    float position[3] = {};
    float yawDegrees = 0.0f;
};

LevelObjectWriter ProjectileGeneratorTriggerObject(const ProjectileGeneratorTriggerDesc& desc);
