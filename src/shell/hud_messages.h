#pragma once
// HUD messages as the sound layer shows subtitles.
// (Placeholder: no HUD yet; the last message is kept.)

constexpr int kHudMessageSubtitle = 0;

void HudShowMessage(const char* text, int kind);
// Restarts the scroll of the subtitle line.
void HudSetSubtitleScrollTime(float time);

const char* HudLastMessage();
int HudLastMessageKind();
int HudMessageCount();
float HudSubtitleScrollTime();
