#include "disctool/demo_pause_pad.h"

#include "disctool/demo_ingame_choice_pages.h"
#include "pad_script/pad_script_writer.h"

#include <cstdio>

namespace {

// The level is running by then.
constexpr std::uint32_t kPauseFrame = 200;

// A press a while after the last line seen, held for three frames; the
// stick's down in place of a button (in a level the pad's cross keys are
// the player's).
void Press(PadScriptWriter& pad, std::uint32_t after, const char* button) {
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}

void StickDown(PadScriptWriter& pad, std::uint32_t after) {
    pad.Later(after, 0, "-", 128, 255, 128, 128).Later(after + 3, 0, "-");
}

PadScriptWriter Walk() {
    PadScriptWriter pad;
    pad.Comment("the pause menu of the hosted match: host options, online settings, back, resume");
    pad.State(0, 0, "-");
    pad.State(kPauseFrame, 0, "start").State(kPauseFrame + 1, 0, "-");
    pad.After("menus: the pause page opens");
    // Resume, weapons, team (no teams in a deathmatch: passed over), host.
    StickDown(pad, 10);
    StickDown(pad, 20);
    StickDown(pad, 30);
    Press(pad, 40, "cross");
    pad.After("menus: pause page 4 HostOptions.layout");
    Press(pad, 20, "cross");
    pad.After("menus: pause page 16 OnlineSettings.layout");
    Press(pad, 40, "triangle");
    Press(pad, 60, "triangle");
    pad.After("menus: pause page 0 PauseMenu.layout");
    Press(pad, 20, "start");
    return pad;
}

}  // namespace

// The spawn's weapon page first: the pause waits for it to close.
std::string DemoPausePadScript() { return DemoSpawnChoicePad() + Walk().Text(); }

bool WriteDemoPausePad(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    const std::string text = DemoPausePadScript();
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "disctool: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("disctool: wrote the pause menu's pad script %s\n", path.c_str());
    return true;
}
