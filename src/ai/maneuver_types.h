#pragma once
// The maneuver types: the default drivers of soldiers (go-go-go), vehicles
// and tanks, and the attack-stand, fire-and-movement and alert-stand
// maneuvers, which stand as placeholders (they keep their priorities,
// score 0 while running and are never chosen by scoring) until their own
// behaviour is built.

#include "ai/maneuver.h"

class AIData;

class ManeuverGoGoGo : public Maneuver {
public:
    int Attach(Squad* squad) override;
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int Evaluate(SquadKnowledge*) override { return 0; }
    int TryAddMember(GameEntity* entity) override;
    int AddMember(GameEntity* entity) override;
    int AllowsGoGoGo(GameEntity*) override { return 1; }
    ManeuverType GetType() override { return eManeuverGoGoGo; }
    virtual void UpdateGoGoGo(GameEntity* member, SquadKnowledge* knowledge);

    void TakeMember(GameEntity* entity);
    void DriveMember(GameEntity* member, SquadKnowledge* knowledge);
};

class ManeuverVehicle : public Maneuver {
public:
    int Attach(Squad* squad) override;
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int Evaluate(SquadKnowledge*) override { return 0; }
    int TryAddMember(GameEntity* entity) override;
    ManeuverType GetType() override { return eManeuverVehicle; }

    virtual void DriveMember(GameEntity* member, SquadKnowledge* knowledge);
    static void ChooseTarget(GameEntity* member);
};

class ManeuverTank : public ManeuverVehicle {
public:
    int Update(SquadKnowledge* knowledge, float frameStep) override;
    int TryAddMember(GameEntity* entity) override;
    int GetPriority() override { return 8; }
    ManeuverType GetType() override { return eManeuverTank; }
    void DriveMember(GameEntity* member, SquadKnowledge* knowledge) override;
};

// The maneuvers whose behaviour comes later.
class ManeuverPlaceholder : public Maneuver {
public:
    explicit ManeuverPlaceholder(ManeuverType type) : m_type(type) {}
    int Attach(Squad* squad) override;
    int Evaluate(SquadKnowledge*) override { return 0; }
    int GetPriority() override;
    ManeuverType GetType() override { return m_type; }

    ManeuverType m_type;
};

// Room for the fire-and-movement maneuver's own state, which makes it the
// large pool's type.
class ManeuverFireAndMovement : public ManeuverPlaceholder {
public:
    ManeuverFireAndMovement() : ManeuverPlaceholder(eManeuverFireAndMovement) {}
    std::uint32_t m_state[64] = {};
};
