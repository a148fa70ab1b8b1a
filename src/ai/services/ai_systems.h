#pragma once
// The AI systems' frame tick: hearing, vision, distance checks, cover
// search, A* checks, then every squad.

void TickAISystems(float frameTime);
