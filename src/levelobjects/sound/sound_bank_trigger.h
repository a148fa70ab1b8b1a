#pragma once
// A trigger that queues up to six sound banks when the player enters, and
// puts its ambient banks in the sound layer's ambient list (until the next
// restart gives the level's list back).

#include "levelobjects/sound/sound_bank_list.h"
#include "levelobjects/trigger/trigger.h"

class SoundBankTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "SoundBankTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x200;

    SoundBankTrigger();
    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 10; }
    void OnClassEnter(GameEntity* player) override;

    // The sixth doubles as the slot through which the first ambient bank
    // is queued.
    SoundBankRef m_regular[kRegularBankRefs];
    SoundBankRef m_ambient[kAmbientBankRefs];
};
