#pragma once
// The scores by which a squad chooses a member's target among the enemies
// it remembers: integer sums of fixed bonuses and the distance, by what
// the member is.

class AIData;
class GameEntity;

// -2 never wins; -1 can.
int TargetScore(AIData* chooser, GameEntity* candidate);
int TargetScoreSoldier(AIData* chooser, GameEntity* candidate);
int TargetScoreMountedGunner(AIData* chooser, GameEntity* candidate);
int TargetScoreTank(AIData* chooser, GameEntity* candidate);
int TargetScoreVehicle(AIData* chooser, GameEntity* candidate);
// A remembered enemy that the member may take as its target.
bool IsTargetCandidate(GameEntity* member, GameEntity* candidate);
// A distance as a whole number of units: 1e37 and NaN give 2^31 - 1.
int SaturatedDistance(float distance);
