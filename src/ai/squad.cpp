/*
 * Keeps the squads in a fixed pool and chains the live ones into a list, newest first. Members
 * hang on a second chain that runs through the entities themselves, so an entity can be in one
 * squad only. Start must run before the first Create. AssignEntity is the way in for an entity: it
 * finds or creates a squad, and AddMember links the two.
 */
#include "ai/squad.h"

#include "ai/ai_data.h"
#include "world/entity/game_entity.h"

#include <new>

namespace {
FixedPool g_freeSquadList;
Squad* g_squads = nullptr;
// Ids start at 1 because 0 in a controller means no squad.
int g_nextId = 1;

// Destroy unlinks the squad it is given, so the head advances until the list is empty.
void DestroyAll() {
    while (g_squads) Squad::Destroy(g_squads);
}
}  // namespace

// Create builds the squad inside an entry of this size; a larger class would write into the next
// entry.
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

// The squads live in the pool's memory, so they go first.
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
    squad->m_id = g_nextId++;
    squad->m_next = g_squads;
    g_squads = squad;
    return squad;
}

void Squad::Destroy(Squad* squad) {
    if (!squad) return;
    // Walking the links rather than the squads lets the head be removed like any other entry.
    for (Squad** link = &g_squads; *link; link = &(*link)->m_next)
        if (*link == squad) {
            *link = squad->m_next;
            break;
        }
    for (GameEntity* member = squad->m_firstMember; member;) {
        // Read before the link is cleared below, or the walk would end at the first member.
        GameEntity* next = member->GetNextAIEntity();
        if (AIData* ai = member->GetAIController()) {
            ai->m_squad = nullptr;
            ai->m_squadId = 0;
        }
        member->SetNextAIEntity(nullptr);
        member = next;
    }
    squad->~Squad();
    g_freeSquadList.Free(squad);
}

// Side 0 fits everyone: a squad of side 2 scores -1 for an entity of side 3, but 1 for one of side
// 0.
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

void Squad::AssignEntity(GameEntity* entity) {
    if (!entity) return;
    AIData* ai = entity->GetAIController();
    // An id whose squad is gone finds nothing and falls through to the search by side.
    Squad* squad = ai && ai->m_squadId != 0 ? FindById(ai->m_squadId) : nullptr;
    for (Squad* s = g_squads; !squad && s; s = s->m_next)
        if (SideScore(s, entity) == 1) squad = s;
    if (!squad) squad = Create();
    if (squad) AddMember(squad, entity, 1);
}

void Squad::AddMember(Squad* squad, GameEntity* entity, int) {
    if (!squad || !entity) return;
    // The first member sets the side, so an emptied squad takes the side of whoever joins next.
    if (!squad->m_firstMember) squad->m_side = entity->Side();
    entity->SetNextAIEntity(squad->m_firstMember);
    squad->m_firstMember = entity;
    if (AIData* ai = entity->GetAIController()) ai->SetSquad(squad);
    // Maneuvers are offered the member once they exist.
}

int Squad::RemoveMember(Squad* squad, GameEntity* entity) {
    if (!squad || !entity || !entity->GetAIController()) return 0;
    // Trails one member behind, and stays null while the match is the head.
    GameEntity* previous = nullptr;
    for (GameEntity* member = squad->m_firstMember; member; previous = member, member = member->GetNextAIEntity()) {
        if (member != entity) continue;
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
