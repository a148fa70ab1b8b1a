/*
 * Creates, finds, scores and destroys the squads' maneuvers. Objects sit in two fixed pools and
 * are named by handles, a generation in the high 16 bits and a slot in the low 16, so a handle
 * kept too long resolves to null instead of to a newer object. A type table supplies each type's
 * size and its score when not running. SelectNewManeuver uses those scores to pick a type, and
 * CreateManeuver builds it. SetPoolSizes has to precede Start to affect the pools.
 */
#include "ai/squads/maneuver.h"

#include "ai/controller/ai_data.h"
#include "ai/squads/maneuver_alert_stand.h"
#include "ai/squads/maneuver_attack_stand.h"
#include "ai/squads/maneuver_fire_and_movement.h"
#include "ai/squads/maneuver_types.h"
#include "ai/squads/squad.h"
#include "core/fixed_pool.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace {

// Slot 0 is never handed out, so at most 63 maneuvers exist at once.
constexpr int kMaxHandleSlots = 64;

// A slot is free when its handle is 0 and its object null.
struct HandleSlot {
    std::uint32_t handle = 0;
    int type = -1;
    Maneuver* object = nullptr;
};

// The console's fixed maneuver pools and handle slots, shared by every squad.
FixedPool g_freeManeuversLarge;
FixedPool g_freeManeuversNormal;
HandleSlot g_slots[kMaxHandleSlots];
int g_largeEntries = 32;
int g_normalEntries = 32;
int g_handleSlots = kMaxHandleSlots;

// A score of 0 still beats the -1 of a type that cannot run, so these types win when nothing
// scores higher.
int StaticZero(int, SquadKnowledge*) { return 0; }

struct TypeEntry {
    int (*evaluate)(int type, SquadKnowledge* knowledge);
    int size;
};
// Indexed by type number, so the order must match the cases in Build. Size 0 marks a type that
// cannot be created.
const TypeEntry kTypeTable[kManeuverTypeCount] = {
    {StaticZero, sizeof(ManeuverGoGoGo)},
    {ManeuverAttackStand::StaticEvaluate, sizeof(ManeuverAttackStand)},
    {nullptr, 0},
    {StaticZero, sizeof(ManeuverVehicle)},
    {StaticZero, sizeof(ManeuverTank)},
    {ManeuverFireAndMovement::StaticEvaluate, sizeof(ManeuverFireAndMovement)},
    {ManeuverAlertStand::StaticEvaluate, sizeof(ManeuverAlertStand)},
};

int LargestSize() {
    int size = 0;
    for (const TypeEntry& t : kTypeTable) size = std::max(size, t.size);
    return size;
}
// The largest size below the overall largest: sizes 100, 60 and 40 give 60. If all are equal, both
// pools get the same entry size.
int NormalSize() {
    const int largest = LargestSize();
    int size = 0;
    for (const TypeEntry& t : kTypeTable)
        if (t.size < largest) size = std::max(size, t.size);
    return size ? size : largest;
}

// Only the handles are forgotten; the objects and their pool entries are not touched.
void FreeSlots() {
    for (HandleSlot& s : g_slots) s = HandleSlot{};
}

// Each type's object built in the memory; none for types without one.
Maneuver* Build(int type, void* memory) {
    switch (type) {
        case eManeuverGoGoGo: return new (memory) ManeuverGoGoGo();
        case eManeuverAttackStand: return new (memory) ManeuverAttackStand();
        case eManeuverVehicle: return new (memory) ManeuverVehicle();
        case eManeuverTank: return new (memory) ManeuverTank();
        case eManeuverFireAndMovement: return new (memory) ManeuverFireAndMovement();
        case eManeuverAlertStand: return new (memory) ManeuverAlertStand();
        default: return nullptr;
    }
}

}  // namespace

// Class-wide: the handle generation, and a switch a script native sets for every maneuver.
std::uint32_t Maneuver::sm_generation = 0;
int Maneuver::sm_redSquareHax = 0;

// The pools take objects back without running their destructors: the
// types' own fields need none.
static_assert(std::is_trivially_destructible_v<FireAndMovementSlot> &&
                  std::is_trivially_destructible_v<EntityHandle>,
              "maneuver fields are trivial");
static_assert(sizeof(ManeuverFireAndMovement) > sizeof(ManeuverAttackStand) &&
                  sizeof(ManeuverFireAndMovement) > sizeof(ManeuverAlertStand),
              "fire and movement is the large pool's type");

// Slots are held between 2 and 64: a request for 1 becomes 2, which leaves one usable slot beside
// the reserved slot 0.
void Maneuver::SetPoolSizes(int largeEntries, int normalEntries, int handleSlots) {
    g_largeEntries = std::max(largeEntries, 1);
    g_normalEntries = std::max(normalEntries, 1);
    g_handleSlots = std::clamp(handleSlots, 2, kMaxHandleSlots);
}

int Maneuver::HandleSlots() { return g_handleSlots; }

void Maneuver::Start() {
    g_freeManeuversLarge.Create(g_largeEntries, LargestSize(), "m_freeManeuversLarge", 4, false);
    g_freeManeuversNormal.Create(g_normalEntries, NormalSize(), "m_freeManeuversNormal", 4, false);
    FreeSlots();
    sm_generation = 0;
    sm_redSquareHax = 0;
}

// Generations start over, so handles from before must not be kept: the same numbers can be issued
// again.
void Maneuver::Restart() {
    FreeSlots();
    sm_generation = 0;
}

