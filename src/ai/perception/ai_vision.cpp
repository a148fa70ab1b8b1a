/*
 * Decides what each registered AI character can see and keeps the answer in its target records,
 * with script messages when the view of its current target changes. Registration makes one entry
 * in a target list and one in a scan list, each with its own VisionParams reached through a
 * checked handle. Tick turns both lists; Serve sets the elapsed time and range, then runs SeeTest
 * on the current target or on the entity lists. SeeTest goes from cheap checks to ray tests and
 * ends in MarkSeen, MarkNotSeen or Age, which rely on the shared g_elapsed that Serve set
 * beforehand.
 */
#include "ai/perception/ai_vision.h"

#include "ai/controller/ai_data.h"
#include "ai/paths/path_graph_node.h"
#include "core/host_log.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/framework_clock.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_random.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in lastTime of a record made on the spot by TestNow; Prepare would leave g_elapsed alone
// for it.
constexpr std::uint32_t kImmediate = 0xFFFFFFFFu;
constexpr std::int8_t kCountdownReload = 1;
// Turns clock milliseconds into frames of a sixtieth of a second, the unit of g_elapsed.
constexpr float kMsPerFrame = 16.666666f;
constexpr std::uint32_t kFlagScans = 0x20;
constexpr std::uint32_t kSightClasses = 0x420000;
constexpr std::uint8_t kAtomicSightless = 0x8;
constexpr float kPeekTouch2 = 0.001f;

// One slot of the handle table. Slot and serial both 0 mean the entry is free.
struct HandleEntry {
    std::uint16_t slot;
    std::uint16_t serial;
    VisionParams* params;
};

// A hook table installed once, and the vision's pool, schedules and counters: one static system for every AI.
AIVisionServices g_services;
FixedPool g_freeVisionParams;
tavisched g_targetList;
tavisched g_scanList;
// Entry 0 is never used: 65 handles, more than the 64 records.
HandleEntry g_handles[AIVision::kHandleEntries] = {};
std::uint16_t g_serial = 0;
float g_frameTime = 0.0f;
float g_elapsed = 0.0f;
int g_targetsTested = 0;
int g_scansDone = 0;

void ClearHandles() {
    for (HandleEntry& e : g_handles) e = HandleEntry{};
    g_serial = 0;
}

// The handle is the serial in the high half and the slot in the low half: slot 3 with serial 5
// gives 0x00050003. Slots start at 1, so no valid handle is 0 and 0 can mean that the table is
// full. The serial moves on with each handle made and skips 0 when it wraps, so a stale handle to
// a reused slot fails the comparison in GetParams.
std::uint32_t MakeHandle(VisionParams* params) {
    for (int i = 1; i < AIVision::kHandleEntries; ++i) {
        HandleEntry& e = g_handles[i];
        if (e.slot || e.serial) continue;
        if (g_serial == 0) g_serial = 1;
        e = HandleEntry{static_cast<std::uint16_t>(i), g_serial, params};
        ++g_serial;
        return static_cast<std::uint32_t>(e.serial) << 16 | e.slot;
    }
    return 0;
}

void FreeHandle(std::uint32_t handle) {
    const std::uint32_t slot = handle & 0xFFFFu;
    if (slot > 0 && slot < static_cast<std::uint32_t>(AIVision::kHandleEntries)) g_handles[slot] = HandleEntry{};
}

void FreeParams(VisionParams* params) {
    if (!params) return;
    // The handle is read from the record, so it has to be released before the record goes back to
    // the pool.
    FreeHandle(params->handle);
    g_freeVisionParams.Free(params);
}

GameEntity* OwnerOf(ScriptObject* object) {
    AIObject* ai = object ? object->GetAIObject() : nullptr;
    return ai ? ai->GetOwnerEntity() : nullptr;
}

bool Holds(const tavisched& list, const ScriptObject* object) {
    // The serial is compared too, so an entry left by an earlier object with the same handle does
    // not count.
    for (const tavisched::Entry* e = list.Head(); e; e = e->next)
        if (e->target == object->m_handle && e->serial == object->GetSerial()) return true;
    return false;
}

