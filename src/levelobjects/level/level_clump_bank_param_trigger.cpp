/*
 * Turns level data into bank memory sizes and a default clump bank, then loads banks when a start
 * or restart event arrives. The attributes have to be handled before that event, because the load
 * takes its clump bank from the shared ClumpBanks state they fill. Two link flags record which
 * events the object still has to detach from.
 */
#include "levelobjects/level/level_clump_bank_param_trigger.h"

#include "framework/behavior_registry.h"
#include "framework/flow_events.h"
#include "framework/framework_hooks.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "world/banks/clump_banks.h"
#include "world/banks/weapon_banks.h"

namespace {

// The hook is optional; the progress advances with or without it.
void LoadingStep(int kind) {
    if (auto step = GetFrameworkHooks().loadingStep) step(kind);
    AdvanceLoadingProgress();
}

}  // namespace

bool LevelClumpBankParamTrigger::Registered() { return FindBehaviorClass(kClassName) != nullptr; }

LevelClumpBankParamTrigger::LevelClumpBankParamTrigger() {
    m_linkedToStart = Link(FlowEventHandle(eFlowStartSystem)) == 1;
    m_linkedToRestart = Link(FlowEventHandle(eFlowRestartSystemEnd)) == 1;
}

LevelClumpBankParamTrigger::~LevelClumpBankParamTrigger() {
    if (m_linkedToStart) UnlinkAll(FlowEventHandle(eFlowStartSystem));
    if (m_linkedToRestart) UnlinkAll(FlowEventHandle(eFlowRestartSystemEnd));
}

std::uint32_t LevelClumpBankParamTrigger::KilobytesToBytes(std::int32_t kilobytes) {
    if (kilobytes <= 0) return 0;
    // Widened before multiplying: 4194304 KB is exactly 2^32 bytes and would wrap to 0 in 32 bits,
    // where here it is clamped to 0xFFFFFFFF.
    const std::uint64_t bytes = static_cast<std::uint64_t>(kilobytes) * 1024u;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

void LevelClumpBankParamTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    std::int32_t clumpKb = 0, weaponKb = 0;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() == 1) clumpKb = static_cast<std::int32_t>(it.ReadU32());
        if (it.Id() == 2) weaponKb = static_cast<std::int32_t>(it.ReadU32());
    }
    ClumpBanks::SetWindowSize(KilobytesToBytes(clumpKb));
    WeaponBanks::SetBudget(KilobytesToBytes(weaponKb));
    // A second pass, so that the bank is chosen after both sizes are set, wherever its row stands
    // in the packet.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 0) continue;
        const auto bank = static_cast<std::int32_t>(it.ReadU32(0xFFFFFFFFu));
        if (bank != -1) ClumpBanks::DefaultClumpBank = bank;
    }
}

void LevelClumpBankParamTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    const bool starting = FlowEventHandle(eFlowStartSystem).Is(message);
    if (!starting && !FlowEventHandle(eFlowRestartSystemEnd).Is(message)) return;
    if (LevelMapName() && ClumpBanks::DefaultClumpBank != -1) ClumpBanks::LoadIfNeeded(ClumpBanks::DefaultClumpBank);
    LoadingStep(8);
    for (int slot = 0; slot < kWeaponBankSlots; ++slot) WeaponBanks::LoadIfNeeded(slot, WeaponBanks::WantedBank(slot));
    LoadingStep(9);
    // The start link is dropped once used, while the restart link stays for later restarts.
    // Clearing the flag keeps the destructor from unlinking the start event again.
    if (starting && m_linkedToStart) {
        Unlink(FlowEventHandle(eFlowStartSystem));
        m_linkedToStart = false;
    }
}
