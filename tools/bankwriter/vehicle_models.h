#pragma once
// Vehicle models for tests and the demo: a four-wheeled truck with its
// skeleton, the wheel, centre-of-mass, cover and gun-mount attach points,
// a hidden "destroyed" part and a collision box.

#include "bankwriter/model_writer.h"

#include <string>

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

}  // namespace bankwriter
