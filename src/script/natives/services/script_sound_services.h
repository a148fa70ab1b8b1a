#pragma once
// What the script's sound natives ask of the sound layer (and the two
// animation requests that live beside them): the voice sets, playing
// aliases as play handles, the bank queue, the stream channels and the
// level's global-sounds switches. Filled in by the game; without it the
// natives play nothing.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;

namespace AUDIO {
class VoiceManager;
}

using ScriptEntityVoices = AUDIO::VoiceManager* (*)(GameEntity* entity);

void SetScriptEntityVoices(ScriptEntityVoices voices);
AUDIO::VoiceManager* ScriptEntityVoiceSet(GameEntity* entity);

struct ScriptSoundServices {
    // Queues bank `number` into the slot it names; the layer refuses bad ones.
    void (*queueSoundBank)(GodID bank, int variant, int number) = nullptr;
    AUDIO::VoiceManager* (*globalVoices)() = nullptr;
    // A play handle: a voice handle with a generation, 0 or -1 (a stream).
    std::int32_t (*playSound)(AUDIO::VoiceManager* voices, GodID alias, GameEntity* source, const RwV3d* position,
                              int option) = nullptr;
    std::int32_t (*playSoundIndexed)(AUDIO::VoiceManager* voices, GodID alias, std::uint32_t key, GameEntity* source,
                                     const RwV3d* position, int option) = nullptr;
    // False for 0, -1 and a stale handle.
    bool (*handlePlaying)(std::int32_t handle) = nullptr;
    // Channel 0-2: the next start only primes / a primed stream plays.
    void (*primeStream)(int channel) = nullptr;
    void (*startPrimedStream)(int channel) = nullptr;
    // Sub-stream gain of a channel toward target (a fraction, scaled by
    // the playing alias's volume) over frames.
    void (*fadeSubstream)(int channel, int substream, float target, int frames) = nullptr;
    // The global sounds' report switches and the missing-tag warning.
    bool (*reportsOn)() = nullptr;
    bool (*missingTagWarningOn)() = nullptr;
    // The animation pack selector's restart pack for a slot.
    void (*requestRestartAnimPack)(int slot, GodID pack) = nullptr;
};

void SetScriptSoundServices(const ScriptSoundServices& services);
const ScriptSoundServices& GetScriptSoundServices();
