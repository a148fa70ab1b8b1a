#pragma once
// The level object that describes a pulse zone: which entities may join,
// what a pulse does, how many pulses and how far apart, two user values and
// the zone's visible effect. At game start (and again after each restart)
// it has the manager create its zone, and it forwards the entities that
// the proximity system sees enter and leave its volume. Level scripts
// switch the zone on and off and change its user values through it.

#include "framework/cevent.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class PulseZone;
struct ParticleSystem;

class PulseZoneTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "PulseZoneTrigger";
    static constexpr std::uint32_t kConsoleSize = 0xE4;
    static constexpr int kType = 34;
    // Side filter 3: player entities (kind word bit 0x10, flag bit 36).
    static constexpr std::int32_t kFilterPlayers = 3;

    PulseZoneTrigger();
    ~PulseZoneTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return kType; }
    void OnClassEnter(GameEntity* entity) override;
    void OnClassLeave(GameEntity* entity) override;

    // The zone its id still finds; none once the manager destroyed it.
    PulseZone* Zone() const;
    // A new system of the effect at the trigger's matrix (uncounted,
    // jittered); none without a definition or a free system.
    ParticleSystem* SpawnEffect() const;

    // The script's commands: 0 switches the zone on with a fresh effect, 1
    // switches it off and stops the effect, others do nothing.
    void Manipulate(int command);
    void SetUserData(std::int32_t first, std::int32_t second);
    // The pulse zone trigger of a proximity slot (0 to 1999), else none.
    static PulseZoneTrigger* FromSlot(int slot);

    // --- Settings, in order ---
    std::int32_t sideFilter = 0;
    std::int32_t mode = 0;
    std::int32_t pulseCount = -1;
    float interval = 60.0f;  // frames
    std::int32_t userData1 = 0;
    std::int32_t userData2 = 0;
    std::uint32_t zone = 0;
    std::uint32_t effectDefinition = 0;
    std::int32_t showEffect = 0;

private:
    static int EffectArrived(GodAsset* record, void* trigger, void*);
    void CreateZone();

    CEvent m_startGame;
    CEvent m_restartStartGame;
};