void PostSight(GameEntity* me, const char* name, ScriptCell arg) {
    if (AIObject* ai = me->GetAIObject()) tavimessman::PostMessage(name, ai, nullptr, nullptr, &arg, 1, true, false);
}

ScriptCell AIObjectArg(GameEntity* e) {
    AIObject* ai = e ? e->GetAIObject() : nullptr;
    return ai ? ai->m_handle : 0u;
}

// Used when SeeTest skips a test: the last result stands, and only a record that is not visible
// gathers unseen time. A visible one stays at 0 until a real test says otherwise.
void Age(GameEntity* me, GameEntity* other) {
    AIData* ai = me->GetAIController();
    TargetRecord* r = ai ? ai->GetTargetRecord(other) : nullptr;
    if (r && !(r->sightBits & eSightVisible)) r->timeUnseen += g_elapsed;
}

void Prepare(GameEntity* me, VisionParams& p) {
    if (p.lastTime != kImmediate) {
        const std::uint32_t now = ReadClock();
        // A new record (lastTime 0) or a second turn in the same clock tick has no usable interval
        // and takes the frame time. Otherwise the real gap counts, since a character may wait
        // several frames for its turn: last 1000 and now 1050 give 50 / 16.67, about 3 frames.
        g_elapsed = p.lastTime == 0 || p.lastTime == now ? g_frameTime
                                                          : static_cast<float>(now - p.lastTime) / kMsPerFrame;
    }
    const float range = me->GetVisionDistance();
    p.range2 = range * range;
}

void Finish(VisionParams& p) {
    // With a reload of 1 the countdown goes 1, 0, 1, 0, so the far entities that SeeTest tests
    // only at 0 get every second turn.
    if (--p.countdown < 0) p.countdown = kCountdownReload;
    p.lastTime = ReadClock();
}

void ScanList(GameEntity* me, GameEntity* target, VisionParams* p, int list) {
    // The current target is left out because the target list already tests it on its own turns.
    for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
        if (e != target && e->GetAIController()) AIVision::SeeTest(me, e, p);
}

// One turn of either list. It returns 1 in every case, so an entry that had nothing to do stays in
// its list.
int Serve(ScriptObject* object, std::uint32_t paramsHandle, bool scan) {
    VisionParams* p = AIVision::GetParams(paramsHandle);
    GameEntity* me = OwnerOf(object);
    AIData* ai = me ? me->GetAIController() : nullptr;
    // An entry whose owner or controller went keeps its place and does
    // nothing until it is unregistered.
    if (!p || !ai) return 1;
    Prepare(me, *p);
    GameEntity* t = EntityFromHandle(&ai->m_target);
    if (!scan) {
        if (t) {
            // Counted only when a test is really made; Tick reads this to pass over entries
            // without a target in the same frame.
            ++g_targetsTested;
            AIVision::SeeTest(me, t, p);
        }
    } else if (ai->m_aiFlags & kFlagScans) {
        ++g_scansDone;
        // Bit 1 of the side looks through the Side2 lists and bit 2 through the other pair. A side
        // of 3 scans all of them, a side of 0 only the players.
        const int side = me->Side();
        ScanList(me, t, p, eListPlayers);
        if (side & 1) {
            ScanList(me, t, p, eListSoldiersSide2);
            ScanList(me, t, p, eListVehiclesSide2);
        }
        if (side & 2) {
            ScanList(me, t, p, eListSoldiers);
            ScanList(me, t, p, eListVehicles);
        }
    }
    // Also done when nothing was tested, so the next elapsed time runs from this turn.
    Finish(*p);
    // Tied to the scan turn, whether or not the scan flag is set.
    if (scan) ai->UpdateFollowOnSpline(nullptr);
    return 1;
}

