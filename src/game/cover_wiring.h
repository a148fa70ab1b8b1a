#pragma once
// The AI controllers' cover points as the game wires them: whether an AI
// is in cover or on its way to a cover point, for the AI's own actions,
// maneuvers and target choice and for the performance player.

void InstallCoverWiring();
