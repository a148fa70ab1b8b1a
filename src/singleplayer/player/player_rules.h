#pragma once
// The single-player player's rules that its entity follows: whether a level
// takes the loadout carried from the level before, the nearest-target cone,
// and the lean's target angle.

struct CarryOverState;

namespace SinglePlayer {

// The carried state is used instead of the trigger's defaults only when no
// level restart has happened yet, the state is valid and plausible, it was
// saved in a level W above 0 and below the current level of the same
// mission, and the current level allows carry-over.
bool CarryOverAllowed(int restartCount, bool stateValid, const CarryOverState& state, int currentLevel);

// The cone test of the nearest-target search: within the radius, health
// fraction below 0.4, and forward . d > 1 - (1 - distance^2 / radius^2) x
// 0.19999999 (d the unit direction to it).
bool InTargetCone(float forwardDotDirection, float distance, float radius, float healthFraction);

// The lean target in player state 0: the settings' lean angle while input
// 29 is held, its negative while 30 is (29 wins), else 0; 0 in other states.
float LeanTarget(int playerState, bool input29, bool input30, float leanAngle);

}  // namespace SinglePlayer
