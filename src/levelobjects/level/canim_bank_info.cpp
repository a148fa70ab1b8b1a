/*
 * Collects three sets of six byte sizes from level data and, on the start-system event, hands the
 * first set to AnimBanksSetup. Sizes read after that event no longer reach the banks, because the
 * handler unlinks itself once it has run.
 */
#include "levelobjects/level/canim_bank_info.h"

#include "framework/framework_start.h"
#include "world/animation/anim_banks.h"

namespace {

constexpr std::uint16_t kStartPriority = 0x8000;

// The largest size that rounds up to whole words without wrapping.
constexpr std::uint32_t kLargestSize = 0xFFFFFFFCu;

}  // namespace

CAnimBankInfo::CAnimBankInfo() {
    for (int i = 0; i < kSlots; ++i) {
        m_bankSize[i] = m_bankSizeB[i] = kDefaultSize;
        m_bankSizeC[i] = kDefaultSizeC;
    }
    m_startSystem.Register(kFrameworkEventNames[eFwStartSystem], nullptr);
    m_linked = Link(m_startSystem, nullptr, kStartPriority) == 1;
}

CAnimBankInfo::~CAnimBankInfo() {
    if (m_linked) UnlinkAll(m_startSystem);
    m_startSystem.Unregister();
}

void CAnimBankInfo::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id >= 3 * kSlots || it.PayloadSize() < 4) continue;
        std::uint32_t* sets[3] = {m_bankSize, m_bankSizeB, m_bankSizeC};
        // A size that would wrap to a tiny one when rounded keeps its default.
        const std::uint32_t size = it.ReadU32();
        // The quotient picks the set and the remainder the slot: attribute 8 sets entry 2 of the
        // second set. Sizes round up to a multiple of four, so 1001 becomes 1004.
        if (size <= kLargestSize) sets[id / kSlots][id % kSlots] = (size + 3u) & ~3u;
    }
}

void CAnimBankInfo::HandleEvents(const CEventMessage& message) {
    if (!m_startSystem.Is(message)) return;
    AnimBanksSetup(kSlots, kDefaultSize, m_bankSize);
    if (m_linked) UnlinkAll(m_startSystem);
    // Cleared so that the destructor does not unlink the event a second time.
    m_linked = false;
}
