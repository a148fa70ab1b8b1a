#pragma once
// The attack-stand door-breach maneuver, which runs while the squad's
// leader is a player: when the player stands at a closed door and looks at
// it, two soldiers take the stand points beside the door, the player is
// offered the breach as a context action, and on the order the first
// soldier kicks the door in, both throw grenades when the second can, enter
// and hold the room. The soldiers go back to the go-go-go maneuver when the
// breach ends or fails.

#include "ai/squads/maneuver.h"
#include "world/entity/entity_handle.h"

struct RwV3d;

class ManeuverAttackStand : public Maneuver {
public:
    static constexpr float kSearchPeriod = 60.0f;
    static constexpr float kRetryAfterMissingGunner = 120.0f;
    static constexpr float kOrderWait = 120.0f;
    static constexpr float kHoldTime = 120.0f;
    static constexpr int kBreachAction = 8;  // the player's context action
    static constexpr int kBreachIcon = 4;

    enum State : int {
        eSearching = 0,
        eMoving = 1,
        eWaitingForOrder = 2,
        eKicking = 3,
        eGrenades = 4,
        eEntering = 5,
        eHolding = 6,
    };

    int Attach(Squad* squad) override;
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int Evaluate(SquadKnowledge*) override { return 0x7fffffff; }
    void RemoveMember(GameEntity* entity) override;
    int TryAddMember(GameEntity*) override { return 0; }
    int GetPriority() override { return 10; }
    ManeuverType GetType() override { return eManeuverAttackStand; }

    // As high as can be while the squad's leader is a player, else -1.
    static int StaticEvaluate(int type, SquadKnowledge* knowledge);

    // The nearest door node within the radius that the leader looks at
    // (cosine above minDot); none without one.
    static PathGraphNode* FindDoor(GameEntity* leader, float radius, float minDot);
    bool FindStand(SquadKnowledge* knowledge);
    bool CheckStand(SquadKnowledge* knowledge);
    // No enemy the gunner may see lies behind the point.
    static bool CanHoldPoint(GameEntity* gunner, const PathGraphNode* point);
    // The enemy in front of the point nearest it becomes the target.
    static bool ChooseTargetInFront(GameEntity* gunner, const PathGraphNode* point);
    bool EnsureGunner(EntityHandle* slot, PathGraphNode* point, int index, SquadKnowledge* knowledge);
    bool TakeGunner(GameEntity* entity);
    void Reset();
    GameEntity* GunnerA() const { return EntityFromHandle(&m_gunnerA); }
    GameEntity* GunnerB() const { return EntityFromHandle(&m_gunnerB); }

    PathGraphNode* m_doorNode = nullptr;
    PathGraphNode* m_pointA = nullptr;
    PathGraphNode* m_pointB = nullptr;
    std::int32_t m_pointAIndex = 0;
    std::int32_t m_pointBIndex = 0;
    EntityHandle m_gunnerA = 0;
    EntityHandle m_gunnerB = 0;
    std::int32_t m_doneA = 0;
    std::int32_t m_doneB = 0;
    float m_timer = 0.0f;
    float m_searchCountdown = 0.0f;
    std::int32_t m_state = eSearching;

private:
    void EnterRoom(GameEntity* a, GameEntity* b, SquadKnowledge* knowledge);
    void FinishEntry(GameEntity* gunner, const PathGraphNode* point, std::int32_t* done, SquadKnowledge* knowledge);
};
