/*
 * Checks wait as entries in two queues until Tick serves them through Service, which hands each to
 * its object's AI controller or to the cover search. The key given out by Register travels with
 * the entry and names its search, which is how OnRemove and UnregisterSerial find the search to
 * cancel. The callbacks share state through file-level variables: NoteSearchStarted ends a serving
 * loop from inside a service call, and g_removing tells OnRemove whether a removal should cancel.
 * Start creates the queues, so it has to come before any registration.
 */
#include "ai/paths/ai_astar_checks.h"

#include "ai/cover/ai_cover_search.h"
#include "ai/controller/ai_data.h"
#include "ai/paths/astar_requests.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"
#include "script/messaging/tavisched.h"
#include "world/entity/game_entity.h"

#include <bit>

namespace {

// The A* checks' two schedules and their removal state: one static system, reached through free calls.
tavisched g_main;
tavisched g_cover;
// Removals by Unregister and UnregisterSerial cancel the searches of the
// entries they drop; the emptying at restart leaves the A* slots alone.
bool g_removing = false;
// Cleared at the start of each queue's serving, so a search started from the main queue does not
// hold back the cover queue.
bool g_searchStarted = false;
// Passes the serial to KeepUnlessRemovingKey, whose fixed signature has no room for it.
int g_removingKey = 0;

AIData* ControllerOf(ScriptObject* object) {
    AIObject* ai = object ? object->GetAIObject() : nullptr;
    GameEntity* owner = ai ? ai->GetOwnerEntity() : nullptr;
    return owner ? owner->GetAIController() : nullptr;
}

int KindOfType(std::uint32_t type) { return type == AIAStarChecks::kCoverType ? eAStarKindCover : eAStarKindPath; }

// While Tick serves, g_removing is false, so an entry that Service has finished with does not take
// its newly started search down with it.
void OnRemove(ScriptObject*, std::uint32_t, std::uint32_t, std::uint32_t key) {
    const int k = static_cast<int>(key);
    if (g_removing && AStarRequests::IsSearchRunning(k)) AStarRequests::CancelSearch(k);
}

int KeepUnlessRemovingKey(ScriptObject*, std::uint32_t, std::uint32_t, std::uint32_t key) {
    return static_cast<int>(key) == g_removingKey ? 0 : 1;
}

int ServeQueue(tavisched& queue, int kind, float frameTime) {
    g_searchStarted = false;
    int served = 0;
    // The count is taken once because kept entries stay queued: with three entries that all stay
    // and start nothing, the loop ends after three updates instead of going round again.
    const int n = queue.Count();
    while (!g_searchStarted && served < n && AStarRequests::HasFreeSlot(kind)) {
        queue.Update(frameTime);
        ++served;
    }
    return served;
}

// Walks the list i links from the head; a negative index or one past the end gives an empty
// optional.
std::optional<AStarCheckEntry> EntryOf(const tavisched& queue, int i) {
    if (i < 0) return std::nullopt;
    const tavisched::Entry* e = queue.Head();
    for (; e && i > 0; --i) e = e->next;
    if (!e) return std::nullopt;
    return AStarCheckEntry{ResolveScriptObject(e->target), static_cast<int>(e->a0), std::bit_cast<float>(e->a1),
                           static_cast<int>(e->a2)};
}

void CreateQueues() {
    g_main.Create(AIAStarChecks::kMainCapacity, 1, 1, false, AIAStarChecks::Service, OnRemove);
    g_cover.Create(AIAStarChecks::kCoverCapacity, 1, 1, true, AIAStarChecks::Service, OnRemove);
}

}  // namespace

void AIAStarChecks::Start() {
    g_removing = false;
    g_searchStarted = false;
    CreateQueues();
}

void AIAStarChecks::Restart() {
    g_removing = false;
    g_main.Clear();
    g_cover.Clear();
}

void AIAStarChecks::Shutdown() {
    g_removing = false;
    g_main.Destroy();
    g_cover.Destroy();
}

int AIAStarChecks::Register(ScriptObject* object, int type, int key, float value) {
    // Without a controller the key comes back unchanged, so a 0 stays 0 and no serial is used up.
    if (!ControllerOf(object)) return key;
    if (key == 0) key = AIData::NextSerial();
    const auto t = static_cast<std::uint32_t>(type);
    // Entries hold 32-bit words, so the float travels as its bit pattern (1.0f as 0x3F800000) and
    // is cast back in Service and EntryOf.
    const auto v = std::bit_cast<std::uint32_t>(value);
    const auto k = static_cast<std::uint32_t>(key);
    if (type == kCoverType)
        g_cover.Add(object, t, v, k);
    else if (type == kServeNextType)
        g_main.AddNext(object, t, v, k);
    else
        g_main.Add(object, t, v, k);
    return key;
}

// The type only picks the queue: type 2 also drops the object's type 9 entries.
void AIAStarChecks::Unregister(ScriptObject* object, int type) {
    g_removing = true;
    (type == kCoverType ? g_cover : g_main).RemoveTarget(object);
    g_removing = false;
}

void AIAStarChecks::UnregisterSerial(int serial) {
    g_removing = true;
    g_removingKey = serial;
    g_main.ServeAll(KeepUnlessRemovingKey);
    g_cover.ServeAll(KeepUnlessRemovingKey);
    g_removingKey = 0;
    // A type 2 entry is dropped as soon as it has run, so its search can outlive it and has to be
    // cancelled by serial.
    AStarRequests::CancelSearch(serial);
    g_removing = false;
}

int AIAStarChecks::Tick(float frameTime) {
    return ServeQueue(g_main, eAStarKindPath, frameTime) + ServeQueue(g_cover, eAStarKindCover, frameTime);
}

void AIAStarChecks::NoteSearchStarted() { g_searchStarted = true; }

int AIAStarChecks::Service(ScriptObject* target, std::uint32_t type, std::uint32_t valueBits, std::uint32_t key) {
    AIData* ai = ControllerOf(target);
    const int k = static_cast<int>(key);
    // Answering 1 here postpones the check; the last test also stops a repeating check from
    // starting a second search under a key still in use.
    if (!ai || !AStarRequests::HasFreeSlot(KindOfType(type)) || AStarRequests::IsSearchRunning(k)) return 1;
    const float value = std::bit_cast<float>(valueBits);
    switch (type) {
        case 0:
        case 1:
        // These types stay queued and run again on later turns until they are unregistered.
        case 4: ai->RunAStarCheck(static_cast<int>(type), k, value); return 1;
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 12:
            ai->RunAStarCheck(static_cast<int>(type), k, value);
            // One-shot types end here, so the controller's record of a pending check is cleared
            // along with the entry.
            ai->m_aStarCheckSerial = 0;
            return 0;
        case 9: {
            // Re-tried until the request finishes at once; without a retreat
            // point the check ends ("AStar_PathNotFound" is posted).
            const int result = ai->RunAStarCheck(9, k, value);
            if (result != 1 && result != AIData::kNoAttackPosition) return 1;
            ai->m_aStarCheckSerial = 0;
            return 0;
        }
        case kCoverType: return AICoverSearch::Run(target, k);
        default: return 1;
    }
}

int AIAStarChecks::MainCount() { return g_main.Count(); }
int AIAStarChecks::CoverCount() { return g_cover.Count(); }
std::optional<AStarCheckEntry> AIAStarChecks::MainEntry(int i) { return EntryOf(g_main, i); }
std::optional<AStarCheckEntry> AIAStarChecks::CoverEntry(int i) { return EntryOf(g_cover, i); }
