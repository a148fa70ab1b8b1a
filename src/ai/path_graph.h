#pragma once
// The level's path graph. (Placeholder until the AI is built.)

class PathGraph {
public:
    // Start-list hook: occupancy table (128), A* request slots, hash table.
    static void Start();
    static void Restart();
    static void Shutdown();
};
