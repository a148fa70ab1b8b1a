/*
 * Holds one game-supplied callback and asks it for an entity's voice set, answering none for a
 * null entity or before a callback is set.
 */
#include "script/natives/script_sound_services.h"

namespace {
ScriptEntityVoices g_voices = nullptr;
}  // namespace

void SetScriptEntityVoices(ScriptEntityVoices voices) { g_voices = voices; }

AUDIO::VoiceManager* ScriptEntityVoiceSet(GameEntity* entity) { return entity && g_voices ? g_voices(entity) : nullptr; }
