#pragma once
// Vehicle models for tests and the demo: a four-wheeled truck with its
// skeleton, the wheel, centre-of-mass, cover and gun-mount attach points,
// a hidden "destroyed" part and a collision box; a tank with a turret, a
// gun, three hatches, two treads and the fire points of its weapons; and an
// anti-aircraft gun.

#include "bankwriter/model_writer.h"
#include "rwwriter/skeleton_writer.h"

#include <string>
#include <vector>

namespace bankwriter {

// The truck's wheel points (vehicle space, x > 0 on the left).
constexpr float kTruckWheelX = 150.0f;
constexpr float kTruckWheelY = -10.0f;
constexpr float kTruckWheelZ = 250.0f;
constexpr float kTruckCentreOfMassY = 40.0f;

struct TruckOptions {
    bool wheelTags = true;    // "LFEW", "RFEW", "LREW", "RREW"
    bool frontCover = true;   // the four front cover tags
    bool sideCover = true;    // the eight other cover tags
    bool centreOfMass = true; // "COM"
    float scale = 1.0f;       // of every point and part
};

ModelDesc TruckModel(const std::string& key, const TruckOptions& options = TruckOptions{});

// The tank's wheel points and the fire points' reach (vehicle space).
constexpr float kTankWheelX = 130.0f;
constexpr float kTankWheelY = -30.0f;
constexpr float kTankWheelZ = 180.0f;
constexpr float kTankGunLength = 200.0f;

struct TankOptions {
    bool turretBone = true;   // bone 2 (without it the gun sits in the hull)
    bool firePoints = true;   // "RIFA" on the gun, "RIFB" and "RIFC" on the turret and hull
    bool treads = true;       // the "vtrackl" and "vtrackr" textured tread parts
    float scale = 1.0f;       // of every point and part
};

// Bones 1, 100, 2 (turret), 3 (gun), 4, 6, 7 (hatches), 700-703; the
// parts "body", "turret", "gun", the two treads and a hidden "destroyed";
// wheel tags, "COM", the fire points and a collision box.
ModelDesc TankModel(const std::string& key, const TankOptions& options = TankOptions{});
// An anti-aircraft gun: a carriage (no wheel tags: the gun stands on the
// fixed layout), a "turret" on bone 2 that turns about y and a gun on bone
// 3 that tilts about x, the fire point "RIFA" at the muzzle looking up and
// ahead by kFlakMuzzleElevation, a hidden "destroyed" part and a
// collision box.
constexpr float kFlakMuzzleElevation = 60.0f;  // degrees above the horizon
constexpr float kFlakMuzzleZ = 90.0f;          // ahead of the gun's bone
std::vector<rwwriter::BoneDesc> FlakSkeleton();
ModelDesc FlakModel(const std::string& key, float scale = 1.0f);

}  // namespace bankwriter
