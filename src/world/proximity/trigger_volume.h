#pragma once
// The volume of a level trigger as the proximity system tests it: a sphere,
// an upright cylinder or an oriented box placed by the volume matrix (its
// rows the orientation, its position the centre). The trigger class owns
// one; the proximity services hand it over.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

enum TriggerVolumeKind : std::uint8_t {
    eVolumeSphere = 0,    // a = radius
    eVolumeCylinder = 1,  // a = radius, b = half height, upright in the volume's frame
    eVolumeBox = 2,       // half sizes a, b, c along the volume's axes
};

struct TriggerVolume {
    std::uint8_t kind = eVolumeSphere;  // other values never contain a point
    float a = 100.0f;
    float b = 100.0f;
    float c = 100.0f;
    RwMatrix matrix{{1.0f, 0.0f, 0.0f}, 0, {0.0f, 1.0f, 0.0f}, 0, {0.0f, 0.0f, 1.0f}, 0, {0.0f, 0.0f, 0.0f}, 0};
};
