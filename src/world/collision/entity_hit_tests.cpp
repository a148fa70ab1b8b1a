// The hit tests of GameEntity: its ellipsoid and collision-model tests, the
// line test over the section worlds, the shot reach test, the target point
// and the notices to attackers.

#include "world/collision/entity_hit_tests.h"

#include "framework/atomic_flag_plugin.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/entity_list.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/shot_record.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"

#include <cmath>
#include <initializer_list>

using namespace rwmath;

namespace {

constexpr float kNoRayHit = 10000.0f;
constexpr std::uint8_t kAtomicNoQueries = 0x8;

// State shared by the atomic callbacks of one LineTest. An entity needs every bit of requiredMask
// and at least one of acceptedMask: with required 3 and accepted 4, kind 7 passes and kind 3 does
// not.
struct LineTestContext {
    GameEntity* tester;
    GameEntity* other;
    float bestT;
    std::uint32_t acceptedMask;
    std::uint32_t requiredMask;
    int queryId;
    int result;
};

struct NearestTriangle {
    float t;
    RwV3d* normal;
};

RpCollisionTriangle* NearestTriangleCallback(RpIntersection*, RpCollisionTriangle* triangle, RwReal distance,
                                             void* data) {
    auto* nearest = static_cast<NearestTriangle*>(data);
    if (distance < nearest->t) {
        nearest->t = distance;
        if (nearest->normal) *nearest->normal = triangle->normal;
    }
    return triangle;
}

// a sits in vehicle b.
bool IsVehicleOf(GameEntity* a, GameEntity* b) { return a->GetVehicle() == b && b->AsVehicleEntity() != nullptr; }

// Returns the atomic on each path because RenderWare ends the walk on null; a hit is reported
// through result and bestT instead. An atomic without an owner skips the entity filters and counts
// at the distance passed in.
RpAtomic* LineTestAtomicCallback(RpIntersection* in, RpWorldSector*, RpAtomic* atomic, RwReal distance, void* data) {
    auto* c = static_cast<LineTestContext*>(data);
    if (distance > c->bestT || (AtomicGetCollisionFlags(atomic) & kAtomicNoQueries)) return atomic;
    GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if ((owner && owner == c->tester) || !IsAtomicFlagSet(atomic)) return atomic;
    float t = distance;
    if (owner) {
        if (owner == c->other || !owner->HasState(eEntityCollision)) return atomic;
        const std::uint32_t kind = owner->KindWord();
        if ((kind & c->requiredMask) != c->requiredMask || (kind & c->acceptedMask) == 0 ||
            owner->m_queryStamp == c->queryId)
            return atomic;
        // Leaves out entities joined to the other one, as its vehicle, its occupant or an attached
        // prop, so they do not count as hits in front of it.
        if (GameEntity* other = c->other) {
            if (IsVehicleOf(owner, other) || IsVehicleOf(other, owner) || owner->GetAttachedProp(0) == other ||
                other->GetAttachedProp(0) == owner)
                return atomic;
        }
        // Stamped before the test, so an entity with several atomics is tested once per query id,
        // hit or miss.
        owner->m_queryStamp = c->queryId;
        bool hit = true;
        // Mode 2 uses the collision clump, 0 the ellipsoid, 1 the hit boxes, and other values the
        // triangles of this atomic.
        switch (owner->m_hitTestMode) {
            case 2: hit = owner->IntersectRay(3, in, &t, nullptr) != 0; break;
            case 0: hit = owner->TraceRay(1, &in->t.line, &t, 1.0f) != 0; break;
            case 1: hit = owner->TestHitBoxes(1, &in->t.line, &t, nullptr) != -1; break;
            default: {
                NearestTriangle nearest{t, nullptr};
                RpAtomicForAllIntersections(atomic, in, NearestTriangleCallback, &nearest);
                t = nearest.t;
                break;
            }
        }
        if (!hit || t < 0.0f) return atomic;
    }
    // bestT starts at 1, the segment's end, and the comparison is strict, so a hit exactly at the
    // end does not count.
    if (t < c->bestT) {
        c->bestT = t;
        c->result = 1;
    }
    return atomic;
}

struct LastSphere {
    RpAtomic* atomic = nullptr;
};

RpAtomic* LastAtomicSphereCallback(RpAtomic* atomic, void* data) {
    static_cast<LastSphere*>(data)->atomic = atomic;
    return atomic;
}

// The move collision's model callback over every atomic of the collision
// clump, with the context pointed at that atomic.
RpAtomic* IntersectSphereAtomicCallback(RpAtomic* atomic, void* data) {
    auto* c = static_cast<MoveContext*>(data);
    if (!RpAtomicGetGeometry(atomic)) return atomic;
    c->touchedAtomic = atomic;
    // The matrices must match this atomic before its triangles are walked, as the callback
    // receives them through c. Without a frame, model space is taken as world space.
    if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
        c->touchedMatrix = *RwFrameGetLTM(frame);
    } else {
        RwMatrixSetIdentity(&c->touchedMatrix);
    }
    RwMatrixInvert(&c->touchedInverse, &c->touchedMatrix);
    RpAtomicForAllIntersections(atomic, &c->sphere, ModelTriangleCallback, c);
    return atomic;
}

