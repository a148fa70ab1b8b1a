/*
 * Keeps the pool-backed list of squads and, for each squad, its chain of members, its maneuvers
 * sorted by priority and its shared picture of enemies. Squad::Update is the path through a frame:
 * timed tasks refresh the knowledge, a new maneuver may be selected, then the maneuvers are
 * updated and those returning zero are removed. Members are linked through the entities
 * themselves, maneuvers through handles that are resolved again at each step. Start has to create
 * the pool before Create can draw from it, and Shutdown destroys the squads before the pool.
 */
#include "ai/squads/squad.h"

#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_entity_table.h"
#include "ai/squads/maneuver_fire_and_movement.h"
#include "world/entity/game_entity.h"

#include <initializer_list>
#include <new>

namespace {

// The console's fixed squad pool and the list of live squads, found by id.
FixedPool g_freeSquadList;
Squad* g_squads = nullptr;
// Ids begin at 1 because an m_squadId of 0 means that the entity has no squad.
int g_nextId = 1;

constexpr std::uint32_t kFlagDriven = 0x10;
constexpr std::uint32_t kKindMask = 0x3fffff0;

// Destroy unlinks the head it is given, and that is what ends this loop.
void DestroyAll() {
    while (g_squads) Squad::Destroy(g_squads);
}

int SlotOf(GameEntity* e) {
    AIData* ai = e ? e->GetAIController() : nullptr;
    return ai ? ai->m_aiSlot : -1;
}

// Sides 0 and 4 are hostile to nobody: 1 against 2 is true, 1 against 4 and 0 against 2 are false.
bool Hostile(GameEntity* a, GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != 0 && sb != 0 && sa != sb && sa != 4 && sb != 4;
}

struct SquadTask {
    int id;
    std::int16_t period;
};
// Task 0 refreshes the perceived enemies, task 1 the remembered ones.
constexpr SquadTask kSquadTasks[2] = {{0, 4}, {1, 60}};

}  // namespace

// --- Knowledge ---

void SquadKnowledge::Init(Squad* squad) {
    m_squad = squad;
    for (int i = 0; i < 2; ++i)
        if (kSquadTasks[i].period > 0) m_taskTimers[i] = 1.0f;
    m_perceivedEnemyCount = m_rememberedSquadEnemyCount = m_perceivingMemberCount = m_previousPerceivedEnemyCount = 0;
    m_contactClock = 10000.0f;
    m_noEnemyClock = 0.0f;
    for (Perceived& p : m_perceived) p = Perceived{};
    for (Remembered& r : m_remembered) r = Remembered{};
}

// A task runs on the first call that finds its timer at zero or below. Adding the period instead
// of assigning it keeps the overshoot: a timer at -0.5 with period 4 goes to 3.5, so late calls do
// not push the schedule back.
void SquadKnowledge::RunTasks(float frameStep) {
    for (int i = 0; i < 2; ++i) {
        if (m_taskTimers[i] > 0.0f || kSquadTasks[i].period < 1) {
            m_taskTimers[i] -= frameStep;
            continue;
        }
        m_taskTimers[i] += static_cast<float>(kSquadTasks[i].period);
        if (kSquadTasks[i].id == 0)
            RefreshPerceivedEnemies();
        else
            RefreshRememberedEnemies();
    }
}

