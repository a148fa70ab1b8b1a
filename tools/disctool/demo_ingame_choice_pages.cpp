#include "disctool/demo_ingame_choice_pages.h"

#include <cstdio>
#include <cstdlib>

#include "layouttool/ingame_choice_pages.h"
#include "layouttool/layout_page_text.h"
#include "pad_script/pad_script_writer.h"

void AddIngameChoicePages(std::vector<DemoLevelFile>& files) {
    std::string error;
    for (const layouttool::PageText& page : layouttool::IngameChoicePageTexts()) {
        std::vector<std::uint8_t> built;
        if (!layouttool::CompilePageText(page.text, built, error)) {
            // The texts are ours: a refusal is a fault in the layout tool.
            std::fprintf(stderr, "disctool: %s: %s\n", page.name.c_str(), error.c_str());
            std::abort();
        }
        files.push_back({page.name, built});
    }
    for (const layouttool::PictureFile& picture : layouttool::NationPictureFiles()) {
        files.push_back({picture.name + ".txd", picture.txd});
        files.push_back({picture.name + ".index", picture.index});
    }
}

namespace {

// Select is pressed this long after the page opens, and held this long.
constexpr std::uint32_t kSpawnChoiceAfter = 10;
constexpr std::uint32_t kSpawnChoiceHeld = 3;

}  // namespace

std::string DemoSpawnChoicePad() {
    PadScriptWriter pad;
    pad.Comment("the weapon page of the spawn: select the weapon it offers");
    pad.After("menus: overlay 6 opens");
    pad.Later(kSpawnChoiceAfter, 0, "cross").Later(kSpawnChoiceAfter + kSpawnChoiceHeld, 0, "-");
    return pad.Text();
}
