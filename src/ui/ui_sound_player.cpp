#include "ui/ui_sound_player.h"

namespace {

// File scope: the current sound player, set by the front end for widgets that have none at hand.
cUiSoundPlayer* g_soundPlayer = nullptr;

}  // namespace

void cUiSoundPlayer::play(std::int32_t kind) {
    m_last = kind;
    ++m_count;
}

cUiSoundPlayer* cUiSoundPlayer::current() { return g_soundPlayer; }

void cUiSoundPlayer::setCurrent(cUiSoundPlayer* player) { g_soundPlayer = player; }

void UiPlaySound(std::int32_t kind) {
    if (g_soundPlayer) g_soundPlayer->play(kind);
}