// Rebuilds the table from nothing on each pass. Entries are indexed by AI slot, so an enemy seen
// by several members takes one entry and is counted once.
void SquadKnowledge::RefreshPerceivedEnemies() {
    for (Perceived& p : m_perceived) p = Perceived{};
    m_perceivingMemberCount = 0;
    // Only entities with an AI slot are stored.
    auto store = [this](GameEntity* e, bool perceived) {
        const int slot = SlotOf(e);
        if (slot < 0 || slot >= 32) return;
        StoreEntityHandle(&m_perceived[slot].entity, e);
        if (perceived) m_perceived[slot].flags |= 1u;
    };
    for (GameEntity* m = m_squad ? m_squad->m_firstMember : nullptr; m; m = m->GetNextAIEntity()) {
        AIData* ai = m->GetAIController();
        if (!ai) continue;
        const bool allowLastKnown = m->AsPlayerEntity() == nullptr;
        bool any = false;
        for (TargetRecord& r : ai->m_targetMemory) {
            GameEntity* e = EntityFromHandle(&r.entity);
            if (!e || !ai->RecordCanPotentiallySee(&r, allowLastKnown)) continue;
            store(e, true);
            any = true;
        }
        if (any) ++m_perceivingMemberCount;
        // The last attacker is stored without the perceived bit, so it is known to the squad but
        // not counted. If it was also seen, the bit already set stays.
        if (GameEntity* attacker = EntityFromHandleValue(ai->m_lastAttacker)) store(attacker, false);
        if (m->AsPlayerEntity()) {
            GameEntity* t = AIActors::PlayerTarget(m);
            if (t && t->GetAIController() && Hostile(m, t)) store(t, true);
        }
    }
    int count = 0;
    for (Perceived& p : m_perceived)
        if ((p.flags & 1u) && EntityFromHandle(&p.entity)) ++count;
    m_previousPerceivedEnemyCount = m_perceivedEnemyCount;
    m_perceivedEnemyCount = count;
    // The 4 matches the period of task 0, which is what calls this method, so the clocks advance
    // in the same units as the task timers.
    m_contactClock += 4.0f;
    if (count == 0) {
        m_noEnemyClock += 4.0f;
        // Kept as it stands: the clock is never reset.
        if (m_noEnemyClock > 900.0f) m_contactClock = 10000.0f;
    }
}

// Carries the perceived table over into a longer memory, slot by slot. An entity that is no longer
// perceived stays until its eighth pass in a row unseen, and one sighting in between sets the
// count back to zero.
void SquadKnowledge::RefreshRememberedEnemies() {
    int count = 0;
    for (int i = 0; i < 32; ++i) {
        GameEntity* a = EntityFromHandle(&m_perceived[i].entity);
        Remembered& r = m_remembered[i];
        GameEntity* b = EntityFromHandle(&r.entity);
        if (a) {
            if (a == b) {
                r.passesUnseen = 0;
                r.isNew = 0;
            } else {
                r.entity = m_perceived[i].entity;
                r.isNew = 1;
                r.passesUnseen = 0;
            }
        } else if (b) {
            if (++r.passesUnseen >= 8) {
                r.entity = 0;
                r.passesUnseen = 0;
            }
        } else {
            r.entity = 0;
            r.passesUnseen = 0;
        }
        // b was resolved before this pass changed the entry, and a newcomer has isNew set, so an
        // entity is counted only after a later pass has perceived it again. It must also belong to
        // a squad with another id.
        if (b && r.isNew == 0) {
            AIData* ai = b->GetAIController();
            if (ai && ai->m_squad && m_squad && ai->m_squad->m_id != m_squad->m_id) ++count;
        }
    }
    m_rememberedSquadEnemyCount = count;
}

// An AI slot can pass to another entity, so a memory that no longer matches the slot's present
// holder is wiped. An empty slot leaves the memory alone.
void SquadKnowledge::ResyncRemembered(int slot) {
    GameEntity* e = AIEntityTable::Get(slot);
    if (!e) return;
    Remembered& r = m_remembered[slot];
    if (EntityFromHandle(&r.entity) != e) {
        r.entity = 0;
        r.passesUnseen = 0;
    }
}

// --- Module ---

static_assert(sizeof(Squad) <= Squad::kConsoleSize, "a squad fits the console's entry");

void Squad::Start() {
    g_freeSquadList.Create(kPoolEntries, kConsoleSize, "m_freeSquadList", 4, false);
    g_nextId = 1;
    g_squads = nullptr;
}

void Squad::Restart() {
    DestroyAll();
    g_nextId = 1;
}

