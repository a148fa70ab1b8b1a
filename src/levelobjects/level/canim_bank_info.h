#pragma once
// The level's animation bank slots: six byte sizes (attributes 0-5), and two
// further sets of six that level data carries but nothing reads (6-11 and
// 12-17). When the system starts it makes the six slots once.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CAnimBankInfo : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CAnimBankInfo";
    static constexpr std::uint32_t kConsoleSize = 0x80;
    static constexpr int kSlots = 6;
    static constexpr std::uint32_t kDefaultSize = 1048576;
    static constexpr std::uint32_t kDefaultSizeC = 65536;

    CAnimBankInfo();
    ~CAnimBankInfo() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const std::uint32_t* BankSizes() const { return m_bankSize; }

private:
    std::uint32_t m_bankSize[kSlots];
    std::uint32_t m_bankSizeB[kSlots];
    std::uint32_t m_bankSizeC[kSlots];
    CEvent m_startSystem;
    bool m_linked = false;
};
