#pragma once
// The A* search slots. (Placeholder until the AI is built.)

class AStarRequests {
public:
    // Frame-tick hook: steps every busy search slot once.
    static void Tick();
};
