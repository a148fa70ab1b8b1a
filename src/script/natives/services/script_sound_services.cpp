/*
 * Keeps the voice-set hook and the sound table as separate state, so installing one leaves the
 * other as it was.
 */
#include "script/natives/services/script_sound_services.h"

namespace {
// Hook tables the game installs once at start-up.
ScriptEntityVoices g_voices = nullptr;
ScriptSoundServices g_services;
}  // namespace

void SetScriptEntityVoices(ScriptEntityVoices voices) { g_voices = voices; }

// A null entity never reaches the hook; with no hook installed the answer is null too.
AUDIO::VoiceManager* ScriptEntityVoiceSet(GameEntity* entity) { return entity && g_voices ? g_voices(entity) : nullptr; }

void SetScriptSoundServices(const ScriptSoundServices& services) { g_services = services; }
const ScriptSoundServices& GetScriptSoundServices() { return g_services; }
