#pragma once
// An AI character's use of a vehicle's cover points: whether the point
// shields it from its target and the enemies it remembers, whether it can
// get there facing the target, and taking the point for itself.

class AIData;
class GameEntity;
struct VehicleCoverPoint;
struct VehicleCoverRef;

namespace VehicleCoverUse {

// The record when it is offered and usable, inside the defend area while
// one is set, and no remembered enemy spoils it; else none. A record given
// is tested instead of the one the reference names.
VehicleCoverPoint* IsVehicleCoverPointGood(AIData* ai, const VehicleCoverRef* ref, GameEntity* target,
                                           VehicleCoverPoint* record);
// The point lies ahead of the owner (or close by) and faces the target.
bool IsVehicleCoverApproachable(AIData* ai, GameEntity* target, const VehicleCoverRef* ref);
// Takes the point for the owner; none when somebody else holds it.
VehicleCoverPoint* OccupyVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref);
// Gives the point back; none when somebody else holds it.
VehicleCoverPoint* ReleaseVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref);

// What the AI asks: the selected point usable against the target, taking
// and giving back a point, the current point good against the target, and
// the point in hand (the current one while its vehicle is there, else the
// selected one) approachable.
bool UsableSelected(AIData* ai, GameEntity* target);
bool Occupy(AIData* ai, const VehicleCoverRef* ref);
bool Release(AIData* ai, const VehicleCoverRef* ref);
bool CurrentGoodAgainst(AIData* ai, GameEntity* target);
bool Approachable(AIData* ai, GameEntity* target);

}  // namespace VehicleCoverUse
