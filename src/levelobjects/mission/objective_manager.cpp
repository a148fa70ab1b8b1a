/*
 * Keeps the level's objectives in a fixed array of slots and moves them through the activated,
 * complete and failed flags, by direct calls or by messages. AddObjective fills a slot and appends
 * it to a display order linked by slot numbers; SetMessage then ties a message to one change, and
 * the callbacks find their slot by that message. The HUD reads the same slots for its list,
 * compass and pulses. Counters, nagging texts and completion by message work only with the
 * campaign switch on. Storing the level script trigger resets the slots, so it must come before
 * the first AddObjective.
 */
#include "levelobjects/mission/objective_manager.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/trigger/trigger.h"
#include "script/messaging/message_registration.h"
#include "script/messaging/script_message.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

namespace {

// Nag interval a new objective starts with.
constexpr float kNagSeconds = 60.0f;
// Countdown that SetNagTimerActive starts and that Tick renews outside the campaign.
constexpr float kNagCycle = 10.0f;
constexpr int kAnnouncementText = 51;
// Filter test 1 passes every post: the objective hears its message from
// anyone.
constexpr int kObjectiveFilterMode = 33;

// How long the compass pulses after moving to a new objective.
constexpr float kPulseSeconds = 10.0f;
constexpr std::size_t kTextBuffer = 128;

struct ObjectiveState {
    ObjectiveSlot slots[ObjectiveManager::kSlots];
    // First slot of the display order, -1 when it is empty; the others follow through each slot's
    // next.
    std::int8_t displayHead = -1;
    std::uint8_t currentObjective = ObjectiveManager::kNoObjective;
    // While this is 0 the compass picks nothing and GetDisplaySlot answers -1.
    std::int32_t objectivesShown = 0;
    std::int32_t targetSystemOn = 1;
    TriggerRef levelScript;
    EntityHandle subTargets[ObjectiveManager::kSubTargets] = {};
    // Reset does not touch it, so the switch lasts from level to level.
    bool campaign = false;
};

// The static objective manager's one state, reset by its level hooks.
ObjectiveState g_state;

ObjectiveSlot* Find(GodID id) {
    const int n = ObjectiveManager::SlotOf(id);
    return n < 0 ? nullptr : &g_state.slots[n];
}

// Decrement shares the final return, so a kind outside the list also lands on decrementReg.
int& RegistrationOf(ObjectiveSlot& slot, ObjectiveMessageKind kind) {
    switch (kind) {
        case eObjectiveActivate: return slot.activateReg;
        case eObjectiveComplete: return slot.completeReg;
        case eObjectiveFail: return slot.failReg;
        case eObjectiveIncrement: return slot.incrementReg;
        case eObjectiveDecrement: break;
    }
    return slot.decrementReg;
}

// Forgetting the number afterwards makes a second call on the same field do nothing.
void End(int& registration) {
    if (registration != tavimessman::kNoRegistration) tavimessman::Unregister(registration);
    registration = tavimessman::kNoRegistration;
}

// Whether a live registration is the one a delivered message reached.
bool RegisteredFor(int registration, const ScriptMessage* message) {
    if (registration == tavimessman::kNoRegistration || !message) return false;
    const MessageRegistration* r = tavimessman::GetRegistration(registration);
    return r && r->kind == eRegistrationCallback && r->messageIndex == message->index;
}

// Null stands both for no asset and for an asset of another type, so one test covers the two
// cases.
const GodText* TextOf(const ObjectiveSlot& slot) {
    return slot.asset && slot.asset->GetType() == GodText::kType ? static_cast<const GodText*>(slot.asset) : nullptr;
}

// A slot's lines go to the console unless it is silent; texts are data,
// never formats.
void Show(const ObjectiveSlot& slot, const char* line) {
    // Accepts null, so the answer of GenericText can be passed on untested.
    if (!line || (slot.flags & ObjectiveSlot::eSilent)) return;
    if (g_state.campaign) HostLog("objectives: \"%s\"\n", line);
    GetLevelShell().AddMessage(line, 0, 1);
}

// The level's generic update text (its shell object names it), none absent.
const char* GenericText() {
    const std::uint32_t* words = GetLevelShell().Display().pair115;
    const GodID id{words[0], words[1]};
    GodAsset* asset = id.IsNone() ? nullptr : GodAssetFind(id);
    if (!asset || asset->GetType() != GodText::kType) return nullptr;
    return static_cast<GodText*>(asset)->GetText(nullptr, 0, 0);
}

// A state's text with the counter, or the generic text when the state has
// none and the slot asks for it.
void ShowStateText(const ObjectiveSlot& slot, const char* text) {
    if (text)
        Show(slot, text);
    else if (slot.flags & ObjectiveSlot::eAnnounce)
        Show(slot, GenericText());
}

void ShowObjectiveText(const ObjectiveSlot& slot) {
    char buffer[kTextBuffer];
    if (const GodText* t = TextOf(slot)) Show(slot, t->GetText(buffer, sizeof buffer, slot.number));
}

void ShowCompletionText(const ObjectiveSlot& slot) {
    char buffer[kTextBuffer];
    const GodText* t = TextOf(slot);
    ShowStateText(slot, t ? t->GetText2(buffer, sizeof buffer, slot.number) : nullptr);
}

void ShowCounterText(const ObjectiveSlot& slot) {
    char buffer[kTextBuffer];
    const GodText* t = TextOf(slot);
    ShowStateText(slot, t ? t->GetText3(buffer, sizeof buffer, slot.number) : nullptr);
}

// The counter is eight bits wide and signed; it stops at its ends rather
// than wrapping (127 + 1 would read -128 and complete the objective).
std::int32_t Counter8(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -128, 127)); }

