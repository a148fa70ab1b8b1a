/*
 * Reads the level's bank list into its own tables and loads from them on the start event and after
 * each restart. The ambient refs and loops go to the sound layer as soon as the attribute is read,
 * whereas the regular banks wait for LoadBanks. Loading does not alter the regular table, which
 * lets a restart ask for the same banks again.
 */
#include "levelobjects/sound/csound_bank_selector.h"

#include "framework/flow_events.h"
#include "levelobjects/level/level_object_variants.h"
#include "levelobjects/sound/level_sound.h"

CSoundBankSelector::CSoundBankSelector() {
    for (SoundBankRef& r : m_regular) r.Clear();
    for (SoundBankRef& r : m_ambient) r.Clear();
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    m_startLinked = Link(m_startSystem) == 1;
    Link(m_restartEnd);
}

CSoundBankSelector::~CSoundBankSelector() {
    if (m_startLinked) UnlinkAll(m_startSystem);
    UnlinkAll(m_restartEnd);
    m_restartEnd.Unregister();
    m_startSystem.Unregister();
}

void CSoundBankSelector::HandleAttributes(const AttributePacket& packet) {
    LevelSound& sound = GetLevelSound();
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 0) continue;
        AmbientList& list = sound.Ambient();
        for (SoundBankRef& r : list.refs) r.Clear();
        const SoundBankListRead read = ReadSoundBankList(it.Payload(), it.PayloadSize(), false, m_regular, m_ambient);
        // Only the entries read are copied; the rest of the list stays cleared from above.
        for (int i = 0; i < read.ambient; ++i) list.refs[i] = m_ambient[i];
        if (read.hasLoops)
            for (int i = 0; i < 3; ++i) sound.LevelLoops()[i] = read.loops[i];
    }
}

void CSoundBankSelector::HandleEvents(const CEventMessage& message) {
    if (m_startSystem.Is(message)) {
        LoadBanks();
        if (m_startLinked) UnlinkAll(m_startSystem);
        m_startLinked = false;
    } else if (m_restartEnd.Is(message)) {
        AmbientList& list = GetLevelSound().Ambient();
        // A bank trigger may have replaced the list during play, so the level's own comes back.
        // Cursor and timer are left as they are.
        for (int i = 0; i < kAmbientBankRefs; ++i) list.refs[i] = m_ambient[i];
        LoadBanks();
    }
}

void CSoundBankSelector::LoadBanks() {
    LevelSound& sound = GetLevelSound();
    for (int slot = 0; slot < kSoundBankSlots; ++slot) sound.UnloadSoundBank(slot);
    // The sixth regular bank is only queued by sound bank triggers.
    for (int i = 0; i < 5; ++i) {
        const SoundBankRef& ref = m_regular[i];
        if (ref.IsEmpty()) {
            // An empty entry still takes its loading step.
            SoundBankLoadingStep();
            continue;
        }
        // UnloadSoundBank refuses a busy slot, so the wanted bank may still be there; it is not
        // loaded again.
        if (sound.SlotBank(ref.slot).id == ref.id && !sound.SlotBank(ref.slot).IsEmpty()) continue;
        if (sound.SlotHasWaves(ref.slot)) sound.UnloadSoundBank(ref.slot);
        sound.LoadSoundBank(ref, 0);
        SoundBankLoadingStep();
    }
    if (const LevelObjectVariants& v = GetLevelObjectVariants(); v.loadAmbientBank)
        v.loadAmbientBank(m_ambient, kAmbientBankRefs);
}
