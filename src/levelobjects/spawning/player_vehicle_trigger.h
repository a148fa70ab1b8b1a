#pragma once
// A vehicle's enter/exit trigger as the player sees it: whether the player
// may use it now, and the hand-over of the task that gets it in or out.

class GameEntity;

class PlayerVehicleTrigger {
public:
    virtual ~PlayerVehicleTrigger() = default;
    // 1 when the entity is a player that may use the trigger now.
    virtual int CanUse(GameEntity* entity) const = 0;
    // Hands the player the task of getting in (or out of the vehicle it
    // sits in); 1.
    virtual int AttachEntity(GameEntity* player) = 0;
};