// The compass stays only on slots that pass this: added, activated and neither complete nor
// failed.
bool Open(const ObjectiveSlot& s) {
    return (s.flags & ObjectiveSlot::eInUse) && (s.flags & ObjectiveSlot::eActivated) &&
           !(s.flags & (ObjectiveSlot::eComplete | ObjectiveSlot::eFailed));
}

// A handle that no longer resolves and an entity marked dead count alike, which lets
// AddSubObjectiveTarget use the entry again.
bool LiveTarget(EntityHandle handle) {
    GameEntity* e = EntityFromHandleValue(handle);
    return e && !(e->StateFlags() & eEntityDead);
}

}  // namespace

// --- Module hooks ---

void ObjectiveManager::Reset() {
    // Forgets the registration numbers without ending them, which is why LevelClear calls
    // EndRegistrations first.
    g_state.levelScript.Clear();
    g_state.currentObjective = kNoObjective;
    g_state.targetSystemOn = 1;
    g_state.displayHead = -1;
    for (ObjectiveSlot& s : g_state.slots) {
        s.targetTrigger.Clear();
        s.asset = nullptr;
        s.flags = 0;
        s.number = 0;
        s.nagTime = s.nagTime2 = 0.0f;
        s.activateReg = s.completeReg = s.failReg = s.incrementReg = s.decrementReg = tavimessman::kNoRegistration;
        s.targetEntity = 0;
        s.splinePath = 0;
        // Neither a trigger (0) nor an entity (1), so PickCompassObjective passes the slot over
        // when it looks for a replacement.
        s.targetKind = -1;
        s.nagCountdown = 0.0f;
        s.lookaheadSq = -1.0f;
        s.lookaheadStep = -1.0f;
        s.lookaheadAdjust = 0.0f;
        s.next = -1;
        s.reveal = 0.0f;
        s.pulseTimer = 0.0f;
    }
    for (EntityHandle& h : g_state.subTargets) h = 0;
}

void ObjectiveManager::LevelStart() {
    Reset();
    // The compass stays empty until SetLevelScriptTrigger turns this on.
    g_state.objectivesShown = 0;
}

void ObjectiveManager::LevelClear() {
    // Has to come before Reset, which overwrites the numbers needed to end them.
    for (ObjectiveSlot& s : g_state.slots) EndRegistrations(s);
    Reset();
}

void ObjectiveManager::LevelStop() {
    // LevelClear keeps this value, so a stop switches it off here.
    g_state.objectivesShown = 0;
    LevelClear();
}

void ObjectiveManager::SetCampaignForms(bool on) { g_state.campaign = on; }
bool ObjectiveManager::CampaignForms() { return g_state.campaign; }

