// The driving modes of an AI vehicle: the steering controller that turns a
// point into throttle and steering, the speed matching that keeps a vehicle
// behind its leader, and the handlers that drive along a path, after an
// entity and along a spline.

#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/services/ai_spline_services.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "core/math_routines.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

namespace {

// This bit arms the turning-circle test in SteerVehicle, which clears it, so the test runs at most
// once per setting.
constexpr std::uint32_t kFlagVehicleNode = 0x800;
constexpr std::uint32_t kFlagStopAtSplineEnd = 0x8000000;
constexpr float kCos45 = 0.70710677f;
constexpr float kLargeQuotient = 1e30f;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Flattened and normalised; false for a vector with no horizontal length.
bool FlatUnit(const RwV3d& v, RwV3d* out) {
    const float l2 = v.x * v.x + v.z * v.z;
    if (!(l2 > 0.0f)) return false;
    const float inv = 1.0f / std::sqrt(l2);
    *out = RwV3d{v.x * inv, 0.0f, v.z * inv};
    return true;
}

// The side to steer to decides the sign; straight ahead leaves the wheel.
void ApplySteering(GameEntity* vehicle, const RwV3d& turnAxis, float steer) {
    if (turnAxis.y > 0.0f)
        AIVehicles::SetSteering(vehicle, steer);
    else if (turnAxis.y < 0.0f)
        AIVehicles::SetSteering(vehicle, -steer);
}

float Speed(const RwV3d* v) { return v ? std::sqrt(Dot(*v, *v)) : 0.0f; }

}  // namespace

// Every frame the four stored pairs take the previous current pair, so the
// integral term is four times the previous error over the previous frame.
// A frame of no length has no derivative.
float AIData::SteeringError(float error, float dt, float p, float i, float d) {
    // Has to run before slot 0 is overwritten, or the previous error is lost to the sum and the
    // derivative.
    for (int k = 1; k < 5; ++k) {
        m_steerHistory[k][0] = m_steerHistory[0][0];
        m_steerHistory[k][1] = m_steerHistory[0][1];
    }
    m_steerHistory[0][0] = error;
    m_steerHistory[0][1] = dt;
    float sum = 0.0f;
    for (int k = 1; k < 5; ++k) sum += m_steerHistory[k][0] * m_steerHistory[k][1];
    // An error rising from 0.10 to 0.11 over a dt of 0.02 gives 0.5; SteerVehicle's gain of 32
    // makes that 16, far beyond its final clamp.
    const float derivative = dt > 0.0f ? (error - m_steerHistory[1][0]) / dt : 0.0f;
    return p * error + i * sum + d * derivative;
}

// Returns false, with the outputs and the error history untouched, when a position or a horizontal
// direction cannot be had. The sign of turnAxis->y carries the side, steer the amount.
bool AIData::SteerVehicle(GameEntity* vehicle, RwV3d* turnAxis, float* steer, float* throttle, const RwV3d* point,
                          float dt) {
    if (!vehicle) return false;
    const RwV3d* at = vehicle->GetPosition();
    const RwV3d* forward = vehicle->GetForward();
    if (!at || !forward) return false;
    const RwV3d& p = point ? *point : m_movePoint;
    RwV3d D, F;
    if (!FlatUnit(RwV3d{p.x - at->x, 0.0f, p.z - at->z}, &D)) return false;
    if (forward->y == 1.0f || !FlatUnit(*forward, &F)) return false;

    // Vertical part of heading cross direction: a heading of (0,0,1) and a direction of (1,0,0)
    // give +1.
    const RwV3d axis{0.0f, F.z * D.x - F.x * D.z, 0.0f};
    float t = 1.0f;
    const float dot = Dot(F, D);
    // The error has no side: 0 dead ahead, 1 at a right angle, 2 behind. At 60 degrees it is 0.5,
    // so the proportional term alone gives 1.0.
    float s = SteeringError(1.0f - dot, dt, 2.0f, 0.4f, 32.0f);

    const float speed = AIVehicles::SignedSpeed(vehicle);
    // Throttle eases off as the steering nears a limit that shrinks with speed: 0.25 up to 15,
    // 0.125 at 30. At speed 10 an s of 0.1 leaves a throttle of 0.6.
    const float limit = speed > 15.0f ? 0.25f * 15.0f / speed : 0.25f;
    if (std::fabs(s) < limit)
        t = 1.0f - std::fabs(s) / limit;
    else
        t = speed < 5.0f ? 0.1f : 0.0f;

    if (dot < 0.0f) {
        // Behind: back up, mirroring the wheel while rolling backwards.
        m_reversing = 1;
        t = -0.1f;
        if (speed < 0.0f) s = -s;
        m_aiFlags &= ~kFlagVehicleNode;
    } else if (dot < kCos45) {
        if (!m_reversing && (m_aiFlags & kFlagVehicleNode)) {
            // Too tight a turn: back up when the point lies inside the
            // circle the vehicle would turn on.
            if (const RwMatrix* m = vehicle->GetRootLTM()) {
                RwV3d R;
                if (FlatUnit(m->right, &R)) {
                    // The circle's centre lies 1000 units along the flattened right vector or
                    // against it. A point 600 out on that side and 300 ahead is 500 from the
                    // centre, so inside.
                    const float r = axis.y > 0.0f ? 1000.0f : -1000.0f;
                    const float dx = p.x - (at->x + R.x * r), dz = p.z - (at->z + R.z * r);
                    if (dx * dx + dz * dz < 1000.0f * 1000.0f) m_reversing = 1;
                }
            }
            m_aiFlags &= ~kFlagVehicleNode;
        }
        // Once set, m_reversing holds here from call to call until the point comes within 45
        // degrees of the heading.
        if (m_reversing) {
            t = -0.1f;
            s = -s;
        } else if (std::fabs(speed) < 5.0f) {
            t = 0.1f;
        }
    } else if (s > 0.05f && speed <= 0.0f) {
        // The point is ahead but the vehicle stands or rolls back: the wheel is mirrored while t
        // keeps the forward throttle from above.
        m_reversing = 1;
        s = -s;
    } else {
        m_reversing = 0;
    }

    *turnAxis = axis;
    *steer = std::clamp(s, -1.0f, 1.0f);
    *throttle = t;
    return true;
}

