#pragma once
// The help-message queue. (Placeholder until the level objects' help
// messages are built: it holds no messages, so nothing is ever on screen.)

struct Font;
struct RwCamera;

class HelpMessageQueue {
public:
    // Module start hook: clears the 32 slots.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    // The HUD's font, lent while the HUD's textures are loaded.
    static void SetFont(Font* font);
    static Font* GetFont();
    // dt in 60 Hz frames.
    static void Update(float dt);
    static void Draw(RwCamera* camera);
    // The help message on screen, none while it hides nothing.
    static const void* GetCurrent();
};