void Squad::Shutdown() {
    DestroyAll();
    g_freeSquadList.Destroy(true);
}

const FixedPool& Squad::SquadPool() { return g_freeSquadList; }
Squad* Squad::First() { return g_squads; }

Squad* Squad::Create() {
    void* memory = g_freeSquadList.Alloc();
    if (!memory) return nullptr;
    auto* squad = new (memory) Squad();
    // Init sets m_next to null, so it has to run before the squad is linked into the list.
    squad->Init(g_nextId++);
    squad->m_next = g_squads;
    g_squads = squad;
    return squad;
}

// The order in which the default maneuvers are created does not fix their order in the chain,
// because InsertManeuver sorts them by priority.
void Squad::Init(int id) {
    m_id = id;
    m_maneuverHead = 0;
    m_next = nullptr;
    m_firstMember = nullptr;
    m_side = 0;
    m_disabledTypes = 0;
    m_knowledge.Init(this);
    for (std::int32_t& f : m_forcedTypes) f = 0;
    // A maneuver the pools cannot give is skipped.
    for (int type : {eManeuverGoGoGo, eManeuverAlertStand, eManeuverTank, eManeuverVehicle})
        if (const std::uint32_t h = CreateManeuver(type)) InsertManeuver(h);
}

void Squad::Destroy(Squad* squad) {
    if (!squad) return;
    for (Squad** link = &g_squads; *link; link = &(*link)->m_next)
        if (*link == squad) {
            *link = squad->m_next;
            break;
        }
    for (GameEntity* member = squad->m_firstMember; member;) {
        GameEntity* next = member->GetNextAIEntity();
        if (AIData* ai = member->GetAIController()) {
            ai->m_squad = nullptr;
            ai->m_squadId = 0;
        }
        member->SetNextAIEntity(nullptr);
        member = next;
    }
    for (std::uint32_t h = squad->m_maneuverHead; h;) {
        Maneuver* m = ResolveManeuverHandle(h);
        if (!m) break;
        // The next handle is read first because DestroyManeuver ends the life of the maneuver that
        // holds it.
        const std::uint32_t next = m->m_nextHandle;
        DestroyManeuver(h);
        h = next;
    }
    squad->m_maneuverHead = 0;
    // The squad was built with placement new in pool memory, so its destructor is called by hand
    // before the entry goes back to the pool.
    squad->~Squad();
    g_freeSquadList.Free(squad);
}

// Gives -1 only when both sides are set and differ: 2 against 3 is -1, but 2 against 0 is 1, so a
// side of 0 fits anywhere.
int Squad::SideScore(const Squad* squad, GameEntity* entity) {
    const int side = entity ? entity->Side() : 0;
    return squad->m_side != 0 && side != 0 && squad->m_side != side ? -1 : 1;
}

Squad* Squad::FindById(int id) {
    for (Squad* s = g_squads; s; s = s->m_next)
        if (s->m_id == id) return s;
    return nullptr;
}

Squad* Squad::FindBySide(int side) {
    for (Squad* s = g_squads; s; s = s->m_next)
        if (s->m_side == side) return s;
    return nullptr;
}

// Tries the squad named by the entity's id, then the first squad in the list whose side fits, then
// a new one. If the pool is empty the entity stays without a squad.
void Squad::AssignEntity(GameEntity* entity) {
    if (!entity) return;
    AIData* ai = entity->GetAIController();
    Squad* squad = ai && ai->m_squadId != 0 ? FindById(ai->m_squadId) : nullptr;
    for (Squad* s = g_squads; !squad && s; s = s->m_next)
        if (SideScore(s, entity) == 1) squad = s;
    if (!squad) squad = Create();
    if (squad) AddMember(squad, entity, 1);
}

