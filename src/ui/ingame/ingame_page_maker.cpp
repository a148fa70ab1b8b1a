#include "ui/ingame/ingame_page_maker.h"

namespace {
// File scope: the program's page maker, installed once at start-up.
cIngamePageMaker* g_maker = nullptr;
}  // namespace

cIngamePageMaker* GetIngamePageMaker() { return g_maker; }
void SetIngamePageMaker(cIngamePageMaker* maker) { g_maker = maker; }
