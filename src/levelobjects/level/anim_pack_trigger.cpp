/*
 * Reads six pack ids and a stream alias from level data, and on entry requests each named bank
 * into the slot of the same index, then starts the stream. The bank names come through requests
 * made while the attributes are read, so they are on their way well before the reaction uses them.
 */
#include "levelobjects/level/anim_pack_trigger.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "levelobjects/level/level_object_variants.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/trigger/payload_words.h"
#include "world/animation/anim_banks.h"

AnimPackTrigger::~AnimPackTrigger() {
    // Name requests still on their way would fill a freed entry.
    GodAssetDropRequestsInto(this, sizeof *this);
}

void AnimPackTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() == 0) {
            ReadAnimPackList(it, m_packs);
        } else if (it.Id() == 1 && it.PayloadSize() >= 8) {
            const std::uint8_t* p = it.Payload();
            m_streamAlias = GodID{U32At(p), U32At(p + 4)};
        }
    }
}

void AnimPackTrigger::OnEnterReaction(GameEntity*) {
    for (int i = 0; i < kAnimPackSlots; ++i) {
        const AnimPackEntry& pack = m_packs[i];
        // An unnamed slot is not requested, so the trigger leaves that slot's bank alone.
        if (pack.id.IsNone()) continue;
        // This only logs: a pack that another slot holds is still requested for this one.
        for (int other = 0; other < kAnimPackSlots; ++other)
            if (other != i && AnimBankIsLoaded(pack.id, other))
                HostLog("animation packs: \"%s\" is in slot %d already; slot %d loads it too\n", pack.name, other, i);
        if (RequestAnimBankLoad(pack.name, pack.id, i, &Position()))
            HostLog("animation packs: slot %d takes \"%s\"\n", i, pack.name);
    }
    if (m_streamAlias.first == 0 || m_streamAlias.second == 0) return;
    // The variant's silent alias stands for no sound, so it is neither primed nor played.
    if (m_streamAlias == GetLevelObjectVariants().silentAnimPackSound) return;
    LevelSound& sound = GetLevelSound();
    int channel = -1, volume = 0;
    // The alias has to resolve first, because PrimeStream takes the channel found here.
    if (!sound.StreamAliasInfo(m_streamAlias, &channel, &volume)) return;
    sound.PrimeStream(channel);
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), m_streamAlias, nullptr, 0, nullptr, 0, 0);
}