// frameTime counts sixtieths of a second: 2 takes 1/30 second off a countdown. In the campaign an
// expired nag countdown prints the objective's text; otherwise the countdown only cycles, and
// GetObjectivePulse turns it into the HUD's beat.
void ObjectiveManager::Tick(float frameTime) {
    if (g_state.campaign) {
        for (ObjectiveSlot& s : g_state.slots) {
            if (s.pulseTimer > 0.0f) s.pulseTimer -= frameTime / 60.0f;
            if (!(s.nagTime > 0.0f) || !(s.flags & ObjectiveSlot::eActivated) ||
                (s.flags & (ObjectiveSlot::eComplete | ObjectiveSlot::eFailed)))
                continue;
            s.nagCountdown -= frameTime / 60.0f;
            // A new slot's countdown is 0, so its text shows on the first tick after activation
            // and then once per nagTime.
            if (s.nagCountdown > 0.0f) continue;
            ShowObjectiveText(s);
            s.nagCountdown = s.nagTime;
        }
        return;
    }
    for (ObjectiveSlot& s : g_state.slots) {
        // Zero means switched off; SetNagTimerActive starts it.
        if (s.nagCountdown <= 0.0f) continue;
        s.nagCountdown -= frameTime / 60.0f;
        // Adding keeps the overshoot, so the cycle does not drift: 0.01 - 0.03 = -0.02 becomes
        // 9.98.
        if (s.nagCountdown <= 0.0f) s.nagCountdown += kNagCycle;
    }
}

void ObjectiveManager::SetLevelScriptTrigger(Trigger* trigger) {
    // Must come first, since Reset would also clear the trigger stored below.
    Reset();
    g_state.objectivesShown = 1;
    g_state.levelScript.Set(trigger);
}

Trigger* ObjectiveManager::LevelScriptTrigger() { return g_state.levelScript.Get(); }

// --- Objectives ---

int ObjectiveManager::SlotOf(GodID id) {
    // If the same record was added twice, the lowest slot number answers.
    for (int i = 0; i < kSlots; ++i) {
        const ObjectiveSlot& s = g_state.slots[i];
        if ((s.flags & ObjectiveSlot::eInUse) && s.asset && s.asset->id == id) return i;
    }
    return -1;
}

void ObjectiveManager::AddObjective(GodID id, std::uint32_t flags, std::int32_t number) {
    GodAsset* asset = GodAssetFind(id);
    if (!asset) {
        HostLog("objectives: no objective record 0x%08x, 0x%08x\n", id.first, id.second);
        return;
    }
    int n = -1;
    // The loop ends at the first free slot, because n is then no longer negative.
    for (int i = 0; i < kSlots && n < 0; ++i)
        if (!(g_state.slots[i].flags & ObjectiveSlot::eInUse)) n = i;
    if (n < 0) {
        HostLog("objectives: all %d objectives are in use; 0x%08x, 0x%08x is not added\n", kSlots, id.first,
                id.second);
        return;
    }
    // New objectives go to the end of the display order. The walk follows next to the last slot,
    // and the new slot's next of -1 then closes the chain.
    if (g_state.displayHead < 0) {
        g_state.displayHead = static_cast<std::int8_t>(n);
    } else {
        int last = g_state.displayHead;
        while (g_state.slots[last].next >= 0) last = g_state.slots[last].next;
        g_state.slots[last].next = static_cast<std::int8_t>(n);
    }
    ObjectiveSlot& s = g_state.slots[n];
    s.asset = asset;
    s.next = -1;
    // Keeps the low eight bits, so 300 is stored as 44.
    s.number = number & 0xFF;
    s.flags = flags | ObjectiveSlot::eInUse;
    // Counting messages reach only slots with this bit, so a number of 0 does not by itself make a
    // counting objective.
    if (s.number != 0) s.flags |= ObjectiveSlot::eHasNumber;
    s.nagTime = s.nagTime2 = kNagSeconds;
    HostLog("objectives: 0x%08x, 0x%08x added in slot %d, flags 0x%x, number %d\n", id.first, id.second, n, s.flags,
            s.number);
}

