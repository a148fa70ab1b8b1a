/*
 * Declares three maneuvers that share one pattern: the squad offers an entity through
 * TryAddMember, and Update then walks the squad's chain and calls DriveMember on the members each
 * maneuver owns. ManeuverTank derives from ManeuverVehicle but replaces its loop, its kind test
 * and its action table.
 */
#pragma once
// The default maneuvers: the drivers of soldiers (go-go-go), vehicles and
// tanks. The special maneuvers have files of their own.

#include "ai/squads/maneuver.h"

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
    // Squad::InsertManeuver sorts by rising priority value, so a maneuver with a value below 8 is
    // offered new members before this one and is updated before it.
    int GetPriority() override { return 8; }
    ManeuverType GetType() override { return eManeuverTank; }
    void DriveMember(GameEntity* member, SquadKnowledge* knowledge) override;
};
