/*
 * Moves an entity's volume through the loaded worlds and past other entities, pushes its frame out
 * of what it meets, and reports contact, ground, walls and the surface underfoot. A move clears
 * the triangle lists, sets up a MoveContext and runs atomic and triangle callbacks, which share
 * that context and either push at once or collect triangles for a later pass. The ellipsoid moves
 * and the sweep gather sectors into the collision fifo first, take shadow triangles from it, and
 * then let the query empty it, so that order matters. The player's move asks each world directly
 * and resolves a recorded triangle list instead. The lists, fifo and collision job are shared
 * between moves, and each move starts by resetting the lists.
 */
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_variants.h"

#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/collision/collision_fifo.h"
#include "world/collision/collision_job.h"
#include "world/collision/collision_stats.h"
#include "world/collision/contact_triangle_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/frame_detach.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/triangle_tests.h"
#include "world/collision/unstamped_atomics.h"
#include "world/collision/world_collision_query.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

using namespace rwmath;

// MoveContextOfSphere casts a pointer to the sphere back to its MoveContext. That cast holds only
// while the record has standard layout and the sphere sits at offset 0, so a virtual function or a
// field placed before the sphere has to stop the build.
static_assert(std::is_standard_layout_v<MoveContext>, "the sphere must stand first in a plain record");
static_assert(offsetof(MoveContext, sphere) == 0, "the sphere must stand first");

namespace {

// Compared with the y of a unit normal. 0.342 is the cosine of 70 degrees, so a face tilted up to
// about 70 degrees from level still counts as ground.
constexpr float kWalkable = 0.342f;
// A face counts as a wall for the contact record when its normal is within about 17 degrees of
// horizontal (sine 0.3), whether it leans in or out.
constexpr float kWallNormalY = 0.3f;
// A wall's closest point must lie more than this above the frame's origin to enter the record, so
// kerbs and low ledges stay out of it.
constexpr float kWallHeight = 55.0f;
// The skins widen the record's ellipsoids in x and z only; the vertical radius stays that of the
// mover.
constexpr float kNearSkin = 5.0f;
constexpr float kFarSkin = 40.0f;
constexpr float kRecordQueryRadius = 150.0f;
constexpr std::uint8_t kAtomicNoQueries = 0x8;
// Bits 4 to 25 of the other entity's kind word, matched against the mover's query mask in
// EntityAtomic. kQueryWorld lies among them, so a mask that asks for the world probes also matches
// entities whose kind word has 0x40.
constexpr std::uint32_t kClassBits = 0x3FFFFF0;
constexpr std::uint32_t kQueryWorld = 0x40;  // the query mask bit that asks for the world probes
// A riding move meets an entity whose kind the query mask leaves out when the other has the first
// bit and the mover has the second.
constexpr std::uint32_t kEntityRidable = 0x8000;
constexpr std::uint32_t kMoverRides = 0x100000;

float Length2(const RwV3d& v) { return Dot(v, v); }

// Gives 1/r² for each axis. A zero radius gives 0 instead of a division by zero, and that axis
// then adds nothing to the ellipsoid distance.
RwV3d Inverse2(const RwV3d& r) {
    auto inv = [](float v) { return v != 0.0f ? 1.0f / (v * v) : 0.0f; };
    return RwV3d{inv(r.x), inv(r.y), inv(r.z)};
}

// The squared distance measured in radii: below 1 is inside the ellipsoid, 1 is on it. With radii
// 30, 90, 30 an offset of (15, 0, 0) gives 225/900 = 0.25.
float EllipsoidDistance(const RwV3d& d, const RwV3d& inverse2) {
    return d.x * d.x * inverse2.x + d.y * d.y * inverse2.y + d.z * d.z * inverse2.z;
}

RwV3d FramePosition(RwFrame* frame) { return RwFrameGetLTM(frame)->pos; }

RwV3d& Centre(MoveContext& c) { return c.sphere.t.sphere.center; }

// The centre is held twice, in the query sphere and in the job's float array. Writing through
// Centre() alone would leave the array behind, so changes of position go through here.
void SetCentre(MoveContext& c, const RwV3d& centre) {
    Centre(c) = centre;
    c.jobSphere[0] = centre.x;
    c.jobSphere[1] = centre.y;
    c.jobSphere[2] = centre.z;
}

// Keeps the radius in step in both copies, as SetCentre does for the position.
void SetRadius(MoveContext& c, float radius) {
    c.sphere.t.sphere.radius = radius;
    c.jobSphere[3] = radius;
}

// Moves the mover's frame by a world offset and reads its centre again.
void MoveMover(MoveContext& c, const RwV3d& offset) {
    RwFrameTranslate(c.frame, &offset, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(c.frame);
    // The centre is derived again from the frame, not shifted by the offset, so the two cannot
    // drift apart. The centre offset is added along the world axes and does not turn with the
    // frame.
    SetCentre(c, FramePosition(c.frame) + *c.centreOffset);
}

// Drops the height and normalizes, so that the direction tests built on it compare headings alone.
RwV3d Level(const RwV3d& v) {
    RwV3d out{v.x, 0.0f, v.z};
    RwV3dNormalize(&out, &out);
    return out;
}

void ResetLists() {
    GetContactTriangles().Reset();
    GetShadowTriangles().Reset();
}

// The record's near ellipsoid and axes for a new move.
void PrepareRecord(ContactRecord* record, const RwV3d& radii, RwFrame* frame, bool far) {
    ContactRecordReset(record);
    record->nearRadii = RwV3d{radii.x + kNearSkin, radii.y, radii.z + kNearSkin};
    record->nearInverse = Inverse2(record->nearRadii);
    // Only the sweep asks for the far ellipsoid. After the other moves the record still holds
    // whatever far radii it had before, since the reset touches just the slots.
    if (far) {
        record->farRadii = RwV3d{radii.x + kFarSkin, radii.y, radii.z + kFarSkin};
        record->farInverse = Inverse2(record->farRadii);
    }
    const RwMatrix* m = RwFrameGetLTM(frame);
    // The axes are taken from the frame before the move pushes it, so front, back, left and right
    // refer to the heading at the start.
    record->forward = Level(m->at);
    record->right = Level(m->right);
}

// The context of a move of this entity with this volume.
void PrepareContext(MoveContext& c, GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                    const RwV3d& radii, float stepHeight, ContactRecord* record, float queryRadius) {
    c.sphere.type = rpINTERSECTSPHERE;
    c.mover = entity;
    c.frame = frame;
    c.centreOffset = centreOffset;
    c.stepFlag = stepFlag;
    c.stepHeight = stepHeight;
    c.record = record;
    c.inverseSquaredRadii = Inverse2(radii);
    c.collisionMask = EntityCollisionMask(entity);
    // Stands for no surface met yet; TakeSurface overwrites it with each triangle it looks at.
    c.surfaceIndex = -1;
    // One id for the whole move. The mover is stamped with it here and a touched entity when its
    // collision events are sent, which limits the events to one round per entity and move.
    c.queryId = CollisionQueryId();
    if (entity) entity->m_queryStamp = c.queryId;
    c.bestGroundDistance = 1e37f;
    SetCentre(c, FramePosition(frame) + *centreOffset);
    SetRadius(c, queryRadius);
}

// Switches the culling on: worlds that plainly miss the query, parts of a probe's line that cannot
// matter, and triangles beyond the ellipsoid's reach. With it off those are all walked.
bool g_shortcuts = true;

// Decides whether shadow triangles are worth gathering. Only the depth along the camera's axis is
// tested, so a point far to the side still passes while one behind the camera fails. Without a
// camera or its frame the answer is false.
bool CentreInView(const RwV3d& centre) {
    RwCamera* camera = GetLevelCamera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame) return false;
    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
    RwV3d local;
    RwV3dTransformPoint(&local, &centre, &inverse);
    return local.z >= 0.0f && local.z < SpriteDrawDistance;
}

// The candidates of a move: the sectors near the sphere of every loaded
// section slot.
void GatherSectors(const RwSphere& sphere) {
    // Pairs left over from an earlier move would otherwise be read as candidates of this one.
    ResetCollisionFifo();
    const RwV3d& c = sphere.center;
    const float r = sphere.radius;
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world || (g_shortcuts && RpWorldSectorsPlainlyMiss(world, c, RwV3d{r, r, r}))) continue;
        CollectSphereSectors(world, &sphere);
    }
}