// Joins the neighbours around slot n. The slot keeps its own next, which the caller has to reset;
// a slot outside the display order changes nothing.
void ObjectiveManager::Unlink(int n) {
    if (g_state.displayHead == n) {
        g_state.displayHead = g_state.slots[n].next;
        return;
    }
    for (int i = g_state.displayHead; i >= 0; i = g_state.slots[i].next) {
        if (g_state.slots[i].next == n) {
            g_state.slots[i].next = g_state.slots[n].next;
            return;
        }
    }
}

int ObjectiveManager::RemoveObjective(GodID id) {
    // Searches in display order, so of two copies of a record the one shown first is removed.
    for (int i = g_state.displayHead; i >= 0; i = g_state.slots[i].next) {
        ObjectiveSlot& s = g_state.slots[i];
        if (!(s.flags & ObjectiveSlot::eInUse) || !s.asset || !(s.asset->id == id)) continue;
        // Ended while the numbers are still known; a registration left running could otherwise act
        // on the next objective in this slot.
        EndRegistrations(s);
        // Reads the slot's next, so it runs before that is set to -1 below.
        Unlink(i);
        // Otherwise the next objective placed in this slot would take over the compass.
        if (g_state.currentObjective == i) g_state.currentObjective = kNoObjective;
        s.targetTrigger.Clear();
        s.asset = nullptr;
        s.flags = 0;
        s.number = 0;
        s.nagTime = s.nagTime2 = 0.0f;
        s.targetEntity = 0;
        s.splinePath = 0;
        s.targetKind = 0;
        s.nagCountdown = 0.0f;
        s.lookaheadSq = 0.0f;
        s.lookaheadStep = -1.0f;
        s.lookaheadAdjust = 0.0f;
        s.next = -1;
        s.reveal = 0.0f;
        s.pulseTimer = 0.0f;
        return 1;
    }
    return 0;
}

// 0 means the id has no slot, since a found one has at least eInUse set.
std::uint32_t ObjectiveManager::GetObjectiveFlags(GodID id) {
    const ObjectiveSlot* s = Find(id);
    return s ? s->flags : 0;
}

void ObjectiveManager::SetObjectiveFlags(GodID id, std::uint32_t bits) {
    ObjectiveSlot* s = Find(id);
    if (!s) return;
    if (g_state.campaign) {
        char buffer[kTextBuffer];
        const GodText* t = TextOf(*s);
        const char* completion = t ? t->GetText2(buffer, sizeof buffer, s->number) : nullptr;
        // The first completion is recognised by the old flags still lacking eComplete, so the text
        // goes out before the bits are stored. A slot's own completion text takes the place of the
        // generic one.
        if ((bits & ObjectiveSlot::eComplete) && !(s->flags & ObjectiveSlot::eComplete) && completion) {
            Show(*s, completion);
            s->flags |= bits;
            return;
        }
        // Reached by activation and failure, and by a completion that has no text of its own or
        // was already recorded.
        if ((s->flags & ObjectiveSlot::eAnnounce) &&
            (bits & (ObjectiveSlot::eActivated | ObjectiveSlot::eComplete | ObjectiveSlot::eFailed)))
            Show(*s, GenericText());
    }
    s->flags |= bits;
}

void ObjectiveManager::SetObjectiveCounter(GodID id, std::int32_t value) {
    ObjectiveSlot* s = g_state.campaign ? Find(id) : nullptr;
    if (!s) return;
    // Clamped rather than cut to eight bits: 200 is stored as 127.
    s->number = Counter8(value);
    ShowCounterText(*s);
    // Setting 0 here does not complete the objective, unlike ModifyObjectiveCounter; it only stops
    // counting messages from reaching the slot.
    if (s->number != 0)
        s->flags |= ObjectiveSlot::eHasNumber;
    else
        s->flags &= ~static_cast<std::uint32_t>(ObjectiveSlot::eHasNumber);
}

void ObjectiveManager::ModifyObjectiveCounter(GodID id, std::int32_t delta) {
    ObjectiveSlot* s = g_state.campaign ? Find(id) : nullptr;
    if (!s) return;
    // Summed in 64 bits, so the addition cannot overflow before the clamp. 100 + 50 gives 127; 3 -
    // 5 gives -2, which completes the objective.
    s->number = Counter8(static_cast<std::int64_t>(s->number) + delta);
    if (s->number <= 0) {
        // The text shows only on the first completion, while the flags below are set each time.
        if (!(s->flags & ObjectiveSlot::eComplete)) ShowCompletionText(*s);
        s->flags &= ~static_cast<std::uint32_t>(ObjectiveSlot::eHasNumber);
        s->flags |= ObjectiveSlot::eComplete;
        return;
    }
    ShowCounterText(*s);
}