void Squad::AddMember(Squad* squad, GameEntity* entity, int offer) {
    if (!squad || !entity) return;
    // Linking a member twice would make the chain a loop.
    for (GameEntity* m = squad->m_firstMember; m; m = m->GetNextAIEntity())
        if (m == entity) return;
    // The first member gives the squad its side, and this happens again whenever the chain has
    // become empty.
    if (!squad->m_firstMember) squad->m_side = entity->Side();
    entity->SetNextAIEntity(squad->m_firstMember);
    squad->m_firstMember = entity;
    if (AIData* ai = entity->GetAIController()) ai->SetSquad(squad);
    if (!offer) return;
    // Offers follow the chain in priority order and stop at the first maneuver that accepts, so a
    // lower priority value gets the first claim.
    for (std::uint32_t h = squad->m_maneuverHead; h;) {
        Maneuver* m = ResolveManeuverHandle(h);
        if (!m || m->TryAddMember(entity)) break;
        h = m->m_nextHandle;
    }
}

// The result is 0 on every path, so it does not tell the caller whether the entity was found.
int Squad::RemoveMember(Squad* squad, GameEntity* entity) {
    if (!squad || !entity) return 0;
    AIData* ai = entity->GetAIController();
    if (!ai) return 0;
    GameEntity* previous = nullptr;
    for (GameEntity* member = squad->m_firstMember; member; previous = member, member = member->GetNextAIEntity()) {
        if (member != entity) continue;
        if (Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle))) m->RemoveMember(entity);
        if (previous)
            previous->SetNextAIEntity(member->GetNextAIEntity());
        else
            squad->m_firstMember = member->GetNextAIEntity();
        break;
    }
    entity->SetNextAIEntity(nullptr);
    return 0;
}

int Squad::MemberCount(const Squad* squad) {
    int n = 0;
    for (GameEntity* m = squad ? squad->m_firstMember : nullptr; m; m = m->GetNextAIEntity()) ++n;
    return n;
}

// --- Maneuvers ---

void Squad::SetLeader(GameEntity* leader) { StoreEntityHandle(&m_leader, leader); }

Maneuver* Squad::FindManeuver(int type) const {
    for (std::uint32_t h = m_maneuverHead; h;) {
        Maneuver* m = ResolveManeuverHandle(h);
        if (!m) return nullptr;
        if (m->GetType() == type) return m;
        h = m->m_nextHandle;
    }
    return nullptr;
}

void Squad::SuggestManeuver(int type) {
    // Types outside the table are ignored.
    if (type < 0 || type >= kManeuverTypeCount || FindManeuver(type)) return;
    if (const std::uint32_t h = CreateManeuver(type)) InsertManeuver(h);
}

// Creates the maneuver if the squad lacks it and then calls AddMember, not TryAddMember, so the
// go-go-go kind test is not applied here.
void Squad::SetManeuverType(GameEntity* entity, int type) {
    if (type < 0 || type >= kManeuverTypeCount) return;
    SuggestManeuver(type);
    if (Maneuver* m = FindManeuver(type)) m->AddMember(entity);
}

// A forced type is created at once and RemoveManeuver then refuses to take it out. Clearing the
// flag removes nothing by itself; it only lets a later removal succeed.
void Squad::ForceManeuver(int type, int flag) {
    if (type < 0 || type >= kManeuverTypeCount) return;
    m_forcedTypes[type] = flag;
    if (flag) SuggestManeuver(type);
}

void Squad::DisableManeuver(int flag, int type) {
    if (type < 0 || type >= kManeuverTypeCount) return;
    if (flag)
        m_disabledTypes |= 1u << type;
    else
        m_disabledTypes &= ~(1u << type);
    if (Maneuver* m = FindManeuver(type)) m->SetDisabled(flag);
}

void Squad::SetFireAndMovementPoint(const RwV3d* point) {
    if (Maneuver* m = FindManeuver(eManeuverFireAndMovement)) static_cast<ManeuverFireAndMovement*>(m)->SetPoint(point);
}

