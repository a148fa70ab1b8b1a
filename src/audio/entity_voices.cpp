/*
 * Keeps one voice manager for each entity handle slot and finds it by the low part of the handle.
 * A manager is set up when its entity first asks for it, and the stored handle tells whether the
 * slot still belongs to that entity. Moving and releasing do nothing unless the handles match.
 */
#include "audio/entity_voices.h"

#include "audio/voice_manager.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kNoOwnerEntry = 6;

struct EntityVoices {
    EntityHandle handle = 0;
    AUDIO::VoiceManager manager;
};

// Voices by entity handle slot, for entities of every area; the entry query is a hook installed once.
EntityVoices g_entities[kEntityHandleSlots];
EntityVoiceEntryQuery g_entryQuery = nullptr;

// The low 16 bits choose the slot: handle 0x30012 gives slot 18. Slot 0 and slots past the table
// give none.
EntityVoices* SlotOf(GameEntity* entity) {
    if (!entity) return nullptr;
    EntityHandle h = entity->GetHandle();
    int slot = static_cast<int>(h & 0xFFFF);
    return h != 0 && slot > 0 && slot < kEntityHandleSlots ? &g_entities[slot] : nullptr;
}

}  // namespace

void SetEntityVoiceEntryQuery(EntityVoiceEntryQuery query) { g_entryQuery = query; }

AUDIO::VoiceManager* AudioEntityVoices(GameEntity* entity) {
    EntityVoices* e = SlotOf(entity);
    if (!e) return nullptr;
    // A different handle means a first use or a new entity in the slot, so the manager is sized
    // again for this one.
    if (e->handle != entity->GetHandle()) {
        e->handle = entity->GetHandle();
        e->manager.Setup(g_entryQuery ? g_entryQuery(entity) : kNoOwnerEntry);
    }
    return &e->manager;
}

void AudioMoveEntityVoices(GameEntity* entity, const RwV3d* position) {
    EntityVoices* e = SlotOf(entity);
    if (!e || !position || e->handle != entity->GetHandle()) return;
    e->manager.SetPosition(*position);
}

void AudioReleaseEntityVoicesOf(GameEntity* entity) {
    EntityVoices* e = SlotOf(entity);
    if (!e || e->handle != entity->GetHandle()) return;
    e->manager.ReleaseVoices();
    e->handle = 0;
}

// A tag of 0 matches no entity, because SlotOf refuses handle 0, so the next use sets the manager
// up afresh.
void AudioReleaseEntityVoices() {
    for (EntityVoices& e : g_entities) {
        e.manager.ReleaseVoices();
        e.handle = 0;
    }
}