void ObjectiveManager::PrintObjective(GodID id) {
    if (!g_state.campaign) return;
    // Walks the slots instead of using Find, so each copy of a record added twice prints with its
    // own number.
    for (const ObjectiveSlot& s : g_state.slots)
        if ((s.flags & ObjectiveSlot::eInUse) && s.asset && s.asset->id == id) ShowObjectiveText(s);
}

void ObjectiveManager::ClearObjectiveFlags(GodID id, std::uint32_t bits) {
    ObjectiveSlot* s = Find(id);
    if (!s) return;
    // A slot without its in-use bit is free: removed as RemoveObjective
    // removes it, or the next objective in it would cut the display order
    // and answer to this one's registrations.
    if (bits & ObjectiveSlot::eInUse) {
        RemoveObjective(id);
        return;
    }
    s->flags &= ~bits;
}

std::int32_t ObjectiveManager::GetObjectiveCounter(GodID id) {
    const ObjectiveSlot* s = Find(id);
    return s ? s->number : -1;
}

int ObjectiveManager::SetMessage(GodID id, ObjectiveMessageKind kind, int messageIndex) {
    ObjectiveSlot* s = Find(id);
    if (!s) return 0;
    // Failure and counting messages can be bound only to an active objective; activation and
    // completion messages may be bound earlier.
    const bool needsActivation = kind == eObjectiveFail || kind == eObjectiveIncrement || kind == eObjectiveDecrement;
    if (needsActivation && !(s->flags & ObjectiveSlot::eActivated)) return 0;
    int& registration = RegistrationOf(*s, kind);
    // Ends the earlier registration of this kind, so a slot listens for one message per kind at a
    // time.
    End(registration);
    MessageCallback callback = kind == eObjectiveActivate   ? Activated
                               : kind == eObjectiveFail     ? Failed
                               : kind == eObjectiveComplete ? Completed
                               : kind == eObjectiveIncrement ? Incremented
                                                             : Decremented;
    // All objectives register under the one level script trigger. The callbacks therefore ignore
    // their first argument and search the slots for the message instead.
    registration = tavimessman::RegisterCallback(g_state.levelScript.Get(), callback, messageIndex, 0,
                                                 kObjectiveFilterMode);
    return 1;
}

int ObjectiveManager::SetObjectiveNagTimer(GodID id, float seconds) {
    ObjectiveSlot* s = Find(id);
    if (!s) return 0;
    // In the campaign the new interval starts when the running countdown next ends, while 0 or
    // less stops the nagging at the next tick.
    s->nagTime = s->nagTime2 = seconds;
    return 1;
}

void ObjectiveManager::SetNagTimerActive(GodID id, bool on) {
    ObjectiveSlot* s = Find(id);
    if (!s) return;
    // A countdown already running is left alone, so repeated calls do not disturb the beat.
    if (on && s->nagCountdown <= 0.0f) s->nagCountdown = kNagCycle;
    if (!on && s->nagCountdown > 0.0f) s->nagCountdown = 0.0f;
}

void ObjectiveManager::SetObjectiveTargetTrigger(GodID id, Trigger* trigger) {
    const int n = SlotOf(id);
    if (n < 0) return;
    g_state.slots[n].targetTrigger.Set(trigger);
    // Says which target field counts; the other may still hold an earlier target.
    g_state.slots[n].targetKind = 0;
    // Giving an objective a target also puts the compass on it, which PickCompassObjective keeps
    // only while the objective is open.
    g_state.currentObjective = static_cast<std::uint8_t>(n);
}

void ObjectiveManager::SetObjectiveTargetEntity(GodID id, GameEntity* entity) {
    const int n = SlotOf(id);
    if (n < 0) return;
    StoreEntityHandle(&g_state.slots[n].targetEntity, entity);
    g_state.slots[n].targetKind = 1;
    g_state.currentObjective = static_cast<std::uint8_t>(n);
}