void Squad::SetFireAndMovementExclusionEnemyDistance(float distance) {
    if (Maneuver* m = FindManeuver(eManeuverFireAndMovement))
        static_cast<ManeuverFireAndMovement*>(m)->SetExclusionDistance(distance);
}

// Walks a pointer to the link itself, so the head and the middle of the chain need no separate
// code. Equal priorities go in front: adding an 8 to a chain of 2 and 8 gives 2, new 8, old 8.
void Squad::InsertManeuver(std::uint32_t handle) {
    Maneuver* added = ResolveManeuverHandle(handle);
    if (!added) return;
    added->Attach(this);
    const int priority = added->GetPriority();
    std::uint32_t* link = &m_maneuverHead;
    while (*link) {
        Maneuver* m = ResolveManeuverHandle(*link);
        if (!m || m->GetPriority() >= priority) break;
        link = &m->m_nextHandle;
    }
    added->m_nextHandle = *link;
    *link = handle;
}

void Squad::RemoveManeuver(std::uint32_t handle) {
    Maneuver* removed = ResolveManeuverHandle(handle);
    if (!removed) return;
    const int type = removed->GetType();
    if (type >= 0 && type < kManeuverTypeCount && m_forcedTypes[type]) return;
    // The maneuver is unlinked before its members are offered round, or it could be handed the
    // same members back. It is destroyed last because RemoveMember is still called on it.
    for (std::uint32_t* link = &m_maneuverHead; *link;) {
        if (*link == handle) {
            *link = removed->m_nextHandle;
            break;
        }
        Maneuver* m = ResolveManeuverHandle(*link);
        if (!m) break;
        link = &m->m_nextHandle;
    }
    for (GameEntity* member = m_firstMember; member; member = member->GetNextAIEntity()) {
        AIData* ai = member->GetAIController();
        if (!ai || ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle)) != removed) continue;
        removed->RemoveMember(member);
        for (std::uint32_t h = m_maneuverHead; h;) {
            Maneuver* m = ResolveManeuverHandle(h);
            if (!m || m->TryAddMember(member)) break;
            h = m->m_nextHandle;
        }
    }
    DestroyManeuver(handle);
}

void Squad::ForEachCandidateMember(Maneuver* asker, void (*callback)(GameEntity*, void*), std::uint32_t kindMask,
                                   void* user) {
    for (GameEntity* member = m_firstMember; member; member = member->GetNextAIEntity()) {
        AIData* ai = member->GetAIController();
        if (!ai) continue;
        Maneuver* current = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle));
        // A member stays with a maneuver whose priority value is below the asker's: an asker at 8
        // cannot have one held at 5, but can have one held at 8 or by none.
        if (current && asker && current->GetPriority() < asker->GetPriority()) continue;
        // The next link is read after the callback returns, so the callback must leave the member
        // in this chain.
        if (ai->m_enabled && (member->KindWord() & kindMask & kKindMask) && (ai->m_aiFlags & kFlagDriven))
            callback(member, user);
    }
}

void Squad::Update(float frameStep) {
    m_knowledge.RunTasks(frameStep);
    if (m_maneuverHead == 0) {
        m_maneuverHead = SelectNewManeuver(this, &m_knowledge, 0, m_disabledTypes);
        if (Maneuver* m = ResolveManeuverHandle(m_maneuverHead)) m->Attach(this);
    }
    if (const std::uint32_t added = SelectNewManeuver(this, &m_knowledge, m_maneuverHead, m_disabledTypes))
        InsertManeuver(added);
    for (std::uint32_t h = m_maneuverHead; h;) {
        Maneuver* m = ResolveManeuverHandle(h);
        if (!m) break;
        // Saved before the update because RemoveManeuver may destroy this maneuver. A forced one
        // stays in the chain even when its update returns zero.
        const std::uint32_t next = m->m_nextHandle;
        if (!m->Update(&m_knowledge, frameStep)) RemoveManeuver(h);
        h = next;
    }
    for (int slot = 0; slot < 32; ++slot) m_knowledge.ResyncRemembered(slot);
}
