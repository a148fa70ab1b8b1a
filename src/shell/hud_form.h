#pragma once
// The HUD's tree as a program builds it: how many elements, their table and
// links, what creation sets up after the definitions, and the indices the
// shared HUD code drives. The match's form is the default; a program that
// wants another hands it to Hud::SetForm before the first level.

#include "shell/hud_element.h"

#include <cstdint>

class Hud;

struct HudForm {
    int elements = kHudElements;
    const HudElementDef* defs = nullptr;  // `elements` entries
    const HudLink* links = nullptr;
    int linkCount = 0;
    // Creation's steps before the textures are set up (texts, fonts) and
    // after (depths, rotations, what starts hidden).
    void (*beforeTextures)(Hud& hud) = nullptr;
    void (*afterTextures)(Hud& hud) = nullptr;
    // Indices the shared code drives.
    int crosshair = 0, crosshairArm = 0;  // the first of four arms
    int overBuddy = 0, enemyHit = 0;
    int tankRoot = 0, tankReticle = 0, vehicleHealthBar = 0, vehicleArmorBar = 0;
    int actions = 0, actionFirst = 0, actionLast = 0, actionText = 0;
    int actionIcons[13] = {};  // by icon kind 1..12; [0] unused
    int pauseRoot = 0, hitFirst = 0;
    int buddyHealth = 0, buddyIcon = 0, buddyFrame = 0, buddyBar = 0;
    int tagFirst = 0, tags = 0;
    // The match's displays (scores, timers, flags, spectator, the page
    // stack), or the campaign's (item icons, mount icon, squad tags, the
    // compass objective and the pause screen).
    bool match = true;
    // The element that stands where the match's tree has element i (-1
    // none); none: the same numbers.
    const std::int16_t* fromMatch = nullptr;
};

// The multiplayer program's form: 151 elements.
const HudForm& MatchHudForm();