// A stretch of a probe's line, in its parameter, well past the rounding of
// the heights its hits give.
float ProbeMargin(const RwLine& line) {
    // Divides by the line's height difference, so the line must not be level; ProbeWorld uses this
    // only for lines that run down. From y 500100 to -499900 the slack is 10 + 0.5 + 0.001 units,
    // about 0.0000105 of the parameter.
    const float dy = std::fabs(line.end.y - line.start.y);
    return (1e-5f * dy + 1e-6f * std::fabs(line.start.y) + 1e-3f) / dy;
}

// One world's part of a downward probe from t 'from' on, sector by sector
// and leaf by leaf in the order of the world's own line walk, each walk
// clipped once a hit below the reference is found: what begins plainly
// farther down can neither be above the reference nor beat that hit.
void ProbeWorldDown(RpWorld* world, RpIntersection* in, GroundProbe* probe, float from, float* clip) {
    // On a downward line the height falls as the parameter grows, so the first hit below the
    // reference is the highest. From y 1000 to -1000 with reference 0, a hit at -200 has parameter
    // 0.6 and the clip becomes about 0.600011: anything starting lower is left out.
    const RwLine& line = in->t.line;
    const float margin = ProbeMargin(line);
    RpWorldSectorLineIterator sectors;  // set up by its Init: no need to clear its stack
    RpWorldSectorLineIteratorInitRange(&sectors, world, &line, from, *clip);
    while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&sectors)) {
        if (sector->numTriangles <= 0 || !sector->vertices || !sector->triangles) continue;
        RpCollTreeLineIterator leaves;
        // Stays null until the leaf iterator has been set up, so that a hit in a sector without a
        // tree does not clip an iterator that was never initialized.
        RpCollTreeLineIterator* walking = nullptr;  // the sector's leaves, when it has a tree
        const auto visit = [&](RwInt32 index) {
            const RpTriangle& t = sector->triangles[index];
            RpCollisionTriangle tri{};
            for (int k = 0; k < 3; ++k) tri.vertices[k] = &sector->vertices[t.vertIndex[k]];
            RwReal distance = 0.0f;
            if (!RpCollisionLineTriangleTest(&line, tri.vertices[0], tri.vertices[1], tri.vertices[2], &distance))
                return;
            tri.point = *tri.vertices[0];
            tri.index = index;
            tri.normal = RpCollisionTriangleNormal(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
            // The callback returns no sign of whether this triangle became the best one below, so
            // the answer is compared before and after. The line is cut only when it did.
            const bool had = probe->foundBelow;
            const float before = probe->below;
            GroundProbeCallback(in, sector, &tri, distance, probe);
            if (probe->foundBelow && (!had || probe->below != before) && distance + margin < *clip) {
                *clip = distance + margin;
                // Both walks must learn of the shorter line: the sector walk to drop later
                // sectors, the leaf walk to drop the rest of this one. The clip belongs to the
                // caller, so the next slot's world starts with it too.
                RpWorldSectorLineIteratorClip(&sectors, *clip);
                if (walking) RpCollTreeLineIteratorClip(walking, *clip);
            }
        };
        const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
        // Without a tree there is nothing to narrow the search, so each triangle of the sector is
        // tested.
        if (!tree) {
            for (RwInt32 i = 0; i < sector->numTriangles; ++i) visit(i);
            continue;
        }
        RpCollTreeLineIteratorInitRange(&leaves, tree, &line, from, *clip);
        walking = &leaves;
        RwUInt32 first = 0, count = 0;
        while (RpCollTreeLineIteratorNext(&leaves, &first, &count)) {
            for (RwUInt32 i = 0; i < count; ++i) visit(RpCollTreeTriangleIndex(tree, first + i));
        }
    }
}

// The world probe straight down (and up) through a point. Only what lies
// below the reference counts when belowOnly: the walks begin just above it.
void ProbeWorld(GroundProbe* probe, const RwLine& line, bool belowOnly) {
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    in.t.line = line;
    const float dy = line.end.y - line.start.y;
    // The clipping reasons that a greater parameter means lower down. Level and rising lines break
    // that and take the plain walk, which also keeps ProbeMargin from dividing by zero.
    const bool down = g_shortcuts && dy < 0.0f;
    float from = 0.0f, clip = 1.0f;
    if (down && belowOnly) {
        // Where the line passes the reference, less the margin (0 for a reference that is not a number).
        const float t = (probe->reference - line.start.y) / dy - ProbeMargin(line);
        // From y 500100 to -499900 with reference 100 the walk begins just before 0.5, so the
        // upper half is never searched. A hit within the margin above the reference can still turn
        // up, so with belowOnly the probe's answer above is incomplete and must not be relied on.
        from = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    }
    // A vertical line through a point beside a world meets none of it.
    const bool vertical = line.end.x == line.start.x && line.end.z == line.start.z;
    // The endless vertical half extent reduces the box test to x and z, which is what a vertical
    // line needs.
    const RwV3d beside{line.start.x, 0.0f, line.start.z}, across{0.0f, INFINITY, 0.0f};
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world || (down && vertical && RpWorldSectorsPlainlyMiss(world, beside, across))) continue;
        if (down) {
            ProbeWorldDown(world, &in, probe, from, &clip);
        } else {
            RpCollisionWorldForAllIntersections(world, &in, GroundProbeCallback, probe);
        }
    }
}

// Re-parents the mover's frame under the frame of the atomic it stands on,
// keeping where it stands; with none, a frame that has a parent is detached.
// True when it ends on a frame it rides.
bool RideOn(RwFrame* frame, RpAtomic* standing) {
    RwFrame* target = standing ? RpAtomicGetFrame(standing) : nullptr;
    // An atomic on the mover's own frame, or on a frame beneath it, cannot become its parent, as
    // the hierarchy would form a loop. Such a target is treated like none, and the frame is
    // detached.
    if (target && (target == frame || RwFrameIsInHierarchy(frame, target))) target = nullptr;
    if (!target) {
        if (RwFrameGetParent(frame)) FrameDetachKeepWorld(frame);
        return false;
    }
    if (RwFrameGetParent(frame) == target) return true;
    // The old parent must go first: the step below expects the frame's own matrix to be its world
    // matrix.
    if (RwFrameGetParent(frame)) FrameDetachKeepWorld(frame);
    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwFrameGetLTM(target));
    // Multiplying by the inverse of the target's matrix turns the world placement into one
    // relative to the target, so adding the child leaves the mover in place. With an unrotated
    // target at x 100 and the mover at x 130, the local x becomes 30.
    RwFrameTransform(frame, &inverse, rwCOMBINEPOSTCONCAT);
    RwFrameAddChild(target, frame);
    RwFrameUpdateObjects(frame);
    return true;
}

// Needs touchedAtomic, which EntityAtomic sets before it runs the geometry test. No atomic, no
// geometry or an index outside the triangle array gives kNoSurface.
std::uint32_t ModelTriangleSurface(const MoveContext& c, const RpCollisionTriangle* triangle) {
    const RpGeometry* g = c.touchedAtomic ? RpAtomicGetGeometry(c.touchedAtomic) : nullptr;
    if (!g || triangle->index < 0 || triangle->index >= g->numTriangles) return kNoSurface;
    return MaterialSurfaceValue(RpGeometryGetMaterial(g, g->triangles[triangle->index].matIndex));
}

// Takes the surface of a met triangle; false when the mover passes through it.
bool TakeSurface(MoveContext& c, std::uint32_t surface) {
    // Stored before the mask is tested, so a triangle the mover passes through leaves its index
    // here as well. The sweep reports this last value when its ground probe finds nothing.
    c.surfaceIndex = SurfaceIndexOf(surface);
    // Only the upper 16 bits take part: surface 0x00050003 against mask 0x00040000 shares a bit,
    // so the mover passes through. A mask without upper bits stops at each surface.
    return ((surface & 0xFFFF0000u) & c.collisionMask) == 0;
}

// A model triangle in world space.
struct WorldTriangle {
    RwV3d v[3];
    RwV3d normal;
    const RwV3d* p[3];
};

WorldTriangle ToWorld(const MoveContext& c, const RpCollisionTriangle* triangle) {
    WorldTriangle w{};
    for (int k = 0; k < 3; ++k) {
        RwV3dTransformPoint(&w.v[k], triangle->vertices[k], &c.touchedMatrix);
        w.p[k] = &w.v[k];
    }
    RwV3dTransformVector(&w.normal, &triangle->normal, &c.touchedMatrix);
    // A scaled matrix changes the normal's length, and the thresholds on its y hold for unit
    // normals.
    RwV3dNormalize(&w.normal, &w.normal);
    return w;
}

bool WithinNear(const ContactRecord* record, const RwV3d& centre, const RwV3d& point) {
    return EllipsoidDistance(point - centre, record->nearInverse) < 1.0f;
}

