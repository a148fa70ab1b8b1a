/*
 * Moves a vehicle by simple rigid-body steps and keeps it out of the ground, walls and other
 * entities. Init and then LayOutPoints prepare a body; each Step gathers forces into the
 * accelerations, integrates them and corrects the pose through impulse records, which hold
 * displacements and not changes of velocity. Sweeps and friction measure against the pose saved
 * before integration. StepDisplay then eases a second body after the simulated one, using the
 * velocity error that Step left.
 */
#include "actors/vehicles/vehicle_physics_body.h"

#include "actors/player/weapon_owner.h"
#include "actors/vehicles/vehicle_entity.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"
#include "world/entity/rw_object_owners.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerUnit = 0.0005f;
constexpr float kDegToRad = 0.017453292519943295f;
constexpr int kSectionSlots = 4;
// Surface flags tested per world triangle: one with kSkipAlways stops no vehicle, one with
// kSkipUnlessPlayer stops just the vehicle the local player drives.
constexpr std::uint32_t kSkipAlways = 0x40000;
constexpr std::uint32_t kSkipUnlessPlayer = 0x800000;
constexpr std::uint32_t kWallNotifyBit = 0x800000;  // flags bit 23
constexpr std::uint32_t kPushedBit = 0x2000000;     // flags bit 25
constexpr float kActivityWeight = 0.318471f;

RwV3d V(float x, float y, float z) { return RwV3d{x, y, z}; }
RwV3d Add(const RwV3d& a, const RwV3d& b) { return V(a.x + b.x, a.y + b.y, a.z + b.z); }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return V(a.x - b.x, a.y - b.y, a.z - b.z); }
RwV3d Scale(const RwV3d& a, float s) { return V(a.x * s, a.y * s, a.z * s); }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Operand order sets the sign: Cross(up, at) gives right and Cross(at, right) gives up, which the
// matrix rebuilds below rely on.
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Length(const RwV3d& a) { return std::sqrt(Dot(a, a)); }
// Zero stays zero.
RwV3d Unit(const RwV3d& a) {
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : V(0.0f, 0.0f, 0.0f);
}
// Shortens a vector that is too long and keeps its direction; (30, 0, 40) with a limit of 25
// becomes (15, 0, 20).
RwV3d LimitLength(const RwV3d& a, float limit) {
    const float l = Length(a);
    return l > limit && l > 0.0f ? Scale(a, limit / l) : a;
}

// Turns a vector about a unit axis by an angle in radians.
RwV3d Rotate(const RwV3d& v, const RwV3d& axis, float angle) {
    // The part of v across the axis turns and the part along it stays. An axis that is not of
    // length one would also change the length of v.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Add(Add(Scale(v, c), Scale(Cross(axis, v), s)), Scale(axis, Dot(axis, v) * (1.0f - c)));
}

// The direction of the rotation vector is a world-space axis and its length is the angle: 1000
// turns the rows by 0.5 degrees. The position stays. The negated test turns away NaN as well as
// zero, which has no axis.
void RotateMatrix(RwMatrix* m, const RwV3d& rotation) {
    const float length = Length(rotation);
    if (!(length > 0.0f)) return;
    const RwV3d axis = Scale(rotation, 1.0f / length);
    const float angle = length * kDegreesPerUnit * kDegToRad;
    m->right = Rotate(m->right, axis, angle);
    m->up = Rotate(m->up, axis, angle);
    m->at = Rotate(m->at, axis, angle);
}

// The inverse of an orthonormal rotation is its transpose, so this holds just for matrices without
// scale. The result is built in a local, so m and out may be the same matrix.
void InvertOrthonormal(const RwMatrix* m, RwMatrix* out) {
    RwMatrix r{};
    r.right = V(m->right.x, m->up.x, m->at.x);
    r.up = V(m->right.y, m->up.y, m->at.y);
    r.at = V(m->right.z, m->up.z, m->at.z);
    r.pos = V(-Dot(m->pos, m->right), -Dot(m->pos, m->up), -Dot(m->pos, m->at));
    r.flags = m->flags;
    *out = r;
}

// Rebuilds right and at around a given up row.
void OrthonormaliseAroundUp(RwMatrix* m, const RwV3d& up) {
    m->up = Unit(up);
    // Crossing with the old at row keeps the heading as close as the new up allows. When at is
    // nearly parallel to up the product vanishes, and world z stands in for it.
    RwV3d right = Cross(m->up, m->at);
    if (Length(right) < 1e-6f) right = Cross(m->up, V(0.0f, 0.0f, 1.0f));
    m->right = Unit(right);
    m->at = Unit(Cross(m->right, m->up));
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }


// Both tests count: the player must be in the in-vehicle state and the vehicle must be this one.
// No local player or a null vehicle gives false.
bool IsLocalPlayerDriving(VehicleEntity* vehicle) {
    GameEntity* local = LevelGlobalGet(0);
    WeaponOwner* player = local ? local->AsWeaponOwner() : nullptr;
    return player && vehicle && player->PlayerState() == WeaponOwner::eInVehicle && local->GetVehicle() == vehicle;
}

// --- Sweeps against world triangles ---

