#pragma once
// The demo player's first-person models: the arms (the body the view pass
// draws under every weapon), the rifle, with its muzzle 'FIRE' and breech
// 'SHLL' points, that its weapon bank holds, and the stick grenade.
// A body without a skeleton and its view weapons hang from the player's
// eye, so each is made in the eye's space: x to the side, y up, z ahead,
// below and to the right of the line of sight.

#include "bankwriter/model_writer.h"

#include <string>

namespace bankwriter {

constexpr const char* kViewArmsKey = "Demo+Player+Arms";
constexpr const char* kViewRifleKey = "Demo+Weapons+PlayerRifle+Model";
constexpr const char* kViewGrenadeKey = "Demo+Weapons+PlayerGrenade+Model";
// The weapon bank that holds the carried rifle's view model.
constexpr int kViewRifleBank = 0;

ModelDesc ViewArmsModel();
ModelDesc ViewRifleModel();
ModelDesc ViewGrenadeModel();

}  // namespace bankwriter