// The ellipsoid test of one triangle against the mover, with its push-out
// and the AI's wall slots. True on a contact.
bool EllipsoidContact(MoveContext& c, const RwV3d* const v[3], const RwV3d& normal, bool frameHeightFirst) {
    // Read before any push, because MoveMover below can change the frame's height and the riding
    // callbacks judge walls by the height they started from.
    const float frameYFirst = FramePosition(c.frame).y;
    // A mover with a blob shadow collects each triangle that reaches this test, touched or not.
    // That is why SweepEllipsoid turns off the skipping of far triangles for it.
    if (c.mover && c.mover->HasState(eEntityBlobShadow)) GetContactTriangles().Append(v, &normal);
    // The centre goes in and the closest point comes out in the same variable.
    RwV3d closest = Centre(c);
    ClosestPointOnTriangle(v, &normal, &closest);
    const RwV3d d = Centre(c) - closest;
    const float h = EllipsoidDistance(d, c.inverseSquaredRadii);
    const float ny = normal.y;
    // A step is a walkable face whose closest point lies more than stepHeight below the centre.
    // With stepHeight 40, a floor point 60 below is a step and one 30 below is ordinary ground.
    const bool step = d.y > c.stepHeight && ny > kWalkable;
    const bool contact = h < 1.0f;
    if (contact) {
        if (step && c.stepFlag) *c.stepFlag = 1;
        c.lastDistanceSquared = Length2(d);
        c.lastClosest = closest;
        c.lastEllipsoidDistance = h;
        c.anyContact = 1;
        if (d.y > 0.0f && ny > kWalkable)
            c.groundContact = 1;
        else if (!step)
            c.wallContact = 1;
        // A centre lying on the triangle has no way out along d.
        if (h > 0.0f) {
            // Scales d until it ends on the ellipsoid and moves by the difference. With radii 30,
            // 90, 30 and d = (15, 0, 0), h is 0.25, the factor is 2 and the offset is 15 in x,
            // leaving the centre 30 from the point.
            RwV3d offset = d * std::sqrt(1.0f / h) - d;
            // On a step only the lift is kept; the sideways part would push the mover back off the
            // edge it is climbing.
            if (step) offset.x = offset.z = 0.0f;
            MoveMover(c, offset);
        }
    }
    if (c.record && std::fabs(ny) < kWallNormalY && !step) {
        const float frameY = frameHeightFirst ? frameYFirst : FramePosition(c.frame).y;
        if (closest.y > frameY + kWallHeight) {
            // Type 2 may fill both the near and the far slot, type 1 the far slot alone. Near asks
            // for a point inside the widened ellipsoid, measured from the centre after the push,
            // and a triangle at least 50 tall.
            const int type = WithinNear(c.record, Centre(c), closest) && TriangleVerticalExtent(v) >= 50.0f ? 2 : 1;
            ClassifyWallContact(type, &Centre(c), c.record, &closest, v, &normal);
        }
    }
    return contact;
}

// Returns the triangle in each case, because a null return would end the walk of the sector's
// leaves in VisitLeaf.
RpCollisionTriangle* EllipsoidTriangle(RpWorldSector* sector, RpCollisionTriangle* triangle, void* context,
                                       bool riding) {
    auto& c = *static_cast<MoveContext*>(context);
    if (!TakeSurface(c, SectorTriangleSurface(sector, triangle->index))) return triangle;
    const RwV3d* const v[3] = {triangle->vertices[0], triangle->vertices[1], triangle->vertices[2]};
    EllipsoidContact(c, v, triangle->normal, riding);
    return triangle;
}

// Filters an atomic, runs its entity's geometry test against the mover and sends the events of a
// contact. With a mover, the other must be a different entity with the collision state and either
// a kind in the query mask or, on a riding move, the pair of ride states. It returns the atomic
// whatever happens, so a refused one does not end the query.
RpAtomic* EntityAtomic(RpIntersection* intersection, RpAtomic* atomic, void* context, bool riding) {
    auto& c = *static_cast<MoveContext*>(context);
    if (AtomicGetCollisionFlags(atomic) & kAtomicNoQueries) return atomic;
    GameEntity* other = AtomicGetOwnerEntity(atomic);
    GameEntity* mover = c.mover;
    if (mover) {
        if (!other || other == mover || !other->HasState(eEntityCollision)) return atomic;
        const bool kinds = (other->KindWord() & kClassBits & mover->m_queryMask) != 0;
        const bool rides = riding && other->HasState(kEntityRidable) && mover->HasState(kMoverRides);
        if (!kinds && !rides) return atomic;
    }
    RwFrame* frame = RpAtomicGetFrame(atomic);
    if (frame) {
        c.touchedMatrix = *RwFrameGetLTM(frame);
    } else {
        RwMatrixSetIdentity(&c.touchedMatrix);
    }
    if (!mover || !other) return atomic;
    // The touched fields and matrices must be in place before IntersectGeometry, because the model
    // triangle callbacks read them from the context.
    RwMatrixInvert(&c.touchedInverse, &c.touchedMatrix);
    c.touched = other;
    c.touchedAtomic = atomic;
    // Cleared for each atomic, so that the test after the call speaks of this one and not of an
    // earlier contact.
    c.entityContact = 0;
    other->IntersectGeometry(atomic, intersection, &c);
    // An entity can have several atomics. The first one touched sends the events and stamps the
    // entity; the others still push the mover but end here.
    if (!c.entityContact || other->m_queryStamp == c.queryId) return atomic;
    other->OnCollisionByEntity(mover);
    mover->OnEntityImpact(other);
    other->m_queryStamp = c.queryId;
    // The entity slots of the record are filled on moves that do not ride, and only by living
    // entities of the kinds in 0x30.
    if (riding || !c.record || (other->KindWord() & 0x30) == 0 || other->HasState(eEntityDead)) return atomic;
    const RwSphere& bound = *RpAtomicGetWorldBoundingSphere(atomic);
    float reach = mover->m_radius + other->m_radius;
    const EntityServices& s = GetEntityServices();
    if (AIData* controller = mover->GetAIController()) {
        if (s.aiContactRangeWord && s.aiContactRangeWord(controller) != 0) reach += 40.0f;
    }
    // Uses the centre as it stands after the pushes, against the sum of both radii. Radii of 40
    // and 50 give a reach of 90, or 130 when the mover's AI controller has a nonzero range word.
    if (std::sqrt(Length2(bound.center - Centre(c))) < reach) ClassifyEntityContact(other, &bound.center, &Centre(c), c.record);
    return atomic;
}

// A vertical segment against one triangle with the sweep's tolerances; the
// parameter along it when it meets.
bool VerticalHit(const RwV3d& top, const RwV3d& bottom, const WorldTriangle& w, float* t) {
    const RwV3d d = bottom - top;
    const RwV3d e1 = w.v[1] - w.v[0];
    const RwV3d e2 = w.v[2] - w.v[0];
    const RwV3d p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-8f) return false;
    const float inv = 1.0f / det;
    const RwV3d o = top - w.v[0];
    const float u = Dot(o, p) * inv;
    if (u < -1e-5f || u > 1.00001f) return false;
    const RwV3d q = Cross(o, e1);
    const float v = Dot(d, q) * inv;
    if (v < -1e-5f || u + v > 1.00001f) return false;
    const float along = Dot(e2, q) * inv;
    if (along < 0.0f || along > 1.0f) return false;
    *t = along;
    return true;
}

// Sets a new reference but keeps earlier answers in the probe, so a probe should be used again
// only while it has found nothing, or when the answers are meant to be merged.
void ProbeLine(GroundProbe* probe, float reference, const RwV3d& from, const RwV3d& to, bool belowOnly = false) {
    probe->reference = reference;
    ProbeWorld(probe, RwLine{from, to}, belowOnly);
}

}  // namespace

void SetMoveCollisionShortcuts(bool on) { g_shortcuts = on; }
bool MoveCollisionShortcuts() { return g_shortcuts; }

// Valid only for a sphere that is the first member of a MoveContext; the asserts at the top keep
// the cast correct for those.
MoveContext* MoveContextOfSphere(RpIntersection* sphere) { return reinterpret_cast<MoveContext*>(sphere); }

// Clears the hit marks but keeps the distances, so a later contact must still be nearer than the
// old one to fill a slot. ContactRecordReset also forgets the distances.
void ContactRecordClearHits(ContactRecord* record) {
    if (!record) return;
    for (WallContactSlot& s : record->walls) s.hit = 0;
    for (EntityContactSlot& s : record->entities) s.hit = 0;
}