void ObjectiveManager::SetObjectiveSplinePath(GodID id, std::uintptr_t spline) {
    if (ObjectiveSlot* s = Find(id)) s->splinePath = spline;
}

void ObjectiveManager::SetObjectiveLookaheadDistance(GodID id, float distance) {
    // Scaled by 100 and then squared: a distance of 5 is stored as 500 * 500 = 250000.
    if (ObjectiveSlot* s = Find(id)) s->lookaheadSq = (distance * 100.0f) * (distance * 100.0f);
}

void ObjectiveManager::EnableObjectiveTargetSystem(int on) { g_state.targetSystemOn = on; }

// --- Registrations ---

void ObjectiveManager::EndRegistrations(ObjectiveSlot& s) {
    End(s.activateReg);
    End(s.completeReg);
    End(s.failReg);
    End(s.incrementReg);
    End(s.decrementReg);
}

// Knows no slot, so the callbacks test eSilent before calling it.
void ObjectiveManager::Announce() {
    const GodID text = GetLevelShell().Display().textIds[kAnnouncementText];
    GodAsset* asset = text.IsNone() ? nullptr : GodAssetFind(text);
    if (!asset || asset->GetType() != GodText::kType) {
        HostLog("objectives: no announcement text to show\n");
        return;
    }
    const char* line = static_cast<GodText*>(asset)->GetText(nullptr, 0, 0);
    HostLog("objectives: announced \"%s\"\n", line);
    GetLevelShell().AddMessage(line, 0, 1);
}

int ObjectiveManager::Activated(void*, ScriptMessage* message) {
    for (ObjectiveSlot& s : g_state.slots) {
        // Two slots waiting for the same message are served one per call: the first match forgets
        // its number, so the next call finds the second.
        if (!(s.flags & ObjectiveSlot::eInUse) || !RegisteredFor(s.activateReg, message)) continue;
        // A callback that has used up its registration forgets the number and answers 0; one that
        // keeps listening answers 1.
        s.activateReg = tavimessman::kNoRegistration;
        s.flags |= ObjectiveSlot::eActivated;
        HostLog("objectives: slot %d activated, flags 0x%x\n", static_cast<int>(&s - g_state.slots), s.flags);
        if ((s.flags & ObjectiveSlot::eAnnounce) && !(s.flags & ObjectiveSlot::eSilent)) Announce();
        return 0;
    }
    return 0;
}

int ObjectiveManager::Failed(void*, ScriptMessage* message) {
    for (ObjectiveSlot& s : g_state.slots) {
        if (!(s.flags & ObjectiveSlot::eInUse) || !RegisteredFor(s.failReg, message)) continue;
        // An objective that is not active keeps its registration, so a later message can still
        // fail it.
        if (!(s.flags & ObjectiveSlot::eActivated)) return 1;
        s.failReg = tavimessman::kNoRegistration;
        s.flags |= ObjectiveSlot::eFailed;
        HostLog("objectives: slot %d failed, flags 0x%x\n", static_cast<int>(&s - g_state.slots), s.flags);
        if ((s.flags & ObjectiveSlot::eAnnounce) && !(s.flags & ObjectiveSlot::eSilent)) Announce();
        return 0;
    }
    return 0;
}

int ObjectiveManager::Completed(void*, ScriptMessage* message) {
    if (!g_state.campaign) return 0;
    for (int n = 0; n < kSlots; ++n) {
        ObjectiveSlot& s = g_state.slots[n];
        if (!(s.flags & ObjectiveSlot::eInUse) || !RegisteredFor(s.completeReg, message)) continue;
        if (!(s.flags & ObjectiveSlot::eActivated)) return 1;
        // Set before the compass picks again, or PickCompassObjective would find this slot still
        // open and answer it once more.
        s.flags |= ObjectiveSlot::eComplete;
        s.completeReg = tavimessman::kNoRegistration;
        if (g_state.currentObjective == n) {
            // Only the completion of the objective on the compass moves the compass. With nothing
            // left to pick it goes to kNoObjective; otherwise the new slot starts pulsing.
            const int next = PickCompassObjective();
            g_state.currentObjective = next < 0 ? kNoObjective : static_cast<std::uint8_t>(next);
            if (next >= 0) g_state.slots[next].pulseTimer = kPulseSeconds;
        }
        HostLog("objectives: slot %d complete, flags 0x%x\n", n, s.flags);
        ShowCompletionText(s);
        return 0;
    }
    return 0;
}

