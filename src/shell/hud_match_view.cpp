#include "shell/hud_match_view.h"

namespace {
// File scope: the one view, installed once at start-up.
const HudMatchView* g_view = nullptr;
}  // namespace

const HudMatchView* GetHudMatchView() { return g_view; }
void SetHudMatchView(const HudMatchView* view) { g_view = view; }
