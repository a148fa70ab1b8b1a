/*
 * Builds a pad script that answers three memory-card pages in turn and hands it out as text. The
 * file writer puts the spawn page's answers in front of that text and reports whether all of it
 * was written.
 */
#include "disctool/demo_save_answers.h"

#include "disctool/demo_ingame_choice_pages.h"
#include "pad_script/pad_script_writer.h"

#include <cstdio>

namespace {

// A press a little after the page has opened, held for three frames.
void Press(PadScriptWriter& pad, std::uint32_t after, const char* button) {
    // Both counts run from the last After: down at 10 is let go at 13, clear of the cross at 20.
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}

PadScriptWriter Answers() {
    PadScriptWriter pad;
    pad.Comment("the memory-card pages' answers, each once its page has opened");
    pad.State(0, 0, "-");
    pad.After("memory card: page 11 $MCConfirmSave");
    Press(pad, 10, "down");
    Press(pad, 20, "cross");
    pad.After("memory card: page 12 $MCSelectSaveSlot");
    Press(pad, 10, "cross");
    pad.After("memory card: page 15 $MCSaveOK");
    Press(pad, 10, "cross");
    return pad;
}

}  // namespace

std::string DemoSaveAnswersScript() { return Answers().Text(); }

std::string DemoMatchSaveAnswersScript() { return DemoSpawnChoicePad() + DemoSaveAnswersScript(); }

bool WriteDemoSaveAnswers(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    const std::string text = DemoMatchSaveAnswersScript();
    // A null f skips fwrite, so a failed open and a short write both reach the message and return
    // false.
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "disctool: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("disctool: wrote the save's answers %s\n", path.c_str());
    return true;
}
