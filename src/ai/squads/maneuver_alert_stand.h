#pragma once
// The alert-stand maneuver: once the squad knows of enemies it sends the
// soldier nearest the alarm stand point closest to its leader there, has it
// sound the alarm on arrival, waits out a cool-down and hands the soldier
// back to the go-go-go maneuver. It picks its runner itself and takes no
// member that is offered to it.

#include "ai/squads/maneuver.h"
#include "world/entity/entity_handle.h"

class ManeuverAlertStand : public Maneuver {
public:
    static constexpr float kSearchPeriod = 60.0f;
    static constexpr float kCoolDown = 300.0f;
    static constexpr float kStandRadius = 1500.0f;
    static constexpr float kAlarmObjectRange2 = 90000.0f;

    enum State : int { eIdle = 0, eOnTheWay = 1, eSounding = 2, eCoolingDown = 3 };

    int Attach(Squad* squad) override;
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int Evaluate(SquadKnowledge*) override { return 0; }
    void RemoveMember(GameEntity* entity) override;
    int TryAddMember(GameEntity*) override { return 0; }
    int GetPriority() override { return 9; }
    ManeuverType GetType() override { return eManeuverAlertStand; }
    const PathGraphNode* GetAlarmPointNode(GameEntity*) override { return m_alarmNode; }

    // -1 while the squad's leader is a player, else as high as can be.
    static int StaticEvaluate(int type, SquadKnowledge* knowledge);

    // The stand point nearest the leader (else the first member), moved
    // onto the attach point of an alarm object close to it.
    bool FindAlarm(SquadKnowledge* knowledge);
    bool EnsureRunner(SquadKnowledge* knowledge);
    bool TakeRunner(GameEntity* entity);
    bool CheckRunner(SquadKnowledge* knowledge);
    void Reset();
    GameEntity* Runner() const { return EntityFromHandle(&m_runner); }

    PathGraphNode* m_alarmNode = nullptr;
    EntityHandle m_alarmObject = 0;
    EntityHandle m_runner = 0;
    float m_coolDown = 0.0f;
    float m_searchCountdown = 0.0f;
    std::int32_t m_state = eIdle;
};
