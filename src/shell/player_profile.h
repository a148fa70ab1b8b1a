#pragma once
// The per-level hooks of the player profile. (Placeholder until the HUD, front end and saves are built.)

// Per-level profile init: remembered slot, controller gains 1.0.
void ProfileInit();
void ProfileLevelStart();
void ProfileLevelEnd();