struct SweepAccumulator {
    // One sphere's sweep: centre is where it ends the step, direction how it got there and offset
    // its arm from the body's position, all in world space. hits counts the triangles that added a
    // push to record.
    VehiclePhysicsBody* body = nullptr;
    RwV3d centre{0.0f, 0.0f, 0.0f};
    RwV3d direction{0.0f, 0.0f, 0.0f};
    RwV3d offset{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    bool playerDriving = false;
    int hits = 0;
    VehicleImpulseRecord record;
};

// Records a sideways push out of one triangle without moving the body, so the triangles of a sweep
// are all tested against the same centre. A normal.y under 0.5 means a face more than 60 degrees
// from level; gentler ones are left to the wheels. A sphere that has not moved has no direction
// and gets no push.
void PushOut(SweepAccumulator* a, const RwV3d* const vertices[3], const RwV3d& normal) {
    // Steep, facing the sweep.
    if (std::fabs(normal.y) >= 0.5f || Dot(normal, a->direction) >= 0.0f) return;
    RwV3d contact = RpCollisionClosestPointOnTriangle(&a->centre, vertices[0], vertices[1], vertices[2]);
    const RwV3d toCentre = Sub(a->centre, contact);
    // A contact at the centre has no direction to push along.
    if (!(Length(toCentre) > 0.0f)) return;
    const RwV3d u = Unit(toCentre);
    // How far the triangle reaches into the sphere: radius 100 and a nearest point 70 away give
    // 30.
    const float depth = a->radius - (Dot(a->centre, u) - Dot(contact, u));
    if (!(depth > 0.0f)) return;
    // The height part is dropped so that a wall neither lifts nor sinks the body. The mass factor
    // offsets the inverseMass in AddImpulseAtPoint, which leaves a push measured in distance.
    const RwV3d impulse = Scale(V(u.x, 0.0f, u.z), depth * VehicleTuning().wheelImpulse * a->body->mass);
    VehiclePhysicsBody::AddImpulseAtPoint(a->body, &a->record, &a->offset, &impulse);
    ++a->hits;
}

// Intersection callback: handing back the triangle on every path keeps the iteration going, where
// null would end it.
RpCollisionTriangle* SweepWorldTriangle(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle,
                                        RwReal, void* data) {
    auto* a = static_cast<SweepAccumulator*>(data);
    const std::uint32_t surface = SectorTriangleSurface(sector, triangle->index);
    // A triangle without a surface has no skip flags and so counts as solid.
    const std::uint32_t flags = surface == kNoSurface ? 0u : surface;
    if (flags & kSkipAlways) return triangle;
    if (!a->playerDriving && (flags & kSkipUnlessPlayer)) return triangle;
    const RwV3d* vertices[3] = {triangle->vertices[0], triangle->vertices[1], triangle->vertices[2]};
    PushOut(a, vertices, triangle->normal);
    return triangle;
}

// --- Collision with the atomics of the world ---

struct WorldCollision {
    // What one pass over the nearby atomics finds. record sums the pushes of the hull points
    // against all entities, and recordHits tells whether there is a push to apply. hit can be set
    // without one, as for a struck small object.
    VehiclePhysicsBody* body = nullptr;
    VehicleEntity* vehicle = nullptr;
    float activity = 0.0f;
    int hit = 0;
    VehicleImpulseRecord record;
    int recordHits = 0;
};

// The planes face outward, so p is inside when it lies behind all four. None of them bounds the
// body's up axis, so height does not count for an upright vehicle.
bool InsideWorldPlanes(const VehiclePhysicsBody* body, const RwV3d& p, float margin) {
    for (const auto& plane : body->worldPlanes)
        if (plane[0] * p.x + plane[1] * p.y + plane[2] * p.z > plane[3] + margin) return false;
    return true;
}

struct EntitySweep {
    SweepAccumulator acc;
    RwMatrix toWorld{};
};

// Does for an entity's triangle what PushOut does for the world's. The vertices come in the
// atomic's own space, so they are moved to world space first and the normal is worked out anew
// from them. There is no steepness test here: low faces push too.
RpCollisionTriangle* SweepEntityTriangle(RpIntersection*, RpCollisionTriangle* triangle, RwReal, void* data) {
    auto* s = static_cast<EntitySweep*>(data);
    RwV3d world[3];
    for (int i = 0; i < 3; ++i) {
        const RwV3d& v = *triangle->vertices[i];
        world[i] = Add(Add(Add(Scale(s->toWorld.right, v.x), Scale(s->toWorld.up, v.y)), Scale(s->toWorld.at, v.z)),
                       s->toWorld.pos);
    }
    const RwV3d* vertices[3] = {&world[0], &world[1], &world[2]};
    const RwV3d normal = Unit(Cross(Sub(world[1], world[0]), Sub(world[2], world[0])));
    // Entities push out only the triangles that face the sweep.
    if (Dot(normal, s->acc.direction) >= 0.0f) return triangle;
    RwV3d contact = RpCollisionClosestPointOnTriangle(&s->acc.centre, vertices[0], vertices[1], vertices[2]);
    const RwV3d toCentre = Sub(s->acc.centre, contact);
    if (!(Length(toCentre) > 0.0f)) return triangle;
    const RwV3d u = Unit(toCentre);
    const float depth = s->acc.radius - Length(toCentre);
    if (!(depth > 0.0f)) return triangle;
    const RwV3d impulse = Scale(V(u.x, 0.0f, u.z), depth * VehicleTuning().wheelImpulse * s->acc.body->mass);
    VehiclePhysicsBody::AddImpulseAtPoint(s->acc.body, &s->acc.record, &s->acc.offset, &impulse);
    ++s->acc.hits;
    return triangle;
}

// Tests each hull sphere against one atomic and adds the pushes to the shared record. The body
// itself stays put until CollideWithWorld applies the sum, so the order of the atomics does not
// change the pose they are tested against.
void CollideWithEntity(WorldCollision* w, GameEntity* other, RpAtomic* atomic) {
    VehiclePhysicsBody* body = w->body;
    const RwMatrix* ltm = RwFrameGetLTM(RpAtomicGetFrame(atomic));
    if (!ltm) return;
    int touched = 0;
    RwV3d touchPoint{0.0f, 0.0f, 0.0f};
    for (int i = VehiclePhysicsBody::kFirstHullPoint; i < VehiclePhysicsBody::kPointCount; ++i) {
        const VehicleContactPoint& p = body->points[i];
        if (p.kind != VehiclePhysicsBody::ePointHull) continue;
        EntitySweep s;
        s.toWorld = *ltm;
        s.acc.body = body;
        s.acc.radius = p.radius;
        RwV3d local{p.x, p.y, p.z};
        RwV3d start;
        VehiclePhysicsBody::PointWorld(body, &p, &s.acc.centre);
        // The same local point placed with the pose from the start of the step; the difference
        // from its present place is the way the sphere travelled.
        start = Add(Add(Add(Scale(body->stepStartMatrix.right, local.x), Scale(body->stepStartMatrix.up, local.y)),
                        Scale(body->stepStartMatrix.at, local.z)),
                    body->stepStartMatrix.pos);
        s.acc.direction = Sub(s.acc.centre, start);
        s.acc.offset = Sub(s.acc.centre, body->matrix.pos);
        RpIntersection sphere{};
        sphere.type = rpINTERSECTSPHERE;
        sphere.t.sphere.center = s.acc.centre;
        sphere.t.sphere.radius = p.radius;
        RpAtomicForAllIntersections(atomic, &sphere, SweepEntityTriangle, &s);
        // Each point has a sweep of its own, so its sums are added exactly once. They are not
        // averaged over the hits as SweepHullPoint does.
        if (s.acc.hits > 0) {
            for (int k = 0; k < 3; ++k) {
                (&w->record.linear[0])[k] += s.acc.record.linear[k];
                (&w->record.angular[0])[k] += s.acc.record.angular[k];
            }
            w->recordHits += s.acc.hits;
            touched = 1;
            touchPoint = s.acc.centre;
        }
    }
    if (!touched) return;
    w->hit = 1;
    const float platformSpeed = VehiclePhysicsBody::SetPlatform(body, other);
    if (platformSpeed > 50.0f) PostToEntity(w->vehicle, "VehicleHardCollision", nullptr, 0);
    VehicleEntity* otherVehicle = other->AsVehicleEntity();
    // A vehicle at damage level 4 or more is shoved along this body's level direction of travel.
    // Twice its mass as impulse comes to about 2 units, and the arm to the touch point turns it.
    // ApplyCorrection moves its pose and leaves its velocity alone; a body at rest has no
    // direction and shoves nothing.
    if (otherVehicle && (other->KindWord() & (eKindVehicle | eKindTank)) && other->GetDamageLevel() >= 4) {
        const RwV3d direction = Unit(V(body->velocity.x, 0.0f, body->velocity.z));
        VehiclePhysicsBody* theirs = &otherVehicle->m_body;
        const RwV3d impulse = Scale(direction, 2.0f * theirs->mass);
        const RwV3d offset = Sub(touchPoint, theirs->matrix.pos);
        VehicleImpulseRecord push;
        VehiclePhysicsBody::AddImpulseAtPoint(theirs, &push, &offset, &impulse);
        VehiclePhysicsBody::ApplyCorrection(theirs, &push);
    }
}

// Decides how the owner of each atomic reacts. Small objects are told of the impact and people in
// world collision are marked as pushed, and neither holds the vehicle back. What gets past those
// tests goes to CollideWithEntity and acts as an obstacle, so the early returns must stay ahead of
// it.
RpAtomic* CollideAtomic(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* w = static_cast<WorldCollision*>(data);
    GameEntity* other = AtomicGetOwnerEntity(atomic);
    if (!other || other == w->vehicle) return atomic;
    const bool smallObject = other->HasState(eEntityCollision) && other->Flag2(eFlag2Secondary21);
    if (smallObject) {
        // The hull is widened by 50 units on each side. Its world planes date from the start of
        // the step, before the body moved.
        if (!other->m_isAttachedProp && other->GetPosition() && InsideWorldPlanes(w->body, *other->GetPosition(), 50.0f)) {
            other->OnEntityImpact(w->vehicle);
            w->hit = 1;
        }
        return atomic;
    }
    if (other->AsSoldierEntity() || other->AsGimpEntity()) {
        // A body, or one struck down, has left entity collision: it is in no
        // vehicle's way.
        if (!other->HasState(eEntityCollision)) return atomic;
        if (other->HasState(eEntityWorldCollision)) {
            // A vehicle that is all but still reports the touch without marking the person as
            // pushed.
            if (w->activity > 0.01f) other->SetState(kPushedBit);
            w->hit = 1;
            return atomic;
        }
    }
    CollideWithEntity(w, other, atomic);
    return atomic;
}

// One number for how much the body moves: level speed plus weighted turning speed. Velocity (3, 8,
// 4) with a turning speed of 10 gives 5 + 3.18 = 8.18; falling straight down gives 0.
float Activity(const VehiclePhysicsBody* body) {
    return Length(V(body->velocity.x, 0.0f, body->velocity.z)) + Length(body->angularVelocity) * kActivityWeight;
}

}  // namespace

