/*
 * Runs the online front end from start to finish in one call. FrontEndRun loads the texture
 * dictionary, then sets up the menu with its font and texts, the memory card, the camera pointer
 * and the sounds, hands control to cOnlineFrontEnd::run, and takes everything down once that
 * returns. The card and the run count live at file scope, so they can be read between runs.
 */
#include "shell/front_end.h"

#include "core/host_log.h"
#include "framework/level_load.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "shell/font.h"
#include "shell/save_manager.h"
#include "shell/menus.h"
#include "shell/screen_quad.h"
#include "ui/ui_sound_player.h"

#include <memory>

namespace {

// File scope: the front end is a free function run again and again; its card and run count outlive each run.
int g_runs = 0;
SaveCard g_card;

}  // namespace

RwTexDictionary* FrontEndLoadTexDictionary(const char* path) {
    char built[512];
    BuildLevelPath(built, sizeof built, path);
    HostLog("Loading Texture Dictionary file from: %s\n", built);
    return LoadTexDictionaryFile(built);
}

void FrontEndRun(RwCamera* camera) {
    ++g_runs;
    RwTexDictionary* dictionary = FrontEndLoadTexDictionary("SHELL\\FEND\\INSTANCE\\SKY\\F_FEND.TXD");
    MenuInit();
    Font* font = FontCreate("t12");
    MenuSetFont(font);
    MenuLoadTextBank(nullptr, 0);
    MC_Start(&g_card, 0, 0);
    FrontEndCamera = camera;
    auto sounds = std::make_unique<cUiSoundPlayer>();
    cUiSoundPlayer::setCurrent(sounds.get());
    sounds->start();
    auto frontEnd = std::make_unique<cOnlineFrontEnd>(camera);
    frontEnd->run();
    sounds->stop();
    // The current pointer is cleared while the player still exists, because its unique_ptr frees
    // it at the end of the function.
    cUiSoundPlayer::setCurrent(nullptr);
    MenuShutdown();
    MC_Stop(&g_card);
    if (font) FontDestroy(font, 1);
    MenuSetFont(nullptr);
    if (dictionary) RwTexDictionaryDestroy(dictionary);
    FrontEndCamera = nullptr;
    frontEnd.reset();
    sounds.reset();
}

void FrontEndEndHook() {}

SaveCard& FrontEndMemoryCard() { return g_card; }

int FrontEndRunCount() { return g_runs; }

void FrontEndReset() {
    g_runs = 0;
    OnlineFrontEndReset();
}
