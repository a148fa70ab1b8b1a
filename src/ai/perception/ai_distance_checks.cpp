/*
 * Runs scheduled distance tests for AI characters and reports them as script messages or as
 * distances in the AI's target memory. Register fills a pooled params record, gives it a handle
 * and puts that handle in one of two scheduler lists; Tick updates both lists, which call Service
 * with it. Service resolves the record, measures, and passes the outcome to Raise; its result
 * decides whether the entry stays. OnRemove gives the record back. Start has to run first, since
 * it creates the pool and the lists.
 */
#include "ai/perception/ai_distance_checks.h"

#include "ai/controller/ai_data.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

constexpr std::uint32_t kOneShot = 0x1;
constexpr std::uint32_t kWantsInRange = 0x2;
constexpr std::uint32_t kKindPlayer = 0x10;
constexpr float kPlayerDrop = 120.0f;
constexpr float kOutOfRange = 1e37f;

// A null params marks a free slot. The serial is compared with the one in the handle, so an old
// handle does not reach a new record that took over its slot.
struct HandleEntry {
    std::uint16_t slot;
    std::uint16_t serial;
    DistanceParams* params;
};

// The distance checks' fixed pool, schedules and handles: one static system for every AI.
FixedPool g_freeDistanceParams;
tavisched g_first;
tavisched g_second;
// Entry 0 is never used: 96 handles for 97 records.
HandleEntry g_handles[AIDistanceChecks::kParamsRecords] = {};
std::uint16_t g_serial = 0;

void ClearHandles() {
    for (HandleEntry& e : g_handles) e = HandleEntry{};
    g_serial = 0;
}

// Takes the lowest free slot and the next serial: the first record after a clear gets slot 1 and
// serial 1, handle 0x10001. Serial 65535 wraps to 0, which is skipped to 1. Returns 0 when all 96
// slots are taken.
std::uint32_t MakeHandle(DistanceParams* params) {
    for (int i = 1; i < AIDistanceChecks::kParamsRecords; ++i) {
        HandleEntry& e = g_handles[i];
        if (e.params) continue;
        // Sixteen unsigned bits, never 0: a handle is never 0 and never
        // shifts a negative serial.
        if (g_serial == 0) g_serial = 1;
        e = HandleEntry{static_cast<std::uint16_t>(i), g_serial, params};
        ++g_serial;
        return static_cast<std::uint32_t>(e.serial) << 16 | e.slot;
    }
    return 0;
}

// The slot is emptied before the record goes back to the pool, so a stale handle finds nothing.
// The pointer comparison keeps a record from clearing a slot that belongs to another one.
void FreeParams(DistanceParams* params) {
    if (!params) return;
    const std::uint32_t slot = params->handle & 0xFFFFu;
    if (slot > 0 && slot < static_cast<std::uint32_t>(AIDistanceChecks::kParamsRecords) &&
        g_handles[slot].params == params)
        g_handles[slot] = HandleEntry{};
    g_freeDistanceParams.Free(params);
}

bool InSecondList(int type) { return type == 3 || type == 5 || (type >= 7 && type <= 10); }
bool IsScanning(int type) { return (type >= 0 && type <= 2) || type == 4 || type == 6; }
bool KeepsTargetMemory(int type) { return (type >= 0 && type <= 2) || type == 6; }

GameEntity* OwnerOf(ScriptObject* object) {
    AIObject* ai = object ? object->GetAIObject() : nullptr;
    return ai ? ai->GetOwnerEntity() : nullptr;
}

// The registered object when it still lives with its serial.
ScriptObject* RegisteredTarget(const DistanceParams& p) {
    if (!p.targetHandle) return nullptr;
    ScriptObject* o = ResolveScriptObject(p.targetHandle);
    return o && o->GetSerial() == p.targetSerial ? o : nullptr;
}

bool FramePosition(GameEntity* e, RwV3d* out) {
    const RwMatrix* ltm = e ? e->GetRootLTM() : nullptr;
    if (!ltm) return false;
    *out = ltm->pos;
    if (e->KindWord() & kKindPlayer) out->y -= kPlayerDrop;
    return true;
}