// One read-only set shared by all bodies, built on the first call. The reference stays good for
// later calls.
const VehiclePhysicsTuning& VehicleTuning() {
    static const VehiclePhysicsTuning tuning;
    return tuning;
}

// --- Set-up ---

void VehiclePhysicsBody::Init(VehiclePhysicsBody* body, const VehicleTrigger* trigger, const RwMatrix* frameMatrix) {
    *body = VehiclePhysicsBody{};
    // The assignment above resets every field, contact points included, so LayOutPoints has to
    // follow each Init. The body starts parked, with brake and hold on until Step lets them go.
    body->longitudinalFriction = 0.05f;
    body->differential = 0;
    body->brake = 1;
    body->hold = 1;
    // A null trigger is allowed: mode 0 here, and fixed values for mass, power and top speed
    // below.
    body->mode = trigger ? trigger->physicsMode : 0;
    body->enabled = body->mode == eModeFrozen ? 0 : 1;
    const float mass = trigger ? static_cast<float>(trigger->mass) : kDefaultMass;
    // No mass (or a negative one) would divide by zero.
    body->mass = mass > 0.0f ? mass : kDefaultMass;
    body->inverseMass = 1.0f / body->mass;
    body->power = trigger ? static_cast<float>(trigger->power) : 7500.0f;
    body->inverseInertia2 = 1.0f / (body->mass * 14400.0f);
    const float drive = body->power * VehicleTuning().powerScale * body->inverseMass;
    // The response falls as the drive rises: a drive of 0.2 gives 0.25, while 0.1 or less gives
    // the cap of 0.5. A drive of zero or below is caught before the division.
    body->throttleResponse = drive > 0.0f ? Clamp(0.05f / drive, 0.0f, 0.5f) : 0.5f;
    const float topSpeed = trigger ? trigger->topSpeed : 60.0f;
    body->maxSpeed = topSpeed * kSpeedUnit * 100.0f / 216000.0f;
    if (frameMatrix) body->matrix = *frameMatrix;
    else RwMatrixSetIdentity(&body->matrix);
    body->inverseMatrix = body->matrix;
    InvertOrthonormal(&body->matrix, &body->inverseMatrix);
    body->stepStartMatrix = body->matrix;
}

// Four wheels at the corners of a square 600 on a side, 10 below the origin, with the pair at
// positive z first.
void VehiclePhysicsBody::FlakWheelLayout(RwV3d wheels[kWheelCount]) {
    wheels[0] = V(300.0f, -10.0f, 300.0f);
    wheels[1] = V(-300.0f, -10.0f, 300.0f);
    wheels[2] = V(300.0f, -10.0f, -300.0f);
    wheels[3] = V(-300.0f, -10.0f, -300.0f);
}

// Turns four wheel places into the full set of contact points: the wheels, a hull point for each,
// four inner hull points and the top. The bounds and side planes are read off the points, so they
// are worked out last.
void VehiclePhysicsBody::LayOutPoints(VehiclePhysicsBody* body, const RwV3d wheels[kWheelCount]) {
    const VehiclePhysicsTuning& t = VehicleTuning();
    float minX = wheels[0].x, maxX = wheels[0].x, minZ = wheels[0].z, maxZ = wheels[0].z;
    for (int i = 0; i < kWheelCount; ++i) {
        const RwV3d& w = wheels[i];
        body->points[i] = VehicleContactPoint{w.x, w.y, w.z, t.wheelRadius, ePointWheel};
        // Hull points sit nearer the middle in x and further out in z than their wheel, on either
        // side of the origin: a wheel at x 300 gives 300 - hullInset, one at -300 gives -300 +
        // hullInset. A wheel on the axis stays at 0.
        const float x = w.x > 0.0f ? w.x - t.hullInset : w.x < 0.0f ? w.x + t.hullInset : 0.0f;
        const float z = w.z > 0.0f ? w.z + t.hullSpread : w.z < 0.0f ? w.z - t.hullSpread : 0.0f;
        body->points[kFirstHullPoint + i] = VehicleContactPoint{x, w.y + t.hullRaise, z, t.wheelRadius, ePointHull};
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
        minZ = std::min(minZ, w.z);
        maxZ = std::max(maxZ, w.z);
    }
    const float y = body->points[7].y;
    // Places the inner points about a third of the length in from each end. Wheels at x and z of
    // plus and minus 300 give z 99 and -99, and x -150 and 150.
    const float zFront = 0.66f * maxZ + 0.33f * minZ;
    const float zRear = 0.33f * maxZ + 0.66f * minZ;
    body->points[8] = VehicleContactPoint{minX / 2.0f, y, zFront, t.wheelRadius, ePointHull};
    body->points[9] = VehicleContactPoint{minX / 2.0f, y, zRear, t.wheelRadius, ePointHull};
    body->points[10] = VehicleContactPoint{maxX / 2.0f, y, zFront, t.wheelRadius, ePointHull};
    body->points[11] = VehicleContactPoint{maxX / 2.0f, y, zRear, t.wheelRadius, ePointHull};
    // Its own kind keeps the top out of every loop here that asks for ePointHull, and so out of
    // the side planes. ComputeBounds does count it.
    body->points[kTopPoint] = VehicleContactPoint{0.0f, t.hullRaise + t.wheelRadius / 2.0f, 0.0f, 260.0f, ePointTop};
    ComputeBounds(body);
    ComputeSidePlanes(body);
}

