#pragma once
// What every AI character sees. For each AI the target memory of its
// controller is kept up to date: whether each other AI-driven entity is
// visible (sight bit 0) or potentially visible (bit 1: nothing blocks the
// line of sight, but it may lie outside the view cone), how long it has
// been unseen and where it was last seen; for the AI's current target the
// changes are posted ("TargetSeen", "TargetLostLOS",
// "CanPotentiallySeeTarget", "CannotPotentiallySeeTarget").
//
// Sight is costly, so it is spread over frames: two service lists (target
// tests and full scans), at most three target tests and one scan a frame;
// far entities are ray-tested every second service, potentially visible
// ones every second time, and of two AIs only one ray-tests the pair. Each
// list entry carries the 32-bit handle of its params record (serial << 16
// | slot); every registration takes two records, so at most 32 objects are
// registered at once.

#include "core/fixed_pool.h"
#include "platform/rw/rw_v3d.h"
#include "script/messaging/tavisched.h"

#include <cstdint>

class AIObject;
class GameEntity;
class ScriptObject;
struct PathGraphNode;

struct VisionParams {
    std::uint32_t handle;  // 0 for the record of an immediate test
    std::int32_t type;     // 2 every entity of another side, 3 one named AI object
    float range2;          // the observer's vision distance squared
    std::uint32_t targetHandle;
    std::int32_t targetSerial;
    std::uint32_t lastTime;  // clock ms of the last service; 0 never; 0xFFFFFFFF an immediate test
    std::int8_t countdown;   // far-entity countdown: 1, 0, 1, 0 ...
    std::uint8_t spare[3];
};

// What vision asks of the characters beside the AI: installed by the
// game. Without it an entity's aim point is its plain target point.
struct AIVisionServices {
    // The point others aim at, a soldier's taken at its cover point's peek
    // position when it sits in cover.
    int (*coverTargetPoint)(GameEntity* entity, GameEntity* aimer, RwV3d* out) = nullptr;
};
void SetAIVisionServices(const AIVisionServices& services);
const AIVisionServices& GetAIVisionServices();

class AIVision {
public:
    static constexpr int kParamsRecords = 64;
    static constexpr int kConsoleParamsSize = 28;
    static constexpr int kListCapacity = 32;
    static constexpr int kHandleEntries = 66;
    static constexpr int kTargetTestsPerFrame = 3;
    static constexpr float kFarDistance2 = 4000000.0f;

    // Module hooks: the pool m_freeVisionParams and the two lists.
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& VisionParamsPool();

    // An object (the AI's state machine object) joins both lists with a
    // record each. An object already registered, one without an owner
    // entity or controller, and a 33rd object change nothing.
    static void Register(ScriptObject* object, int type, AIObject* target);
    static void Unregister(ScriptObject* object);
    // An immediate sight test of one entity; the aging time stays.
    static void TestNow(GameEntity* observer, GameEntity* target);
    static void Tick(float frameTime);

    static VisionParams* MakeParams(int type, AIObject* target);
    static VisionParams* GetParams(std::uint32_t handle);
    static int ServeTarget(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t);
    static int ServeScan(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t);
    static void OnRemove(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t);

    // One pair: the observer's record of the other is updated.
    static void SeeTest(GameEntity* observer, GameEntity* other, VisionParams* params);
    static int PassesTypeFilter(GameEntity* observer, GameEntity* other, const VisionParams* params);
    // 0 when the other's view was taken (otherSees its potential bit of
    // the observer), 1 when the observer must test for itself.
    static int TakeOthersView(GameEntity* observer, GameEntity* other, const VisionParams* params, int* otherSees);
    static int ShouldRetest(GameEntity* observer, GameEntity* other);
    static void MarkSeen(GameEntity* observer, GameEntity* other, VisionParams* params);
    static void MarkNotSeen(GameEntity* observer, GameEntity* other, VisionParams* params, int potential);

    static int RegisteredCount();
    static bool IsRegistered(const ScriptObject* object);
    static const tavisched& TargetList();
    static const tavisched& ScanList();
    // The aging time of the record being served.
    static float Elapsed();
};

// The sight tests.
int IsWithinDistanceSquared(GameEntity* a, GameEntity* b, float* outD2, float limit2);
int IsEntityInCover(GameEntity* observer, GameEntity* other);
int IsInViewCone(GameEntity* observer, GameEntity* other);
int HasLineOfSight(GameEntity* observer, GameEntity* other);
int CanSeeFromCoverPoint(GameEntity* observer, GameEntity* other);
int CoverPointSightTest(GameEntity* observer, GameEntity* other, const PathGraphNode* node);
// 1 when nothing blocks the line from start to end: the world triangles of
// the loaded sections (sight-blocking classes), then the collidable
// entities there other than the observer and the target, their carried
// props and their vehicles. Either entity may be none.
int LineOfSightRayTest(const RwV3d* start, const RwV3d* end, GameEntity* observer, GameEntity* target);
// The point of a cover node where its holder peeks: the peek offset turned
// by the node's orientation (a zero quaternion turns nothing).
RwV3d CoverNodePeekPoint(const PathGraphNode* node);