void ContactRecordReset(ContactRecord* record) {
    if (!record) return;
    for (WallContactSlot& s : record->walls) {
        s.hit = 0;
        // Contacts are kept only when nearer than the stored distance, so a leftover one would
        // shut out those of the new move.
        s.distance = kContactEmptyDistance;
    }
    for (EntityContactSlot& s : record->entities) {
        s.hit = 0;
        s.distance = kContactEmptyDistance;
    }
}

// --- Gathering ---

void CollectSphereSectors(RpWorld* world, const RwSphere* sphere) {
    // Walks the sector tree with its own stack and queues the leaf sectors whose boxes the sphere
    // reaches.
    if (!world || !sphere || !world->rootSector) return;
    const RwV3d& c = sphere->center;
    const float r = sphere->radius;
    const RwV3d lo{c.x - r, c.y - r, c.z - r};
    const RwV3d hi{c.x + r, c.y + r, c.z + r};
    CollisionFifo& fifo = CurrentCollisionFifo();
    constexpr int kStack = 64;
    const RpSector* stack[kStack];
    int depth = 0;
    stack[depth++] = world->rootSector;
    while (depth > 0) {
        const RpSector* node = stack[--depth];
        if (!node) continue;
        if (node->type == rwSECTORATOMIC) {
            auto* sector = const_cast<RpWorldSector*>(reinterpret_cast<const RpWorldSector*>(node));
            const RwBBox& b = sector->boundingBox;
            // The gap between the centre and the box on one axis, squared, and 0 inside the box's
            // range. With centre x 120, box end 100 and radius 30 the gap gives 400, within the
            // 900 allowed if the other axes add little.
            auto axis = [](float v, float min, float max) {
                const float d = v < min ? min - v : v > max ? v - max : 0.0f;
                return d * d;
            };
            const float d2 = axis(c.x, b.inf.x, b.sup.x) + axis(c.y, b.inf.y, b.sup.y) + axis(c.z, b.inf.z, b.sup.z);
            if (d2 <= r * r) {
                // Readers pop the sector first and its world second, so the two must be pushed
                // together and in this order.
                fifo.Push(sector);
                fifo.Push(world);
            }
            continue;
        }
        const auto* plane = reinterpret_cast<const RpPlaneSector*>(node);
        // The node's type names the axis of its plane. The left and right values are separate
        // because the two halves may overlap, so a sphere can go down both sides.
        const float low = RpSectorAxisValue(&lo, plane->base.type);
        const float high = RpSectorAxisValue(&hi, plane->base.type);
        // The right side goes under the left, so the left is visited first.
        if (high > plane->rightValue && depth < kStack) stack[depth++] = plane->rightSubTree;
        if (low < plane->leftValue && depth < kStack) stack[depth++] = plane->leftSubTree;
    }
}

