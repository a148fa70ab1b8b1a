#pragma once
// Line of fire and grenade hints: two service lists. The can-shoot queue
// tests for each registered AI character whether a shot from its weapon
// would reach its current target, tells its script when it would not
// ("ShootingPathBlocked", every time) and when a grenade may help
// ("MaybeThrowAGrenade"), and keeps the result in m_lineOfFire (1 blocked,
// 2 clear). The grenade-hint queue gathers up to three grenade-hint path
// nodes near each registered character into its controller. Entries name
// the character's state machine object.

#include "platform/rw/rw_v3d.h"
#include "script/messaging/tavisched.h"

class AIObject;
class GameEntity;

// What the queues ask of the characters beside the AI: installed by the
// game. Without them every shot counts as blocked and nobody has grenades.
struct AILineOfFireServices {
    // The character's shooting-path test from the aim offset (in its own
    // frame) to the target in the posture (-1 the current one); twoRays
    // also tries the path shifted to each side. Nonzero when the shot
    // reaches the target; outFlag and outDistance (to the first blocking
    // contact) as the test writes them.
    int (*shootingPathTest)(GameEntity* shooter, const RwV3d* aimOffset, GameEntity* target, int twoRays,
                            int* outFlag, float* outDistance, int posture) = nullptr;
    // A soldier's grenade count; 0 for other characters.
    int (*grenadeCount)(GameEntity* character) = nullptr;
};
void SetAILineOfFireServices(const AILineOfFireServices& services);
const AILineOfFireServices& GetAILineOfFireServices();

class AILineOfFire {
public:
    static constexpr int kCanShootCapacity = 25;
    static constexpr int kCanShootBudget = 4;
    static constexpr int kGrenadeHintCapacity = 30;
    static constexpr float kHintRadius = 1000.0f;

    // Module hooks: the can-shoot queue (25, 4 a frame) and the
    // grenade-hint queue (30, 1 a frame).
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);

    // Joins the can-shoot queue (again: a second entry) and is tested at
    // once; 0 for none.
    static int RegisterCanShoot(AIObject* object);
    static void UnregisterCanShoot(AIObject* object);
    // 0 when the queue is full, else the entry's handle (one entry per
    // character).
    static int RegisterGrenadeHint(AIObject* object);
    static void UnregisterGrenadeHint(AIObject* object);

    // The service functions.
    static int CanShootTest(ScriptObject* target, std::uint32_t, std::uint32_t, std::uint32_t);
    static int GatherGrenadeHints(ScriptObject* target, std::uint32_t, std::uint32_t, std::uint32_t);

    static int CanShootMembers();
    static int GrenadeHintMembers();
};
