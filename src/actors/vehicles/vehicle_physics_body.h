#pragma once
// The rigid body that moves a vehicle. Every vehicle holds two: the
// simulated one (wheel contacts as penetration impulses, hull sweeps
// against walls, collisions with world objects, engine force, steering
// couple, friction, gravity, speed limit, cruise control) and a sprung
// display copy that follows it and leans with its accelerations, with
// blast impulses and with spring forces at the wheels. Vectors are in world
// units per 60 Hz frame; angular velocity is in units of 0.0005 degree per
// frame. The body is plain data, so the entity keeps it in its pool record.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
class VehicleEntity;
class VehicleTrigger;

// A point of the body in vehicle space. kind: 1 a wheel (suspension
// point), 2 a hull point (swept against walls), 3 the top point.
struct VehicleContactPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    std::int32_t kind = 0;
};

// Linear and angular parts of accumulated impulses.
struct VehicleImpulseRecord {
    float linear[3] = {};
    float angular[3] = {};
};

// What the vehicle stands on: the entity (an EntityHandle, so that a
// destroyed platform is never read) and its frame position at the last
// step, with its velocity per frame.
struct VehiclePlatform {
    EntityHandle entity = 0;
    RwV3d lastPosition{0.0f, 0.0f, 0.0f};
    RwV3d velocity{0.0f, 0.0f, 0.0f};
};

// The nearest hit of a ray or sweep through the section worlds.
struct VehicleRayHit {
    RwV3d point{0.0f, 0.0f, 0.0f};
    RwV3d normal{0.0f, 0.0f, 0.0f};
};

// The tuning table: read-only data.
struct VehiclePhysicsTuning {
    float wheelRadius = 130.0f;
    float hullInset = 75.0f;
    float hullRaise = 160.0f;
    float hullSpread = 50.0f;
    float gravity = -1.10556f;
    float linearDamping = 0.03f;
    float angularDamping = 0.09f;
    float wheelImpulse = 0.8f;
    float linearToAngular = 0.5f;
    float angularGain = 3.5f;
    float verticalAngular = 0.2f;
    float lateralFriction = 0.7f;
    float playerCouple = 0.52f;
    float longitudinalFriction = 0.1f;
    float wheelProbe = 100.0f;
    float wheelDepthPerFrame = 55.0f;
    float throttleDeadZone = 0.01f;
    float impulseShare = 0.75f;
    float displaySpringLow = 0.65f;
    float displaySpringHigh = 0.35f;
    float driveTiltCos = 0.766f;
    float powerScale = 1.0f;
    float wheelSpin = 2.8f;
    float accelerationLimit = 2.0f;
    float aiCouple = 0.7f;
    float coupleArm = 150.0f;
    int speedLimitOn = 1;
};
const VehiclePhysicsTuning& VehicleTuning();

struct VehiclePhysicsBody {
    static constexpr int kPointCount = 13;
    static constexpr int kWheelCount = 4;
    static constexpr int kFirstHullPoint = 4;
    static constexpr int kTopPoint = 12;
    static constexpr float kMaxStep = 3.0f;
    static constexpr float kDefaultMass = 10000.0f;
    // The attribute-10 speed unit against world units per frame.
    static constexpr float kSpeedUnit = 1618.4615f;
    static constexpr float kSpeedScale = 2160.0f;

    // Physics modes (the trigger's attribute 12).
    enum Mode { eModeFull = 0, eModeNoWorld = 1, eModePlaced = 2, eModeFrozen = 3 };
    enum PointKind { ePointWheel = 1, ePointHull = 2, ePointTop = 3 };

    // --- Data, in order ---
    VehicleContactPoint points[kPointCount];
    std::int32_t enabled = 1;
    std::int32_t mode = 0;
    RwV3d acceleration{0.0f, 0.0f, 0.0f};
    RwV3d angularAcceleration{0.0f, 0.0f, 0.0f};
    RwV3d velocity{0.0f, 0.0f, 0.0f};
    RwV3d angularVelocity{0.0f, 0.0f, 0.0f};
    RwV3d velocityError{0.0f, 0.0f, 0.0f};
    RwV3d measuredVelocity{0.0f, 0.0f, 0.0f};
    RwMatrix matrix{};
    RwMatrix inverseMatrix{};
    RwMatrix stepStartMatrix{};
    std::int32_t brake = 1;
    std::int32_t hold = 1;
    float throttleResponse = 0.0f;
    float cruiseAccumulator = 0.0f;
    std::int32_t cruiseBelow = 0;
    float throttle = 0.0f;
    float steering = 0.0f;
    float mass = kDefaultMass;
    float inverseMass = 1.0f / kDefaultMass;
    float power = 7500.0f;
    float inverseInertia2 = 0.0f;
    RwV3d centreOfMassOffset{0.0f, 0.0f, 0.0f};
    float maxSpeed = 0.0f;
    float cruiseTarget = 0.0f;
    float throttleOut = 0.0f;
    float lateralFriction = 0.0f;
    float longitudinalFriction = 0.05f;
    std::int32_t noGround = 0;
    float bounds[6] = {};  // min x, y, z, max x, y, z of the points
    std::int32_t inContact = 0;
    std::int32_t differential = 1;
    std::int32_t playerDriven = 0;
    std::int32_t hasCollisionHull = 0;
    VehiclePlatform platform;
    float localPlanes[4][4] = {};  // {normal, distance} in vehicle space
    float worldPlanes[4][4] = {};
    float dt = 0.0f;

