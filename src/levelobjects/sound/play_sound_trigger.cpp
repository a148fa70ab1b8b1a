/*
 * Fires a sound through the sound layer when the trigger is entered. The attributes choose the
 * alias, where it plays and whether it repeats; the played flag carries the once rule from one
 * entry to the next until a restart begins.
 */
#include "levelobjects/sound/play_sound_trigger.h"

#include "levelobjects/sound/level_sound.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cstring>

void PlaySoundTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        switch (it.Id()) {
            case 0: if (it.PayloadSize() >= 4) m_anyEntity = it.ReadU32(); break;
            case 1: if (it.PayloadSize() >= 4) m_once = it.ReadU32(); break;
            case 2: {
                std::uint32_t id[2];
                if (it.Read(id, sizeof id)) m_alias = GodID{id[0], id[1]};
                break;
            }
            case 3: if (it.PayloadSize() >= 4) m_onPlayer = it.ReadU32(); break;
            case 4: if (it.PayloadSize() >= 4) m_fadeExempt = it.ReadU32(); break;
            default: break;
        }
    }
}

void PlaySoundTrigger::HandleEvents(const CEventMessage& message) {
    // Cleared before the base class sees the event, so its restart handling already finds the
    // trigger unplayed.
    if (IsRestartBegin(message)) SetFlag(eFlagPlayed, false);
    Trigger::HandleEvents(message);
}

void PlaySoundTrigger::OnEnterReaction(GameEntity*) {
    if (m_once && HasFlag(eFlagPlayed)) return;
    // Set before the play is tried: a once trigger is spent even when there is no player or no
    // free voice.
    SetFlag(eFlagPlayed, true);
    LevelSound& sound = GetLevelSound();
    const int fadeExempt = static_cast<int>(m_fadeExempt);
    if (!m_onPlayer) {
        sound.PlaySoundAlias(sound.GlobalVoiceManager(), m_alias, nullptr, 0, &Position(), fadeExempt, 0);
        return;
    }
    GameEntity* player = LevelGlobalGet(0);
    if (!player) return;
    sound.PlaySoundAlias(sound.VoiceManagerOf(player), m_alias, nullptr, 0, player->GetPosition(), fadeExempt, 0);
}