// The rotation of a node's quaternion with s = 2 / |q|^2; a zero
// quaternion turns nothing.
RwV3d TurnByQuaternion(const float* q, const RwV3d& v) {
    if (!q) return v;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float n = x * x + y * y + z * z + w * w;
    if (!(n > 0.0f)) return v;
    const float s = 2.0f / n;
    // right, up and at are where the x, y and z axes end up, and the result is their sum weighted
    // by v. For q = (0, 0, 1, 1), n is 2 and s is 1, so right is (0, 1, 0) and v = (2, 0, 0)
    // becomes (0, 2, 0).
    const RwV3d right{1.0f - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y)};
    const RwV3d up{s * (x * y - w * z), 1.0f - s * (x * x + z * z), s * (y * z + w * x)};
    const RwV3d at{s * (x * z + w * y), s * (y * z - w * x), 1.0f - s * (x * x + y * y)};
    return RwV3d{v.x * right.x + v.y * up.x + v.z * at.x, v.x * right.y + v.y * up.y + v.z * at.y,
                 v.x * right.z + v.y * up.z + v.z * at.z};
}

// Carried through an atomic query. With keepGoing 0 the first blocker ends the query; otherwise
// all are visited, so that nearest ends as the smallest distance.
struct SightRayContext {
    GameEntity* observer;
    GameEntity* target;
    float nearest;
    std::int32_t hit;
    std::int32_t keepGoing;
};

RpCollisionTriangle* SightTriangleHit(RpIntersection*, RpCollisionTriangle*, RwReal, void* data) {
    *static_cast<int*>(data) = 1;
    // Null ends the triangle walk: one hit is enough to make the atomic a blocker.
    return nullptr;
}

// Works in one direction only, rider to vehicle, so the filter calls it both ways round.
bool SameVehicle(GameEntity* rider, GameEntity* vehicle) {
    GameEntity* ridden = rider->GetVehicle();
    return ridden && vehicle->AsVehicleEntity() && ridden == vehicle;
}

RpAtomic* SightAtomicFilter(RpIntersection* intersection, RpWorldSector*, RpAtomic* atomic, RwReal distance,
                            void* data) {
    auto& c = *static_cast<SightRayContext*>(data);
    // Returning the atomic goes on with the query, returning null ends it. An atomic without an
    // owner can still block; the owner only serves to excuse the two parties and what belongs to
    // them.
    GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (!IsAtomicFlagSet(atomic) || (AtomicGetCollisionFlags(atomic) & kAtomicSightless)) return atomic;
    if (owner) {
        if (owner == c.observer || owner == c.target || !owner->HasState(eEntityCollision)) return atomic;
        // What the target carries, what carries it, the vehicle it rides in and its own riders do
        // not hide it.
        if (c.target && (owner->GetAttachedProp(0) == c.target || c.target->GetAttachedProp(0) == owner ||
                         SameVehicle(c.target, owner) || SameVehicle(owner, c.target)))
            return atomic;
    }
    if (!RpAtomicGetGeometry(atomic)) return atomic;
    int hit = 0;
    RpAtomicForAllIntersections(atomic, intersection, SightTriangleHit, &hit);
    if (!hit) return atomic;
    c.hit = 1;
    // This is the distance the query gives for the atomic as a whole; the triangle walk only says
    // whether it was hit.
    c.nearest = std::min(c.nearest, static_cast<float>(distance));
    return c.keepGoing ? atomic : nullptr;
}

// The point others aim at, seen by an aimer.
void AimPoint(GameEntity* e, GameEntity* aimer, RwV3d* out) {
    *out = RwV3d{0.0f, 0.0f, 0.0f};
    if (g_services.coverTargetPoint)
        g_services.coverTargetPoint(e, aimer, out);
    else
        e->GetTargetPoint(out, aimer);
}

