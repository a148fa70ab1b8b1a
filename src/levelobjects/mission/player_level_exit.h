#pragma once
// An end-of-level trigger as the player sees it (trigger type 36): the
// player's use action ends the level through it while it is enabled.

class PlayerLevelExit {
public:
    virtual ~PlayerLevelExit() = default;
    virtual bool Enabled() const = 0;
    virtual void EndLevel() = 0;
};
