#pragma once
// The AI systems' frame tick: hearing, vision, distance checks, cover
// search, A* checks, then every squad. (Placeholder until the AI is built.)

void TickAISystems(float frameTime);