float Dot3(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// a (d . a) + b (d . b), normalised; a zero vector stays zero.
RwV3d InPlane(const RwV3d& d, const RwV3d& a, const RwV3d& b) {
    // Drops the part of d that lies off the plane of a and b, which are taken as perpendicular
    // unit axes. With a along x and b along z, d = (3, 5, 4) becomes (3, 0, 4) and then (0.6, 0,
    // 0.8).
    const float da = Dot3(d, a), db = Dot3(d, b);
    RwV3d v{a.x * da + b.x * db, a.y * da + b.y * db, a.z * da + b.z * db};
    const float l2 = Dot3(v, v);
    if (l2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(l2);
        v = RwV3d{v.x * inv, v.y * inv, v.z * inv};
    }
    return v;
}

}  // namespace

void SetAIVisionServices(const AIVisionServices& services) { g_services = services; }
const AIVisionServices& GetAIVisionServices() { return g_services; }

static_assert(sizeof(VisionParams) == AIVision::kConsoleParamsSize, "a params record keeps its size");

void AIVision::Start() {
    g_elapsed = 0.0f;
    g_freeVisionParams.Create(kParamsRecords, static_cast<int>(sizeof(VisionParams)), "m_freeVisionParams", 4,
                              false);
    // A budget of 1 makes each Update serve one entry, which lets Tick look at its counters
    // between entries. OnRemove gives an entry's record back when the entry goes.
    g_scanList.Create(kListCapacity, 1, 1, true, ServeScan, OnRemove);
    g_targetList.Create(kListCapacity, 1, 1, true, ServeTarget, OnRemove);
    ClearHandles();
    g_targetsTested = g_scansDone = 0;
}

void AIVision::Restart() {
    // The lists are cleared before the handle table: once it is wiped, OnRemove can no longer find
    // a record by its handle.
    g_scanList.Clear();
    g_targetList.Clear();
    ClearHandles();
    g_elapsed = 0.0f;
    g_targetsTested = g_scansDone = 0;
}

void AIVision::Shutdown() {
    // The lists go before the pool that holds their entries' records.
    g_scanList.Destroy();
    g_targetList.Destroy();
    g_freeVisionParams.Destroy(true);
    ClearHandles();
    g_targetsTested = g_scansDone = 0;
}

const FixedPool& AIVision::VisionParamsPool() { return g_freeVisionParams; }
const tavisched& AIVision::TargetList() { return g_targetList; }
const tavisched& AIVision::ScanList() { return g_scanList; }
float AIVision::Elapsed() { return g_elapsed; }

// A type 3 record names its one target by handle and serial instead of a pointer. The random
// countdown of 0 or 1 spreads the far tests of characters registered together over different
// turns.
VisionParams* AIVision::MakeParams(int type, AIObject* target) {
    auto* p = static_cast<VisionParams*>(g_freeVisionParams.Alloc());
    if (!p) return nullptr;
    *p = VisionParams{0,
                      type,
                      0.0f,
                      target ? target->m_handle : 0u,
                      target ? target->Serial() : 0,
                      0u,
                      static_cast<std::int8_t>(RpRandom() % static_cast<unsigned>(kCountdownReload + 1)),
                      {0, 0, 0}};
    p->handle = MakeHandle(p);
    if (!p->handle) {
        g_freeVisionParams.Free(p);
        return nullptr;
    }
    return p;
}

VisionParams* AIVision::GetParams(std::uint32_t handle) {
    const std::uint32_t slot = handle & 0xFFFFu;
    if (slot == 0 || slot >= static_cast<std::uint32_t>(kHandleEntries)) return nullptr;
    const HandleEntry& e = g_handles[slot];
    // A freed slot rebuilds to 0 and a reused one has another serial, so neither matches an old
    // handle.
    if ((static_cast<std::uint32_t>(e.serial) << 16 | e.slot) != handle) return nullptr;
    return e.params;
}

void AIVision::OnRemove(ScriptObject*, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t) {
    FreeParams(GetParams(paramsHandle));
}

