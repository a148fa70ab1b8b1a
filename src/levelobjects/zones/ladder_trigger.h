#pragma once
// A ladder: the player who enters it climbs it. Its facing test (used
// with the view-along-facing flag) passes from above, and from below for a
// view along its facing or against it, noting which.

#include "levelobjects/trigger/trigger.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class LadderTrigger;

// How the ladder puts the player on it (the player lives above the level
// objects). Installed by the game; left out, nobody climbs.
struct LadderTriggerServices {
    void (*mountLadder)(GameEntity* player, LadderTrigger* ladder) = nullptr;
};
void SetLadderTriggerServices(const LadderTriggerServices& services);
const LadderTriggerServices& GetLadderTriggerServices();

class LadderTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "LadderTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;

    int GetTriggerType() const override { return 32; }
    int IsViewAlongFacing(const RwMatrix* view) const override;
    // Only the player climbs; leaving does nothing.
    void OnClassEnter(GameEntity* entity) override;

    // The ends of the ladder: its placement's up axis at plus and minus
    // the volume's second size.
    RwV3d Top() const;
    RwV3d Bottom() const;

    std::int32_t m_enabled = 1;
    mutable std::int32_t m_facingBack = 0;
};
