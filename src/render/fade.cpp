#include "render/fade.h"

int FadeHidden = 0;

namespace {
FadeCallback g_callbacks[2] = {nullptr, nullptr};
int g_kind = 0;
float g_frames = 0;
float g_elapsed = 0;
bool g_running = false;
float g_alpha = 0;
}  // namespace

void ResetFades() {
    g_running = false;
    g_alpha = 0;
    g_elapsed = 0;
    g_frames = 0;
}

void StartFade(int kind, float seconds) {
    g_kind = kind == 1 ? 1 : 0;
    g_frames = seconds * 60.0f;
    g_elapsed = 0;
    g_running = true;
    g_alpha = g_kind == 1 ? 0.0f : 1.0f;
    FadeHidden = 0;
}

void UpdateFade(float frameTime) {
    if (!g_running) return;
    g_elapsed += frameTime;
    float t = g_frames > 0 ? g_elapsed / g_frames : 1.0f;
    if (t >= 1.0f) {
        t = 1.0f;
        g_running = false;
    }
    g_alpha = g_kind == 1 ? t : 1.0f - t;
    if (!g_running && g_callbacks[g_kind]) g_callbacks[g_kind]();
}

void SetFadeCallback(FadeCallback callback, int kind) {
    if (kind == 0 || kind == 1) g_callbacks[kind] = callback;
}

void DrawFade() {}

float FadeAlpha() { return g_alpha; }
bool FadeRunning() { return g_running; }