void AIVision::Register(ScriptObject* object, int type, AIObject* target) {
    if (!object) return;
    // Registering again would update both entries in place with new
    // records and leave the first two behind: it changes nothing.
    if (Holds(g_targetList, object) || Holds(g_scanList, object)) return;
    GameEntity* owner = OwnerOf(object);
    if (!owner || !owner->GetAIController()) return;
    // Each list needs a record of its own: lastTime and countdown move with that list's turns, and
    // a shared record would measure time from the other list's turn.
    VisionParams* first = MakeParams(type, target);
    if (!first) {
        HostLog("AI vision: all %d registrations are in use; the entity sees nothing\n", kListCapacity);
        return;
    }
    const ObjectHandle targetEntry = g_targetList.Add(object, first->handle, 0, 0);
    if (!targetEntry) {
        // No entry was made, so OnRemove will not run for this record and it is freed by hand.
        FreeParams(first);
        return;
    }
    VisionParams* second = MakeParams(type, target);
    const ObjectHandle scanEntry = second ? g_scanList.Add(object, second->handle, 0, 0) : 0;
    if (!scanEntry) {
        // Half made: the target entry and its record go again.
        FreeParams(second);
        // The first record is not freed here, because removing its entry does that through
        // OnRemove.
        g_targetList.Remove(targetEntry);
    }
}

void AIVision::Unregister(ScriptObject* object) {
    if (!object) return;
    g_scanList.RemoveTarget(object);
    g_targetList.RemoveTarget(object);
}

void AIVision::Tick(float frameTime) {
    // Set before any entry is served, as Prepare falls back on it.
    g_frameTime = frameTime;
    g_targetsTested = 0;
    g_scansDone = 0;
    // The count is taken first, so the loop ends after one round even when nobody has a target.
    // Entries that did no test cost no share of the frame's limit; the scan loop below likewise
    // goes on until one scan was done.
    const int n = g_targetList.Count();
    for (int i = 0; i < n && g_targetsTested < kTargetTestsPerFrame; ++i) g_targetList.Update(frameTime);
    const int m = g_scanList.Count();
    for (int i = 0; i < m && g_scansDone == 0; ++i) g_scanList.Update(frameTime);
}

int AIVision::ServeTarget(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t) {
    return Serve(target, paramsHandle, false);
}

int AIVision::ServeScan(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t) {
    return Serve(target, paramsHandle, true);
}

void AIVision::TestNow(GameEntity* observer, GameEntity* target) {
    if (!observer || !target) return;
    AIObject* mine = observer->GetAIObject();
    StateMachineObject* sm = mine ? mine->GetStateMachine() : nullptr;
    AIObject* theirs = target->GetAIObject();
    if (!sm || !theirs) return;
    const float range = observer->GetVisionDistance();
    // Prepare is not run for this record, so range2 is filled in here. Type 3 keeps SeeTest from
    // borrowing the other's view, and countdown 0 lets a far target be tested at once.
    VisionParams p{0, 3, range * range, theirs->m_handle, theirs->Serial(), kImmediate, 0, {0, 0, 0}};
    SeeTest(observer, target, &p);
}

int AIVision::PassesTypeFilter(GameEntity* me, GameEntity* other, const VisionParams* p) {
    if (p->type == 2) {
        const int a = me->Side(), b = other->Side();
        // Bit 4 is ignored in the comparison: 1 and 5 count as the same side, 1 and 2 do not. An
        // entity whose side is 0 or just 4 is refused.
        return (a | 4) != (b | 4) && b != 0 && b != 4 ? 1 : 0;
    }
    if (p->type == 3) {
        AIObject* ai = other->GetAIObject();
        return ai && ai->m_handle == p->targetHandle && ai->Serial() == p->targetSerial ? 1 : 0;
    }
    return 1;
}

