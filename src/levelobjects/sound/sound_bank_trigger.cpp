/*
 * Keeps a trigger's own copy of a bank list and hands it to the sound layer on entry: the ambient
 * part replaces the shared list, then the regular refs go to the queue in order.
 */
#include "levelobjects/sound/sound_bank_trigger.h"

#include "levelobjects/sound/level_sound.h"

SoundBankTrigger::SoundBankTrigger() {
    for (SoundBankRef& r : m_regular) r.Clear();
    for (SoundBankRef& r : m_ambient) r.Clear();
}

void SoundBankTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0) ReadSoundBankList(it.Payload(), it.PayloadSize(), true, m_regular, m_ambient);
}

void SoundBankTrigger::OnClassEnter(GameEntity*) {
    LevelSound& sound = GetLevelSound();
    if (m_ambient[0].bank >= 0) {
        // The ambient cycle starts again from this trigger's first bank.
        AmbientList& list = sound.Ambient();
        for (int i = 0; i < kAmbientBankRefs; ++i) list.refs[i] = m_ambient[i];
        // Done before the loop below, so the first ambient bank is queued last, in place of any
        // sixth regular bank.
        m_regular[5] = m_ambient[0];
        list.cursor = 0;
        list.timer = sound.Globals().ambientPeriod;
    }
    for (const SoundBankRef& ref : m_regular) sound.QueueSoundBank(ref);
}