namespace {

// The slot a counting message reaches: active and counting.
ObjectiveSlot* CountingSlot(const ScriptMessage* message, bool decrement) {
    for (ObjectiveSlot& s : g_state.slots) {
        const int registration = decrement ? s.decrementReg : s.incrementReg;
        if ((s.flags & ObjectiveSlot::eInUse) && (s.flags & ObjectiveSlot::eActivated) &&
            (s.flags & ObjectiveSlot::eHasNumber) && RegisteredFor(registration, message))
            return &s;
    }
    return nullptr;
}

}  // namespace

// Answers 1 on every path, because the registration goes on counting later messages. The counter
// stops at 127.
int ObjectiveManager::Incremented(void*, ScriptMessage* message) {
    ObjectiveSlot* s = g_state.campaign ? CountingSlot(message, false) : nullptr;
    if (!s) return 1;
    s->number = Counter8(static_cast<std::int64_t>(s->number) + 1);
    ShowCounterText(*s);
    return 1;
}

int ObjectiveManager::Decremented(void*, ScriptMessage* message) {
    ObjectiveSlot* s = g_state.campaign ? CountingSlot(message, true) : nullptr;
    if (!s) return 1;
    s->number = Counter8(static_cast<std::int64_t>(s->number) - 1);
    // A counter of 3 shows 2 and then 1; the third message brings it to 0 and completes the
    // objective.
    if (s->number > 0) {
        ShowCounterText(*s);
        return 1;
    }
    // Without this bit CountingSlot passes the slot over, so a later increment message cannot
    // raise a finished counter.
    s->flags &= ~static_cast<std::uint32_t>(ObjectiveSlot::eHasNumber);
    s->flags |= ObjectiveSlot::eComplete;
    s->decrementReg = tavimessman::kNoRegistration;
    ShowCompletionText(*s);
    return 0;
}

// --- The compass objective ---

int ObjectiveManager::PickCompassObjective() {
    if (!g_state.objectivesShown) return -1;
    const int current = g_state.currentObjective;
    // An open current objective is kept whether or not its target still exists; the target test
    // below applies only to replacements. kNoObjective has to lie outside the slot range to fail
    // the first half.
    if (current < kSlots && Open(g_state.slots[current])) return current;
    // At most every slot once, whatever the links say.
    int steps = 0;
    for (int i = g_state.displayHead; i >= 0 && i < kSlots && steps < kSlots; i = g_state.slots[i].next, ++steps) {
        const ObjectiveSlot& s = g_state.slots[i];
        if (!Open(s)) continue;
        // A replacement needs a target that still resolves, and a kind other than 0 or 1 names
        // none.
        const bool alive = s.targetKind == 1 ? EntityFromHandleValue(s.targetEntity) != nullptr
                           : s.targetKind == 0 ? s.targetTrigger.Get() != nullptr
                                               : false;
        if (alive) return i;
    }
    return -1;
}

// Writes the outputs only when it answers true, which is while the slot's pulse timer runs.
bool ObjectiveManager::GetCompassPulse(int slot, float* scale, float* alpha) {
    if (slot < 0 || slot >= kSlots || !scale || !alpha) return false;
    const float t = g_state.slots[slot].pulseTimer;
    if (!(t > 0.0f)) return false;
    constexpr float kPeriod = 1.25f, kBig = 2.25f;
    // The timer runs down, so within each 1.25 second beat the size grows from near 0 to 2.25
    // while alpha falls from about 1.25 to 0.05. The first beat is 1.75 times larger. At t = 9.375
    // the remainder is 0.625, so s is 1.125, alpha 1.25 - 0.6 = 0.65 and scale about 1.97.
    const float s = kBig - std::fmod(t, kPeriod) / kPeriod * kBig;
    *alpha = kPeriod - s / kBig * 1.2f;
    *scale = kPulseSeconds - t <= kPeriod ? s * 1.75f : s;
    return true;
}

void ObjectiveManager::SetRevealValue(int slot, float value) {
    if (slot >= 0 && slot < kSlots) g_state.slots[slot].reveal = value;
}