// Lets two AI characters share one ray test. 1 means that me has to test for itself; 0 means that
// the other's record answers, and only then is otherSees written. The one with the longer range
// does the test, or with equal ranges the one with the lower creation serial: with 1000 against
// 1500, the character with 1000 borrows.
int AIVision::TakeOthersView(GameEntity* me, GameEntity* other, const VisionParams* p, int* otherSees) {
    AIData* theirs = other->GetAIController();
    if (p->type == 3 || !theirs || other->AsPlayerEntity()) return 1;
    const TargetRecord* r2 = theirs->GetTargetRecord(me);
    if (!r2) return 1;
    const float mine = me->GetVisionDistance(), their = other->GetVisionDistance();
    if (mine > their) return 1;
    if (mine == their && !(other->m_creationSerial < me->m_creationSerial)) return 1;
    *otherSees = (r2->sightBits & eSightPotential) ? 1 : 0;
    return 0;
}

int AIVision::ShouldRetest(GameEntity* me, GameEntity* other) {
    AIData* ai = me->GetAIController();
    TargetRecord* r = ai ? ai->GetTargetRecord(other) : nullptr;
    if (!r || !(r->sightBits & eSightPotential)) return 1;
    if (other == EntityFromHandle(&ai->m_target)) return 1;
    // Something already in potential view and not the current target is tested every second time.
    // A toggle of 0 becomes 1 and tests, 1 becomes 0 and skips.
    r->toggle = r->toggle ? 0 : 1;
    return r->toggle;
}

void AIVision::SeeTest(GameEntity* me, GameEntity* other, VisionParams* p) {
    if (!me || !other || other == me || !p) return;
    AIData* ai = me->GetAIController();
    if (!ai) return;
    const bool isTarget = other == EntityFromHandle(&ai->m_target);
    if (!PassesTypeFilter(me, other, p)) return;
    float d2 = 0.0f;
    // A missing matrix also counts as out of range here.
    if (!IsWithinDistanceSquared(me, other, &d2, p->range2)) {
        MarkNotSeen(me, other, p, 0);
        return;
    }
    if (!isTarget) {
        int otherSees = 0;
        if (TakeOthersView(me, other, p, &otherSees) == 0) {
            // The other's potential bit stands for a free line between the two, which holds both
            // ways, so no ray is cast. The view cone is not mutual and is checked for me, except
            // in cover, where it does not matter.
            if (!otherSees)
                MarkNotSeen(me, other, p, 0);
            else if (IsEntityInCover(me, other) || IsInViewCone(me, other))
                MarkSeen(me, other, p);
            else
                MarkNotSeen(me, other, p, 1);
            return;
        }
        // Far entities are tested only on turns with countdown 0 and age in between; the current
        // target never comes this way.
        if (d2 >= kFarDistance2 && p->countdown != 0) {
            Age(me, other);
            return;
        }
    }
    if (!ShouldRetest(me, other)) {
        Age(me, other);
        return;
    }
    // This asks about the observer's own cover. From there sight starts at the cover node's peek
    // point and no view cone applies.
    if (IsEntityInCover(me, other)) {
        if (CanSeeFromCoverPoint(me, other))
            MarkSeen(me, other, p);
        else
            MarkNotSeen(me, other, p, 0);
        return;
    }
    if (HasLineOfSight(me, other)) {
        // A free line outside the cone still counts as potential sight.
        if (IsInViewCone(me, other))
            MarkSeen(me, other, p);
        else
            MarkNotSeen(me, other, p, 1);
    } else {
        MarkNotSeen(me, other, p, 0);
    }
}

void AIVision::MarkSeen(GameEntity* me, GameEntity* other, VisionParams*) {
    AIData* ai = me->GetAIController();
    TargetRecord* r = ai ? ai->GetTargetRecord(other) : nullptr;
    if (!r) return;
    // The messages compare against the old bits, so they must go out before the bits are set
    // below. A target that stays in view causes none.
    if (other == EntityFromHandle(&ai->m_target)) {
        const ScriptCell arg = AIObjectArg(other);
        if (!(r->sightBits & eSightVisible)) {
            ai->m_hadTarget = 1;
            PostSight(me, "TargetSeen", arg);
        }
        if (!(r->sightBits & eSightPotential)) PostSight(me, "CanPotentiallySeeTarget", arg);
    }
    r->timeUnseen = 0.0f;
    r->sightBits |= eSightVisible | eSightPotential;
    if (const RwV3d* at = other->GetPosition()) r->lastKnownPos = *at;
}