// Boxes the centres of the points without their radii: lowest x, y, z in 0 to 2, highest in 3 to
// 5. Step looks for ground under the two z ends.
void VehiclePhysicsBody::ComputeBounds(VehiclePhysicsBody* body) {
    float* b = body->bounds;
    b[0] = b[3] = body->points[0].x;
    b[1] = b[4] = body->points[0].y;
    b[2] = b[5] = body->points[0].z;
    for (const VehicleContactPoint& p : body->points) {
        b[0] = std::min(b[0], p.x);
        b[1] = std::min(b[1], p.y);
        b[2] = std::min(b[2], p.z);
        b[3] = std::max(b[3], p.x);
        b[4] = std::max(b[4], p.y);
        b[5] = std::max(b[5], p.z);
    }
}

// Fits four outward planes around the hull points, widened by the smallest radius among them.
// Points from x -200 to 200 with radius 50 give a distance of 250 on both sides. Without a hull
// point all four distances are 0.
void VehiclePhysicsBody::ComputeSidePlanes(VehiclePhysicsBody* body) {
    float r = 0.0f, minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    bool any = false;
    for (const VehicleContactPoint& p : body->points) {
        if (p.kind != ePointHull) continue;
        if (!any) {
            r = p.radius;
            minX = maxX = p.x;
            minZ = maxZ = p.z;
            any = true;
        }
        r = std::min(r, p.radius);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const float planes[4][4] = {{1.0f, 0.0f, 0.0f, maxX + r},
                                {-1.0f, 0.0f, 0.0f, r - minX},
                                {0.0f, 0.0f, 1.0f, maxZ + r},
                                {0.0f, 0.0f, -1.0f, r - minZ}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) body->localPlanes[i][k] = planes[i][k];
    // Marks the planes as made from contact points; SidePlanesFromBox sets 1.
    body->hasCollisionHull = 0;
}

// Replaces the planes with the sides of a box in the body's own space. The low sides are negated
// because their normals point the other way: x >= -120 becomes -x <= 120. LayOutPoints overwrites
// the planes, so a box has to be set after it.
void VehiclePhysicsBody::SidePlanesFromBox(VehiclePhysicsBody* body, const RwV3d* boxMin, const RwV3d* boxMax) {
    const float planes[4][4] = {{1.0f, 0.0f, 0.0f, boxMax->x},
                                {-1.0f, 0.0f, 0.0f, -boxMin->x},
                                {0.0f, 0.0f, 1.0f, boxMax->z},
                                {0.0f, 0.0f, -1.0f, -boxMin->z}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) body->localPlanes[i][k] = planes[i][k];
    body->hasCollisionHull = 1;
}

// Normals are rotated, and each distance grows by the body's position along its normal. An
// unturned body at x 1000 with a local distance of 250 gets 1250, so a point at x 1200 is inside.
// The result holds until the body next moves.
void VehiclePhysicsBody::UpdateWorldPlanes(VehiclePhysicsBody* body) {
    for (int i = 0; i < 4; ++i) {
        const RwV3d n{body->localPlanes[i][0], body->localPlanes[i][1], body->localPlanes[i][2]};
        RwV3d w;
        TransformVector(body, &n, &w);
        body->worldPlanes[i][0] = w.x;
        body->worldPlanes[i][1] = w.y;
        body->worldPlanes[i][2] = w.z;
        body->worldPlanes[i][3] = body->localPlanes[i][3] + Dot(w, body->matrix.pos);
    }
}

// Reads the distance from the origin to the positive x side, which is half the width when the hull
// is centred on the origin. HalfLength does the same with positive z.
float VehiclePhysicsBody::HalfWidth(const VehiclePhysicsBody* body) { return body->localPlanes[0][3]; }
float VehiclePhysicsBody::HalfLength(const VehiclePhysicsBody* body) { return body->localPlanes[2][3]; }

// --- Transforms ---

void VehiclePhysicsBody::TransformVector(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out) {
    // Rotation alone, for directions and arms; TransformPoint adds the position.
    const RwMatrix& m = body->matrix;
    *out = Add(Add(Scale(m.right, in->x), Scale(m.up, in->y)), Scale(m.at, in->z));
}

void VehiclePhysicsBody::TransformPoint(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out) {
    RwV3d v;
    TransformVector(body, in, &v);
    *out = Add(v, body->matrix.pos);
}

// Dotting with the rows undoes TransformVector as long as they are at right angles and of length
// one. It goes by the current matrix, whereas inverseMatrix dates from the start of a step.
void VehiclePhysicsBody::InverseTransformVector(const VehiclePhysicsBody* body, const RwV3d* in, RwV3d* out) {
    const RwMatrix& m = body->matrix;
    *out = V(Dot(*in, m.right), Dot(*in, m.up), Dot(*in, m.at));
}

void VehiclePhysicsBody::PointWorld(const VehiclePhysicsBody* body, const VehicleContactPoint* point, RwV3d* out) {
    const RwV3d p{point->x, point->y, point->z};
    TransformPoint(body, &p, out);
}

// --- Forces ---

void VehiclePhysicsBody::AddForceAtPoint(VehiclePhysicsBody* body, const RwV3d* offset, const RwV3d* force) {
    // (offset x force) x inverseMass directly: a zero cross product has no
    // unit vector to scale.
    body->acceleration = Add(body->acceleration, Scale(*force, body->inverseMass));
    // offset is the world-space arm from the body's position. No separate inertia is used:
    // inverseMass scales the turning too. An arm of 100 along z with a force equal to the mass
    // along x adds 100 about y. Both accelerations build up until a caller clears them.
    body->angularAcceleration = Add(body->angularAcceleration, Scale(Cross(*offset, *force), body->inverseMass));
}

void VehiclePhysicsBody::AddImpulseAtPoint(const VehiclePhysicsBody* body, VehicleImpulseRecord* record,
                                           const RwV3d* offset, const RwV3d* impulse) {
    // The body is just read. The impulse ends up in the record as a shift and a turn, and takes
    // effect when the record goes to ApplyCorrection.
    const RwV3d linear = Scale(*impulse, body->inverseMass);
    const RwV3d angular = Scale(Cross(*offset, *impulse), body->inverseMass);
    record->linear[0] += linear.x;
    record->linear[1] += linear.y;
    record->linear[2] += linear.z;
    record->angular[0] += angular.x;
    record->angular[1] += angular.y;
    record->angular[2] += angular.z;
}

// Position and angle use the velocities from before this step, so they come ahead of the velocity
// updates. With velocity 10, acceleration 2 and a dt of 1, the body moves 11 and ends at 12.
void VehiclePhysicsBody::Integrate(VehiclePhysicsBody* body) {
    const float h = body->dt;
    body->matrix.pos = Add(body->matrix.pos, Add(Scale(body->velocity, h), Scale(body->acceleration, h * h / 2.0f)));
    body->velocity = Add(body->velocity, Scale(body->acceleration, h));
    const RwV3d theta = Add(Scale(body->angularVelocity, h), Scale(body->angularAcceleration, h * h / 2.0f));
    RotateMatrix(&body->matrix, theta);
    body->angularVelocity = Add(body->angularVelocity, Scale(body->angularAcceleration, h));
}

// Moves and turns the pose at once and leaves the velocities alone. Contact code that wants to
// change speed has to do so itself.
void VehiclePhysicsBody::ApplyCorrection(VehiclePhysicsBody* body, const VehicleImpulseRecord* record) {
    body->matrix.pos = Add(body->matrix.pos, V(record->linear[0], record->linear[1], record->linear[2]));
    RotateMatrix(&body->matrix, V(record->angular[0], record->angular[1], record->angular[2]));
}

// --- World ---

bool VehiclePhysicsBody::RayQuery(const VehiclePhysicsBody*, const RwV3d* from, const RwV3d* to, int,
                                  VehicleRayHit* hit) {
    // Keeps the nearest hit over all collision worlds, as each is queried separately. A smaller t
    // lies nearer to from. On a miss hit is left untouched, and it may be null when a yes or no is
    // enough.
    RwLine line{*from, *to};
    float best = kNoHitParameter;
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;  // an empty slot
        SegmentHit h;
        if (!WorldCollisionQuery(world, &line, &h, 1, 0, eSurfaceSkipIfAny) || !h.triangle) continue;
        if (h.t < best) {
            best = h.t;
            if (hit) {
                hit->point = h.point;
                hit->normal = h.normal;
            }
        }
    }
    return best < kNoHitParameter;
}

