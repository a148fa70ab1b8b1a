#pragma once
// The campaign's form of the HUD (Hud::SetForm takes it at start-up).

#include "shell/hud_form.h"

namespace SinglePlayer {

constexpr int kCampaignHudElements = 101;

const HudForm& CampaignHudForm();

}  // namespace SinglePlayer