// The plain band of types 0 to 6; a player's frame stands 120 above its
// feet.
bool PlainBand(GameEntity* me, GameEntity* other, float* d, float min2, float max2) {
    RwV3d a, b;
    if (!FramePosition(me, &a) || !FramePosition(other, &b)) return false;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    *d = std::sqrt(d2);
    return d2 >= min2 && d2 <= max2;
}

// Index -1 selects the message by name, other values by the script's own index. The arguments are
// the other entity's AI handle, 0 when it has none, and the distance.
void Post(GameEntity* me, int index, const char* name, GameEntity* other, float distance) {
    AIObject* ai = me->GetAIObject();
    if (!ai) return;
    AIObject* otherAI = other ? other->GetAIObject() : nullptr;
    const ScriptCell args[2] = {otherAI ? otherAI->m_handle : 0u, FloatToCell(distance)};
    if (index == -1)
        tavimessman::PostMessage(name, ai, nullptr, nullptr, args, 2, true, false);
    else
        tavimessman::PostMessageByIndex(index, ai, nullptr, nullptr, args, 2, true, false);
}

// Raises the in-range or out-of-range event of one measurement; true when
// it was the event the check wants.
bool Raise(const DistanceParams& p, GameEntity* me, GameEntity* other, bool inRange, float distance) {
    const bool wantsIn = (p.flags & kWantsInRange) != 0;
    // These kinds post nothing: both outcomes are written to an existing target record, whatever
    // the wanted direction, with 1e37 standing for out of range.
    if (KeepsTargetMemory(p.type)) {
        AIData* ai = me->GetAIController();
        if (TargetRecord* r = ai && other ? ai->GetTargetRecord(other) : nullptr)
            r->distance = inRange ? distance : kOutOfRange;
    } else if (inRange == wantsIn) {
        if (inRange)
            Post(me, p.inMessage, "TargetInRange", other, distance);
        else
            Post(me, p.outMessage, "TargetOutOfRange", other, distance);
    }
    return inRange == wantsIn;
}

// Types 0 to 2 take every entity, type 4 only players and type 6 only entities with a nonzero
// side.
bool PassesKind(int type, GameEntity* e) {
    if (type == 4) return (e->KindWord() & kKindPlayer) != 0;
    if (type == 6) return e->Side() != 0;
    return true;
}

}  // namespace

static_assert(sizeof(DistanceParams) == AIDistanceChecks::kConsoleParamsSize, "a params record keeps its size");

void AIDistanceChecks::Start() {
    g_freeDistanceParams.Create(kParamsRecords, static_cast<int>(sizeof(DistanceParams)), "m_freeDistanceParams", 4,
                                false);
    g_first.Create(kFirstListCapacity, 1, kFirstListBudget, false, Service, OnRemove);
    g_second.Create(kSecondListCapacity, 1, kSecondListBudget, false, Service, OnRemove);
    ClearHandles();
}

void AIDistanceChecks::Restart() {
    g_first.Clear();
    g_second.Clear();
    // OnRemove finds records through this table, so it has to stay intact until the lists have let
    // go of their entries.
    ClearHandles();
}

void AIDistanceChecks::Shutdown() {
    g_first.Destroy();
    g_second.Destroy();
    g_freeDistanceParams.Destroy(true);
    ClearHandles();
}

void AIDistanceChecks::Tick(float frameTime) {
    g_first.Update(frameTime);
    g_second.Update(frameTime);
}

const FixedPool& AIDistanceChecks::DistanceParamsPool() { return g_freeDistanceParams; }
const tavisched& AIDistanceChecks::FirstList() { return g_first; }
const tavisched& AIDistanceChecks::SecondList() { return g_second; }

