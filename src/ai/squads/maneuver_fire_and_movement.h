#pragma once
// The fire-and-movement maneuver: a squad's soldiers move towards a point
// in bounds. A holding group takes cover and fires while a moving group
// advances from cover to cover; every 6 to 8 seconds the members are split
// again by their distance to the point, the nearer half holding. The point
// is the script's, else the centre of the cluster of enemies the squad
// remembers. A member that comes close enough leaves with
// "FireAndMovementFinished"; without members the maneuver ends, and with a
// script point it broadcasts "FireAndMovementCleared".

#include "ai/squads/maneuver.h"
#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"

struct FireAndMovementSlot {
    EntityHandle member = 0;
    std::int32_t coverReserved = 0;  // it holds a cover node it reserved on the way
    std::int32_t reachedPoint = 0;   // its advance ended at the point
    float distanceSq = 0.0f;         // to the point, refreshed every frame
};

class ManeuverFireAndMovement : public Maneuver {
public:
    static constexpr int kSlots = 32;
    static constexpr int kScore = 15;
    static constexpr float kDefaultExclusion = 1000.0f;
    static constexpr float kJoinMargin = 500.0f;
    static constexpr float kCoverMargin = 700.0f;
    static constexpr float kReleaseDelay = 600.0f;
    static constexpr float kFinishedHold = 600.0f;
    static constexpr float kNearSwap = 30.0f;
    static constexpr float kClusterRange = 3000.0f;
    static constexpr float kClusterShare = 0.65f;
    static constexpr float kPointMoved2 = 10.0f;

    int Attach(Squad* squad) override;
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int Evaluate(SquadKnowledge* knowledge) override;
    void RemoveMember(GameEntity* entity) override;
    int TryAddMember(GameEntity* entity) override;
    int AddMember(GameEntity* entity) override;
    void SetDisabled(int flag) override;
    int AllowsGoGoGo(GameEntity* member) override;
    int GetPriority() override { return 11; }
    ManeuverType GetType() override { return eManeuverFireAndMovement; }
    const RwV3d* GetGoalPoint(GameEntity*) override { return &m_point; }

    // 15 when more than one member stands far enough from the enemy
    // cluster's centre to advance on it, else -1.
    static int StaticEvaluate(int type, SquadKnowledge* knowledge);
    // Fills the list (by AI slot) with the remembered enemies that keep
    // together; false when none does.
    static bool CollectEnemyCluster(SquadKnowledge* knowledge, EntityHandle list[kSlots]);
    // The mean position of the listed enemies that are there; false (and
    // nothing written) when none is.
    static bool Centroid(const EntityHandle list[kSlots], RwV3d* out);

    // The script's point, or none to take the enemy cluster's.
    void SetPoint(const RwV3d* point);
    void SetExclusionDistance(float d);
    int JoinGroup(GameEntity* member);
    void SwapGroups();
    void HoldMember(GameEntity* member, FireAndMovementSlot* slot, SquadKnowledge* knowledge);
    void AdvanceMember(GameEntity* member, FireAndMovementSlot* slot, SquadKnowledge* knowledge);
    bool MovingGroupArrived() const;

    FireAndMovementSlot m_groupA[kSlots];  // holds
    FireAndMovementSlot m_groupB[kSlots];  // moves
    std::int32_t m_countA = 0;
    std::int32_t m_countB = 0;
    EntityHandle m_enemyCluster[kSlots] = {};
    RwV3d m_point{0.0f, 0.0f, 0.0f};
    std::int32_t m_swapDue = 0;
    std::int32_t m_nearSwap = 0;
    std::int32_t m_hasPoint = 0;
    float m_swapTimer = 0.0f;
    float m_swapTime = 0.0f;
    std::int32_t m_disabled = 0;
    std::int32_t m_justStarted = 1;
    float m_releaseDelay = 0.0f;
    float m_exclusionDistance = kDefaultExclusion;
    float m_exclusionDistanceSq = kDefaultExclusion * kDefaultExclusion;
    float m_joinDistance = kDefaultExclusion + kJoinMargin;
    float m_joinDistanceSq = (kDefaultExclusion + kJoinMargin) * (kDefaultExclusion + kJoinMargin);
    std::int32_t m_swapTimeMin = 360;
    std::int32_t m_swapTimeMax = 480;

private:
    // Back to the go-go-go maneuver (which takes it out of its group).
    void ToGoGoGo(GameEntity* member);
    void Recount();
    void ReserveCover(GameEntity* member, FireAndMovementSlot* slot);
};
