#pragma once
// Squads of AI entities: members chained through the entities' next-AI
// links, the squad's side and id, its leader, and the knowledge its members
// share. Maneuvers and the squad's own update come later; for now a squad
// keeps its members and its contact clock.

#include "core/fixed_pool.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;

struct SquadKnowledge {
    float m_contactClock = 10000.0f;  // first-contact report when above 900
    float m_noEnemyClock = 0.0f;
};

class Squad {
public:
    // The pool's nominal entry size on the console.
    static constexpr int kConsoleSize = 864;
    static constexpr int kPoolEntries = 25;

    // Module hooks: the pool m_freeSquadList (25 x 864).
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& SquadPool();

    // None when the pool is used up.
    static Squad* Create();
    static void Destroy(Squad* squad);
    // An AI entity starts: its squad by id, else the first squad of a
    // side it fits, else a new one.
    static void AssignEntity(GameEntity* entity);
    static void AddMember(Squad* squad, GameEntity* entity, int offer);
    static int RemoveMember(Squad* squad, GameEntity* entity);
    static int SideScore(const Squad* squad, GameEntity* entity);
    static Squad* FindById(int id);
    static Squad* FindBySide(int side);
    static Squad* First();
    static int MemberCount(const Squad* squad);

    GameEntity* m_firstMember = nullptr;  // the newest member
    SquadKnowledge m_knowledge;
    Squad* m_next = nullptr;
    std::int32_t m_side = 0;
    std::int32_t m_id = 0;
    EntityHandle m_leader = 0;
};