void AIVision::MarkNotSeen(GameEntity* me, GameEntity* other, VisionParams*, int potential) {
    AIData* ai = me->GetAIController();
    TargetRecord* r = ai ? ai->GetTargetRecord(other) : nullptr;
    if (!r) return;
    if (other == EntityFromHandle(&ai->m_target)) {
        const ScriptCell arg = AIObjectArg(other);
        // Near its last known position the target is not reported as lost. The bits still change
        // below, so a message held back here is not sent on a later test.
        const bool near = AIData::IsNearLastKnownPosition(other, r);
        if ((r->sightBits & eSightVisible) && !near) PostSight(me, "TargetLostLOS", arg);
        if (!(r->sightBits & eSightPotential) && potential == 1) PostSight(me, "CanPotentiallySeeTarget", arg);
        if ((r->sightBits & eSightPotential) && potential == 0 && !near)
            PostSight(me, "CannotPotentiallySeeTarget", arg);
    }
    r->timeUnseen += g_elapsed;
    // Both bits are cleared first, so only the potential one can come back. A target that was
    // visible and now stands outside the cone posts "TargetLostLOS" alone.
    r->sightBits &= ~static_cast<std::uint32_t>(eSightVisible | eSightPotential);
    if (potential) r->sightBits |= eSightPotential;
}

// The target list speaks for both, as Register leaves an object in both lists or in neither.
int AIVision::RegisteredCount() { return g_targetList.Count(); }

bool AIVision::IsRegistered(const ScriptObject* object) { return object && Holds(g_targetList, object); }

// --- Sight tests ---

int IsWithinDistanceSquared(GameEntity* a, GameEntity* b, float* outD2, float limit2) {
    const RwMatrix* ma = a ? a->GetRootLTM() : nullptr;
    const RwMatrix* mb = b ? b->GetRootLTM() : nullptr;
    // outD2 is left unwritten in this case.
    if (!ma || !mb) return 0;
    const float dx = ma->pos.x - mb->pos.x, dy = ma->pos.y - mb->pos.y, dz = ma->pos.z - mb->pos.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (outD2) *outD2 = d2;
    return d2 <= limit2 ? 1 : 0;
}

int IsEntityInCover(GameEntity* observer, GameEntity*) {
    AIData* ai = observer ? observer->GetAIController() : nullptr;
    return ai && ai->IsInCover() ? 1 : 0;
}

int IsInViewCone(GameEntity* observer, GameEntity* other) {
    RwMatrix m, theirs;
    observer->GetHeadMatrix(&m);
    other->GetHeadMatrix(&theirs);
    const RwV3d d{theirs.pos.x - m.pos.x, theirs.pos.y - m.pos.y, theirs.pos.z - m.pos.z};
    const RwV3d h = InPlane(d, m.right, m.at);
    // With the other at h = (0.6, 0, 0.8) and the head facing z the dot product is 0.8, about 37
    // degrees off, which passes when the limit is 0.8 or less.
    if (Dot3(h, m.at) < observer->GetHorizontalViewCos()) return 0;
    // A zero vector in the vertical plane (the other straight beside)
    // gives 0, not the NaN a normalised zero would.
    const RwV3d v = InPlane(d, m.up, m.at);
    // The absolute value measures only how steeply the other stands above or below; front or back
    // was settled by the horizontal test.
    return std::fabs(Dot3(v, m.at)) >= observer->GetVerticalViewCos() ? 1 : 0;
}

int HasLineOfSight(GameEntity* observer, GameEntity* other) {
    RwV3d head, aim;
    observer->GetHeadPosition(&head);
    AimPoint(other, observer, &aim);
    return LineOfSightRayTest(&head, &aim, observer, other);
}

