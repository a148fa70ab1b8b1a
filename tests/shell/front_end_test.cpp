// The front-end start: what it builds around the online front end's run,
// in order, and that it takes all of it down again, run after run.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cardtool/mc_csv_file.h"
#include "fonttool/font_writer.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/font.h"
#include "shell/save_manager.h"
#include "shell/front_end.h"
#include "shell/mc_text_bank.h"
#include "shell/memory_card.h"
#include "shell/menus.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/exit_flags.h"
#include "ui/ui_sound_player.h"

namespace {

// Holds what the observer saw in the middle of a run. FrontEndRun has taken everything down by the
// time it returns, so a test could not query these things afterwards. The port and slot start at
// -1 because the value expected of them is 0, which an observer that never ran would otherwise
// match.
struct Seen {
    bool menuEnabled = false, fontSet = false, bankHeld = false, cardStarted = false;
    std::string yes;  // a text of the card pages
    int bankLoads = 0;
    int cardPort = -1, cardSlot = -1;
    RwCamera* camera = nullptr;
    RwCamera* frontEndCamera = nullptr;
    bool soundPlayerStarted = false;
    int liveFrontEnds = 0;
};
Seen g_seen;
int g_runs = 0;

// The fixture keeps its disc in an optional so that a test can swap it for another one, and its
// observer reports through the two globals, which SetUp resets before it installs the observer.
class FrontEndTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        rwwriter::TexDictionaryDesc fend;
        fend.textures.push_back(rwwriter::SolidTexture("sky", 8, 8, 10, 20, 30));
        disc->Write("SHELL/FEND/INSTANCE/SKY/F_FEND.TXD", rwwriter::WriteTexDictionary(fend));
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        Rt2dOpen(cam.camera);
        Rt2dFontSetPath("SHELL\\FONTS\\");
        disc->Write("SHELL/FEND/INSTANCE/SKY/MC.CSV", McCsvText());
        FrontEndSetGamesToHost(0);  // the stand-in leaves at once
        g_seen = Seen{};
        g_runs = 0;
        cOnlineFrontEnd::setRunObserver([](cOnlineFrontEnd& fe) {
            ++g_runs;
            g_seen.menuEnabled = MenuEnabled();
            g_seen.fontSet = MenuGetFont() != nullptr;
            g_seen.bankHeld = MenuTextBankHeld();
            // Added up where the other fields are overwritten: a run that holds the bank counts
            // one, so two runs must give 2.
            g_seen.bankLoads += MenuTextBankHeld() ? 1 : 0;
            // A null text may not go into a std::string, so a missing one becomes empty. The
            // string is a copy and can still be read once the bank it came from has been freed.
            g_seen.yes = McText(eMcTextYes) ? McText(eMcTextYes) : "";
            g_seen.cardStarted = FrontEndMemoryCard().IsStarted();
            g_seen.cardPort = FrontEndMemoryCard().GetPort();
            g_seen.cardSlot = FrontEndMemoryCard().GetSlot();
            g_seen.camera = fe.camera();
            g_seen.frontEndCamera = FrontEndCamera;
            g_seen.soundPlayerStarted = cUiSoundPlayer::current() && cUiSoundPlayer::current()->started();
            g_seen.liveFrontEnds = cOnlineFrontEnd::liveCount();
        });
    }
    // Puts back the process-wide state the run and SetUp changed, the observer first. The 2D
    // device closes while its camera still exists.
    void TearDown() override {
        cOnlineFrontEnd::setRunObserver(nullptr);
        FrontEndSetGamesToHost(1);
        FrontEndReset();
        ExitToBootProgram = 0;
        MenuRender(nullptr);
        Rt2dFontSetPath("");
        Rt2dClose();
        cam.Destroy();
        disc.reset();
        RwEngineTest::TearDown();
    }

    std::optional<TempDisc> disc;
    TestCamera cam;
};

TEST_F(FrontEndTest, TheRunFindsEverythingBuiltAndLeavesNothingBehind) {
    FrontEndRun(cam.camera);
    ASSERT_EQ(g_runs, 1);
    EXPECT_TRUE(g_seen.menuEnabled);
    EXPECT_TRUE(g_seen.fontSet);
    EXPECT_TRUE(g_seen.bankHeld);
    EXPECT_EQ(g_seen.yes, "Yes") << "the card pages' words from MC.CSV";
    EXPECT_TRUE(g_seen.cardStarted);
    EXPECT_EQ(g_seen.cardPort, 0);
    EXPECT_EQ(g_seen.cardSlot, 0);
    EXPECT_EQ(g_seen.camera, cam.camera);
    EXPECT_EQ(g_seen.frontEndCamera, cam.camera);
    EXPECT_TRUE(g_seen.soundPlayerStarted);
    EXPECT_EQ(g_seen.liveFrontEnds, 1);
    EXPECT_EQ(ExitToBootProgram, 1) << "the stand-in chose the boot program";

    // The same questions the observer asked during the run, now with the opposite answers
    // expected.
    EXPECT_FALSE(MenuEnabled());
    EXPECT_FALSE(MenuTextBankHeld());
    EXPECT_EQ(McText(eMcTextYes), nullptr) << "no text points into the freed bank";
    EXPECT_EQ(MenuGetFont(), nullptr);
    EXPECT_FALSE(FrontEndMemoryCard().IsStarted());
    EXPECT_EQ(FrontEndCamera, nullptr);
    EXPECT_EQ(cUiSoundPlayer::current(), nullptr);
    EXPECT_EQ(cOnlineFrontEnd::liveCount(), 0);
    EXPECT_EQ(FontLiveHandles(), 0);
}

// The counts are compared exactly, so the run count has to start from zero for this test, whatever
// ran before it in the same process.
TEST_F(FrontEndTest, TwoRunsLoadAndFreeEverythingTwice) {
    FrontEndRun(cam.camera);
    FrontEndRun(cam.camera);
    EXPECT_EQ(g_runs, 2);
    EXPECT_EQ(FrontEndRunCount(), 2);
    EXPECT_EQ(g_seen.bankLoads, 2);
    EXPECT_FALSE(MenuTextBankHeld());
    EXPECT_EQ(FontLiveHandles(), 0);
    EXPECT_EQ(cOnlineFrontEnd::liveCount(), 0);
}

// The file was written under an upper-case path, while this request is lower case with
// backslashes. The loaded dictionary belongs to the caller, who destroys it; a file that is not
// there gives null.
TEST_F(FrontEndTest, TheDictionaryPathIsUpperCasedAndRead) {
    RwTexDictionary* dictionary = FrontEndLoadTexDictionary("shell\\fend\\instance\\sky\\f_fend.txd");
    ASSERT_NE(dictionary, nullptr);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(dictionary, "sky"), nullptr);
    RwTexDictionaryDestroy(dictionary);
    EXPECT_EQ(FrontEndLoadTexDictionary("SHELL\\NOSUCH.TXD"), nullptr);
}

TEST_F(FrontEndTest, AMissingDictionaryIsNotFatal) {
    // The new disc gets the fonts alone, so both F_FEND.TXD and MC.CSV are missing and the run
    // must still happen and clean up.
    disc.reset();
    disc.emplace();
    ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
    FrontEndRun(cam.camera);
    EXPECT_EQ(g_runs, 1);
    EXPECT_FALSE(MenuEnabled());
}

}  // namespace
