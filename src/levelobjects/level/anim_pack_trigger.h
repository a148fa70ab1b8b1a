#pragma once
// A volume that swaps animation packs while the level runs: when the
// player walks in, each of its six slots that names a pack (attribute 0,
// six ids of text records holding the bank names) queues that bank into
// the slot, and the stream it names (attribute 1) is primed.

#include "god/god_id.h"
#include "levelobjects/level/anim_pack_list.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class AnimPackTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "AnimPackTrigger";
    // No console size is known: the class takes its host size.
    static constexpr std::uint32_t kConsoleSize = 0;
    static constexpr int kType = 16;

    AnimPackTrigger() = default;
    ~AnimPackTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    void OnEnterReaction(GameEntity* entity) override;

    const AnimPackEntry& Pack(int slot) const { return m_packs[slot]; }
    GodID StreamAlias() const { return m_streamAlias; }

private:
    AnimPackEntry m_packs[kAnimPackSlots] = {};
    GodID m_streamAlias;
};
