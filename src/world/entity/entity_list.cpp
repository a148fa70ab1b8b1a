/*
 * Keeps entities in doubly linked lists threaded through the entities themselves, so linking and
 * unlinking need neither allocation nor a search. The list index stored in the entity tells
 * removal which head and tail to repair, so it must change only together with the links. The
 * per-frame scan walks these same links and hands each entity outside the player list to
 * FrameScan.
 */
#include "world/entity/entity_list.h"
#include "world/entity/entity_variants.h"

#include "world/entity/game_entity.h"

namespace {

// The sixteen entity lists every area walks.
EntityList g_lists[kEntityListCount] = {
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
    {0, kEntityListNone, nullptr, nullptr}, {0, kEntityListNone, nullptr, nullptr},
};

}  // namespace

void EntityList::Init() {
    active = 0;
    index = kEntityListNone;
    head = nullptr;
    tail = nullptr;
}

void EntityList::Init(int listIndex) {
    Init();
    active = 1;
    index = static_cast<std::uint32_t>(listIndex);
}

EntityList& GetEntityList(int index) { return g_lists[index >= 0 && index < kEntityListCount ? index : 0]; }

void GameEntity::AddToList(GameEntity* entity, int list) {
    if (!entity || list < 0 || list >= kEntityListCount) return;
    // Linking a listed entity again would tie two lists together.
    RemoveFromList(entity);
    EntityList& l = g_lists[list];
    entity->m_prev = nullptr;
    if (l.head) {
        entity->m_next = l.head;
        l.head->m_prev = entity;
        l.head = entity;
    } else {
        entity->m_next = nullptr;
        // The first entity becomes both ends. Later ones go in before the head, so the tail stays
        // the oldest.
        l.head = entity;
        l.tail = entity;
    }
    entity->m_listIndex = list;
}

void GameEntity::RemoveFromList(GameEntity* entity) {
    // kEntityListNone (17) fails this range test, so removing an entity that is in no list does
    // nothing.
    if (!entity || entity->m_listIndex < 0 || entity->m_listIndex >= kEntityListCount) return;
    EntityList& l = g_lists[entity->m_listIndex];
    // The neighbours are joined before the entity's own links are cleared. Taking B out of A, B, C
    // sets A's next to C and C's previous to A; head and tail move only when B was at that end.
    if (entity->m_prev) entity->m_prev->m_next = entity->m_next;
    if (entity->m_next) entity->m_next->m_prev = entity->m_prev;
    if (l.head == entity) l.head = entity->m_next;
    if (l.tail == entity) l.tail = entity->m_prev;
    entity->m_prev = nullptr;
    entity->m_next = nullptr;
    entity->m_listIndex = kEntityListNone;
}

// A debug switch read by name by the renderer.
std::int32_t FrustumCheckSwitch = 0;

int GameEntity::FrameScan(void* context) {
    // An installed variant replaces the default entirely, so eEntityScanned is then not set here.
    if (const auto scan = GetEntityVariants().frameScan) return scan(this, context);
    SetState(eEntityScanned);
    return 1;
}

void GameEntity::ScanLists(void* context) {
    for (int i = 0; i < kEntityListCount; ++i) {
        if (i == eListPlayers) continue;
        // The next link is read after FrameScan returns, so a scan must not unlink its entity:
        // RemoveFromList clears m_next and would end the walk of this list early.
        for (GameEntity* e = g_lists[i].head; e; e = e->m_next) e->FrameScan(context);
    }
}
