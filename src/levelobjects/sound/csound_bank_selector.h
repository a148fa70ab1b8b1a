#pragma once
// The level's sound banks: up to six regular banks, loaded when the game
// system starts and after every restart, ten ambient banks that become the
// sound layer's ambient list, and the three level loops.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "levelobjects/sound/sound_bank_list.h"

class CSoundBankSelector : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CSoundBankSelector";
    static constexpr std::uint32_t kConsoleSize = 0x140;

    CSoundBankSelector();
    ~CSoundBankSelector() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    // Loads the first five regular banks now, one loading step each.
    void LoadBanks();

    SoundBankRef m_regular[kRegularBankRefs];
    SoundBankRef m_ambient[kAmbientBankRefs];

private:
    CEvent m_startSystem;
    CEvent m_restartEnd;
    bool m_startLinked = false;
};
