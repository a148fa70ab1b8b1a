#pragma once
// The AI's movement on foot as the game wires it: the controller's words
// that the world's sweep and move collision read, the hit-notice flag, the
// spline paths' control points and end modes, and what the AI asks of the
// soldiers.

void InstallAIMovementWiring();