struct ClumpLine {
    RpIntersection* intersection;
    NearestTriangle nearest;
};

RpAtomic* IntersectLineAtomicCallback(RpAtomic* atomic, void* data) {
    auto* c = static_cast<ClumpLine*>(data);
    if (RpAtomicGetGeometry(atomic)) RpAtomicForAllIntersections(atomic, c->intersection, NearestTriangleCallback, &c->nearest);
    return atomic;
}

void PostNotice(GameEntity* to, const char* name) {
    const EntityServices& s = GetEntityServices();
    if (!s.postMessage) return;
    const std::uint32_t zero = 0;
    s.postMessage(name, to->GetAIObject(), &zero, 1);
}

bool Targets(GameEntity* attacker, GameEntity* target) {
    const EntityServices& s = GetEntityServices();
    AIData* controller = attacker->GetAIController();
    if (!controller || !s.aiTargetHandle) return false;
    return EntityFromHandleValue(s.aiTargetHandle(controller)) == target;
}

}  // namespace

// Tests the segment against the entity's upright ellipsoid. The weights are inverse squared radii,
// so a surface point has a weighted squared distance of 1: with radius 50 the weight is 0.0004,
// and 50 units sideways gives 2500 * 0.0004 = 1.
int GameEntity::TraceRay(int, const RwLine* segment, float* t, float scale) {
    const RwV3d* p = GetPosition();
    if (!p || !segment) return 0;
    const float rx = m_radius * scale;
    const float ry = m_halfHeight * scale;
    if (!(rx > 0.0f) || !(ry > 0.0f)) return 0;  // no volume to meet
    const RwV3d centre = *p + m_centreOffset;
    const RwV3d weights{1.0f / (rx * rx), 1.0f / (ry * ry), 1.0f / (rx * rx)};
    return SegmentIntersect(&centre, &weights, segment, t) ? 1 : 0;
}

// Mode 3 tests a line and other modes a sphere, and the outputs differ: vector receives the
// nearest triangle's normal in mode 3 and the closest point otherwise. When nothing is met, mode 3
// leaves 10000 in t, while the sphere test leaves t untouched.
int GameEntity::IntersectRay(int mode, RpIntersection* intersection, float* t, RwV3d* vector) {
    RpClump* clump = m_collisionClump.Get();
    if (!intersection) return 0;
    if (mode == 3) {
        if (t) *t = kNoRayHit;
        if (!clump || intersection->type != rpINTERSECTLINE) return 0;
        ClumpLine walk{intersection, NearestTriangle{kNoRayHit, vector}};
        RpClumpForAllAtomics(clump, IntersectLineAtomicCallback, &walk);
        if (t) *t = walk.nearest.t;
        return walk.nearest.t < kNoRayHit ? 1 : 0;
    }
    if (!clump) return 0;
    MoveContext* c = MoveContextOfSphere(intersection);
    c->touched = this;
    c->entityContact = 0;
    RpClumpForAllAtomics(clump, IntersectSphereAtomicCallback, c);
    if (!c->entityContact) return 0;
    const float radius = c->sphere.t.sphere.radius;
    float f = radius > 0.0f ? c->lastDistanceSquared / radius : 1.0f;
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    if (t) *t = f;
    if (vector) *vector = c->lastClosest;
    return 1;
}

// A missing atomic or geometry counts as a contact. Otherwise the return value only tells that
// RenderWare completed the walk, and the contact itself is found in the context.
int GameEntity::IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) {
    if (!atomic || !RpAtomicGetGeometry(atomic)) {
        if (context) context->entityContact = 1;
        return 1;
    }
    const bool soldier = context && context->mover && (context->mover->KindWord() & eKindSoldier) != 0;
    return RpAtomicForAllIntersections(atomic, intersection, soldier ? ModelSweepTriangleCallback : ModelTriangleCallback,
                                       context) != nullptr
               ? 1
               : 0;
}

// Looks for a hit between start and end, first among entities and then in the world, with bestT
// carried through both. With nearest off, the search ends after the first section world that
// yields a hit. Without start or end it returns 0 and gives 1 in outT.
int GameEntity::LineTest(GameEntity* tester, const RwV3d* start, const RwV3d* end, GameEntity* other, float* outT,
                         int nearest, std::uint32_t acceptedMask, int entities, int world, std::uint32_t worldMask,
                         int worldMode, std::uint32_t requiredMask) {
    LineTestContext c{tester, other, 1.0f, acceptedMask == 0 && tester ? tester->m_queryMask : acceptedMask,
                      requiredMask, CollisionQueryId(), 0};
    if (start && end) {
        RpIntersection in{};
        in.type = rpINTERSECTLINE;
        in.t.line = RwLine{*start, *end};
        if (entities) {
            for (int slot = 0; slot < kSectionSlots; ++slot) {
                RpWorld* w = SlotCollisionWorld(slot);
                if (!w) continue;
                RpWorldForAllAtomicIntersections(w, &in, LineTestAtomicCallback, &c);
                if (!nearest && c.result) break;
            }
        }
        if (world && (!entities || nearest || !c.result)) {
            for (int slot = 0; slot < kSectionSlots; ++slot) {
                RpWorld* w = SlotCollisionWorld(slot);
                if (!w) continue;
                SegmentHit hit;
                // A world hit must beat the best entity hit: after an entity at 0.4, a wall at 0.7
                // changes nothing and one at 0.3 replaces it.
                if (WorldCollisionQuery(w, &in.t.line, &hit, nearest, worldMask, worldMode) && hit.t < c.bestT) {
                    c.bestT = hit.t;
                    c.result = 1;
                    if (!nearest) break;
                }
            }
        }
    }
    if (outT) *outT = c.bestT;
    return c.result;
}