void ObjectiveManager::ClearRevealValues() {
    for (ObjectiveSlot& s : g_state.slots) s.reveal = 0.0f;
}

// --- Sub-targets ---

int ObjectiveManager::AddSubObjectiveTarget(GameEntity* entity) {
    if (!entity) return 0;
    for (EntityHandle& h : g_state.subTargets) {
        // Takes the first entry that is empty, gone or dead, and answers 0 when every entry holds
        // a live target. An entity added twice fills two entries.
        if (LiveTarget(h)) continue;
        StoreEntityHandle(&h, entity);
        return 1;
    }
    return 0;
}

void ObjectiveManager::ClearSubObjectiveTarget(GameEntity* entity) {
    if (!entity) return;
    // Goes through all entries, so an entity added twice is cleared from both.
    for (EntityHandle& h : g_state.subTargets)
        if (h && EntityFromHandleValue(h) == entity) h = 0;
}

void ObjectiveManager::ClearAllSubObjectiveTargets() {
    for (EntityHandle& h : g_state.subTargets) h = 0;
}

// --- HUD queries ---

int ObjectiveManager::DisplayHead() { return g_state.displayHead; }

// Answers -1 at the end of the order and for a slot number out of range.
int ObjectiveManager::GetNextInDisplayOrder(int slot) {
    return slot >= 0 && slot < kSlots ? g_state.slots[slot].next : -1;
}

int ObjectiveManager::GetDisplaySlot(int slot) { return g_state.objectivesShown && slot != -1 ? slot : -1; }

int ObjectiveManager::FillHudList(int* list, int max) {
    int n = 0;
    // The bound by kSlots ends the walk even if the links ran in a circle, and the caller's list
    // needs room for no more than max entries.
    for (int i = g_state.displayHead; i >= 0 && n < max && n < kSlots; i = g_state.slots[i].next) list[n++] = i;
    return n;
}

bool ObjectiveManager::GetSubTargetPosition(int n, RwV3d* out) {
    if (n < 0 || n >= kSubTargets || !out) return false;
    if (!LiveTarget(g_state.subTargets[n])) return false;
    // LiveTarget has just resolved this handle, so the result is used without another null test.
    const RwV3d* p = EntityFromHandleValue(g_state.subTargets[n])->GetPosition();
    if (!p) return false;
    *out = *p;
    return true;
}

// Gives the beat of the nag countdown, by the same curve as GetCompassPulse but without a larger
// first beat.
int ObjectiveManager::GetObjectivePulse(int slot, float* scale, float* alpha) {
    if (slot < 0 || slot >= kSlots || !scale || !alpha) return 0;
    const float timer = g_state.slots[slot].nagCountdown;
    if (!(timer > 0.0f)) return 0;
    constexpr float kPeriod = 1.25f, kBig = 2.25f;
    // A countdown of 0.625 gives scale 1.125 and alpha 0.65. The 10 second cycle holds exactly
    // eight beats of 1.25, so the curve does not jump when Tick renews the countdown.
    const float phase = std::fmod(timer, kPeriod);
    *scale = kBig - kBig * phase / kPeriod;
    *alpha = kPeriod - 1.2f * *scale / kBig;
    return 1;
}

// Takes the distance already squared, while SetObjectiveLookaheadDistance scales and squares its
// argument.
void ObjectiveManager::StoreLookahead(int slot, float lookaheadSq, float step, float adjust) {
    if (slot < 0 || slot >= kSlots) return;
    ObjectiveSlot& s = g_state.slots[slot];
    s.lookaheadSq = lookaheadSq;
    s.lookaheadStep = step;
    s.lookaheadAdjust = adjust;
}

// The index must lie between 0 and kSlots - 1. CurrentObjective can answer kNoObjective, so test
// for that before passing its answer here.
const ObjectiveSlot& ObjectiveManager::Slot(int slot) { return g_state.slots[slot]; }
std::uint8_t ObjectiveManager::CurrentObjective() { return g_state.currentObjective; }
int ObjectiveManager::ObjectivesShown() { return g_state.objectivesShown; }
int ObjectiveManager::TargetSystemOn() { return g_state.targetSystemOn; }
