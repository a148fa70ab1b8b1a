#pragma once
// The level script's help texts, shown one at a time on the HUD: a queue of
// up to 32 text ids whose head is drawn; a timed message fades out once its
// show time has passed and gives way to the next. The show and fade times,
// the colour and the position are the shell configuration's.

#include "god/god_id.h"
#include "platform/rw/rw_types.h"

struct Font;
struct RwCamera;

struct HelpMessage {
    GodID textId;         // (0,0): a free record
    float time = 0.0f;    // frames shown so far (only while timed)
    float alpha = 1.0f;
    int timed = 0;        // 0: stays until killed
    HelpMessage* next = nullptr;
};

// How the queue draws a text: the shell's font printer, in screen pixels
// (512 by 448) with the text's left edge at x. Installed by the game; left
// out, nothing is drawn.
struct HelpMessageServices {
    float (*textWidth)(Font* font, const char* text) = nullptr;
    void (*drawText)(RwCamera* camera, Font* font, const char* text, float x, float y, RwRGBA colour) = nullptr;
};
void SetHelpMessageServices(const HelpMessageServices& services);
const HelpMessageServices& GetHelpMessageServices();

class HelpMessageQueue {
public:
    static constexpr int kMessages = 32;

    // Module hooks.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    // The HUD's help font, lent while the HUD's textures are loaded.
    static void SetFont(Font* font);
    static Font* GetFont();
    // frameTime in 60 Hz frames.
    static void Update(float frameTime);
    static void Draw(RwCamera* camera);
    // The head of the queue, the message on screen; none when empty.
    static const HelpMessage* GetCurrent();

    // 1 when queued; 0 for a text id with a zero word or a full queue.
    static int DisplayHelpMessage(GodID textId, int timed, int atFront);
    // The first queued message of the id starts fading at once.
    static void KillHelpMessage(GodID textId);
    // fade: the current message fades out and stays the only one; else
    // the queue is emptied.
    static void ClearAllHelpMessages(bool fade);

    // The player's own notices: a timed message at the back of the queue.
    static void DisplayHelpMessage(GodID textId) { DisplayHelpMessage(textId, 1, 0); }
    // The text of the current message; none when the queue is empty.
    static GodID CurrentHelpMessage();
    static void ClearQueue() { ClearAllHelpMessages(false); }
    // Messages queued since the level started.
    static int DisplayedCount();
    // Messages in the queue.
    static int QueuedCount();
};
