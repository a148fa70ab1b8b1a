#pragma once
// The voice managers of entities. The world lies below the sound layer, so
// an entity keeps none itself: the layer keeps one per entity handle slot,
// tagged with the handle it was set up for, and a slot given to another
// entity gets a fresh manager.

#include "platform/rw/rw_v3d.h"

class GameEntity;
namespace AUDIO {
class VoiceManager;
}

// Which voice-count entry an entity's manager is sized from (installed by
// the game; none gives entry 6, no owner).
using EntityVoiceEntryQuery = int (*)(GameEntity* entity);
void SetEntityVoiceEntryQuery(EntityVoiceEntryQuery query);

// The entity's manager, set up on first use; none for an entity without a
// handle.
AUDIO::VoiceManager* AudioEntityVoices(GameEntity* entity);
// The entity's update: its voices follow it (nothing before first use).
void AudioMoveEntityVoices(GameEntity* entity, const RwV3d* position);
// The entity goes: its manager's voices stop and are given back.
void AudioReleaseEntityVoicesOf(GameEntity* entity);
// Level end: every entity manager released.
void AudioReleaseEntityVoices();
