#pragma once
// Triggered and scheduled particle effects. (Placeholder until the effects are built.)

// Creates the triggered and scheduled effect lists.
void TriggeredParticlesInit();
void TriggeredParticlesLevelStart();
void TriggeredParticlesLevelEnd();
void UpdateTriggeredParticles(float frameTime);
