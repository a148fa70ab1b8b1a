#pragma once
// The per-frame update of every entity. (Placeholder until the world is built.)

// Runs every entity's update steps with the frame time.
void UpdateEntities();