// Limits are stored squared to match the squared distances: min 100 and max 500 become 10000 and
// 250000. The target is kept as handle and serial instead of a pointer, so a replaced object is
// noticed later. Only the lowest bit of oneShot and wantInRange counts; both at 1 give flags 3.
DistanceParams* AIDistanceChecks::MakeParams(int type, int oneShot, int wantInRange, ScriptObject* target,
                                             int inMessage, int outMessage, float min, float max) {
    auto* p = static_cast<DistanceParams*>(g_freeDistanceParams.Alloc());
    if (!p) return nullptr;
    *p = DistanceParams{0,
                        type,
                        min * min,
                        max * max,
                        target ? target->m_handle : 0u,
                        target ? target->GetSerial() : 0,
                        inMessage,
                        outMessage,
                        static_cast<std::uint32_t>((oneShot & 1) | ((wantInRange & 1) << 1))};
    p->handle = MakeHandle(p);
    if (!p->handle) {
        // The pool is created with 97 records but the table has only 96 handles, so a record can
        // be allocated and still fail here.
        g_freeDistanceParams.Free(p);
        return nullptr;
    }
    return p;
}

// Compares the whole handle, so the right slot with an old serial yields null. Slot 0 and slots
// past the table are rejected before the lookup.
DistanceParams* AIDistanceChecks::GetParams(std::uint32_t handle) {
    const std::uint32_t slot = handle & 0xFFFFu;
    if (slot == 0 || slot >= static_cast<std::uint32_t>(kParamsRecords)) return nullptr;
    const HandleEntry& e = g_handles[slot];
    if (!e.params || (static_cast<std::uint32_t>(e.serial) << 16 | e.slot) != handle) return nullptr;
    return e.params;
}

namespace {

// A record and its entry, or neither.
ObjectHandle AddCheck(tavisched& list, ScriptObject* watcher, int type, int oneShot, int wantInRange,
                      ScriptObject* target, int inMessage, int outMessage, float min, float max) {
    DistanceParams* p =
        AIDistanceChecks::MakeParams(type, oneShot, wantInRange, target, inMessage, outMessage, min, max);
    if (!p) return 0;
    const ObjectHandle entry = list.Add(watcher, p->handle, 0, 0);
    // No entry refers to this record, so OnRemove will not free it later.
    if (!entry) FreeParams(p);
    return entry;
}

}  // namespace

DistanceCheckEntry* AIDistanceChecks::Register(ScriptObject* watcher, int type, int oneShot, int wantInRange,
                                               ScriptObject* target, int inMessage, int outMessage, float min,
                                               float max) {
    if (!watcher) return nullptr;
    ObjectHandle entry = 0;
    if (type == 6) {
        entry = AddCheck(g_first, watcher, 6, oneShot, wantInRange, target, inMessage, outMessage, min, max);
        // Only the type-6 entry is returned, and a failed companion does not undo it.
        // UnregisterEntry removes a single entry; Unregister with the watcher reaches both lists.
        if (entry) AddCheck(g_second, watcher, 5, oneShot, wantInRange, target, inMessage, outMessage, min, max);
    } else {
        entry = AddCheck(InSecondList(type) ? g_second : g_first, watcher, type, oneShot, wantInRange, target,
                         inMessage, outMessage, min, max);
    }
    return entry ? static_cast<DistanceCheckEntry*>(ResolveHandleAs(entry, eHandleSchedEntry)) : nullptr;
}

void AIDistanceChecks::Unregister(ScriptObject* watcher) {
    if (!watcher) return;
    g_first.RemoveTarget(watcher);
    g_second.RemoveTarget(watcher);
}

void AIDistanceChecks::UnregisterEntry(DistanceCheckEntry* entry) {
    if (!entry) return;
    if (g_first.Contains(entry))
        g_first.Remove(entry->handle);
    else if (g_second.Contains(entry))
        g_second.Remove(entry->handle);
}

// The handle kind alone only says that this is a scheduler entry, so membership in one of the two
// lists is required as well.
DistanceCheckEntry* AIDistanceChecks::FromHandle(std::uint32_t entryHandle) {
    auto* e = static_cast<DistanceCheckEntry*>(ResolveHandleAs(entryHandle, eHandleSchedEntry));
    return e && (g_first.Contains(e) || g_second.Contains(e)) ? e : nullptr;
}

