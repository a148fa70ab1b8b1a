#pragma once
// Squads of AI entities: members chained through the entities' next-AI
// links, the squad's side and number, its leader, the knowledge its
// members share of the enemy, and its priority-ordered list of maneuvers.

#include "ai/squads/maneuver.h"
#include "core/fixed_pool.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
class Squad;

struct SquadKnowledge {
    struct Perceived {
        EntityHandle entity = 0;
        std::uint32_t flags = 0;  // bit 0: perceived by a member in this pass
    };
    struct Remembered {
        EntityHandle entity = 0;
        std::int32_t passesUnseen = 0;
        std::int32_t isNew = 0;
    };

    Squad* m_squad = nullptr;
    std::int32_t m_perceivedEnemyCount = 0;
    std::int32_t m_rememberedSquadEnemyCount = 0;
    std::int32_t m_perceivingMemberCount = 0;
    std::int32_t m_previousPerceivedEnemyCount = 0;
    float m_taskTimers[2] = {1.0f, 1.0f};
    Perceived m_perceived[32];
    Remembered m_remembered[32];
    float m_contactClock = 10000.0f;  // first-contact report when above 900
    float m_noEnemyClock = 0.0f;

    void Init(Squad* squad);
    void RunTasks(float frameStep);
    void RefreshPerceivedEnemies();
    void RefreshRememberedEnemies();
    // A slot's remembered entry that no longer names the slot's entity is
    // cleared.
    void ResyncRemembered(int slot);
    // The squad chooses the member's target by score.
    void ChooseTargetFor(GameEntity* member);
};

class Squad {
public:
    // The pool's nominal entry size on the console.
    static constexpr int kConsoleSize = 864;
    static constexpr int kPoolEntries = 25;

    // Module hooks: the pool m_freeSquadList (25 squads).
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

    void Init(int id);
    void SetLeader(GameEntity* leader);
    void SuggestManeuver(int type);
    void SetManeuverType(GameEntity* entity, int type);
    void ForceManeuver(int type, int flag);
    void DisableManeuver(int flag, int type);
    // Handed to the first fire-and-movement maneuver of the list, when there
    // is one: the script's point (none: the enemy cluster's), and the
    // distance from it at which a member is done.
    void SetFireAndMovementPoint(const RwV3d* point);
    void SetFireAndMovementExclusionEnemyDistance(float distance);
    void InsertManeuver(std::uint32_t handle);
    void RemoveManeuver(std::uint32_t handle);
    // The first maneuver of the type in the list; none when there is none.
    Maneuver* FindManeuver(int type) const;
    // The members a maneuver may claim: enabled, of the kinds, driven by
    // their maneuver (flag 0x10), and not held by a maneuver before it.
    void ForEachCandidateMember(Maneuver* asker, void (*callback)(GameEntity*, void*), std::uint32_t kindMask,
                                void* user);
    void Update(float frameStep);

    GameEntity* m_firstMember = nullptr;  // the newest member
    SquadKnowledge m_knowledge;
    std::uint32_t m_maneuverHead = 0;
    Squad* m_next = nullptr;
    std::int32_t m_side = 0;
    std::int32_t m_id = 0;
    EntityHandle m_leader = 0;
    std::int32_t m_forcedTypes[kManeuverTypeCount] = {};
    std::uint32_t m_disabledTypes = 0;
};
