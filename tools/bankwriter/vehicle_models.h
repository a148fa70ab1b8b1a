#pragma once
// Vehicle models for tests and the demo: a four-wheeled truck with its
// skeleton, the wheel, centre-of-mass, cover and gun-mount attach points,
// a hidden "destroyed" part and a collision box; an anti-aircraft gun.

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
