#pragma once
// The per-character AI controller's module hooks. (Placeholder until the AI is built.)

class AIData {
public:
    // Start-list hook: clears the 32-entry AI-entity table and the A*-check serial.
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);
};
