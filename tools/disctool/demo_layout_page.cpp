/*
 * Turns page descriptions written as text into compiled files and appends them to the list the
 * caller is building. Each page goes through CompilePageText into a byte buffer, which is stored
 * under the page's name; nothing is written to disk here. The demo page and the front end's set
 * have separate entry points that share no state but the caller's list, and both end the program
 * if a page is refused.
 */
#include "disctool/demo_layout_page.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "layouttool/ingame_pages.h"
#include "layouttool/setup_pages.h"
#include "layouttool/layout_page_text.h"

// The text is built on the first call and kept until the program ends, so callers may hold the
// reference. Names tie its blocks together: the "paddown Options" under Play must match the
// "button Options" block further down, so rename both at once.
const std::string& DemoLayoutPageText() {
    static const std::string text =
        "# The demo page: bindings \"Play\", \"Options\" (handlers) and \"Status\" (a text source).\n"
        "images uiatlas\n"
        "title DEMO_TITLE heading\n"
        "titledimensions 20 30 4\n"
        "default Play\n"
        "component face\n"
        "    normal button_normal\n"
        "    highlight button_highlight\n"
        "    highlightalt button_highlightalt\n"
        "    disabled button_disabled\n"
        "    dishighlight button_dishighlight\n"
        "    pressing button_pressing\n"
        "end\n"
        "component icon\n"
        "    normal icon\n"
        "end\n"
        "fontset heading\n"
        "    normal uifont 255 255 255 255\n"
        "end\n"
        "fontset plain\n"
        "    normal uifont 220 220 220 255\n"
        "    highlight uifont 255 210 80 255\n"
        "    disabled uifont 120 120 120 255\n"
        "end\n"
        "border panel\n"
        "    position 232 204 408 300\n"
        "    noinnerborder\n"
        "end\n"
        "button Play\n"
        "    position 288 140\n"
        "    component face\n"
        "    click Play\n"
        "    paddown Options\n"
        "    padup Options\n"
        "end\n"
        "button Options\n"
        "    position 288 170\n"
        "    component face\n"
        "    click Options\n"
        "    padup Play\n"
        "    paddown Play\n"
        "    losefocus Play\n"
        "end\n"
        "image icon\n"
        "    position 312 216\n"
        "    component icon\n"
        "end\n"
        "text status\n"
        "    position 240 252 400 284\n"
        "    font plain\n"
        "    source Status\n"
        "    aligncentre\n"
        "end\n";
    return text;
}

void AddDemoLayoutPage(std::vector<DemoLevelFile>& files) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!layouttool::CompilePageText(DemoLayoutPageText(), bytes, error)) {
        // The text is ours: a refusal is a fault in this file.
        std::fprintf(stderr, "disctool: DEMO.layout: %s\n", error.c_str());
        // Stops the whole run, since this function returns nothing to report through and
        // WriteDemoFiles catches only DemoScriptError. Files are written after the list is
        // complete, so none of that run's output exists yet.
        std::abort();
    }
    files.push_back({"DEMO.layout", bytes});
}

void AddFrontEndPages(std::vector<DemoLevelFile>& files) {
    std::string error;
    // A local list, so the in-game pages can be joined on and one loop compiles both sets, front
    // end first.
    std::vector<layouttool::PageText> pages = layouttool::AllFrontEndPageTexts();
    // The in-game pages of a match.
    for (const layouttool::PageText& page : layouttool::IngamePageTexts()) pages.push_back(page);
    for (const layouttool::PageText& page : pages) {
        // A fresh buffer for each page, so no bytes carry over from the one before.
        std::vector<std::uint8_t> built;
        if (!layouttool::CompilePageText(page.text, built, error)) {
            std::fprintf(stderr, "disctool: %s: %s\n", page.name.c_str(), error.c_str());
            std::abort();
        }
        files.push_back({page.name, built});
    }
    // The pause menu's pictures of the demo's map, one for each kind of game.
    for (const char* suffix : {"_death", "_ctf", "_destroy"}) {
        // For "_ctf" this gives gui_map1_ctf, and so the pair gui_map1_ctf.txd and
        // gui_map1_ctf.index.
        const std::string name = std::string("gui_map1") + suffix;
        const layouttool::AtlasFiles picture = layouttool::MapPicture(name, suffix);
        files.push_back({name + ".txd", picture.txd});
        files.push_back({name + ".index", picture.index});
    }
}
