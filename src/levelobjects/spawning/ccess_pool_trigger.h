#pragma once
// The level object that carries the spawn slots' settings, bank 0 for side
// 1 and bank 1 for side 2, five slots each; the level script makes one of
// them the spawn pools' manager.

#include "levelobjects/trigger/trigger.h"

class CCESSPoolTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "CCESSPoolTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x160;
    static constexpr int kType = 25;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }

    // Settings of (bank, slot); 0 outside 0..1 and 0..4.
    std::int32_t MaxLive(int bank, int slot) const;
    // Frames between refills, never negative or NaN.
    float Delay(int bank, int slot) const;
    std::int32_t RandomDelay(int bank, int slot) const;
    std::int32_t SpawnCount(int bank, int slot) const;
    // Ignores a slot outside 0..4 or a bank outside 0..1.
    void SetMaxLive(int bank, int slot, std::int32_t value);

private:
    static bool Valid(int bank, int slot) { return bank >= 0 && bank < 2 && slot >= 0 && slot < 5; }
    void ReadAttribute(std::uint32_t id, std::int32_t value, float fvalue);

    std::int32_t m_maxLive[2][5] = {};
    float m_delay[2][5] = {};
    std::int32_t m_randomDelay[2][5] = {};
    std::int32_t m_spawnCount[2][5] = {};
};
