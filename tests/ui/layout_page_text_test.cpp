// layouttool's text form of page files: compiled against the factory's
// schema, printed back the same, undeclared keys refused with their line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouttool/layout_page_text.h"
#include "ui/widget_factory.h"

namespace {

// Takes page text through layouttool both ways: compiled to bytes, dumped back to text and
// compiled again, with text and bytes both compared exactly. The second test gives CompilePageText
// a table of bad pages and looks for a piece of the error message in each case, then hands
// DumpPageBytes bytes that are no page. The bytes stay in memory, so neither test sets up an
// engine or a disc.
TEST(LayoutPageText, APageComesBackAsItWasWritten) {
    // Compared whole with the dump, so it must be spelled as the dump prints it: names in quotes,
    // inner quotes escaped, four spaces of indent. Unquoted names compile too, as in the fixture's
    // prelude, but would not match here.
    const std::string text =
        "images \"uiatlas\"\n"
        "default \"Play\"\n"
        "title \"MENU TITLE\" \"plain\"\n"
        "titledimensions 20 30 -4\n"
        "onselect \"say \\\"hi\\\"\"\n"
        "button \"Play\"\n"
        "    position 10 20\n"
        "    component \"face\"\n"
        "    paddown \"Quit\"\n"
        "end\n"
        "border \"frame\"\n"
        "    position 0 0 640 480\n"
        "    noinnerborder\n"
        "end\n";
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(layouttool::CompilePageText(text, bytes, error)) << error;
    std::string dumped;
    ASSERT_TRUE(layouttool::DumpPageBytes(bytes, dumped, error)) << error;
    EXPECT_EQ(dumped, text);
    EXPECT_FALSE(cWidgetFactory::exists()) << "the tool does not keep the factory";
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(layouttool::CompilePageText(dumped, again, error)) << error;
    EXPECT_EQ(again, bytes);
}

TEST(LayoutPageText, RefusesWhatThePageSchemaDoesNotDeclare) {
    const struct {
        const char* text;
        const char* says;
    } refused[] = {
        {"colour 1\n", "line 1: the key \"colour\" is not declared in a page"},
        {"button b\n  colour 1\nend\n", "line 2: the key \"colour\" is not declared in a \"button\" section"},
        {"button b\n  position 1 2 3\nend\n", "\"position\" is one of \"position integer integer integer integer\" or "
                                              "\"position integer integer\""},
        {"titledimensions 1 2 x\n", "line 1: \"titledimensions\" is one of"},
        {"titledimensions 1 2 99999999999\n", "is one of"},
        {"button b\n", "the section opened on line 1 has no \"end\""},
        {"end\n", "\"end\" without a section"},
        {"button b\nend extra\n", "stands alone"},
        {"button a b\nend\n", "one name"},
        {"default \"open\n", "no closing quote"},
        {"component\nend\n", "the section \"component\" needs a name"},
    };
    // Each row must return false, give a message containing the fragment and leave the output
    // bytes empty, so a caller cannot pick up half a page.
    for (const auto& r : refused) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(layouttool::CompilePageText(r.text, bytes, error)) << r.text;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.text << " gave: " << error;
        EXPECT_TRUE(bytes.empty());
    }
    std::string dumped, error;
    EXPECT_FALSE(layouttool::DumpPageBytes({1, 2, 3}, dumped, error));
}

}  // namespace