namespace {

// What VisitLeaf needs for one sector. With box set it fills the shadow list and leaves the
// intersection, callback and context unused, which is why the shadow gather may pass null for
// them.
struct LeafWalk {
    RpIntersection* intersection;
    RpWorldSector* sector;
    RpIntersectionCallBackWorldTriangle callback;
    MoveContext* context;
    bool box;  // the shadow gather: a box test for partial leaves
    RwBBox queryBox;
    const RwV3d* reach;  // the move's ellipsoid reach when far triangles may be passed over
};

bool VisitLeaf(const RpCollTree* tree, RwUInt32 first, RwUInt32 count, bool inside, void* data) {
    auto* walk = static_cast<LeafWalk*>(data);
    RpWorldSector* sector = walk->sector;
    for (RwUInt32 i = 0; i < count; ++i) {
        // The leaf gives positions in the tree's own order; the sector's triangles are reached
        // through this mapping.
        const int index = RpCollTreeTriangleIndex(tree, first + i);
        const RpTriangle& t = sector->triangles[index];
        RpCollisionTriangle tri{};
        tri.vertices[0] = &sector->vertices[t.vertIndex[0]];
        tri.vertices[1] = &sector->vertices[t.vertIndex[1]];
        tri.vertices[2] = &sector->vertices[t.vertIndex[2]];
        tri.point = *tri.vertices[0];
        tri.index = index;
        if (walk->box) {
            // A leaf wholly inside the box needs no test for its triangles.
            if (!inside && !RpCollisionBoxTriangleTest(&walk->queryBox, tri.vertices[0], tri.vertices[1], tri.vertices[2]))
                continue;
            tri.normal = RpCollisionTriangleNormal(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
            const RwV3d* const v[3] = {tri.vertices[0], tri.vertices[1], tri.vertices[2]};
            GetShadowTriangles().Append(v, &tri.normal);
            continue;
        }
        // The centre moves only on a contact, and a triangle passed over
        // here makes none.
        if (walk->reach && EllipsoidPlainlyApart(walk->intersection->t.sphere.center, *walk->reach, tri.vertices))
            continue;
        // Inside leaves skip the sphere test, which would have supplied the normal, so it is
        // computed here. A triangle in a corner of the box can therefore reach the callback
        // without touching the sphere; the callbacks measure the distance themselves.
        if (inside) {
            tri.normal = RpCollisionTriangleNormal(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
        } else {
            RwReal distance = 0.0f;
            if (!RpCollisionSphereTriangleTest(&walk->intersection->t.sphere, tri.vertices[0], tri.vertices[1],
                                               tri.vertices[2], &tri.normal, &distance))
                continue;
        }
        if (walk->callback(walk->intersection, sector, &tri, 0.0f, walk->context) == nullptr) return false;
    }
    return true;
}

// Must be asked before TreeMeeting, which uses the sector's tree without testing it for null.
bool SectorWalkable(const RpWorldSector* sector) {
    return sector->numTriangles > 0 && sector->vertices && sector->triangles &&
           RpCollisionWorldSectorGetCollTree(sector) != nullptr;
}

bool BoxesMeet(const RwBBox& a, const RwBBox& b) {
    return a.inf.x <= b.sup.x && b.inf.x <= a.sup.x && a.inf.y <= b.sup.y && b.inf.y <= a.sup.y &&
           a.inf.z <= b.sup.z && b.inf.z <= a.sup.z;
}

// RwBBox holds its upper corner first, hence the plus corner before the minus one.
RwBBox BoxAround(const RwV3d& c, float r) { return RwBBox{{c.x + r, c.y + r, c.z + r}, {c.x - r, c.y - r, c.z - r}}; }

// The walkable sector's collision tree when its root box meets box; null otherwise.
const RpCollTree* TreeMeeting(const RpWorldSector* sector, const RwBBox& box) {
    const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
    // The root box covers the sector's tree, so failing this one test spares the whole walk.
    return tree->numNodes > 0 && BoxesMeet(tree->nodes[0].box, box) ? tree : nullptr;
}

// Visits each sector and world pair of the collision fifo, putting it back
// so that a later pass reads it again; returns how many pairs there were.
template <typename Visit>
int ForEachGatheredSector(Visit visit) {
    CollisionFifo& fifo = CurrentCollisionFifo();
    // Counted before the loop, because putting each pair back keeps the fifo from running empty.
    // After a full round the pairs stand in their first order again.
    const int pairs = fifo.Count() >> 1;
    for (int p = 0; p < pairs; ++p) {
        auto* sector = static_cast<RpWorldSector*>(fifo.Pop());
        auto* world = static_cast<RpWorld*>(fifo.Pop());
        fifo.Push(sector);
        fifo.Push(world);
        visit(sector, world);
    }
    return pairs;
}

}  // namespace

void SphereQueryCollected(RpIntersection* intersection, RpIntersectionCallBackAtomic atomicCallback,
                          RpIntersectionCallBackWorldTriangle triangleCallback, MoveContext* context) {
    if (!intersection || !context) return;
    // Fixed before the atomics are tested. Their callbacks may push the centre, yet the triangle
    // pass still searches the box around the starting position.
    const RwBBox box = BoxAround(intersection->t.sphere.center, intersection->t.sphere.radius);
    // A query made by an atomic must not meet that atomic itself.
    const RpAtomic* excluded = intersection->type == rpINTERSECTATOMIC ? intersection->t.object : nullptr;
    // An atomic may be listed in several sectors; the shared stamp lets it through once per query.
    const RwUInt32 stamp = RpCollisionIncrementQueryCounter();
    // Pass 1: the collision atomics of the sectors.
    const int pairs = ForEachGatheredSector([&](RpWorldSector* sector, RpWorld* world) {
        context->world = world;
        if (!sector || !atomicCallback) return;
        ForEachUnstampedAtomic(sector, stamp, excluded, [&](RpAtomic* atomic) {
            const RwSphere& s = *RpAtomicGetWorldBoundingSphere(atomic);
            const RwV3d& centre = intersection->t.sphere.center;
            // Measured from the present centre, so a push by one atomic counts for the atomics
            // after it.
            const float d2 = Length2(s.center - centre);
            const float reach = intersection->t.sphere.radius + s.radius;
            if (d2 > reach * reach) return true;
            // The callback gets the distance as a fraction of the two radii together: 30 apart
            // with a reach of 60 gives 0.5.
            atomicCallback(intersection, sector, atomic, reach > 0.0f ? std::sqrt(d2 / (reach * reach)) : 0.0f, context);
            return true;
        });
    });
    // Pass 2: the triangles of the sectors.
    CollisionFifo& fifo = CurrentCollisionFifo();
    // This pass does not put the pairs back, so the fifo is used up afterwards. Other readers,
    // such as the shadow gather, have to run before the query.
    for (int p = 0; p < pairs; ++p) {
        auto* sector = static_cast<RpWorldSector*>(fifo.Pop());
        auto* world = static_cast<RpWorld*>(fifo.Pop());
        // Both halves of the pair are popped before a sector is skipped; otherwise the next round
        // would take a world for a sector.
        if (!sector || !triangleCallback || !SectorWalkable(sector)) continue;
        context->world = world;
        const RpCollTree* tree = TreeMeeting(sector, box);
        if (!tree) continue;
        // Null means that each triangle found goes to the callback, which moves with a contact
        // record or a blob shadow need.
        const RwV3d* reach = context->skipsFarTriangles ? &context->ellipsoidReach : nullptr;
        LeafWalk walk{intersection, sector, triangleCallback, context, false, box, reach};
        const auto leaf = [&](RwUInt32 first, RwUInt32 count, bool inside) {
            return VisitLeaf(tree, first, count, inside, &walk);
        };
        if (reach && tree->boxesHold) {
            // A subtree wholly beyond the reach: each of its triangles would
            // be passed over in turn, the centre staying where it is.
            const RwV3d& centre = intersection->t.sphere.center;
            RpCollTreeForEachBoxLeaf(tree, box, leaf, [&](const RwBBox& node) {
                return EllipsoidPlainlyApartFromBox(centre, *reach, node);
            });
        } else {
            // Trees without boxesHold are walked with a test that turns no subtree away; VisitLeaf
            // still passes over single triangles beyond the reach.
            RpCollTreeForEachBoxLeaf(tree, box, leaf, [](const RwBBox&) { return false; });
        }
    }
}

void GatherShadowTriangles(const RwSphere* sphere, MoveContext*) {
    if (!sphere) return;
    // The box has the sphere's size but hangs 100 lower, to take in the ground under the mover.
    // With centre y 90 and radius 45 it spans y -55 to 35. The sectors are still those gathered
    // around the sphere itself.
    const RwBBox box =
        BoxAround(RwV3d{sphere->center.x, sphere->center.y - 100.0f, sphere->center.z}, sphere->radius);
    ForEachGatheredSector([&](RpWorldSector* sector, RpWorld*) {
        if (!sector || !SectorWalkable(sector)) return;
        const RpCollTree* tree = TreeMeeting(sector, box);
        if (!tree) return;
        LeafWalk walk{nullptr, sector, nullptr, nullptr, true, box, nullptr};
        RpCollTreeForAllBoxLeaves(tree, &box, VisitLeaf, &walk);
    });
}

// --- Callbacks ---

RpAtomic* EntityAtomicCallback(RpIntersection* intersection, RpWorldSector*, RpAtomic* atomic, RwReal,
                               void* context) {
    return EntityAtomic(intersection, atomic, context, false);
}

// Riding also admits entities that can be ridden whatever their kind, and leaves the record's
// entity slots alone.
RpAtomic* EntityAtomicCallbackRiding(RpIntersection* intersection, RpWorldSector*, RpAtomic* atomic, RwReal,
                                     void* context) {
    return EntityAtomic(intersection, atomic, context, true);
}

RpCollisionTriangle* EllipsoidTriangleCallback(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle,
                                               RwReal, void* context) {
    return EllipsoidTriangle(sector, triangle, context, false);
}

// Differs from the plain callback in judging wall height by the frame's height before this
// triangle's push.
RpCollisionTriangle* EllipsoidTriangleCallbackRiding(RpIntersection*, RpWorldSector* sector,
                                                     RpCollisionTriangle* triangle, RwReal, void* context) {
    return EllipsoidTriangle(sector, triangle, context, true);
}

// Moves nothing itself: the triangles are queued for the collision job, whose results
// ApplyClosestPointPushOut uses after the query. Walls go into the contact record on the way.
RpCollisionTriangle* SweepTriangleCallback(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle,
                                           RwReal, void* context) {
    auto& c = *static_cast<MoveContext*>(context);
    if (!TakeSurface(c, SectorTriangleSurface(sector, triangle->index))) return triangle;
    const RwV3d* const v[3] = {triangle->vertices[0], triangle->vertices[1], triangle->vertices[2]};
    if (c.record) {
        RwV3d closest;
        if (!ClosestPointInTriangle(&closest, &Centre(c), v, &triangle->normal, c.sphere.t.sphere.radius))
            return triangle;
        const float d2 = Length2(Centre(c) - closest);
        // With a record the query sphere is at least 150, far wider than the mover, so only
        // triangles within 5 of its push-out radius are queued. For a radius of 40 that means a
        // squared distance below 2025. Walls beyond it are recorded all the same.
        const float reach = c.pushOutRadius + 5.0f;
        const bool queue = d2 > 0.0f && d2 < reach * reach;
        if (std::fabs(triangle->normal.y) < kWallNormalY && closest.y > FramePosition(c.frame).y + kWallHeight) {
            const int type = WithinNear(c.record, Centre(c), closest) && TriangleVerticalExtent(v) >= 50.0f ? 2 : 1;
            ClassifyWallContact(type, &Centre(c), c.record, &closest, v, &triangle->normal);
        }
        if (!queue) return triangle;
    }
    GetCollisionJob().Queue(v[0], v[1], v[2], &triangle->normal);
    return triangle;
}

RpCollisionTriangle* RecordContactTriangle(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle,
                                           RwReal, void* context) {
    auto& c = *static_cast<MoveContext*>(context);
    if (!TakeSurface(c, SectorTriangleSurface(sector, triangle->index))) return triangle;
    ContactTriangleList& list = GetContactTriangles();
    // A full list is resolved and emptied on the spot so that no triangle is dropped. The best
    // height survives between batches in heightOut.
    if (list.Full()) {
        ResolveContactTriangles(&c, &c.sphere.t.sphere, c.heightOut, c.resolveRadius);
        list.Reset();
    }
    const RwV3d* const v[3] = {triangle->vertices[0], triangle->vertices[1], triangle->vertices[2]};
    // Only the surface is noted, since a triangle of the world has no entity or atomic to ride on.
    if (list.Append(v, &triangle->normal)) list.sources[list.count - 1].surface = c.surfaceIndex;
    return triangle;
}

// Keeps the lowest hit above the reference and the highest at or below it. With reference 100,
// hits at 130, 160, 90 and 40 leave 130 above and 90 below, in whatever order they come. A hit
// exactly at the reference counts as below.
RpCollisionTriangle* GroundProbeCallback(RpIntersection* intersection, RpWorldSector* sector,
                                         RpCollisionTriangle* triangle, RwReal distance, void* data) {
    auto* probe = static_cast<GroundProbe*>(data);
    const RwLine& line = intersection->t.line;
    const float h = line.start.y + distance * (line.end.y - line.start.y);
    const int surface = SurfaceIndexOf(SectorTriangleSurface(sector, triangle->index));
    if (h > probe->reference) {
        if (h < probe->above) {
            probe->above = h;
            probe->aboveSurface = surface;
        }
        probe->foundAbove = true;
    } else {
        if (h > probe->below) {
            probe->below = h;
            probe->belowSurface = surface;
        }
        probe->foundBelow = true;
    }
    return triangle;
}

RpCollisionTriangle* ModelTriangleCallback(RpIntersection*, RpCollisionTriangle* triangle, RwReal, void* context) {
    auto& c = *static_cast<MoveContext*>(context);
    if (!TakeSurface(c, ModelTriangleSurface(c, triangle))) return triangle;
    const WorldTriangle w = ToWorld(c, triangle);
    // The player's move only lists the triangle, together with its entity and atomic so that the
    // resolver can tell what is stood on. It counts as an entity contact at once, before any push
    // is worked out.
    if (c.recording) {
        ContactTriangleList& list = GetContactTriangles();
        if (list.Full()) {
            ResolveContactTriangles(&c, &c.sphere.t.sphere, c.heightOut, c.resolveRadius);
            list.Reset();
        }
        if (list.Append(w.p, &w.normal))
            list.sources[list.count - 1] = ContactTriangleList::Source{c.touched, c.touchedAtomic, c.surfaceIndex};
        c.entityContact = 1;
        return triangle;
    }
    const int groundBefore = c.groundContact;
    // Cleared so that a ground contact after the test can only come from this triangle. Without
    // that, touching an entity's side while standing on the world would make it the thing stood
    // on. The earlier value is merged back below.
    c.groundContact = 0;
    if (EllipsoidContact(c, w.p, w.normal, false)) {
        c.entityContact = 1;
        if (c.groundContact) {
            c.standingOn = c.touched;
            c.standingOnAtomic = c.touchedAtomic;
        }
    }
    c.groundContact |= groundBefore;
    return triangle;
}

RpCollisionTriangle* ModelSweepTriangleCallback(RpIntersection*, RpCollisionTriangle* triangle, RwReal,
                                                void* context) {
    auto& c = *static_cast<MoveContext*>(context);
    if (!TakeSurface(c, ModelTriangleSurface(c, triangle))) return triangle;
    const WorldTriangle w = ToWorld(c, triangle);
    const float ny = w.normal.y;
    // 0.7071 is the cosine of 45 degrees, so this branch takes faces no steeper than that. They
    // lift or lower the mover and never push it sideways, even when the vertical test misses.
    if (ny > 0.7071f) {
        // Something to stand on: the centre goes onto it when it lies
        // between 75 above and 25 below.
        const RwV3d top = Centre(c) + RwV3d{0.0f, 75.0f, 0.0f};
        const RwV3d bottom = Centre(c) - RwV3d{0.0f, 25.0f, 0.0f};
        float t = 0.0f;
        if (VerticalHit(top, bottom, w, &t)) {
            // With centre y 100 the segment runs from 175 to 75. A floor at 90 is met at t 0.85,
            // which gives y 90 and a move of -10.
            const float y = top.y + (bottom.y - top.y) * t;
            MoveMover(c, RwV3d{0.0f, y - Centre(c).y, 0.0f});
            if (c.stepFlag) *c.stepFlag = 1;
            c.standingOn = c.touched;
            c.standingOnAtomic = c.touchedAtomic;
            c.entityContact = 1;
            c.anyContact = 1;
        }
        return triangle;
    }
    RwV3d closest = Centre(c);
    ClosestPointOnTriangle(w.p, &w.normal, &closest);
    const RwV3d d = Centre(c) - closest;
    const float d2 = Length2(d);
    const float r = c.pushOutRadius;
    // A centre lying exactly on the face has no direction to be pushed in, and the division by its
    // length would fail.
    if (d2 > 0.0f && d2 < r * r) {
        const float len = std::sqrt(d2);
        // Lengthens d to the push-out radius: at distance 30 with radius 40 the mover goes 10
        // along d.
        MoveMover(c, d * ((r - len) / len));
        c.entityContact = 1;
        c.anyContact = 1;
    }
    if (c.record && std::fabs(ny) < kWallNormalY && ny > -0.42f && closest.y > FramePosition(c.frame).y + kWallHeight) {
        // Entities with a bit of 0x40080 in their kind word fill the far slots, others the near
        // slots.
        const bool big = c.touched && (c.touched->KindWord() & 0x40080) != 0;
        ClassifyWallContact(big ? 1 : 0, &Centre(c), c.record, &closest, w.p, &w.normal);
    }
    return triangle;
}

// --- Contacts ---

float ClassifyWallContact(int type, const RwV3d* centre, ContactRecord* record, const RwV3d* closest,
                          const RwV3d* const vertices[3], const RwV3d* normal) {
    // Triangles both narrower than 40 and lower than 400 are passed over, and the constant 400
    // comes back instead of a measured value.
    if (TriangleHorizontalExtent(vertices) < 40.0f && TriangleVerticalExtent(vertices) < 400.0f) return 400.0f;
    const RwV3d toWall = *closest - *centre;
    // The squared distance. It is what the slots store and compare, and what the function returns.
    const float h = Length2(toWall);
    if (!record) return h;
    const RwV3d dir = Level(toWall);
    const float f = Dot(record->forward, dir);
    const float g = Dot(record->right, dir);
    int direction = -1;
    // f and g are cosines against the mover's forward and right. Front and back take about 49
    // degrees to either side; the sides need g of at least 0.5 as well. A direction with f 0.6 and
    // g 0.8 is right, while f -0.3 lies in a gap between side and back and is not recorded.
    if (f >= 0.65f) {
        direction = eContactFront;
    } else if (f > -0.1f && f < 0.65f) {
        if (g >= 0.5f) direction = eContactRight;
        else if (g <= -0.5f) direction = eContactLeft;
    } else if (f <= -0.65f) {
        direction = eContactBack;
    }
    if (direction < 0) return h;
    // Indexed by the direction constants, so this order (front, left, right, back) has to match
    // their values.
    const RwV3d axes[4] = {record->forward, record->right * -1.0f, record->right, record->forward * -1.0f};
    // The wall must face the mover, its normal pointing back against the direction by more than 60
    // degrees' cosine. The negated form also turns away values that are not numbers.
    if (!(Dot(axes[direction], *normal) < -0.5f)) return h;
    WallContactSlot& nearSlot = record->walls[direction];
    WallContactSlot& farSlot = record->walls[kWallSlotsFar + direction];
    auto fill = [&](WallContactSlot& s) {
        s.hit = 1;
        s.distance = h;
        s.centre = *centre;
        s.normal = *normal;
        s.closest = *closest;
        // Copied by value, because the pointers may lead to a world space triangle that lives only
        // as long as the callback.
        for (int k = 0; k < 3; ++k) s.vertices[k] = *vertices[k];
    };
    switch (type) {
        case 0:
            if (h < nearSlot.distance) fill(nearSlot);
            break;
        case 1:
            if (h < farSlot.distance) fill(farSlot);
            break;
        default:
            // The two slots are judged separately. A nearer type 1 wall may already hold the far
            // slot while the near slot is empty, and this wall must still be able to take the near
            // one.
            if (h < farSlot.distance) {
                const bool nearToo = h < nearSlot.distance;
                fill(farSlot);
                if (nearToo) fill(nearSlot);
            } else if (h < nearSlot.distance) {
                fill(nearSlot);
            }
            break;
    }
    return h;
}

// Sorts an entity into front, left, right or back by the same angles as the walls, but without
// asking for a facing normal. The nearest entity in each direction wins, and one in the gap behind
// the sides is dropped.
void ClassifyEntityContact(GameEntity* other, const RwV3d* atomicCentre, const RwV3d* queryCentre,
                           ContactRecord* record) {
    if (!record) return;
    const RwV3d toOther = *atomicCentre - *queryCentre;
    const float h = Length2(toOther);
    const RwV3d dir = Level(toOther);
    const float f = Dot(record->forward, dir);
    int direction = -1;
    if (f >= 0.65f) {
        direction = eContactFront;
    } else if (f > -0.1f && f < 0.65f) {
        const float g = Dot(record->right, dir);
        if (g >= 0.5f) direction = eContactRight;
        else if (g <= -0.5f) direction = eContactLeft;
    } else if (f <= -0.65f) {
        direction = eContactBack;
    }
    if (direction < 0) return;
    EntityContactSlot& s = record->entities[direction];
    if (!(h < s.distance)) return;
    s.hit = 1;
    s.distance = h;
    s.atomicCentre = *atomicCentre;
    s.queryCentre = *queryCentre;
    // The handle is kept in place of the pointer, with 0 for no entity.
    s.other = other ? other->GetHandle() : 0;
}

// Works on the job's finished results, so the job must be flushed first. The context may be null,
// in which case only the centre is moved. The context's own centre is not touched; the caller sets
// it from the result.
void ApplyClosestPointPushOut(MoveContext* context, RwV3d* centre, float radius) {
    const CollisionJob& job = GetCollisionJob();
    RwV3d total{0.0f, 0.0f, 0.0f};
    bool pushed = false;
    for (int i = 0; i < job.ResultCount(); ++i) {
        const CollisionBatchResult& r = job.Result(i);
        const RwV3d p{r.closest[0], r.closest[1], r.closest[2]};
        const RwV3d n{r.normal[0], r.normal[1], r.normal[2]};
        // Measured from the centre as already pushed by the earlier results, so two triangles of
        // the same wall do not push twice for one overlap.
        const RwV3d d = *centre - p;
        const float d2 = Length2(d);
        // Results where the centre is behind the face, exactly on the point or already clear of
        // the radius give no push.
        if (Dot(n, d) < 0.0f || !(d2 > 0.0f && d2 < radius * radius)) continue;
        const float len = std::sqrt(d2);
        const RwV3d push = d * ((radius - len) / len);
        *centre = *centre + push;
        total = total + push;
        pushed = true;
        if (context) {
            context->anyContact = 1;
            if (n.y <= kWalkable) context->wallContact = 1;
        }
    }
    if (pushed && context && context->frame) {
        // The frame is moved once by the sum of the pushes, not once for each triangle.
        RwFrameTranslate(context->frame, &total, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(context->frame);
    }
}

// Treats the mover as two balls on a vertical line. Each listed triangle is tried first as a step
// to stand on, then as something that pushes the upper and the lower ball out. Later triangles see
// the mover as already pushed, so their order can matter.
void ResolveContactTriangles(MoveContext* context, const RwSphere* sphere, float* heightOut, float radius) {
    ContactTriangleList& list = GetContactTriangles();
    if (!context || !sphere || list.count == 0) return;
    MoveContext& c = *context;
    GameEntity* entity = c.mover;
    RwV3d centre = sphere->center;
    // Undoes the sizing in MovePlayerEllipsoid. With ball radius 30 and half height 90 the sphere
    // is 105, so a is 105 - 30 - 15 = 60: without a bias the balls sit 60 above and below the
    // centre, and the lower one rests at the base height.
    const float a = sphere->radius - radius - 15.0f;
    float lower = centre.y - a + c.heightBias;
    // A large height bias could lift the lower ball past the upper one, so the upper is kept at
    // least 1 above it.
    float upper = std::max(centre.y + a, lower + 1.0f);
    // Starts from the height found so far, so a second batch after a full list can raise it but
    // not lower it.
    float best = heightOut ? *heightOut : kNoStepHeight;
    RwV3d total{0.0f, 0.0f, 0.0f};
    bool pushed = false;
    float* vy = entity ? &entity->m_move.m_velocity.y : nullptr;
    const EntityServices& s = GetEntityServices();
    for (int i = 0; i < list.count; ++i) {
        const RwV3d* const v[3] = {&list.vertices[i][0], &list.vertices[i][1], &list.vertices[i][2]};
        const RwV3d& n = list.normals[i];
        RwV3d step{centre.x, best, centre.z};
        const RwV3d foot{centre.x, lower, centre.z};
        // Only a step higher than the best so far counts, and the thing stood on and its surface
        // change with it, so all of them describe the same triangle.
        if (ProbeStepHeight(&foot, v, &n, &step, radius + 15.0f) && step.y > best) {
            best = step.y;
            c.anyContact = c.groundContact = 1;
            if (heightOut) *heightOut = best;
            c.standingOn = list.sources[i].entity;
            c.standingOnAtomic = list.sources[i].atomic;
            c.groundSurface = list.sources[i].surface;
        }
        for (int probe = 0; probe < 2; ++probe) {
            const bool isUpper = probe == 0;
            const RwV3d p{centre.x, isUpper ? upper : lower, centre.z};
            RwV3d closest;
            if (!ClosestPointInTriangle(&closest, &p, v, &n, radius)) continue;
            const RwV3d d = p - closest;
            const float d2 = Length2(d);
            if (!(d2 > 0.0f && d2 < radius * radius)) continue;
            const float len = std::sqrt(d2);
            const RwV3d push = d * ((radius - len) / len);
            // The centre and both balls shift together, so the mover stays upright and keeps its
            // height.
            centre = centre + push;
            upper += push.y;
            lower += push.y;
            total = total + push;
            pushed = true;
            c.wallContact = 1;
            c.anyContact = 1;
            // A push up of more than 1 during a fall is a landing: the speed is cut to a slight
            // fall of 0.01 instead of building up further.
            const bool fallingUp = push.y > 1.0f && vy && *vy < 0.0f;
            if (fallingUp) {
                *vy = -0.01f;
                if (!isUpper) break;  // landed: this triangle is done
            } else if (push.y < 0.0f && upper < closest.y && n.y < -0.352f) {
                // A push down from a face overhead caps the upward speed at 0.01, so a jump ends
                // at the ceiling. An entity on the ground also has the depth of the push reported
                // as a positive number.
                if (vy) *vy = std::min(*vy, 0.01f);
                if (entity && entity->HasState(eEntityOnGround) && s.playerHeadRoom) s.playerHeadRoom(entity, -push.y);
            }
        }
    }
    if (pushed && c.frame) {
        RwFrameTranslate(c.frame, &total, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(c.frame);
    }
}

namespace {

// The ellipsoid moves' common sweep: the contact record made ready, the
// sectors and the shadow triangles gathered, the query run with the move's
// callbacks, and its contact and ground answers and the record's final centre
// handed out.
void SweepEllipsoid(MoveContext& c, GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                    const RwV3d& radii, float stepHeight, ContactRecord* contactRecord, float queryRadius,
                    RpIntersectionCallBackAtomic atomicCallback, RpIntersectionCallBackWorldTriangle triangleCallback,
                    int* contact, int* ground) {
    // The wider search lets walls in the skin around the mover reach the callbacks, though they
    // lie outside its real radii.
    if (contactRecord) {
        PrepareRecord(contactRecord, radii, frame, false);
        queryRadius += kNearSkin;
    }
    PrepareContext(c, entity, frame, centreOffset, stepFlag, radii, stepHeight, contactRecord, queryRadius);
    // Passing over distant triangles changes nothing for a plain move, as they make no contact. A
    // contact record and a blob shadow both use triangles that are not touched, so either one
    // turns this off.
    c.skipsFarTriangles = g_shortcuts && !contactRecord && !(entity && entity->HasState(eEntityBlobShadow));
    c.ellipsoidReach = EllipsoidReach(radii);
    GatherSectors(c.sphere.t.sphere);
    // Must come before the query, which empties the fifo.
    if (CentreInView(Centre(c))) GatherShadowTriangles(&c.sphere.t.sphere, &c);
    SphereQueryCollected(&c.sphere, atomicCallback, triangleCallback, &c);
    if (contact) *contact = c.anyContact;
    if (ground) *ground = c.groundContact;
    if (contactRecord) contactRecord->finalCentre = Centre(c);
}

}  // namespace

// --- The moves ---

void MoveEllipsoid(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag, const RwV3d* radii,
                   float* groundHeight, int* groundFound, int* contact, float stepHeight, int* ground, int* wall,
                   ContactRecord* contactRecord) {
    // Returns before writing any answer, so on this path the caller's variables keep their old
    // values.
    if (!frame || !centreOffset || !radii) return;
    ++GetCollisionStats().moves;
    ResetLists();
    if (contact) *contact = 0;
    float queryRadius = std::max({radii->x, radii->y, radii->z});
    MoveContext c;
    SweepEllipsoid(c, entity, frame, centreOffset, stepFlag, *radii, stepHeight, contactRecord, queryRadius,
                   EntityAtomicCallback, EllipsoidTriangleCallback, contact, ground);
    if (wall) *wall = c.wallContact;
    GroundProbe probe;
    // Runs after the pushes, so the ground is looked for under the place where the mover ended.
    // Without the world bit the probe stays empty and no ground is reported.
    if (entity && (entity->m_queryMask & kQueryWorld)) {
        const RwV3d& centre = Centre(c);
        // Only the highest ground below the frame is read.
        ProbeLine(&probe, FramePosition(frame).y, RwV3d{centre.x, centre.y + 500000.0f, centre.z},
                  RwV3d{centre.x, centre.y - 500000.0f, centre.z}, true);
    }
    if (groundFound) *groundFound = probe.foundBelow ? 1 : 0;
    // Turns the ground's height into the frame height at which the ellipsoid rests on it. With
    // ground at 0, vertical radius 90 and centre offset 80 the frame belongs at 10, putting the
    // centre at 90.
    if (groundHeight) *groundHeight = probe.foundBelow ? probe.below + (radii->y - centreOffset->y) : 1e37f;
    if (entity) entity->m_collisionCentre = Centre(c);
    // Has the last word: when the variant's function answers, its height replaces that of the
    // probe.
    if (const auto follow = GetEntityVariants().followGround) {
        RwFrame* groundFrame = c.standingOnAtomic ? RpAtomicGetFrame(c.standingOnAtomic) : nullptr;
        float height = 0.0f;
        if (follow(frame, groundFrame, &height)) {
            if (groundHeight) *groundHeight = height;
            if (groundFound) *groundFound = 1;
        }
    }
}

void MoveEllipsoidRiding(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                         const RwV3d* radii, float* groundHeight, int* groundFound, int* contact, float stepHeight,
                         int* ground, ContactRecord* contactRecord) {
    if (!frame || !centreOffset || !radii) return;
    ++GetCollisionStats().moves;
    ResetLists();
    if (contact) *contact = 0;
    if (groundHeight) *groundHeight = 1e37f;
    if (groundFound) *groundFound = 0;
    // At least 150, whatever the mover's size, so that things to ride are found a little way off.
    float queryRadius = std::max({radii->x, radii->y, radii->z, kRecordQueryRadius});
    MoveContext c;
    SweepEllipsoid(c, entity, frame, centreOffset, stepFlag, *radii, stepHeight, contactRecord, queryRadius,
                   EntityAtomicCallbackRiding, EllipsoidTriangleCallbackRiding, contact, ground);
    // Standing on what it already rides keeps the rider where it is.
    const bool rides = RideOn(frame, c.standingOnAtomic);
    // The height given back is the frame's own, since this move makes no ground probe. stepFlag is
    // only ever set here and not cleared, so a 1 left from an earlier move would count as ground
    // found.
    if (rides || (stepFlag && *stepFlag)) {
        if (groundHeight) *groundHeight = FramePosition(frame).y;
        if (groundFound) *groundFound = 1;
    }
}

void SweepEntityAgainstWorld(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                             const RwV3d* radii, float* groundHeight, int* groundFound, int* contact,
                             float stepHeight, int* ground, int* wall, ContactRecord* contactRecord, int settle) {
    if (!frame || !centreOffset || !radii) return;
    ++GetCollisionStats().sweeps;
    ResetLists();
    if (contact) *contact = 0;
    // The sweep treats the mover as a ball of the x radius; the other radii matter for the record
    // and its wider search.
    float queryRadius = radii->x;
    if (contactRecord) {
        PrepareRecord(contactRecord, *radii, frame, true);
        queryRadius = std::max(std::max({radii->x, radii->y, radii->z}) + kNearSkin, kRecordQueryRadius);
    }
    MoveContext c;
    PrepareContext(c, entity, frame, centreOffset, stepFlag, *radii, stepHeight, contactRecord, queryRadius);
    // Kept apart from the query radius, which a record widens to 150 or more. The pushes must go
    // by the mover's real size.
    c.pushOutRadius = radii->x;
    GatherSectors(c.sphere.t.sphere);
    if (CentreInView(Centre(c))) {
        GatherShadowTriangles(&c.sphere.t.sphere, &c);
        if (contactRecord) SetRadius(c, std::max(c.sphere.t.sphere.radius, kRecordQueryRadius));
    }
    CollisionJob& job = GetCollisionJob();
    // Must come before the query, whose triangle callback queues into the job.
    job.Begin(c.jobSphere, CollisionJob::kBatchItems);
    SphereQueryCollected(&c.sphere, EntityAtomicCallback, SweepTriangleCallback, &c);
    // The results are read right below, so whatever is still queued has to be worked off first.
    job.Flush();
    RwV3d centre = Centre(c);
    ApplyClosestPointPushOut(&c, &centre, c.pushOutRadius);
    // The push-out moved the frame and the local centre; this brings the context back in line with
    // them.
    SetCentre(c, centre);

    // Ground snap.
    GroundProbe probe;
    bool found = false;
    if (entity && (entity->m_queryMask & kQueryWorld)) {
        const RwV3d at = FramePosition(frame);
        ProbeLine(&probe, centre.y, centre, RwV3d{centre.x, centre.y - 50000.0f, centre.z});
        for (float dx : {8.0f, -8.0f}) {
            if (probe.foundAbove || probe.foundBelow) break;
            const RwV3d from{at.x + dx, centre.y, at.z + 8.0f};
            ProbeLine(&probe, centre.y, from, RwV3d{from.x, at.y - 25.0f, from.z});
        }
        found = probe.foundAbove || probe.foundBelow;
    }
    // Without a ground hit the entity keeps the surface of the last triangle looked at during the
    // query.
    int surface = c.surfaceIndex;
    if (groundFound) *groundFound = 0;
    if (found) {
        const float value = probe.foundAbove ? probe.above : probe.below;
        surface = probe.foundAbove ? probe.aboveSurface : probe.belowSurface;
        if (groundHeight) *groundHeight = value;
        const float frameY = FramePosition(frame).y;
        // Ground above the frame or at most 30 below it is snapped to. With the frame at 100,
        // ground at 75 moves it down by 25, while ground at 60 is only reported and the frame
        // stays.
        if (value >= frameY - 30.0f) {
            if (groundFound) *groundFound = 1;
            if (stepFlag) *stepFlag = 1;
            c.anyContact = 1;
            c.groundContact = 1;
            // Runs last among the moves, and reads the centre again, so the final centre stored in
            // the record and the entity includes the snap.
            MoveMover(c, RwV3d{0.0f, value - frameY, 0.0f});
        } else if (groundFound) {
            *groundFound = probe.foundBelow || (settle == 0 && probe.foundAbove) ? 1 : 0;
        }
    }
    if (contact) *contact = c.anyContact;
    if (ground) *ground = c.groundContact;
    if (wall) *wall = c.wallContact;
    if (contactRecord) contactRecord->finalCentre = Centre(c);
    if (entity) {
        entity->m_collisionCentre = Centre(c);
        entity->m_surfaceIndex = surface;
    }
}

void MovePlayerEllipsoid(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, const RwV3d* radii,
                         float baseHeight, float extraHeight, float heightBias, float* groundHeight, int* groundFlag,
                         int* contactFlag, int* standingFlag, int* doneFlag) {
    // Set before the arguments are tested, so it is 1 even when the move is refused.
    if (doneFlag) *doneFlag = 1;
    if (!frame || !centreOffset || !radii) return;
    ++GetCollisionStats().playerMoves;
    ResetLists();
    float height = kNoStepHeight;
    // The straight part between the two balls, at least 1 so that they do not fall together. With
    // x radius 30 and a y radius plus extra height of 150 it is 120, and the half height becomes
    // (60 + 120) / 2 = 90.
    const float straight = std::max(radii->y + extraHeight - radii->x, 1.0f);
    const float half = (2.0f * radii->x + straight) * 0.5f;
    MoveContext c;
    // ResolveContactTriangles takes these 15 off again; the two must change together.
    PrepareContext(c, entity, frame, centreOffset, nullptr, *radii, 0.0f, nullptr, half + 15.0f);
    RwV3d centre = Centre(c);
    // The height comes from the caller's base and not from the frame, so that the body reaches up
    // from the feet. x and z stay those of the frame and its offset.
    centre.y = baseHeight + half;
    SetCentre(c, centre);
    // Makes the model callback list its triangles like those of the world, so both are resolved
    // together. The three values after it are read when the list fills up in the middle of the
    // query and must be set before it.
    c.recording = 1;
    c.heightOut = &height;
    c.heightBias = heightBias;
    c.resolveRadius = radii->x;
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &c.sphere, EntityAtomicCallback, &c);
    }
    if (entity && (entity->m_queryMask & kQueryWorld)) {
        for (int slot = 0; slot < kSectionSlots; ++slot) {
            if (RpWorld* world = SlotCollisionWorld(slot)) {
                c.world = world;
                RpCollisionWorldForAllIntersections(world, &c.sphere, RecordContactTriangle, &c);
            }
        }
    }
    // Resolves what was listed since the last time the list was full.
    ResolveContactTriangles(&c, &c.sphere.t.sphere, &height, radii->x);
    // After the resolver, which both settles what is stood on and moves the frame; the placement
    // relative to the new parent has to include that push.
    const bool standing = RideOn(frame, c.standingOnAtomic);
    // The ground is where the feet rest, on an entity as on the world: the
    // player's frame stands at his eye, far above it.
    if (groundHeight) *groundHeight = height;
    if (groundFlag) *groundFlag = c.groundContact;
    if (contactFlag) *contactFlag = c.anyContact;
    if (standingFlag) *standingFlag = standing ? 1 : 0;
    // The surface of the highest step, not that of the last triangle met.
    if (entity) entity->m_surfaceIndex = c.groundSurface;
}

// Only counts the call; entities meet each other inside the moves, through EntityAtomic.
void EntityAgainstEntityPass(GameEntity*) { ++GetCollisionStats().entityPasses; }
