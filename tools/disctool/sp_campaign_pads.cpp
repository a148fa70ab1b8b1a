#include "disctool/sp_campaign_pads.h"

#include "pad_script/pad_script_writer.h"

#include <cstdint>
#include <cstdio>

namespace {

// A press some frames after the line before, held for three.
void Press(PadScriptWriter& pad, std::uint32_t after, const char* button) {
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}

// Yes on a page whose cursor starts on No: down, then cross.
void Yes(PadScriptWriter& pad, const char* page) {
    pad.After(page);
    Press(pad, 20, "down");
    Press(pad, 35, "cross");
}

}  // namespace

std::string SpResaveAnswersScript() {
    PadScriptWriter pad;
    pad.Comment("the save pages over the save in use, each once its page has opened");
    pad.State(0, 0, "-");
    Yes(pad, "memory card: page 11 $MCConfirmSave");
    Yes(pad, "memory card: page 26 $MCOverwriteContinue");
    pad.After("memory card: page 15 $MCSaveOK");
    Press(pad, 10, "cross");
    return pad.Text();
}

static PadScriptWriter DamagedSavePad() {
    PadScriptWriter pad;
    pad.Comment("level 37 over a damaged save: the trigger used, the save confirmed, the damage seen, and the game");
    pad.Comment("goes on without saving");
    pad.State(0, 0, "-");
    pad.After("end-of-level trigger: \"");
    Press(pad, 120, "cross");
    Yes(pad, "memory card: page 11 $MCConfirmSave");
    pad.After("memory card: page 25 $MCCorrupted");
    Press(pad, 10, "cross");
    Yes(pad, "memory card: page 30 $MCContinueWOSaving");
    return pad;
}

std::string SpDamagedSavePadScript() { return DamagedSavePad().Text(); }

bool WriteSpDamagedSavePadScript(const std::string& path) {
    std::string error;
    if (!DamagedSavePad().Save(path, &error)) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return false;
    }
    std::printf("disctool: wrote the damaged-save pad script %s\n", path.c_str());
    return true;
}
