#pragma once
// Line-of-fire checks: the can-shoot and grenade-hint queues. Their checks
// come later; until then the queues only keep their members, and joining
// the can-shoot queue answers 0.

class AIObject;

class AILineOfFire {
public:
    // Start-list hook: the can-shoot queue (25, 4 per service) and the grenade-hint queue (30, 1 per service).
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);

    static int RegisterCanShoot(AIObject* object);
    static void UnregisterCanShoot(AIObject* object);
    static void RegisterGrenadeHint(AIObject* object);
    static void UnregisterGrenadeHint(AIObject* object);
    // The members each queue holds.
    static int CanShootMembers();
    static int GrenadeHintMembers();
};