// Overrides the throttle already sent, by distance to the leader. With a formation distance of 100
// the vehicle matches speed between 100 and 120, slows at 100 or less, and further out cuts the
// throttle only if its move point lies away from the leader.
void AIData::MatchLeaderSpeed(GameEntity* vehicle, float throttle) {
    GameEntity* leader = EntityFromHandleValue(m_faceEntity);
    const RwV3d* at = vehicle ? vehicle->GetPosition() : nullptr;
    const RwV3d* there = leader ? leader->GetPosition() : nullptr;
    if (!at || !there) return;
    const RwV3d toLeader{there->x - at->x, there->y - at->y, there->z - at->z};
    const float d = std::sqrt(Dot(toLeader, toLeader));
    const float fd = m_formationDistance;
    if (d < 1.2f * fd && d > fd) {
        // Until the vehicle has moved there is no top speed to scale by:
        // the large quotient leaves the vehicle's own clamp in charge.
        const float wanted = throttle * Speed(leader->GetVelocity());
        float q;
        if (m_maxSpeedSeen > 0.0f)
            q = wanted / m_maxSpeedSeen;
        else
            q = wanted > 0.0f ? kLargeQuotient : (wanted < 0.0f ? -kLargeQuotient : 0.0f);
        AIVehicles::SetThrottle(vehicle, q);
    } else if (d <= fd) {
        if (AIVehicles::SignedSpeed(vehicle) > 0.0f) {
            // Reverse throttle grows as the gap closes: 0.9 of the distance gives -0.5, 0.8 or
            // less gives -1. A formation distance of zero skips the division.
            const float t = fd > 0.0f ? std::clamp(5.0f * d / fd - 5.0f, -1.0f, 0.0f) : -1.0f;
            AIVehicles::SetThrottle(vehicle, t);
        } else {
            // No longer rolling forward, so the brake takes over; more negative throttle would
            // make the vehicle back away.
            AIVehicles::SetThrottle(vehicle, 0.0f);
            AIVehicles::SetBrake(vehicle, 1);
        }
    } else {
        RwV3d a, b;
        if (FlatUnit(toLeader, &a) && FlatUnit(RwV3d{m_movePoint.x - at->x, 0.0f, m_movePoint.z - at->z}, &b) &&
            Dot(a, b) < 0.0f)
            AIVehicles::SetThrottle(vehicle, 0.0f);
    }
}

