#pragma once
// Squad maneuvers: objects of seven types that own some of a squad's
// members and drive them every frame. They come from two fixed pools and
// are known by 32-bit handles (a 16-bit generation over a slot of the
// handle table), so that a stale handle resolves to nothing.

#include <cstdint>

class GameEntity;
struct PathGraphNode;
struct RwV3d;
class Squad;
struct SquadKnowledge;

enum ManeuverType : int {
    eManeuverNone = -1,
    eManeuverGoGoGo = 0,
    eManeuverAttackStand = 1,
    eManeuverUnused = 2,
    eManeuverVehicle = 3,
    eManeuverTank = 4,
    eManeuverFireAndMovement = 5,
    eManeuverAlertStand = 6,
    kManeuverTypeCount = 7,
};

class Maneuver {
public:
    static constexpr int kBaseEvaluation = 0x7ffffff;

    // Module hooks: the two pools and the handle table.
    static void Start();
    static void Restart();
    static void Shutdown();
    // The program's sizes (set before Start): the large and normal pool
    // entries and the handle slots (slot 0 is never handed out).
    static void SetPoolSizes(int largeEntries, int normalEntries, int handleSlots);
    static int HandleSlots();
    // The generation counter (its low 16 bits go into a handle).
    static std::uint32_t sm_generation;
    // A flag scripts set through "RedSquareHax"; nothing acts on it, and
    // the module's start clears it.
    static int sm_redSquareHax;

    virtual ~Maneuver();
    virtual int Attach(Squad* squad);
    virtual void Release() {}
    // 0 asks the squad to remove the maneuver.
    virtual int Update(SquadKnowledge* knowledge, float frameStep);
    // The running maneuver's score; -1 asks for its removal.
    virtual int Evaluate(SquadKnowledge*) { return kBaseEvaluation; }
    virtual void RemoveMember(GameEntity* entity);
    virtual int TryAddMember(GameEntity*) { return 0; }
    virtual int AddMember(GameEntity* entity);
    virtual void SetDisabled(int) {}
    virtual int AllowsGoGoGo(GameEntity*) { return 0; }
    virtual void OnMemberGoGoGo(GameEntity*) {}
    // Lower values stand earlier in the squad's list.
    virtual int GetPriority() { return 0x7fffffff; }
    virtual ManeuverType GetType() { return eManeuverNone; }
    // The point a member advances to (fire and movement) and the alarm
    // point a member runs to (alert stand); none by default.
    virtual const RwV3d* GetGoalPoint(GameEntity*) { return nullptr; }
    virtual const PathGraphNode* GetAlarmPointNode(GameEntity*) { return nullptr; }

    std::int32_t m_isFresh = 0;
    Squad* m_squad = nullptr;
    std::uint32_t m_nextHandle = 0;
    std::uint32_t m_handle = 0;

protected:
    Maneuver() = default;
};

// 0 (taking nothing) for a type that has no maneuver, or when the pool or
// the handle table is full.
std::uint32_t CreateManeuver(int type);
void DestroyManeuver(std::uint32_t handle);
Maneuver* ResolveManeuverHandle(std::uint32_t handle);
// The best type by score not yet running and not disabled, created; 0
// when there is none.
std::uint32_t SelectNewManeuver(Squad* squad, SquadKnowledge* knowledge, std::uint32_t listHead,
                                std::uint32_t disabledMask);
// The static evaluator of a type; -1 for types without one.
int EvaluateManeuverType(int type, SquadKnowledge* knowledge);
