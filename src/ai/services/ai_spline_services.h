#pragma once
// What the AI asks of the level's spline paths, installed by the game at
// start-up; the AI knows a spline only by its pointer. With a service left
// out, the spline modes set themselves up without it.

#include "god/god_id.h"

class GimpVehicleEntity;
class SplinePath;
struct RwMatrix;
struct RwV3d;

struct AISplineServices {
    // The parameter (0 to 1) of the spline point closest to the point.
    float (*findClosestParameter)(SplinePath* spline, const RwV3d* point, int steps, int flag) = nullptr;
    // The spline's point at t, through the matrix.
    void (*getPointAt)(SplinePath* spline, float t, RwV3d* out, const RwMatrix* transform) = nullptr;
    float (*length)(SplinePath* spline) = nullptr;
    // The spline's control points, and its end mode (the low two bits of
    // its flags: 0 stop, 1 loop, 2 back and forth).
    int (*controlPoints)(SplinePath* spline) = nullptr;
    int (*endMode)(SplinePath* spline) = nullptr;
    // The spline a name's level object holds; none for other names.
    SplinePath* (*fromName)(GodID name) = nullptr;
    // A puppet vehicle's path, followed from its start.
    void (*setGimpVehicleSpline)(GimpVehicleEntity* vehicle, SplinePath* spline) = nullptr;
};

void SetAISplineServices(const AISplineServices& services);
const AISplineServices& GetAISplineServices();
