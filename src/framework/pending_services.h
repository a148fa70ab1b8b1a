#pragma once
// Services of the engine start that are being built
// beside the game main; their owners replace these declarations.

struct RwCamera;

bool Rt2dOpen(RwCamera* camera);
void Rt2dClose();
void Rt2dSetLayerDepth(float depth);