// Modes 8 and 11.
int AIData::VehiclePathHandler(float dt) {
    GameEntity* vehicle = m_owner;
    if (!vehicle || !vehicle->AsVehicleEntity() || m_activePath.cursor < 1) return 0;
    RwV3d axis{0.0f, 0.0f, 0.0f};
    float steer = 0.0f, throttle = 0.0f;
    // The result can be ignored because on failure the zeros set above stand, which leaves the
    // wheel alone and cuts the throttle.
    SteerVehicle(vehicle, &axis, &steer, &throttle, nullptr, dt);
    ApplySteering(vehicle, axis, steer);
    AIVehicles::SetThrottle(vehicle, throttle);
    if (m_vehicleHalt) {
        AIVehicles::SetThrottle(vehicle, 0.0f);
        AIVehicles::SetBrake(vehicle, 1);
    }
    const int r = FollowPathStep(&m_activePath);
    // A positive step ends the path, a negative one only if it is a cover path. A cursor of 0
    // makes the next call return at the top, so arrival is posted once.
    if (r > 0) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    } else if (r < 0 && m_activePath.coverPath) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    }
    return 0;
}

// Mode 9.
int AIData::VehicleFollowEntityHandler(float dt) {
    GameEntity* vehicle = m_owner;
    if (!vehicle || !vehicle->AsVehicleEntity() || m_activePath.cursor < 1) return 0;
    GameEntity* end = EntityFromHandleValue(m_activePath.endEntity);
    if (!end) {
        PostAIMessage(m_owner, "AStar_LostFollowTarget");
        m_activePath.cursor = 0;
        return 0;
    }
    m_pathCheckTimer += dt;
    // Whenever the summed dt passes 60, a target over 1000 units from the path's end point is
    // reported; the path itself is kept.
    if (m_pathCheckTimer > 60.0f) {
        m_pathCheckTimer = 0.0f;
        const RwV3d* there = end->GetPosition();
        if (there && DistanceSquared(there, &m_activePath.endPoint) > 1000.0f * 1000.0f)
            PostAIMessage(m_owner, "AStar_TargetMoved");
    }
    RwV3d axis{0.0f, 0.0f, 0.0f};
    float steer = 0.0f, throttle = 0.0f;
    SteerVehicle(vehicle, &axis, &steer, &throttle, nullptr, dt);
    ApplySteering(vehicle, axis, steer);
    AIVehicles::SetThrottle(vehicle, throttle);
    const int r = FollowPathStep(&m_activePath);
    if (r > 0) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    } else if (r < 0 && m_activePath.coverPath) {
        m_activePath.cursor = 0;
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    }
    return 0;
}

// Mode 12.
int AIData::VehicleSplineHandler(float dt) {
    GameEntity* vehicle = m_owner;
    if (!vehicle || !vehicle->AsVehicleEntity()) return 0;
    FollowSpline(dt, m_modeDistance, 0.0f);
    RwV3d axis;
    float steer, throttle;
    // On false the three locals are still unset, so nothing may be sent to the vehicle.
    if (!SteerVehicle(vehicle, &axis, &steer, &throttle, &m_movePoint, dt)) return 0;
    ApplySteering(vehicle, axis, steer);
    AIVehicles::SetThrottle(vehicle, throttle);
    if (m_vehicleHalt) {
        AIVehicles::SetThrottle(vehicle, 0.0f);
        AIVehicles::SetBrake(vehicle, 1);
        return 0;
    }
    const float speed = AIVehicles::SignedSpeed(vehicle);
    if (m_splineDriveDone) {
        // Brakes until the speed falls below 1, then clears the flag; returning either way keeps
        // MatchLeaderSpeed from sending throttle again.
        if (speed >= 1.0f) {
            AIVehicles::SetThrottle(vehicle, 0.0f);
            AIVehicles::SetBrake(vehicle, 1);
        } else {
            m_splineDriveDone = 0;
        }
        return 0;
    }
    const AISplineServices& splines = GetAISplineServices();
    // Only the low two bits count; without a spline or a hook the mode is 0, which stops at the
    // end.
    const int endMode = m_driveSpline && splines.endMode ? (splines.endMode(m_driveSpline) & 3) : 0;
    if ((m_aiFlags & kFlagStopAtSplineEnd) && m_driveSplineT >= 0.99f * m_driveSplineEnd &&
        (endMode == 0 || endMode == 2)) {
        // A looping spline has no end to stop at.
        const RwV3d* at = vehicle->GetPosition();
        // Braking starts within 20 times the speed of the goal: at speed 10, 10 * 10 * 400 is
        // 40000, or 200 units.
        if (at && DistanceSquared(at, &m_moveGoal) < speed * speed * 400.0f) m_splineDriveDone = 1;
        return 0;
    }
    if (EntityFromHandleValue(m_faceEntity)) MatchLeaderSpeed(vehicle, throttle);
    return 0;
}
