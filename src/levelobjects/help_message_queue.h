#pragma once
// The help-message queue. (Placeholder until the level objects' help
// messages are built: it holds no messages, so nothing is ever on screen;
// it only remembers the last message asked for, which callers read as the
// current one.)

#include "god/god_id.h"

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

    // Shows the help message of an in-game text asset. (Placeholder: it
    // becomes the current message and is counted.)
    static void DisplayHelpMessage(GodID text);
    // The text of the current help message; none when there is none.
    static GodID CurrentHelpMessage();
    // Drops every queued message and the current one.
    static void ClearQueue();
    // How many messages were asked for since the level started.
    static int DisplayedCount();
};
