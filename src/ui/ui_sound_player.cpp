/*
 * Turns a menu sound kind into an alias of the global sound settings and starts it on the global
 * voice manager. Widgets go through UiPlaySound, which forwards to the player registered with
 * setCurrent and does nothing while there is none. That pointer and the front-end flag belong to
 * the program, not to one player, so a change reaches every caller.
 */
#include "ui/ui_sound_player.h"

#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "platform/rwa/rwa_library.h"
#include "ui/online/front_end_sound_ids.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

namespace {

// File scope: the current sound player, set by the front end for widgets that have none at hand.
cUiSoundPlayer* g_soundPlayer = nullptr;
// File scope: set by the front end's start while its sounds are loaded.
bool g_frontEndSounds = false;

}  // namespace

cUiSoundPlayer::~cUiSoundPlayer() {
    // Destroying a player that is not the current one leaves the registration alone.
    if (g_soundPlayer == this) g_soundPlayer = nullptr;
    m_voiceManager.ReleaseVoices();
}

int cUiSoundPlayer::aliasAttributeOf(std::int32_t kind) {
    switch (kind) {
        case kUiSoundSelect: return 26;
        case kUiSoundBack: return 27;
        case kUiSoundFocus: return 28;
        case kUiSoundMove: return 29;
        default: return -1;
    }
}

void cUiSoundPlayer::play(std::int32_t kind) {
    // Recorded before the early returns, so lastPlayed and playCount also cover requests that made
    // no sound.
    m_last = kind;
    ++m_count;
    const int attribute = aliasAttributeOf(kind);
    // An unknown kind gives -1, which must not index the aliases.
    if (attribute < 0) return;
    const GodID alias = AudioGlobalSoundSettings().aliases[attribute];
    if (alias.IsNone()) return;
    SoundPlayResult played = SoundPlayResult::None();
    if (frontEndSoundsLoaded()) {
        // Marks the listener changed too.
        RwaListenerSetPosition(AudioListener(), 0.0f, 0.0f, 0.0f);
        const RwV3d at{0.0f, 0.0f, kFrontEndSoundZ};
        played = PlaySoundAlias(AudioGlobalVoiceManager(), alias, nullptr, 0, &at, 0, 0);
    } else {
        GameEntity* player = LevelGlobalGet(0);
        if (!player) return;
        const RwV3d* at = player->GetLocalPosition();
        played = PlaySoundAlias(AudioGlobalVoiceManager(), alias, nullptr, 0, at, 0, 0);
    }
    if (played.GetVoice()) ++m_voices;
}

cUiSoundPlayer* cUiSoundPlayer::current() { return g_soundPlayer; }

void cUiSoundPlayer::setCurrent(cUiSoundPlayer* player) { g_soundPlayer = player; }

bool cUiSoundPlayer::frontEndSoundsLoaded() { return g_frontEndSounds; }
void cUiSoundPlayer::setFrontEndSoundsLoaded(bool loaded) { g_frontEndSounds = loaded; }

void UiPlaySound(std::int32_t kind) {
    if (g_soundPlayer) g_soundPlayer->play(kind);
}
