#pragma once
// The AI controllers of the world's AI-driven entity classes, which cannot
// hold an AIData by value (the world lies below the AI): a fixed store of
// controllers, made for an entity, activated once the entity hands it out
// (attach, squad, sight, distance, cover and A* checks for its AI object's
// state machine), stepped from the entity's frame steps, and unregistered,
// detached and given back when the entity shuts down.

class AIData;
class GameEntity;

class AIControllers {
public:
    // Enough for every AI slot twice over; the next one gets none.
    static constexpr int kCapacity = 64;

    // A constructed controller that is not attached yet; none when the
    // store is used up.
    static AIData* Create(GameEntity* owner);
    // The steps of the world's EntityAIStep, and the activation, which
    // runs once the owner's GetAIController answers the controller.
    static void Step(AIData* controller, int step, float dt);
    static void Activate(AIData* controller, GameEntity* owner);
    // Unregisters the owner's checks, detaches and gives the controller back.
    static void Destroy(AIData* controller);

    static int InUseCount();
};
