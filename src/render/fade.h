#pragma once
// The screen fade service: kind 0 fades in (alpha 1 to 0), kind 1 fades out
// (0 to 1); the kind's completion callback runs once when a fade ends.

using FadeCallback = void (*)();

void ResetFades();
void StartFade(int kind, float seconds);
void UpdateFade(float frameTime);
void SetFadeCallback(FadeCallback callback, int kind);
// Draws the full-screen quad; nothing while the hidden word is set.
void DrawFade();

// Set by the network-loss warning every frame it shows; StartFade clears it.
extern int FadeHidden;

float FadeAlpha();
bool FadeRunning();
