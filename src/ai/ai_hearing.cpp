/*
 * Holds listeners as a linked list of nodes placed in a fixed pool, and remembers the latest noise
 * and the latest lasting sound as two separate reports. Reporting a sound overwrites its report
 * and raises the count; it does not walk the listeners. Shutdown drops the list head before the
 * pools that back it are destroyed.
 */
#include "ai/ai_hearing.h"

#include <cstdint>
#include <new>

namespace {
FixedPool g_freeHearingParams;
FixedPool g_freeLongSound;

struct Listener {
    GameEntity* entity;
    std::int32_t heardThisFrame;
    Listener* next;
};
Listener* g_listeners = nullptr;
}  // namespace

AIHearing::Report AIHearing::sm_lastNoise;
AIHearing::Report AIHearing::sm_lastLongSound;

void AIHearing::Start() {
    g_freeHearingParams.Create(25, static_cast<int>(sizeof(Listener)), "m_freeHearingParams", 16, false);
    g_freeLongSound.Create(10, 36, "m_freeLongSound", 16, false);
    g_listeners = nullptr;
}

void AIHearing::Restart() {}

void AIHearing::Shutdown() {
    g_listeners = nullptr;
    g_freeHearingParams.Destroy(false);
    g_freeLongSound.Destroy(false);
}

const FixedPool& AIHearing::HearingParamsPool() { return g_freeHearingParams; }
const FixedPool& AIHearing::LongSoundPool() { return g_freeLongSound; }

void AIHearing::MakeNoise(GameEntity* source, const RwV3d* position, int kind, float range) {
    // The old count is read before the report is replaced. The position is kept as a pointer, so
    // it follows the caller's storage.
    sm_lastNoise = Report{sm_lastNoise.count + 1, source, position, nullptr, kind, range};
}

void AIHearing::AddLongSound(GameEntity* source, AUDIO::Voice* voice, int kind, float range) {
    sm_lastLongSound = Report{sm_lastLongSound.count + 1, source, nullptr, voice, kind, range};
}

void AIHearing::RemoveLongSoundsOf(const AUDIO::Voice* voice) {
    if (voice && sm_lastLongSound.voice == voice) sm_lastLongSound.voice = nullptr;
}

void AIHearing::AddListener(GameEntity* entity) {
    if (!entity) return;
    void* memory = g_freeHearingParams.Alloc();
    if (!memory) return;
    // An entity added twice gets two nodes, and each RemoveListener call takes away one.
    g_listeners = new (memory) Listener{entity, 0, g_listeners};
}

void AIHearing::RemoveListener(GameEntity* entity) {
    // Walking the links rather than the nodes lets the head be unlinked like any other node.
    for (Listener** link = &g_listeners; *link; link = &(*link)->next) {
        if ((*link)->entity != entity) continue;
        Listener* gone = *link;
        *link = gone->next;
        g_freeHearingParams.Free(gone);
        return;
    }
}

int AIHearing::ListenerCount() {
    int n = 0;
    for (Listener* l = g_listeners; l; l = l->next) ++n;
    return n;
}

void AIHearing::Tick(float) {}
