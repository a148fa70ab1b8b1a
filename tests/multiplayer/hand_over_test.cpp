/*
 * Checks the command line with which the program starts its successor, and the names and codes of
 * the game types. HandOverLine swaps in an exec handler that records the line and throws, which
 * brings control back to the test. The line depends on two globals, ExitToNetworkSetup and the
 * settings record, so the test sets both and restores the profile defaults at its end.
 */
#include "core/settings_record.h"
#include "game/program_entry.h"
#include "multiplayer/game_type_names.h"
#include "platform/kernel/kernel.h"
#include "ui/exit_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_line;

std::string HandOverLine() {
    g_line.clear();
    // The handler captures nothing, so the line reaches the caller through g_line.
    KernelSetExecHandler([](const char* line) {
        g_line = line;
        // Leaves HandOverToNextProgram at the exec call; the catch below takes the exception.
        throw 0;
    });
    try {
        HandOverToNextProgram();
    } catch (int) {
    }
    KernelSetExecHandler(nullptr);
    return g_line;
}

}  // namespace

TEST(HandOver, BootProgramOrNetworkSetupWithTheLanguageLetter) {
    ProfileDefaults();
    ExitToNetworkSetup = 0;
    EXPECT_EQ(HandOverLine(), "exec: cdrom0:\\SLUS_999.01;1 re");
    ExitToNetworkSetup = 1;
    EXPECT_EQ(HandOverLine(), "exec: cdrom0:\\NETGUI\\NTGUI.ELF;1 cdrom0:\\SLUS_999.01;1 re");
    ExitToNetworkSetup = 0;
    struct {
        std::uint32_t language;
        char letter;
    } cases[] = {{0, 'e'}, {1, 'g'}, {3, 'g'}, {2, 'f'}, {4, 'f'}, {5, 'i'}, {6, 's'}, {7, 'e'}, {10, 'e'}, {14, 'e'}, {99, 'e'}};
    // Languages without a letter of their own, such as 7 and 99, fall back to 'e'.
    for (auto c : cases) {
        GetSettingsRecord()->language = c.language;
        EXPECT_EQ(HandOverLine(), std::string("exec: cdrom0:\\SLUS_999.01;1 r") + c.letter) << c.language;
    }
    ProfileDefaults();
}

TEST(GameTypeNames, NamesAndCodesOfTheSixBitsAndNoneElse) {
    const struct {
        int bit;
        const char* name;
        const char* code;
    } cases[] = {{1, "Deathmatch", "DM"},         {2, "Team Deathmatch", "TDM"}, {4, "Capture The Flag", "CTF"},
                 {8, "Search And Destroy", "SD"}, {16, "Supremacy", "SUP"},      {32, "Any", "ANY"},
                 {3, "", ""},                     {0, "", ""},                   {64, "", ""},
                 {-1, "", ""}};
    for (const auto& c : cases) {
        // Combined or unknown bits must give an empty string: a null pointer would fail this
        // comparison.
        EXPECT_STREQ(GetGameTypeName(c.bit), c.name) << c.bit;
        EXPECT_STREQ(GetGameTypeCode(c.bit), c.code) << c.bit;
    }
}
