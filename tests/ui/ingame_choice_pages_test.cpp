// The in-game choice pages on a test disc: scoreboards and their options,
// team and weapon selection, the vote and kick pages and the error screen,
// each built from our page files with the names its page binds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouttool/ingame_choice_pages.h"
#include "layouttool/layout_page_text.h"

TEST(IngameChoicePageFiles, EveryPageCompilesAndEveryPictureHasItsImages) {
    std::vector<std::string> names;
    for (const layouttool::PageText& page : layouttool::IngameChoicePageTexts()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(layouttool::CompilePageText(page.text, bytes, error)) << page.name << ": " << error;
        names.push_back(page.name);
    }
    EXPECT_EQ(names.size(), 30u);
    const std::vector<layouttool::PictureFile> pictures = layouttool::NationPictureFiles();
    EXPECT_EQ(pictures.size(), 9u);
    for (const layouttool::PictureFile& file : pictures) {
        EXPECT_FALSE(file.txd.empty()) << file.name;
        EXPECT_FALSE(file.index.empty()) << file.name;
    }
}