// Decides whether a shot reaches this entity, 1 for yes, by a line to the body and, if that is
// blocked, one to the head. Missing shot data counts as reached. blocked is set once the body line
// fails, even when the head line is clear.
int GameEntity::TestHitFrom(const ShotRecord* shot, GameEntity* shooter, int* blocked) {
    if (blocked) *blocked = 0;
    if (!shot || !shot->source || !shot->source->ShotPosition()) return 1;
    const bool character = AsPlayerEntity() || AsSoldierEntity();
    if (!character && !shooter) return 1;
    // For entities other than players and soldiers each path returns 1, so their lines only serve
    // to fill in blocked.
    int result = character ? 0 : 1;
    const RwV3d* position = GetPosition();
    if (!position) return 1;
    RwV3d start = *shot->source->ShotPosition();
    start.y += 5.0f;
    RwV3d end = *position;
    end.y += 5.0f;
    const int kind = shot->source->ShotKind();
    if (kind == 3 || kind == 4 || kind == 6) {
        const RwV3d d = end - start;
        // True closer than half the range: a range of 400 gives 40000, so 200 units is the limit.
        // Such a shot reaches through cover, but with a shooter the lines still run to report
        // blocked.
        if (shot->range * shot->range * 0.25f > Dot(d, d)) {
            if (!shooter) return 1;
            result = 1;
        }
    }
    if (AsPlayerEntity()) end.y -= m_halfHeight;
    {
        const RwV3d d = end - start;
        if (Dot(d, d) < 1e-4f) return 1;
    }
    constexpr std::uint32_t kBlockers = 0x0345A140;
    if (!LineTest(this, &start, &end, nullptr, nullptr, 0, kBlockers, 1, 1, 0x180000, eSurfaceSkipIfAny, 0)) return 1;
    if (blocked) *blocked = 1;
    RwV3d head;
    GetHeadPosition(&head);
    // Raises the start by as much as the end rises, so the second line keeps the height difference
    // of the first. With the end at 95 and the head at 160, both go up 65.
    start.y += head.y - end.y;
    end = head;
    if (start.x == end.x && start.y == end.y && start.z == end.z) return 1;
    if (!LineTest(this, &start, &end, nullptr, nullptr, 0, kBlockers, 1, 1, 0x180000, eSurfaceSkipIfAny, 0)) return 1;
    return result;
}

// Gives the centre of the last render atomic's bounding sphere, moved to world space by the root
// frame, or the entity's position when there is no atomic. Without a root frame it returns 0 and
// leaves out unwritten.
int GameEntity::GetTargetPoint(RwV3d* out, GameEntity*) {
    RwFrame* root = GetRootFrame();
    if (!out || !root) return 0;
    LastSphere last;
    if (RpClump* clump = m_renderClump.Get()) RpClumpForAllAtomics(clump, LastAtomicSphereCallback, &last);
    if (!last.atomic) {
        *out = *GetPosition();
        return 1;
    }
    const RwSphere* sphere = RpAtomicGetBoundingSphere(last.atomic);
    RwV3dTransformPoint(out, &sphere->center, RwFrameGetLTM(root));
    return 1;
}

// The script message needs a controller that wants notices and currently targets this entity;
// OnTargetHit runs for any shooter.
int GameEntity::NotifyTargetHit(GameEntity* target, GameEntity* shooter, const HitRecord* hit) {
    if (!shooter) return 0;
    const EntityServices& s = GetEntityServices();
    AIData* controller = shooter->GetAIController();
    if (controller && s.aiWantsHitNotices && s.aiWantsHitNotices(controller) && Targets(shooter, target))
        PostNotice(shooter, "TargetHit");
    shooter->OnTargetHit(target, hit);
    return 1;
}

// The notices go out whatever value dead has, to listed entities whose controller still targets
// this one.
void NotifyTargetDestroyed(GameEntity* entity, int dead) {
    if (!entity) return;
    entity->SetStateBit(eEntityDead, dead);
    for (int list : {eListSoldiersSide2, eListSoldiers, eListVehiclesSide2, eListVehicles}) {
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            if (Targets(e, entity)) PostNotice(e, "TargetDestroyed");
        }
    }
}
