#pragma once
// The single-player player leans with the view: while the aim input is held
// on foot and unzoomed, inputs 29 and 30 lean the view one way or the other;
// the view position steps sideways as far as the world lets it and the view
// rolls by the lean angle on a spring. Letting go stands it upright and
// puts the position back.

class GameEntity;
class PlayerEntity;

namespace SinglePlayer {

constexpr int kLeanHoldInput = 6;
constexpr int kLeanInputs[2] = {29, 30};
// The lean angle in degrees; its spring is the trigger's second look
// spring, which nothing else reads.
constexpr float kLeanAngle = 15.0f;
// The head's sphere that a sideways step must keep clear.
constexpr float kLeanHeadRadius = 20.0f;
constexpr int kLeanTries = 3;

void LeanWithView(PlayerEntity* player, float frameTime);

// The nearest hurt character of the program's one scan list (entity list
// 0) within the cone: see InTargetCone.
GameEntity* FindNearestInCone(PlayerEntity* player, float radius);

}  // namespace SinglePlayer
