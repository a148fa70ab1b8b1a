/*
 * Decides which AI characters hear a sound and posts AIAction_HearSound to those that do. A short
 * noise is offered to the listeners once and forgotten; a long sound is also stored and offered
 * again by Tick until its time runs out or its voice stops. Hear applies the tests, among them the
 * per-frame mark that Tick resets. Listeners and long sounds are linked lists of records from two
 * fixed pools, so Start has to create the pools before anything is added.
 */
#include "ai/perception/ai_hearing.h"

#include "ai/controller/ai_data.h"
#include "core/host_log.h"
#include "framework/run_state.h"
#include "script/objects/ai_object.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cstdint>
#include <new>

namespace {

// Set when the duration is positive; the sound then ends by its countdown, not by its voice.
constexpr std::uint32_t kTimed = 0x1;
constexpr std::uint32_t kMarks = 0x2;
// Set on an untimed sound's first Tick; from the next one on it lives only while its voice plays.
constexpr std::uint32_t kSeenOnce = 0x4;

// A listener is held by handle: a gone entity hears nothing.
struct Listener {
    EntityHandle entity;
    std::int32_t heardThisFrame;
    Listener* next;
};

// A long sound keeps its own position, refreshed from its voice while it
// plays: the caller's point need not outlive the call.
struct LongSound {
    AUDIO::Voice* voice;
    float remaining;
    RwV3d position;
    EntityHandle source;
    std::int32_t kind;
    std::int32_t noiseClass;
    float radius;
    std::uint32_t flags;
    std::int32_t placed;  // 0 until a position is known: heard by nobody
    LongSound* next;
};

// A hook table installed once, and the hearing's fixed pools and lists: one static system for every AI.
AIHearingServices g_services;
FixedPool g_freeHearingParams;
FixedPool g_freeLongSound;
Listener* g_listeners = nullptr;
LongSound* g_longSounds = nullptr;

bool VoicePlaying(const AUDIO::Voice* voice) {
    return voice && g_services.isVoicePlaying && g_services.isVoicePlaying(voice);
}

void Hear(Listener& listener, GameEntity* source, int kind, const RwV3d& position, int noiseClass, int mark,
          float radius) {
    if (listener.heardThisFrame) return;
    // A marked sound uses up the frame even when it is not heard.
    if (mark) listener.heardThisFrame = 1;
    GameEntity* entity = EntityFromHandleValue(listener.entity);
    if (!entity || !AIHearing::CanHear(entity, source, kind, noiseClass)) return;
    const RwV3d* at = entity->GetPosition();
    if (!at) return;
    const float dx = at->x - position.x, dy = at->y - position.y, dz = at->z - position.z;
    const float r = entity->GetHearingDistance();
    // The reach is the root of the summed squares: a hearing distance of 300 and a sound radius of
    // 400 reach 500 units.
    if (dx * dx + dy * dy + dz * dz > r * r + radius * radius) return;
    AIObject* ai = entity->GetAIObject();
    if (!ai) return;
    AIObject* sourceAI = source ? source->GetAIObject() : nullptr;
    const ScriptCell args[7] = {IntToCell(noiseClass),
                                IntToCell(kind),
                                IntToCell(source ? source->Side() : 0),
                                sourceAI ? sourceAI->m_handle : 0u,
                                FloatToCell(position.x),
                                FloatToCell(position.y),
                                FloatToCell(position.z)};
    tavimessman::PostMessage("AIAction_HearSound", ai, nullptr, nullptr, args, 7, true, false);
}

void EveryListenerHears(GameEntity* source, int kind, const RwV3d& position, int noiseClass, int mark,
                        float radius) {
    for (Listener* l = g_listeners; l; l = l->next) Hear(*l, source, kind, position, noiseClass, mark, radius);
}

void EveryListenerHears(const LongSound& s, int mark) {
    if (!s.placed) return;
    EveryListenerHears(EntityFromHandleValue(s.source), s.kind, s.position, s.noiseClass, mark, s.radius);
}

void FreeLongSounds() {
    for (LongSound* s = g_longSounds; s;) {
        LongSound* next = s->next;
        g_freeLongSound.Free(s);
        s = next;
    }
    g_longSounds = nullptr;
}

}  // namespace

void SetAIHearingServices(const AIHearingServices& services) { g_services = services; }
const AIHearingServices& GetAIHearingServices() { return g_services; }

void AIHearing::Start() {
    g_freeHearingParams.Create(kListeners, static_cast<int>(sizeof(Listener)), "m_freeHearingParams", 4, false);
    g_freeLongSound.Create(kLongSounds, static_cast<int>(sizeof(LongSound)), "m_freeLongSound", 4, false);
    g_listeners = nullptr;
    g_longSounds = nullptr;
}

// Listeners stay registered across a restart; only the stored sounds go.
void AIHearing::Restart() { FreeLongSounds(); }

void AIHearing::Shutdown() {
    // The records live in pool memory, so the lists are emptied before the pools are destroyed.
    g_listeners = nullptr;
    g_longSounds = nullptr;
    g_freeHearingParams.Destroy(false);
    g_freeLongSound.Destroy(false);
}

const FixedPool& AIHearing::HearingParamsPool() { return g_freeHearingParams; }
const FixedPool& AIHearing::LongSoundPool() { return g_freeLongSound; }

// Each call adds a record without looking for an existing one, so every AddListener needs its own
// RemoveListener.
void AIHearing::AddListener(GameEntity* entity) {
    if (!entity) return;
    void* memory = g_freeHearingParams.Alloc();
    if (!memory) {
        HostLog("AI hearing: all %d listener records are in use; the entity hears nothing\n", kListeners);
        return;
    }
    g_listeners = new (memory) Listener{entity->GetHandle(), 0, g_listeners};
}