// Puts the body straight onto the ground within 300 units above or below it, tilted to the slope
// with its heading kept. Unless forced it goes down but not up: from y 100, ground at 60 is taken
// and ground at 140 refused. Step treats the nonzero result as contact.
int VehiclePhysicsBody::Settle(VehiclePhysicsBody* body, int force) {
    const RwV3d centre = body->matrix.pos;
    const RwV3d from = Add(centre, V(0.0f, 300.0f, 0.0f));
    const RwV3d to = Sub(centre, V(0.0f, 300.0f, 0.0f));
    VehicleRayHit hit;
    if (!RayQuery(body, &from, &to, 1, &hit)) return 0;
    if (!(hit.point.y <= centre.y) && !force) return 0;
    body->matrix.pos = hit.point;
    OrthonormaliseAroundUp(&body->matrix, hit.normal);
    body->velocity.y = 0.0f;
    return 4;
}

float VehiclePhysicsBody::SetPlatform(VehiclePhysicsBody* body, GameEntity* entity) {
    VehiclePlatform& p = body->platform;
    if (!entity) {
        p = VehiclePlatform{};
        return 0.0f;
    }
    if (!entity->GetRootFrame() || !entity->GetPosition()) return Length(p.velocity);
    if (entity->GetHandle() != p.entity) {
        p.entity = entity->GetHandle();
        p.velocity = V(0.0f, 0.0f, 0.0f);
        p.lastPosition = *entity->GetPosition();
        return 0.0f;
    }
    const RwV3d now = *entity->GetPosition();
    p.velocity = body->dt > 0.0f ? Scale(Sub(now, p.lastPosition), 1.0f / body->dt) : V(0.0f, 0.0f, 0.0f);
    p.lastPosition = now;
    return Length(p.velocity);
}

// Finds the ground under one wheel and, if the wheel is below it, records a push along the
// ground's normal. Returns 1 for such a wheel, and ResolveContacts averages over the number of
// them.
int VehiclePhysicsBody::WheelContact(VehiclePhysicsBody* body, const VehicleContactPoint* point,
                                     VehicleImpulseRecord* record) {
    const VehiclePhysicsTuning& t = VehicleTuning();
    RwV3d P;
    PointWorld(body, point, &P);
    // A falling body starts the ray higher by its fall speed, so ground it sank through in this
    // step is still ahead of the ray: a velocity.y of -20 raises the start by 20.
    const RwV3d from = Add(P, V(0.0f, t.wheelProbe - body->velocity.y, 0.0f));
    const RwV3d to = Sub(P, V(0.0f, 300.0f, 0.0f));
    VehicleRayHit hit;
    if (!RayQuery(body, &from, &to, 1, &hit)) return 0;
    // Height of the wheel over the plane of the triangle; negative means sunk in. On level ground
    // at 0 a wheel at -3 gives -3, and a depth of 3 unless the cap is lower.
    const float pen = Dot(P, hit.normal) - Dot(hit.point, hit.normal);
    if (!(pen < 0.0f)) return 0;
    // The cap makes a deeply sunk wheel rise over several steps instead of jumping out.
    const float depth = std::min(-pen, t.wheelDepthPerFrame * body->dt);
    float J = depth * body->mass * t.wheelImpulse;
    if (body->dt < 1.0f) J *= body->dt;
    const RwV3d impulse = Scale(hit.normal, J);
    RwV3d local{point->x, point->y, point->z};
    local = Add(local, body->centreOfMassOffset);
    RwV3d offset;
    TransformVector(body, &local, &offset);
    AddImpulseAtPoint(body, record, &offset, &impulse);
    return 1;
}

