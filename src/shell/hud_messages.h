#pragma once
// HUD messages: the one entry through which subtitles, sound aliases, the
// player and the multiplayer code write the HUD's texts, by kind.

constexpr int kHudMessageSubtitle = 0;

// Kinds 0 subtitle (element 2), 1 ammunition (15), 2 clips (16),
// 3 grenades (17), 4 inventory (27), 6 action text (129), 7 health packs
// (9); 5 and any other kind do nothing, as does a game without a HUD.
void HudShowMessage(const char* text, int kind);
// The element a kind writes, -1 for none.
int HudMessageElement(int kind);
// Restarts the scroll of the subtitle line.
void HudSetSubtitleScrollTime(float time);

// The last message handed in (whatever the HUD did with it), for tests.
const char* HudLastMessage();
int HudLastMessageKind();
int HudMessageCount();
float HudSubtitleScrollTime();
