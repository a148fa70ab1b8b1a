/*
 * Loads the level's six animation bank slots on the start-system event and again after each
 * restart. Two lists feed LoadPacks: the level's own packs and the restart packs, which win in the
 * slots they name. Names are requested when an id is set, so a load uses the name its entry holds
 * by then. The start link is dropped after its first use, while the restart link lasts as long as
 * the object.
 */
#include "levelobjects/level/canim_pack_selector.h"

#include "framework/flow_events.h"
#include "framework/framework_hooks.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/trigger/payload_words.h"
#include "world/animation/anim_banks.h"

namespace {

constexpr std::uint16_t kEventPriority = 0x8000;
constexpr int kLoadingStepAnimPack = 4;

// The level's current selector, which the loader's steps ask for with none in hand.
CAnimPackSelector* g_current = nullptr;

}  // namespace

CAnimPackSelector::CAnimPackSelector() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    m_startLinked = Link(m_startSystem, nullptr, kEventPriority) == 1;
    Link(m_restartEnd, nullptr, kEventPriority);
    g_current = this;
}

CAnimPackSelector::~CAnimPackSelector() {
    if (m_startLinked) UnlinkAll(m_startSystem);
    UnlinkAll(m_restartEnd);
    m_restartEnd.Unregister();
    m_startSystem.Unregister();
    // Name requests still on their way would fill a freed entry.
    GodAssetDropRequestsInto(this, sizeof *this);
    // A selector made later may already have taken this place, and destroying the older one must
    // not clear it.
    if (g_current == this) g_current = nullptr;
}

CAnimPackSelector* CAnimPackSelector::Current() { return g_current; }

void CAnimPackSelector::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint8_t* p = it.Payload();
        if (it.Id() == 0) {
            if (!ReadAnimPackList(it, m_packs)) continue;
            // A new level list also drops the restart choices, so its own packs apply; a payload
            // that is too short leaves both lists alone.
            for (Pack& pack : m_restartPacks) pack = Pack{};
        } else if (it.Id() == 1 && it.PayloadSize() >= 8) {
            m_streamAlias = GodID{U32At(p), U32At(p + 4)};
        }
    }
}

void CAnimPackSelector::RequestAnimPack(int slot, GodID id) {
    if (slot < 0 || slot >= kSlots) return;
    RequestAnimPackName(m_restartPacks[slot], id);
}

GodID CAnimPackSelector::GetAnimPackId(int slot) const {
    return slot >= 0 && slot < kSlots ? m_restartPacks[slot].id : GodID{};
}

void CAnimPackSelector::PrimeOpeningStream() {
    // Either half of the id being zero means no stream, and after a restart the opening stream is
    // not started again.
    if (m_streamAlias.first == 0 || m_streamAlias.second == 0 || RestartCount != 0) return;
    LevelSound& sound = GetLevelSound();
    int channel = -1, volume = 0;
    if (!sound.StreamAliasInfo(m_streamAlias, &channel, &volume)) return;
    sound.PrimeStream(channel);
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), m_streamAlias, nullptr, 0, nullptr, 1, 0);
}

void CAnimPackSelector::LoadPacks() {
    PrimeOpeningStream();
    for (int i = 0; i < kSlots; ++i) {
        // Streams are pumped before each slot, so the opening stream is still served between bank
        // loads.
        GetLevelSound().PumpStreams();
        const Pack& pack = m_restartPacks[i].id.IsNone() ? m_packs[i] : m_restartPacks[i];
        // A slot that already holds its pack is skipped, so a restart with unchanged packs loads
        // nothing.
        if (!pack.id.IsNone() && !AnimBankIsLoaded(pack.id, i)) LoadAnimBank(pack.name, pack.id, i);
        // Reported for skipped and empty slots too, so one pass makes six steps whatever it loads.
        if (auto step = GetFrameworkHooks().loadingStep) step(kLoadingStepAnimPack);
    }
}

void CAnimPackSelector::HandleEvents(const CEventMessage& message) {
    if (m_startSystem.Is(message)) {
        LoadPacks();
        if (m_startLinked) UnlinkAll(m_startSystem);
        m_startLinked = false;
    } else if (m_restartEnd.Is(message)) {
        LoadPacks();
    }
}
