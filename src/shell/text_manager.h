#pragma once
// The on-screen console: short messages queued at one of three levels are
// typed out a character a step into up to eight lines; a finished line stays
// for its level's time, then the lines below move up.

#include <cstdint>

#include "platform/rw/rw_types.h"

struct Font;
struct RwCamera;

// One queued message or displayed line. Pooled 16 at once (8 queued, 8 lines).
struct ConsoleMessage {
    std::int32_t level = -1;  // 0 standard, 1 high, 2 low
    float lifetime = -1.0f;   // milliseconds a finished line stays
    const RwRGBA* colour = nullptr;
    std::int32_t complete = 0;
    std::int32_t playSound = 0;
    char text[48] = {};
};

// What the console reads from the display manager each frame.
struct ConsoleSettings {
    float x = 0.0f;
    float y = 0.0f;
    RwRGBA colour[3] = {};  // by level
    float typingDelay = 0.0f;  // seconds a step
};

namespace textmanager {

constexpr int kLines = 8;
constexpr int kQueue = 8;
constexpr int kTextMax = 47;

// Ignored before Init, with a null text or a level outside 0..2.
void AddMessage(const char* text, int level, int playSound);
// font: the HUD's font (not owned), or none to create "t10" (owned).
void Init(Font* hudFont, const char* fontPath);
void Reset();
void Clear();
void Shutdown();
// frameTime in 60 Hz frames; pageOpen freezes typing and ageing.
void Update(float frameTime, const ConsoleSettings& settings, bool pageOpen);
void Render(RwCamera* camera, bool wideScreen);
// Colour white unless r, g, b are all 0 or more (fractions of 255).
void Print(RwCamera* camera, const char* text, const RwV2d* position, Font* font, float r, float g, float b);

// For the display manager and tests.
bool Initialised();
int QueuedCount();
const ConsoleMessage* Line(int slot);
const ConsoleMessage* Queued(int index);
int TypingLine();
Font* ConsoleFont();

}  // namespace textmanager