int VehiclePhysicsBody::SweepHullPoint(VehiclePhysicsBody* body, VehicleEntity* vehicle,
                                       const VehicleContactPoint* point, const RwV3d* startWorldPoint, float radius) {
    SweepAccumulator a;
    a.body = body;
    a.radius = radius;
    a.playerDriving = IsLocalPlayerDriving(vehicle);
    // The end pose is read afresh for each call, so a point sees the corrections made for the
    // points before it.
    PointWorld(body, point, &a.centre);
    a.direction = Sub(a.centre, *startWorldPoint);
    a.offset = Sub(a.centre, body->matrix.pos);
    // Every triangle the swept sphere can reach.
    const RwV3d mid = Scale(Add(a.centre, *startWorldPoint), 0.5f);
    RpIntersection sphere{};
    sphere.type = rpINTERSECTSPHERE;
    sphere.t.sphere.center = mid;
    // Centred on the midpoint, this takes in the sphere at both ends of its way: radius 100 and a
    // move of 40 give 120.
    sphere.t.sphere.radius = radius + Length(a.direction) / 2.0f;
    for (int slot = 0; slot < kSectionSlots; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpCollisionWorldForAllIntersections(world, &sphere, SweepWorldTriangle, &a);
    if (a.hits == 0) return 0;
    // A wall made of several triangles would otherwise push once for each: two pushes of 10 stay
    // 10 instead of becoming 20.
    const float share = 1.0f / static_cast<float>(a.hits);
    for (int k = 0; k < 3; ++k) {
        a.record.linear[k] *= share;
        a.record.angular[k] *= share;
    }
    ApplyCorrection(body, &a.record);
    // The bit asks for a single notice. It is cleared after the first contact, so it must be set
    // again for another.
    if (vehicle && vehicle->HasState(kWallNotifyBit)) {
        PostToEntity(vehicle, "WallCollisionNotification", nullptr, 0);
        vehicle->ClearState(kWallNotifyBit);
    }
    return a.hits;
}

// Meets the entities around the body, as opposed to the level's own triangles, which
// SweepHullPoint handles. The result is nonzero for a touch even when nothing was pushed.
int VehiclePhysicsBody::CollideWithWorld(VehiclePhysicsBody* body, VehicleEntity* vehicle) {
    WorldCollision w;
    w.body = body;
    w.vehicle = vehicle;
    w.activity = Activity(body);
    // A vehicle's own radius gets 150 extra, and small or null vehicles still search 600 units
    // around.
    const float radius = std::max(600.0f, (vehicle ? vehicle->m_radius : 0.0f) + 150.0f);
    RpIntersection sphere{};
    sphere.type = rpINTERSECTSPHERE;
    sphere.t.sphere.center = body->matrix.pos;
    sphere.t.sphere.radius = radius;
    for (int slot = 0; slot < kSectionSlots; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &sphere, CollideAtomic, &w);
    // Only the player's own vehicle tests the player.
    if (GameEntity* player = IsLocalPlayerDriving(vehicle) ? LevelGlobalGet(0) : nullptr; player && player->GetPosition()) {
        const RwV3d d = Sub(*player->GetPosition(), body->matrix.pos);
        if (Length(d) < radius + player->m_radius && player->GetVehicle() != vehicle) w.hit = 1;
    }
    // Applied after the iteration, so every atomic was tested against the same pose.
    if (w.recordHits > 0) ApplyCorrection(body, &w.record);
    SetPlatform(body, nullptr);
    return w.hit;
}

// Pushes the body out of the ground first, then out of entities and walls. It returns the number
// of wheels in the ground; touching a wall does not count as contact. dt must be above zero, which
// Step makes sure of. A nonzero flag leaves the wheels out.
int VehiclePhysicsBody::ResolveContacts(VehiclePhysicsBody* body, VehicleEntity* vehicle, int flag) {
    const VehiclePhysicsTuning& t = VehicleTuning();
    const float invDt = 1.0f / body->dt;
    int n = 0;
    VehicleImpulseRecord record;
    if (!flag)
        for (int i = 0; i < kWheelCount; ++i) n += WheelContact(body, &body->points[i], &record);
    if (n > 0) {
        const float share = 1.0f / static_cast<float>(n);
        RwV3d linear = Scale(V(record.linear[0], record.linear[1], record.linear[2]), share);
        RwV3d angular = Scale(V(record.angular[0], record.angular[1], record.angular[2]), share);
        // The turn is cut to a length of 2500, which is 1.25 degrees in one step. Its part about y
        // is scaled after the cut.
        angular = LimitLength(Scale(angular, t.angularGain * share * invDt), 2500.0f);
        angular.y *= t.verticalAngular;
        const VehicleImpulseRecord applied{{linear.x, linear.y, linear.z}, {angular.x, angular.y, angular.z}};
        ApplyCorrection(body, &applied);
        // ApplyCorrection shifted the pose alone; this carries part of the push over into the
        // speed.
        body->velocity = Add(body->velocity, Scale(linear, t.linearToAngular * invDt));
    }
    if (body->mode == eModeFull) CollideWithWorld(body, vehicle);
    // Wall sweeps are spent on the player's vehicle and on those waiting for a wall notice, and
    // then just while they move enough.
    const bool sweeps = body->playerDriven || (vehicle && vehicle->HasState(kWallNotifyBit));
    if (sweeps && Activity(body) > 2.0f && body->mode == eModeFull) {
        // The player's vehicle sweeps the inner hull points too; others make do with the one
        // beside each wheel.
        const int last = body->playerDriven ? kTopPoint : kFirstHullPoint + kWheelCount;
        for (int i = kFirstHullPoint; i < last; ++i) {
            const VehicleContactPoint& p = body->points[i];
            if (p.kind != ePointHull) continue;
            const RwV3d local{p.x, p.y, p.z};
            const RwV3d start = Add(Add(Add(Scale(body->stepStartMatrix.right, local.x),
                                            Scale(body->stepStartMatrix.up, local.y)),
                                        Scale(body->stepStartMatrix.at, local.z)),
                                    body->stepStartMatrix.pos);
            SweepHullPoint(body, vehicle, &p, &start, p.radius);
        }
    }
    return n;
}

// --- Cruise control ---

void VehiclePhysicsBody::SetSpeed(VehiclePhysicsBody* body, float speed) {
    // The inverse of the conversion in GetSignedSpeed, so both use the same speed scale.
    const float target = speed * kSpeedUnit / kSpeedScale;
    const float length = Length(body->velocity);
    // From rest the speed goes along the at row.
    const RwV3d direction = length > 0.0f ? Scale(body->velocity, 1.0f / length) : Unit(body->matrix.at);
    body->velocity = Scale(direction, target);
}

// Builds up a throttle value that Step uses in place of the driver's. It has to run before Step
// picks the throttle. A braked body keeps its accumulator unchanged, and a target within 0.01 of
// zero switches cruising off.
void VehiclePhysicsBody::UpdateCruise(VehiclePhysicsBody* body) {
    if (body->brake) return;
    if (std::fabs(body->cruiseTarget) <= 0.01f) {
        body->cruiseAccumulator = 0.0f;
        return;
    }
    const float s = VehicleEntity::GetSignedSpeed(body);
    // Slows the build-up while the real motion disagrees with the velocity, as when something
    // blocks the way: an error of 0 gives 1, 0.1 gives 0.7, and 0.333 or more about 0.
    const float f = 1.0f - 3.0f * std::min(Length(body->velocityError), 0.333f);
    const float step = 0.02f * f * body->dt;
    if (body->cruiseTarget > s) body->cruiseAccumulator += step;
    else if (body->cruiseTarget < s) body->cruiseAccumulator -= step;
    body->cruiseAccumulator = Clamp(body->cruiseAccumulator, -2.0f, 2.0f);
    if (body->cruiseTarget > s) body->cruiseBelow = 1;
    // Once the vehicle has been below the target, coming within 0.5 of it sets the speed to 1
    // below. With a target of 30, passing 29.5 puts it back to 29, which keeps it from running
    // over.
    if (body->cruiseBelow && s > body->cruiseTarget - 0.5f) SetSpeed(body, body->cruiseTarget - 1.0f);
}

// Speed along the direction of travel, negative when the motion goes against the at row. The sign
// carries no size of its own: a sideways slide still counts in full.
float VehicleEntity::GetSignedSpeed(const VehiclePhysicsBody* body) {
    const float speed = Length(body->velocity) * VehiclePhysicsBody::kSpeedScale / VehiclePhysicsBody::kSpeedUnit;
    return Dot(body->velocity, body->matrix.at) < 0.0f ? -speed : speed;
}

void VehicleEntity::SetCruiseSpeed(VehiclePhysicsBody* body, float speed) {
    if (std::fabs(speed) > 0.01f) {
        // Clearing cruiseBelow lets the vehicle slow down by itself. Going from 30 to 20 with it
        // set, UpdateCruise would put the speed at 19 in the next step.
        if (speed < body->cruiseTarget - 0.1f) {
            body->cruiseBelow = 0;
            body->cruiseAccumulator *= 0.5f;
        }
        body->cruiseTarget = speed;
    } else {
        // An accumulator other than zero means cruising was at work, so the throttle is cleared
        // with it. Otherwise the throttle stays as it was set.
        if (body->cruiseAccumulator != 0.0f) body->throttle = 0.0f;
        body->cruiseTarget = 0.0f;
        body->cruiseAccumulator = 0.0f;
    }
    body->throttleOut = 1.0f;
}

// --- The steps ---

void VehiclePhysicsBody::Step(VehiclePhysicsBody* body, const VehicleTrigger* trigger, VehicleEntity* vehicle,
                              float dt) {
    const VehiclePhysicsTuning& t = VehicleTuning();
    if (!body->enabled) {
        body->velocity = body->angularVelocity = body->velocityError = body->measuredVelocity = V(0.0f, 0.0f, 0.0f);
        return;
    }
    // A step of no time (or NaN) has nothing to integrate and would divide
    // by zero.
    if (!(dt > 0.0f)) return;
    UpdateWorldPlanes(body);
    // Time beyond kMaxStep is dropped, not made up in further steps.
    body->dt = std::min(dt, kMaxStep);
    body->playerDriven = IsLocalPlayerDriving(vehicle) ? 1 : 0;
    // Read before the brake can be released below, so cruising does not take over the throttle in
    // the step that releases it.
    const bool braked = body->brake != 0;

    // Looks for ground far below both ends of the body. One hit among the three rays 20 units
    // apart is enough for an end, but each end needs its own.
    body->noGround = 0;
    for (const float z : {body->bounds[2], body->bounds[5]}) {
        const RwV3d local{0.0f, 0.0f, z};
        RwV3d p;
        TransformPoint(body, &local, &p);
        int hits = 0;
        for (const float dx : {0.0f, 20.0f, -20.0f}) {
            const RwV3d from{p.x + dx, p.y + 1000.0f, p.z};
            const RwV3d to{p.x + dx, -10000.0f, p.z};
            hits += RayQuery(body, &from, &to, 0, nullptr) ? 1 : 0;
        }
        if (hits == 0) body->noGround = 1;
    }
    // Without ground, as where none is loaded, the body must not fall. Vehicles not driven by the
    // player stop here with their pose unchanged; the player's goes on, without gravity.
    if (body->noGround) {
        body->velocity.y = 0.0f;
        if (!body->playerDriven) return;
    }

    UpdateCruise(body);
    if (trigger) {
        const float mass = static_cast<float>(trigger->mass);
        body->mass = mass > 0.0f ? mass : kDefaultMass;
        body->power = static_cast<float>(trigger->power);
    }
    // Forces are added to these, so what the last step left has to go first. The start pose and
    // its inverse are also taken before Integrate, for the sweeps and the friction.
    body->acceleration = body->angularAcceleration = V(0.0f, 0.0f, 0.0f);
    InvertOrthonormal(&body->matrix, &body->inverseMatrix);
    body->stepStartMatrix = body->matrix;
    const float invDt = 1.0f / body->dt;

    float throttle = body->throttle;
    // Cruising replaces the throttle and is not added to it.
    if (std::fabs(body->cruiseAccumulator) > t.throttleDeadZone && !braked) throttle = body->cruiseAccumulator;

    if (body->inContact || !body->noGround) {
        const float c = std::fabs(body->matrix.up.y);
        // Drive fades as the body tips over, down to nothing at an up.y of 0.5, a tilt of 60
        // degrees. The brake and hold tests below see the faded value as well.
        if (c < t.driveTiltCos) throttle *= Clamp((c - 0.5f) / (t.driveTiltCos - 0.5f), 0.0f, 1.0f);
        if (std::fabs(throttle) > t.throttleDeadZone) {
            float k = std::min(body->throttleResponse * body->dt, 0.5f);
            if (throttle < 0.0f) k = -k;
            // Lifts small throttles and leaves full ones alone. With k at 0.1, a throttle of 0.5
            // becomes 0.5 * 0.9 + 0.1 = 0.55, and 1 stays 1. k takes the throttle's sign, so
            // reverse mirrors this.
            const float F = body->power * (throttle * (1.0f - std::fabs(k)) + k) * t.powerScale;
            const RwV3d local{0.0f, 0.0f, F};
            RwV3d force;
            TransformVector(body, &local, &force);
            const RwV3d centre{0.0f, 0.0f, 0.0f};
            AddForceAtPoint(body, &centre, &force);
        }
    }

    float s = body->steering;
    if (body->differential) {
        // Steering grows with speed: at 4 the factor is 2, from 15 on it is 7.5, and at rest it is
        // 0. In reverse it changes sign. Without differential, steering turns the body at any
        // speed.
        s = body->steering * std::min(Length(body->velocity), 15.0f) * 0.5f;
        if (Dot(body->velocity, body->matrix.at) < 0.0f) s = -s;
    }
    const float g = body->playerDriven ? t.playerCouple : t.aiCouple;
    const float couple = body->power * g * s;
    if (couple != 0.0f) {
        // Two equal and opposite forces on opposite arms cancel as motion and add up as turning,
        // so steering does not move the centre.
        const RwV3d leftArm{-t.coupleArm, 0.0f, 0.0f}, rightArm{t.coupleArm, 0.0f, 0.0f};
        const RwV3d push{0.0f, 0.0f, couple}, pull{0.0f, 0.0f, -couple};
        RwV3d arm, force;
        TransformVector(body, &leftArm, &arm);
        TransformVector(body, &push, &force);
        AddForceAtPoint(body, &arm, &force);
        TransformVector(body, &rightArm, &arm);
        TransformVector(body, &pull, &force);
        AddForceAtPoint(body, &arm, &force);
    }

    if (std::fabs(throttle) > 0.05f) body->brake = 0;
    if (body->inContact && std::fabs(throttle) < t.throttleDeadZone && std::fabs(body->steering) < 0.1f) {
        // The speed below which an idle vehicle is held rises with the slope: 0.6 on the level,
        // 1.6 when at.y is 0.1.
        body->hold = Length(body->velocity) < 0.6f + 10.0f * std::fabs(body->matrix.at.y) ? 1 : 0;
    } else {
        body->hold = 0;
        if (body->playerDriven) body->brake = 0;
    }

    if (!body->noGround) body->acceleration.y += t.gravity;
    // inContact is still the last step's answer here; it is renewed after the contacts are
    // resolved. A body in the air is not damped.
    if (body->inContact) {
        body->acceleration = Sub(body->acceleration, Scale(body->velocity, t.linearDamping));
        body->angularAcceleration = Sub(body->angularAcceleration, Scale(body->angularVelocity, t.angularDamping));
    }
    // Comes after drive, gravity and damping so that it bounds their sum. The turning acceleration
    // has no such limit.
    body->acceleration = LimitLength(body->acceleration, t.accelerationLimit);

    Integrate(body);

    // A placed body is set on the ground by one ray; the others go through wheels, entities and
    // walls. A result of 0 leaves out friction and the speed limit below.
    const int contacts = body->mode == eModePlaced ? Settle(body, 0) : ResolveContacts(body, vehicle, 0);
    const RwV3d start = body->stepStartMatrix.pos;
    if (!contacts) {
        body->inContact = 0;
    } else {
        // The whole movement of this step, contact corrections included, seen in the body's axes
        // at its start: x is sideways slip and z is rolling.
        const RwV3d moved = Sub(body->matrix.pos, start);
        RwV3d local;
        const RwMatrix& inv = body->inverseMatrix;
        local = V(inv.right.x * moved.x + inv.up.x * moved.y + inv.at.x * moved.z,
                  inv.right.y * moved.x + inv.up.y * moved.y + inv.at.y * moved.z,
                  inv.right.z * moved.x + inv.up.z * moved.y + inv.at.z * moved.z);
        const float dt2 = body->dt * body->dt;
        const float brake = static_cast<float>(body->brake);
        VehicleImpulseRecord record;
        const RwV3d centre{0.0f, 0.0f, 0.0f};
        // A body rolled about 20 degrees or more gets no sideways grip and can slide down.
        if (std::fabs(body->matrix.right.y) < 0.34f) {
            body->lateralFriction = t.lateralFriction;
            // Friction opposes slip up to this limit, and the brake adds 1 to the friction. If the
            // limit is 0.5, a slip of 0.3 is opposed in full and one of 2 just by 0.5.
            const float limit = (t.lateralFriction + brake) * dt2;
            const float slide = Clamp(local.x, -limit, limit);
            const RwV3d impulse = Scale(body->matrix.right, -slide * t.powerScale * body->mass);
            AddImpulseAtPoint(body, &record, &centre, &impulse);
        }
        body->longitudinalFriction = t.longitudinalFriction;
        const float limit = (t.longitudinalFriction + brake) * dt2;
        const float roll = Clamp(local.z, -limit, limit);
        const RwV3d impulse = Scale(body->matrix.at, -roll * t.powerScale * body->mass);
        AddImpulseAtPoint(body, &record, &centre, &impulse);
        ApplyCorrection(body, &record);

        const RwV3d vMotion = Scale(Sub(body->matrix.pos, start), invDt);
        // Draws the velocity towards the motion that really took place, by at most 2.5 a frame.
        // With dt 1, a body at 20 that a wall lets move by 5 goes to 17.5, so it loses speed over
        // several steps.
        body->velocity = Add(body->velocity, LimitLength(Sub(vMotion, body->velocity), 2.5f * body->dt));
        if (t.speedLimitOn && Length(body->velocity) > body->maxSpeed)
            body->velocity = Scale(Unit(body->velocity), body->maxSpeed);
        body->inContact = 1;
    }
    // Both are kept for later: the next UpdateCruise and StepDisplay read the error. An early
    // return above leaves the old values, except for a disabled body, where they are zeroed.
    body->measuredVelocity = Scale(Sub(body->matrix.pos, start), invDt);
    body->velocityError = Sub(body->measuredVelocity, body->velocity);
}

void VehiclePhysicsBody::StepDisplay(VehiclePhysicsBody* display, VehicleEntity* vehicle,
                                     const VehiclePhysicsBody* body, float dt) {
    const VehiclePhysicsTuning& t = VehicleTuning();
    // display is a body of its own, with its own mass and turning speed, and needs Init like the
    // other. It reads the pose and velocity error of body, so Step has to run first.
    if (!(dt > 0.0f)) return;
    display->dt = std::min(dt, kMaxStep);
    display->acceleration = display->angularAcceleration = V(0.0f, 0.0f, 0.0f);

    if (!body->brake) {
        const RwV3d lean{0.0f, 100.0f, 0.0f};
        RwV3d point;
        TransformVector(body, &lean, &point);
        // Acts 100 units up the body's own axis, so a gap between real motion and velocity makes
        // the display lean.
        const RwV3d force = Scale(body->velocityError, display->mass * t.wheelImpulse);
        AddForceAtPoint(display, &point, &force);
        Integrate(display);
    }

    if (vehicle && vehicle->m_impulseFrames > 0) {
        display->acceleration = display->angularAcceleration = V(0.0f, 0.0f, 0.0f);
        const RwV3d force = Scale(vehicle->m_impulse, t.impulseShare);
        AddForceAtPoint(display, &vehicle->m_impulsePoint, &force);
        // Without its old velocity the display moves by this impulse alone.
        display->velocity = V(0.0f, 0.0f, 0.0f);
        Integrate(display);
        const float length = Length(vehicle->m_impulse);
        const float frames = static_cast<float>(vehicle->m_impulseFrames);
        // The impulse shrinks by an equal part for each frame left: length 5000, magnitude 6000
        // and 10 frames give 4400 after a dt of 1. The floor of 1 keeps its direction.
        const float shrunk = std::max(1.0f, length - vehicle->m_impulseMagnitude / frames * display->dt);
        vehicle->m_impulse = Scale(Unit(vehicle->m_impulse), shrunk);
        vehicle->m_impulseFrames -= static_cast<std::int32_t>(display->dt);
        if (Length(vehicle->m_impulse) < 1600.0f || vehicle->m_impulseFrames <= 0) vehicle->m_impulseFrames = 0;
    }

    RwV3d& pos = display->matrix.pos;
    pos.x = body->matrix.pos.x;
    pos.z = body->matrix.pos.z;
    // The height may lag by up to 100 units and is then blended towards the body's; x and z follow
    // exactly.
    pos.y = Clamp(pos.y, body->matrix.pos.y - 100.0f, body->matrix.pos.y + 100.0f);
    pos.y = t.displaySpringLow * pos.y + t.displaySpringHigh * body->matrix.pos.y;

    // Heading comes from the body, while the y parts, and with them pitch and roll, stay the
    // display's own. The mixed rows are no longer at right angles, so up and right are rebuilt
    // around at.
    RwV3d at = Unit(V(body->matrix.at.x, display->matrix.at.y, body->matrix.at.z));
    RwV3d right = Unit(V(body->matrix.right.x, display->matrix.right.y, body->matrix.right.z));
    RwV3d up = Unit(Cross(at, right));
    // If a row has collapsed to zero the old rotation is kept.
    if (Length(up) > 0.0f && Length(at) > 0.0f) {
        right = Unit(Cross(up, at));
        display->matrix.right = right;
        display->matrix.up = up;
        display->matrix.at = at;
    }

    // The forces above are already integrated and must not count twice.
    display->acceleration = display->angularAcceleration = V(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kWheelCount; ++i) {
        RwV3d p1, p2;
        PointWorld(body, &body->points[i], &p1);
        PointWorld(display, &body->points[i], &p2);
        // Works like a spring at each wheel: where the body's wheel is 50 higher than the
        // display's, the force is half the display's mass. The four together tilt the display
        // towards the body's attitude.
        const RwV3d local{0.0f, (p1.y - p2.y) * 0.01f * display->mass, 0.0f};
        RwV3d force;
        TransformVector(display, &local, &force);
        const RwV3d offset = Sub(p2, display->matrix.pos);
        AddForceAtPoint(display, &offset, &force);
    }
    display->angularAcceleration = Sub(display->angularAcceleration, Scale(display->angularVelocity, 0.2f));
    // The wheel springs are meant to turn the display; their lift is dropped.
    display->acceleration = V(0.0f, 0.0f, 0.0f);
    Integrate(display);
    // Integrate has also moved the display by its velocity, so x and z are put back on the body.
    display->matrix.pos.x = body->matrix.pos.x;
    display->matrix.pos.z = body->matrix.pos.z;
}
