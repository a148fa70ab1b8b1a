/*
 * Holds the waiting A* checks in two fixed-size arrays shared by the whole module and settles the
 * key that ties a check to its search. Register files a check in one of the queues, the two
 * unregister calls take checks out and cancel their searches, and the module hooks only set the
 * counts to zero. Entries lie packed from index 0, so position is serving order, and a pointer
 * from MainEntry or CoverEntry stands for the same check only until its queue changes.
 */
#include "ai/ai_astar_checks.h"

#include "ai/ai_data.h"
#include "ai/astar_requests.h"
#include "script/ai_object.h"
#include "script/script_object.h"
#include "world/entity/game_entity.h"

namespace {

// Both queues keep their entries in order, the first served first.
template <int N>
struct Queue {
    AStarCheckEntry entries[N];
    int count = 0;

    bool PushBack(const AStarCheckEntry& e) {
        if (count >= N) return false;
        entries[count++] = e;
        return true;
    }
    bool PushFront(const AStarCheckEntry& e) {
        if (count >= N) return false;
        // Shifts from the back so that no entry is overwritten before it is copied: with count 2,
        // entry 1 moves to 2, then 0 to 1.
        for (int i = count; i > 0; --i) entries[i] = entries[i - 1];
        entries[0] = e;
        ++count;
        return true;
    }
    template <typename Drop>
    void RemoveIf(Drop&& drop) {
        // Packs the array in place: kept never passes i, so the survivors close the gaps and keep
        // their order.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (drop(entries[i])) {
                // A removed entry's search goes with it.
                if (AStarRequests::IsSearchRunning(entries[i].key)) AStarRequests::CancelSearch(entries[i].key);
                continue;
            }
            entries[kept++] = entries[i];
        }
        count = kept;
    }
    void Clear() { count = 0; }
};

Queue<AIAStarChecks::kMainCapacity> g_main;
Queue<AIAStarChecks::kCoverCapacity> g_cover;

AIData* ControllerOf(ScriptObject* object) {
    AIObject* ai = object ? object->GetAIObject() : nullptr;
    GameEntity* owner = ai ? ai->GetOwnerEntity() : nullptr;
    return owner ? owner->GetAIController() : nullptr;
}

}  // namespace

void AIAStarChecks::Start() {
    g_main.Clear();
    g_cover.Clear();
}

// The A* slots are reset on their own; no search is cancelled here.
void AIAStarChecks::Restart() {
    g_main.Clear();
    g_cover.Clear();
}

void AIAStarChecks::Shutdown() {
    g_main.Clear();
    g_cover.Clear();
}

int AIAStarChecks::Register(ScriptObject* object, int type, int key, float value) {
    if (!ControllerOf(object)) return key;
    if (key == 0) key = AIData::NextSerial();
    const AStarCheckEntry entry{object, type, value, key};
    if (type == kCoverType) {
        // At most one entry per object: a new cover check takes over the old one's place in the
        // line.
        for (int i = 0; i < g_cover.count; ++i)
            if (g_cover.entries[i].object == object) {
                g_cover.entries[i] = entry;
                return key;
            }
        g_cover.PushBack(entry);
    } else if (type == kServeNextType) {
        g_main.PushFront(entry);
    } else {
        g_main.PushBack(entry);
    }
    return key;
}

void AIAStarChecks::Unregister(ScriptObject* object, int type) {
    auto mine = [object](const AStarCheckEntry& e) { return e.object == object; };
    if (type == kCoverType)
        g_cover.RemoveIf(mine);
    else
        g_main.RemoveIf(mine);
}

void AIAStarChecks::UnregisterSerial(int serial) {
    auto keyed = [serial](const AStarCheckEntry& e) { return e.key == serial; };
    g_main.RemoveIf(keyed);
    g_cover.RemoveIf(keyed);
    // Runs even when neither queue held the serial, so a search without an entry is cancelled too.
    AStarRequests::CancelSearch(serial);
}

int AIAStarChecks::Tick(float) { return 0; }

int AIAStarChecks::MainCount() { return g_main.count; }
int AIAStarChecks::CoverCount() { return g_cover.count; }
const AStarCheckEntry* AIAStarChecks::MainEntry(int i) { return i >= 0 && i < g_main.count ? &g_main.entries[i] : nullptr; }
const AStarCheckEntry* AIAStarChecks::CoverEntry(int i) {
    return i >= 0 && i < g_cover.count ? &g_cover.entries[i] : nullptr;
}