void AIHearing::RemoveListener(GameEntity* entity) {
    if (!entity) return;
    for (Listener** link = &g_listeners; *link; link = &(*link)->next) {
        if ((*link)->entity != entity->GetHandle()) continue;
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

int AIHearing::LongSoundCount() {
    int n = 0;
    for (LongSound* s = g_longSounds; s; s = s->next) ++n;
    return n;
}

// Class and kind must each share a bit with the AI's masks, so a kind of 0 is never heard. With
// m_enemySide 0 the side does not matter; otherwise the source's side must overlap it: mask 2
// hears side 2 but not side 1. A sound without a source then passes only with class 1.
int AIHearing::CanHear(GameEntity* listener, GameEntity* source, int kind, int noiseClass) {
    AIData* ai = listener ? listener->GetAIController() : nullptr;
    if (!ai) return 0;
    // Only idle AIs hear.
    if (!(static_cast<std::uint32_t>(noiseClass) & ai->m_idleMarker)) return 0;
    if (!(static_cast<std::uint32_t>(kind) & ai->m_hearKinds)) return 0;
    if (ai->m_enemySide == 0) return 1;
    if (source) return (static_cast<std::uint32_t>(source->Side()) & ai->m_enemySide) != 0 ? 1 : 0;
    return noiseClass == 1 ? 1 : 0;
}

void AIHearing::MakeNoise(GameEntity* source, int kind, const RwV3d* position, int noiseClass, int isLong,
                          float radius, float duration) {
    if (GamePaused()) return;
    if (isLong) {
        // isLong is passed on as the mark, so a long sound made here uses up its listeners' frame.
        // It has no voice, so with a duration of 0 it survives one Tick and is removed on the
        // second.
        AddLongSound(source, kind, nullptr, position, noiseClass, isLong, radius, duration);
        return;
    }
    if (!position && source) position = source->GetPosition();
    if (!position) return;
    EveryListenerHears(source, kind, *position, noiseClass, 0, radius);
}

void AIHearing::AddLongSound(GameEntity* source, int kind, AUDIO::Voice* voice, const RwV3d* position,
                             int noiseClass, int mark, float radius, float duration) {
    // Without a point of its own the sound is where its voice or its
    // source is; until one is known it is kept but heard by nobody.
    RwV3d at{0.0f, 0.0f, 0.0f};
    bool placed = true;
    if (position)
        at = *position;
    else if (source && source->GetPosition())
        at = *source->GetPosition();
    else
        placed = VoicePlaying(voice) && g_services.voicePosition && g_services.voicePosition(voice, &at);
    if (placed) EveryListenerHears(source, kind, at, noiseClass, mark, radius);
    void* memory = g_freeLongSound.Alloc();
    // A full pool loses only the repeats: a sound with a known place was already offered to the
    // listeners once.
    if (!memory) return;
    // Kind 0 from a source that is neither the player nor a soldier stays
    // 0: nobody hears it.
    if (kind == 0 && source) kind = source->AsPlayerEntity() ? 1 : source->AsSoldierEntity() ? 2 : 0;
    const std::uint32_t flags = (mark ? kMarks : 0u) | (duration > 0.0f ? kTimed : 0u);
    g_longSounds = new (memory) LongSound{voice, duration,   at,     source ? source->GetHandle() : 0u,
                                          kind,  noiseClass, radius, flags,
                                          placed ? 1 : 0, g_longSounds};
}

void AIHearing::RemoveLongSoundsOf(const AUDIO::Voice* voice) {
    // Sounds stored without a voice would match a null one, so null is turned away.
    if (!voice) return;
    for (LongSound** link = &g_longSounds; *link; link = &(*link)->next) {
        if ((*link)->voice != voice) continue;
        LongSound* gone = *link;
        *link = gone->next;
        g_freeLongSound.Free(gone);
        return;
    }
}

void AIHearing::Tick(float frameTime) {
    // A mark left by AddLongSound between two Ticks lasts until here.
    for (Listener* l = g_listeners; l; l = l->next) l->heardThisFrame = 0;
    for (LongSound** link = &g_longSounds; *link;) {
        LongSound& s = **link;
        // A playing voice overrides the stored position, and gives a place to a sound that had
        // none.
        if (VoicePlaying(s.voice) && g_services.voicePosition && g_services.voicePosition(s.voice, &s.position))
            s.placed = 1;
        // Offered before the lifetime test, so a marked sound is still heard on its last Tick.
        if (s.flags & kMarks) EveryListenerHears(s, 1);
        bool stays = true;
        if (s.flags & kTimed) {
            // A duration of 1.0 with frames of 0.5 leaves 0.5 after the first Tick and 0 after the
            // second, which removes the sound.
            s.remaining -= frameTime;
            stays = s.remaining > 0.0f;
        } else if (!(s.flags & kSeenOnce)) {
            s.flags |= kSeenOnce;
        } else {
            stays = VoicePlaying(s.voice);
        }
        if (stays) {
            link = &s.next;
        } else {
            LongSound* gone = *link;
            *link = gone->next;
            g_freeLongSound.Free(gone);
        }
    }
    // Unmarked sounds wait until the marked ones have had their turn, so a listener whose frame
    // was used up skips them. A sound removed above is no longer offered.
    for (LongSound* s = g_longSounds; s; s = s->next)
        if (!(s->flags & kMarks)) EveryListenerHears(*s, 0);
}