int CanSeeFromCoverPoint(GameEntity* observer, GameEntity* other) {
    AIData* ai = observer ? observer->GetAIController() : nullptr;
    return ai ? CoverPointSightTest(observer, other, ai->m_currentCover) : 0;
}

RwV3d CoverNodePeekPoint(const PathGraphNode* node) {
    RwV3d offset{0.0f, 0.0f, 0.0f};
    node->GetPeekOffset(&offset, nullptr);
    // The peek offset is in the node's own frame, so it is turned before the node's position is
    // added.
    const RwV3d turned = TurnByQuaternion(node->Orientation(), offset);
    return RwV3d{node->position.x + turned.x, node->position.y + turned.y, node->position.z + turned.z};
}

int CoverPointSightTest(GameEntity* me, GameEntity* other, const PathGraphNode* node) {
    AIData* ai = me ? me->GetAIController() : nullptr;
    if (!ai || !other || !node) return 0;
    RwV3d t;
    AimPoint(other, me, &t);
    const RwV3d s = CoverNodePeekPoint(node);
    const RwV3d d{t.x - s.x, t.y - s.y, t.z - s.z};
    // A target right at the peek point is seen without rays. The player fields at the end are not
    // updated on this way out.
    if (Dot3(d, d) <= kPeekTouch2) return 1;
    const bool isPlayer = other->AsPlayerEntity() != nullptr;
    float nearest = 1e37f;
    int visible = 1;
    RwLine line{s, t};
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        SegmentHit hit;
        if (!WorldCollisionQuery(world, &line, &hit, isPlayer ? 1 : 0, kSightClasses, eSurfaceSkipIfAny)) continue;
        visible = 0;
        // For others one blocker settles it. For the player the search goes on through the
        // remaining slots, because the nearest blocker is needed below.
        if (!isPlayer) break;
        if (hit.triangle) nearest = std::min(nearest, hit.t);
    }
    // Skipped only for a non-player already blocked by the world.
    if (visible || isPlayer) {
        RpIntersection in{};
        in.type = rpINTERSECTLINE;
        in.t.line = line;
        for (int slot = 0; slot < kSectionSlots; ++slot) {
            RpWorld* world = SlotCollisionWorld(slot);
            if (!world) continue;
            SightRayContext c{me, other, 1e37f, 0, isPlayer ? 1 : 0};
            RpWorldForAllAtomicIntersections(world, &in, SightAtomicFilter, &c);
            if (!c.hit) continue;
            visible = 0;
            if (!isPlayer) return 0;
            nearest = std::min(nearest, c.nearest);
        }
    }
    if (isPlayer) {
        // The nearest blocker within the last tenth of the line stands next
        // to the player: near its last known position it still counts as
        // seen.
        ai->m_playerBlockFraction = nearest;
        // With no blocker nearest is still 1e37, so this is 1 too; a blocker at 0.95 gives 1 and
        // one at 0.5 gives 0. The return value stays 0 whenever something blocks.
        ai->m_useLastKnown = nearest > 0.9f ? 1 : 0;
    }
    return visible;
}

int LineOfSightRayTest(const RwV3d* start, const RwV3d* end, GameEntity* observer, GameEntity* target) {
    // A missing end point counts as blocked.
    if (!start || !end) return 0;
    RwLine line{*start, *end};
    // The world geometry of every loaded slot is tried before any atomic, and the first blocker of
    // either sort ends the test.
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        SegmentHit hit;
        if (WorldCollisionQuery(world, &line, &hit, 0, kSightClasses, eSurfaceSkipIfAny)) return 0;
    }
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    in.t.line = line;
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        // keepGoing is 0, since only a yes or no is wanted here.
        SightRayContext c{observer, target, 1e37f, 0, 0};
        RpWorldForAllAtomicIntersections(world, &in, SightAtomicFilter, &c);
        if (c.hit) return 0;
    }
    return 1;
}
