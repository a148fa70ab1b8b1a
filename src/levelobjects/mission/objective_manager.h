#pragma once
// The level's mission objectives: up to 15 database records, each with its
// flags, a number, nag timers, an optional target and the message
// registrations that activate or fail it when the level script posts them;
// and up to 15 sub-objective targets for the HUD's compass. The script
// drives it through natives, the multiplayer game through the same calls.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class GameEntity;
class GodAsset;
class Trigger;
struct ScriptMessage;

struct ObjectiveSlot {
    enum Flag : std::uint32_t {
        eInUse = 0x1,
        eActivated = 0x2,
        eComplete = 0x4,
        eFailed = 0x8,
        eFourthState = 0x10,
        eHasNumber = 0x20,
        eAnnounce = 0x40,
        eSilent = 0x80,
    };

    GodAsset* asset = nullptr;
    std::uint32_t flags = 0;
    std::int32_t number = 0;
    float nagTime = 0.0f;
    float nagTime2 = 0.0f;
    int activateReg = -1, completeReg = -1, failReg = -1, incrementReg = -1, decrementReg = -1;
    TriggerRef targetTrigger;
    EntityHandle targetEntity = 0;
    // The spline the named object of "SetObjectiveSplinePath" holds; 0 none.
    std::uintptr_t splinePath = 0;
    std::int32_t targetKind = -1;  // 0 trigger, 1 entity
    float nagCountdown = 0.0f;     // seconds
    float lookaheadSq = -1.0f;
    // The compass's look-ahead step along the path (-1 unset) and its
    // adjustment step, kept from frame to frame.
    float lookaheadStep = -1.0f;
    float lookaheadAdjust = 0.0f;
    std::int8_t next = -1;
    // The campaign's: how far the pause list has faded it in (up to the
    // pause delay), and the compass pulse's seconds left.
    float reveal = 0.0f;
    float pulseTimer = 0.0f;
};

// Which registration a set-message call makes.
enum ObjectiveMessageKind : int {
    eObjectiveActivate = 0,
    eObjectiveComplete = 1,
    eObjectiveFail = 2,
    eObjectiveIncrement = 3,
    eObjectiveDecrement = 4,
};

class ObjectiveManager {
public:
    static constexpr int kSlots = 15;
    static constexpr int kSubTargets = 15;
    static constexpr std::uint8_t kNoObjective = 255;

    // Module hooks.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    // frameTime in 60 Hz frames: runs the nag countdowns in ten-second cycles.
    static void Tick(float frameTime);
    static void Reset();
    // The campaign's forms of the counter, print and message operations,
    // the nag and the compass pulse (off: the match's, which show nothing).
    static void SetCampaignForms(bool on);
    static bool CampaignForms();

    // The level's script host, the owner of every registration.
    static void SetLevelScriptTrigger(Trigger* trigger);
    static Trigger* LevelScriptTrigger();

    // Nothing when the record is not loaded or all 15 slots are in use.
    static void AddObjective(GodID id, std::uint32_t flags, std::int32_t number);
    static int RemoveObjective(GodID id);
    static std::uint32_t GetObjectiveFlags(GodID id);
    static void SetObjectiveFlags(GodID id, std::uint32_t bits);
    static void ClearObjectiveFlags(GodID id, std::uint32_t bits);
    static std::int32_t GetObjectiveCounter(GodID id);
    // The campaign's counter and print operations (nothing in a match). The
    // counter holds -128..127 and saturates there.
    static void SetObjectiveCounter(GodID id, std::int32_t value);
    static void ModifyObjectiveCounter(GodID id, std::int32_t delta);
    static void PrintObjective(GodID id);
    // 1 when the slot was found; activate and complete need an objective in
    // use, fail, increment and decrement an activated one.
    static int SetMessage(GodID id, ObjectiveMessageKind kind, int messageIndex);
    static int SetActivateMessage(GodID id, int messageIndex) { return SetMessage(id, eObjectiveActivate, messageIndex); }
    static int SetObjectiveNagTimer(GodID id, float seconds);
    static void SetNagTimerActive(GodID id, bool on);
    static void SetObjectiveTargetTrigger(GodID id, Trigger* trigger);
    static void SetObjectiveTargetEntity(GodID id, GameEntity* entity);
    static void SetObjectiveSplinePath(GodID id, std::uintptr_t spline);
    static void SetObjectiveLookaheadDistance(GodID id, float distance);
    static void EnableObjectiveTargetSystem(int on);

    // 1 when an entry took it, 0 when all 15 hold live targets.
    static int AddSubObjectiveTarget(GameEntity* entity);
    static void ClearSubObjectiveTarget(GameEntity* entity);
    static void ClearAllSubObjectiveTargets();

    // HUD queries.
    static int DisplayHead();
    static int GetNextInDisplayOrder(int slot);
    // The slot while objectives are shown and slot is not -1, else -1.
    static int GetDisplaySlot(int slot);
    // Appends the slots in display order; answers how many (at most max).
    static int FillHudList(int* list, int max);
    // False when the handle is stale, the entity dead or n outside 0..14.
    static bool GetSubTargetPosition(int n, RwV3d* out);
    // 0 while the slot's pulse (nag) timer is 0 or less; else 1 with the
    // compass pulse's scale and alpha.
    static int GetObjectivePulse(int slot, float* scale, float* alpha);
    // The campaign's compass objective: the current one while it is open,
    // else the first open one in display order whose target lives; -1 none.
    static int PickCompassObjective();
    // True while the slot pulses, with the pulse's scale and alpha.
    static bool GetCompassPulse(int slot, float* scale, float* alpha);
    // The pause list's fade-in of a slot; Clear puts every slot back to 0.
    static void SetRevealValue(int slot, float value);
    static void ClearRevealValues();
    // The compass's look-ahead values of a slot, written back each frame.
    static void StoreLookahead(int slot, float lookaheadSq, float step, float adjust);

    // For tests and the HUD.
    static const ObjectiveSlot& Slot(int slot);
    static int SlotOf(GodID id);
    static std::uint8_t CurrentObjective();
    static int ObjectivesShown();
    static int TargetSystemOn();

private:
    static int Activated(void* trigger, ScriptMessage* message);
    static int Failed(void* trigger, ScriptMessage* message);
    static int Completed(void* trigger, ScriptMessage* message);
    static int Incremented(void* trigger, ScriptMessage* message);
    static int Decremented(void* trigger, ScriptMessage* message);
    static void Announce();
    static void EndRegistrations(ObjectiveSlot& slot);
    static void Unlink(int slot);
};
