#pragma once
// The level's player trigger. (Placeholder until the level objects are built.)

#include <cstdint>

class Trigger;

class PlayerTrigger {
public:
    // The seven words of the tracer style of the player trigger (colour,
    // second colour, width and height scales, length and its range, fade
    // distance); none for another trigger (and for every trigger until the
    // player trigger is built).
    static const std::uint32_t* TracerStyleOf(const Trigger* trigger);

    // Module start hook: clears the level's player-trigger pointer.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