void Maneuver::Shutdown() {
    // Cleared first, so no handle resolves into pool memory that is gone.
    FreeSlots();
    g_freeManeuversLarge.Destroy(true);
    g_freeManeuversNormal.Destroy(true);
}

Maneuver::~Maneuver() { m_squad = nullptr; }

// The maneuver counts as fresh until the base Update next runs.
int Maneuver::Attach(Squad* squad) {
    m_squad = squad;
    m_isFresh = 1;
    return 1;
}

int Maneuver::Update(SquadKnowledge*, float) {
    m_isFresh = 0;
    return 1;
}

// The handle is cleared without checking that it names this maneuver; the caller must know that,
// as AddMember does by resolving it first.
void Maneuver::RemoveMember(GameEntity* entity) {
    if (AIData* ai = entity ? entity->GetAIController() : nullptr) ai->m_maneuverHandle = 0;
}

int Maneuver::AddMember(GameEntity* entity) {
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    if (!ai) return 1;
    Maneuver* current = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle));
    if (current == this) return 1;
    // Leaving the old maneuver comes before the new handle is stored, because RemoveMember zeroes
    // that same field.
    if (current) current->RemoveMember(entity);
    ai->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    return 1;
}

// Returns 0 for an unusable type, when no slot is free or when the chosen pool is used up.
std::uint32_t CreateManeuver(int type) {
    if (type < 0 || type >= kManeuverTypeCount || kTypeTable[type].size == 0) return 0;
    int slot = 0;
    for (int i = 1; i < g_handleSlots && !slot; ++i)
        if (g_slots[i].handle == 0 && g_slots[i].object == nullptr) slot = i;
    if (!slot) return 0;
    // A type that fits the normal pool always goes there, even when only the large pool has room.
    FixedPool& pool =
        g_freeManeuversNormal.Stride() >= kTypeTable[type].size ? g_freeManeuversNormal : g_freeManeuversLarge;
    void* memory = pool.Alloc();
    if (!memory) return 0;
    Maneuver* m = Build(type, memory);
    // Skips generation 0 when the low 16 bits wrap. Generation 3 in slot 5 gives handle
    // 0x00030005.
    if ((Maneuver::sm_generation & 0xffffu) == 0) Maneuver::sm_generation = 1;
    const std::uint32_t handle = ((Maneuver::sm_generation & 0xffffu) << 16) | static_cast<std::uint32_t>(slot);
    ++Maneuver::sm_generation;
    g_slots[slot] = HandleSlot{handle, type, m};
    m->m_handle = handle;
    return handle;
}

void DestroyManeuver(std::uint32_t handle) {
    Maneuver* m = ResolveManeuverHandle(handle);
    if (!m) return;
    // Release runs while the handle still resolves; the slot is emptied last. A second call with
    // the same handle finds nothing and returns.
    m->Release();
    // The object's address tells which pool it came from.
    if (g_freeManeuversLarge.Contains(m))
        g_freeManeuversLarge.Free(m);
    else
        g_freeManeuversNormal.Free(m);
    g_slots[handle & 0xffffu] = HandleSlot{};
}

Maneuver* ResolveManeuverHandle(std::uint32_t handle) {
    if (handle == 0) return nullptr;
    const std::uint32_t slot = handle & 0xffffu;
    if (slot >= static_cast<std::uint32_t>(g_handleSlots)) return nullptr;
    // The whole handle is compared: once slot 5 is reissued as 0x00090005, the old 0x00030005
    // gives null.
    return g_slots[slot].handle == handle ? g_slots[slot].object : nullptr;
}

int EvaluateManeuverType(int type, SquadKnowledge* knowledge) {
    if (type < 0 || type >= kManeuverTypeCount || !kTypeTable[type].evaluate) return -1;
    return kTypeTable[type].evaluate(type, knowledge);
}

// Scores the running maneuvers first, then the types not running, and returns a new maneuver's
// handle, or 0 when nothing is to start.
std::uint32_t SelectNewManeuver(Squad* squad, SquadKnowledge* knowledge, std::uint32_t head, std::uint32_t disabled) {
    int score[kManeuverTypeCount];
    bool present[kManeuverTypeCount] = {};
    for (int& s : score) s = -1;
    for (std::uint32_t h = head; h;) {
        Maneuver* m = ResolveManeuverHandle(h);
        if (!m) break;
        // Read before RemoveManeuver below, after which m may no longer be used.
        const std::uint32_t next = m->m_nextHandle;
        const int type = m->GetType();
        if (type >= 0 && type < kManeuverTypeCount) {
            score[type] = m->Evaluate(knowledge);
            // -1 ends a running maneuver. Its type is then scored from the table below and may
            // start afresh in this same call.
            if (score[type] == -1) {
                if (squad) squad->RemoveManeuver(h);
            } else {
                present[type] = true;
            }
        }
        h = next;
    }
    int best = -1, bestScore = -1;
    for (int type = 0; type < kManeuverTypeCount; ++type) {
        // One bit per type: 0x2 rules out type 1. A running maneuver of that type is still
        // evaluated above but cannot win.
        if (disabled & (1u << type)) continue;
        if (score[type] == -1 && kTypeTable[type].evaluate) score[type] = kTypeTable[type].evaluate(type, knowledge);
        // Strictly greater, so the lower type number wins a tie and -1 never wins.
        if (score[type] > bestScore) {
            best = type;
            bestScore = score[type];
        }
    }
    // If the best type is already running, it carries on and nothing new is made.
    if (best < 0 || present[best]) return 0;
    return CreateManeuver(best);
}