    // --- Set-up ---
    // Fills from the trigger (mass, power, top speed, physics mode) and the
    // frame matrix; the rest zero, brake and hold set, enabled unless mode 3.
    static void Init(VehiclePhysicsBody* body, const VehicleTrigger* trigger, const RwMatrix* frameMatrix);
    // Lays out the thirteen points from the four wheel positions (vehicle
    // space), then the bounds and the side planes.
    static void LayOutPoints(VehiclePhysicsBody* body, const RwV3d wheels[kWheelCount]);
    // The fixed wheel layout of an anti-aircraft gun.
    static void FlakWheelLayout(RwV3d wheels[kWheelCount]);
    static void ComputeBounds(VehiclePhysicsBody* body);
    static void ComputeSidePlanes(VehiclePhysicsBody* body);
    // The planes of a collision box (min, max in vehicle space) instead.
    static void SidePlanesFromBox(VehiclePhysicsBody* body, const RwV3d* boxMin, const RwV3d* boxMax);
    static void UpdateWorldPlanes(VehiclePhysicsBody* body);
    // Half width and half length (the shadow's size).
    static float HalfWidth(const VehiclePhysicsBody* body);
    static float HalfLength(const VehiclePhysicsBody* body);

    // --- Steps ---
    static void Step(VehiclePhysicsBody* body, const VehicleTrigger* trigger, VehicleEntity* vehicle, float dt);
    static void StepDisplay(VehiclePhysicsBody* display, VehicleEntity* vehicle, const VehiclePhysicsBody* body,
                            float dt);
    // 4 when the body was put on the ground, else 0.
    static int Settle(VehiclePhysicsBody* body, int force);
    static void UpdateCruise(VehiclePhysicsBody* body);
    // Scales the velocity to speed (attribute-10 unit); from rest along the
    // at row.
    static void SetSpeed(VehiclePhysicsBody* body, float speed);
    // The number of wheels that touch.
    static int ResolveContacts(VehiclePhysicsBody* body, VehicleEntity* vehicle, int flag);
    static int WheelContact(VehiclePhysicsBody* body, const VehicleContactPoint* point, VehicleImpulseRecord* record);
    // Number of triangles that pushed the point out.
    static int SweepHullPoint(VehiclePhysicsBody* body, VehicleEntity* vehicle, const VehicleContactPoint* point,
                              const RwV3d* startWorldPoint, float radius);
    static int CollideWithWorld(VehiclePhysicsBody* body, VehicleEntity* vehicle);
    // The platform's speed per frame.
    static float SetPlatform(VehiclePhysicsBody* body, GameEntity* entity);

    // --- Forces and motion ---
    static void AddForceAtPoint(VehiclePhysicsBody* body, const RwV3d* offset, const RwV3d* force);
    static void AddImpulseAtPoint(const VehiclePhysicsBody* body, VehicleImpulseRecord* record, const RwV3d* offset,
                                  const RwV3d* impulse);
    static void Integrate(VehiclePhysicsBody* body);
    static void ApplyCorrection(VehiclePhysicsBody* body, const VehicleImpulseRecord* record);
    // Vehicle space into world space (points with the position, vectors
    // without), and back.
    static void TransformPoint(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out);
    static void TransformVector(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out);
    static void InverseTransformVector(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out);
    static void PointWorld(const VehiclePhysicsBody* body, const VehicleContactPoint* point, RwV3d* out);

    // --- World ---
    // The nearest hit of the four section worlds (mode 0 ground probe,
    // mode 1 world points); false when every ray misses.
    static bool RayQuery(const VehiclePhysicsBody* body, const RwV3d* from, const RwV3d* to, int mode,
                         VehicleRayHit* hit);
};

static_assert(sizeof(VehicleContactPoint) == 20);
