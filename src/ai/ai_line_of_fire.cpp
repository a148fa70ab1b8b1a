/*
 * Keeps two fixed-size sets of object pointers, one per queue, with null marking a free place. The
 * register and unregister calls pass straight to the sets, and Start, Restart and Shutdown all
 * just empty them.
 */
#include "ai/ai_line_of_fire.h"

namespace {

// The members of a queue, each once.
template <int N>
struct Members {
    AIObject* objects[N] = {};
    bool Add(AIObject* o) {
        if (!o) return false;
        AIObject** free = nullptr;
        // The scan goes on past the first gap, because a removal can leave one ahead of an
        // existing member. Adding C to {A, null, C} notes the gap, then finds C and stores
        // nothing.
        for (AIObject*& slot : objects) {
            if (slot == o) return true;
            if (!slot && !free) free = &slot;
        }
        if (!free) return false;
        *free = o;
        return true;
    }
    void Remove(AIObject* o) {
        for (AIObject*& slot : objects)
            if (slot == o) slot = nullptr;
    }
    int Count() const {
        int n = 0;
        for (AIObject* slot : objects) n += slot != nullptr;
        return n;
    }
    void Clear() {
        for (AIObject*& slot : objects) slot = nullptr;
    }
};

Members<25> g_canShoot;
Members<30> g_grenadeHints;

}  // namespace

void AILineOfFire::Start() {
    g_canShoot.Clear();
    g_grenadeHints.Clear();
}
void AILineOfFire::Restart() { Start(); }
void AILineOfFire::Shutdown() { Start(); }
void AILineOfFire::Tick(float) {}

int AILineOfFire::RegisterCanShoot(AIObject* object) {
    // A full set drops the object, and the caller gets 0 either way.
    g_canShoot.Add(object);
    return 0;
}
void AILineOfFire::UnregisterCanShoot(AIObject* object) { g_canShoot.Remove(object); }
void AILineOfFire::RegisterGrenadeHint(AIObject* object) { g_grenadeHints.Add(object); }
void AILineOfFire::UnregisterGrenadeHint(AIObject* object) { g_grenadeHints.Remove(object); }
int AILineOfFire::CanShootMembers() { return g_canShoot.Count(); }
int AILineOfFire::GrenadeHintMembers() { return g_grenadeHints.Count(); }
