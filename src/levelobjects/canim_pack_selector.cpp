/*
 * Loads an animation bank into each slot when the system starts and again when a restart ends.
 * Attributes give the slots their default ids, and RequestAnimPack sets an override that LoadPacks
 * prefers. Setting an id also requests a text record, whose callback fills in the bank's name;
 * until it arrives the name is empty.
 */
#include "levelobjects/canim_pack_selector.h"

#include "core/host_log.h"
#include "framework/flow_events.h"
#include "framework/framework_hooks.h"
#include "god/god_database.h"
#include "god/god_string.h"
#include "levelobjects/payload_words.h"
#include "world/animation/anim_banks.h"

#include <cstdio>

namespace {

constexpr std::uint16_t kEventPriority = 0x8000;
constexpr int kTextRecord = 2;
constexpr int kLoadingStepAnimPack = 4;

CAnimPackSelector* g_current = nullptr;

// The text record's name into its pack entry.
int CopyName(GodAsset* record, void* entry, void*) {
    auto* pack = static_cast<CAnimPackSelector::Pack*>(entry);
    // A missing record, or one of another type, gives an empty name.
    const char* text = record && record->GetType() == kTextRecord ? static_cast<GodString*>(record)->GetText() : nullptr;
    std::snprintf(pack->name, sizeof pack->name, "%s", text ? text : "");
    return 1;
}

// The entry is the callback's target, so it must stay at its address until the record arrives or
// the destructor drops the request.
void Request(CAnimPackSelector::Pack& pack, GodID id) {
    pack.id = id;
    pack.name[0] = '\0';
    if (id.first != 0 || id.second != 0) GodAssetRequest(id, kTextRecord, CopyName, &pack, nullptr);
}

}  // namespace

CAnimPackSelector::CAnimPackSelector() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    // Records whether the start event is linked, so that HandleEvents and the destructor do not
    // both unlink it.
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
    // A selector made later may have taken over g_current, and its pointer must survive this one's
    // end.
    if (g_current == this) g_current = nullptr;
}

CAnimPackSelector* CAnimPackSelector::Current() { return g_current; }

void CAnimPackSelector::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint8_t* p = it.Payload();
        if (it.Id() == 0) {
            if (it.PayloadSize() < 8u * kSlots) {
                HostLog("animation packs: a pack list of %u bytes; six ids take 48\n", it.PayloadSize());
                continue;
            }
            for (int i = 0; i < kSlots; ++i) {
                // A new list also clears the override, which would otherwise hide the new default
                // in LoadPacks. Slot 2 reads its id from bytes 16 to 23.
                m_restartPacks[i] = Pack{};
                Request(m_packs[i], GodID{U32At(p + 8 * i), U32At(p + 8 * i + 4)});
            }
        } else if (it.Id() == 1 && it.PayloadSize() >= 8) {
            m_streamAlias = GodID{U32At(p), U32At(p + 4)};
        }
    }
}

// Sets the override and asks for its name; the bank itself waits for the next LoadPacks.
void CAnimPackSelector::RequestAnimPack(int slot, GodID id) {
    if (slot < 0 || slot >= kSlots) return;
    Request(m_restartPacks[slot], id);
}

GodID CAnimPackSelector::GetAnimPackId(int slot) const {
    return slot >= 0 && slot < kSlots ? m_restartPacks[slot].id : GodID{};
}

void CAnimPackSelector::LoadPacks() {
    for (int i = 0; i < kSlots; ++i) {
        const Pack& pack = m_restartPacks[i].id.IsNone() ? m_packs[i] : m_restartPacks[i];
        if (!pack.id.IsNone() && !AnimBankIsLoaded(pack.id, i)) LoadAnimBank(pack.name, pack.id, i);
        // The step is reported for empty and already loaded slots too, so the number of steps is
        // the same on each pass.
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
