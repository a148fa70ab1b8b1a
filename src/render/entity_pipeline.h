#pragma once
// The game's custom atomic pipeline for entities. (Placeholder until the effects are built.)

void CreateEntityPipeline();
void DestroyEntityPipeline();
