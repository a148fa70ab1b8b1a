#pragma once
// What the script's sound instruction asks of the sound layer: the voice
// set an entity plays its sounds on. Filled in by the game; without it
// aliases play on no voices.

class GameEntity;

namespace AUDIO {
class VoiceManager;
}

using ScriptEntityVoices = AUDIO::VoiceManager* (*)(GameEntity* entity);

void SetScriptEntityVoices(ScriptEntityVoices voices);
AUDIO::VoiceManager* ScriptEntityVoiceSet(GameEntity* entity);