// A handle that no longer resolves gives null, which FreeParams ignores, so a record is not freed
// twice.
void AIDistanceChecks::OnRemove(ScriptObject*, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t) {
    FreeParams(GetParams(paramsHandle));
}

// Serves one entry: 0 drops it, 1 keeps it for another turn. A missing record drops it, while a
// missing owner only skips this turn.
int AIDistanceChecks::Service(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t) {
    DistanceParams* params = GetParams(paramsHandle);
    if (!params) return 0;
    const DistanceParams& p = *params;
    GameEntity* me = OwnerOf(target);
    if (!me) return 1;
    AIData* ai = me->GetAIController();
    const bool oneShot = (p.flags & kOneShot) != 0;

    if (IsScanning(p.type)) {
        bool wanted = false;
        for (int list = 0; list < kEntityListCount; ++list) {
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
                if (e == me || !PassesKind(p.type, e)) continue;
                // An entity without a frame leaves this at 0 and counts as out of range.
                float d = 0.0f;
                const bool in = PlainBand(me, e, &d, p.min2, p.max2);
                wanted = Raise(p, me, e, in, d);
            }
        }
        return oneShot && wanted ? 0 : 1;
    }

    // These stand when a measurement fails early: for an AI that follows no spline, types 7 and 12
    // leave d untouched, and Raise gets out of range with distance 0.
    GameEntity* other = nullptr;
    float d = 0.0f;
    bool in = false;
    switch (p.type) {
        case 3:
        case 10: {
            ScriptObject* o = RegisteredTarget(p);
            other = OwnerOf(o);
            // A target that is gone keeps the check waiting; no out-of-range event is raised for
            // it.
            if (!other) return 1;
            in = p.type == 3 ? PlainBand(me, other, &d, p.min2, p.max2)
                             : IsEntityWithinRange(me, other, &d, p.min2, p.max2);
            break;
        }
        case 5:
            other = ai ? EntityFromHandle(&ai->m_target) : nullptr;
            if (!other || !other->GetAIObject()) return 1;
            in = PlainBand(me, other, &d, p.min2, p.max2);
            break;
        case 7:
        case 12:
            if (!ai) return 1;
            in = ai->SplinePointToEntityDistance(&d, me, p.type == 12, p.min2, p.max2);
            // The distance runs from the watcher itself to the spline point; the followed entity
            // only fills the message's first argument.
            other = EntityFromHandleValue(ai->m_followed);
            break;
        case 8:
            if (!ai) return 1;
            in = ai->OwnerToDefendPointDistance(&d, p.min2, p.max2);
            break;
        case 9:
        case 11: {
            if (!ai) return 1;
            // Without a live registered target the cover point is measured to the watcher itself.
            // The event names no entity, since other stays null.
            GameEntity* measured = OwnerOf(RegisteredTarget(p));
            in = ai->CoverToEntityDistance(&d, measured ? measured : me, p.type == 11, p.min2, p.max2);
            break;
        }
        case 13:
        case 14:
            if (!ai) return 1;
            in = ai->SplinePointToCoverDistance(&d, p.type == 14, p.min2, p.max2);
            break;
        default:
            return 1;
    }
    const bool wanted = Raise(p, me, other, in, d);
    return oneShot && wanted ? 0 : 1;
}

int AIDistanceChecks::EntryCount() { return g_first.Count() + g_second.Count(); }

bool IsEntityWithinRange(GameEntity* a, GameEntity* b, float* outDistance, float min2, float max2) {
    RwV3d x, y;
    if (!FramePosition(a, &x) || !FramePosition(b, &y)) return false;
    // Heights are compared after the player drop: against a non-player b, a player's frame 320
    // higher counts as 200 and passes, 321 counts as 201 and fails. Outside the window outDistance
    // stays unwritten.
    if (x.y < y.y - 125.0f || x.y > y.y + 200.0f) return false;
    const float dx = x.x - y.x, dy = x.y - y.y, dz = x.z - y.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (outDistance) *outDistance = std::sqrt(d2);
    return d2 >= min2 && d2 <= max2;
}
