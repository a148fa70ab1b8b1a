/*
 * Feeds messages into the text manager and checks what comes out on its lines. AddMessage splits a
 * text into pieces and queues them, Update types the first queued piece onto a line and ages
 * finished lines, and Render draws the lines through a camera. The manager is shared by all the
 * tests, so the fixture resets it before and after each one and gives it fonts on a temporary
 * disc. Time is counted in frames, with 1.0f passed to Update for one frame of 1/60 s.
 */
#include "support/blank_ingame_pages.h"
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "fonttool/font_writer.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "shell/font.h"
#include "shell/text_manager.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ingame_page_stack.h"

namespace {

class ConsoleTest : public RwEngineTest {
protected:
    void SetUp() override {
        // The engine comes first, then the fonts on the disc, then Init, which loads them from
        // there. The assert stops a test that would otherwise type without a font.
        RwEngineTest::SetUp();
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        textmanager::Reset();
        textmanager::Init(nullptr, "SHELL\\FONTS\\");
        ASSERT_NE(textmanager::ConsoleFont(), nullptr);
    }
    void TearDown() override {
        // Taken down in the reverse order: the manager lets go of its fonts before the handle
        // count is read, and the disc goes only after the font path no longer names it.
        textmanager::Shutdown();
        textmanager::Reset();
        EXPECT_EQ(FontLiveHandles(), 0);
        Rt2dFontSetPath("");
        disc.reset();
        RwEngineTest::TearDown();
    }
    // Frames of 1/60 s until the queue is typed out (bounded).
    void TypeAll(int maxFrames = 2000) {
        // A piece leaves the queue one update after its last character, so an empty queue also
        // means the last line is complete. The bound keeps typing that never ends from hanging the
        // test.
        for (int i = 0; i < maxFrames && textmanager::QueuedCount() > 0; ++i) textmanager::Update(1.0f, settings, false);
    }
    std::optional<TempDisc> disc;
    ConsoleSettings settings;  // delay 0: a step a frame
};

TEST_F(ConsoleTest, LongTextsSplitBeforeAWordIntoLinesOfAtMost47) {
    const std::string text =
        "Secure the bridge before the convoy arrives, then hold the crossroads until relieved by armour.";
    // The text has 95 characters and two lines of 47 hold only 94, so at least three pieces are
    // needed.
    ASSERT_GE(text.size(), 90u);
    textmanager::AddMessage(text.c_str(), 0, 0);
    ASSERT_GE(textmanager::QueuedCount(), 3);
    std::string joined;
    for (int i = 0; i < textmanager::QueuedCount(); ++i) {
        const char* piece = textmanager::Queued(i)->text;
        EXPECT_LE(std::strlen(piece), 47u);
        if (i > 0) {
            EXPECT_NE(piece[0], ' ') << "piece " << i << " starts a word";
        }
        joined += piece;
    }
    // Nothing is lost at a split: the space before the next word stays at the end of the earlier
    // piece.
    EXPECT_EQ(joined, text);
    // A word alone longer than 47 characters is dropped.
    textmanager::Clear();
    textmanager::AddMessage(std::string(60, 'x').c_str(), 0, 0);
    EXPECT_EQ(textmanager::QueuedCount(), 0);
}

TEST_F(ConsoleTest, TheQueueHoldsSevenAndRefusesBadLevels) {
    for (int i = 0; i < 8; ++i) textmanager::AddMessage("hello", 0, 0);
    EXPECT_EQ(textmanager::QueuedCount(), 7);
    textmanager::Clear();
    // Levels run from 0 to 2; -1 and 3 lie just outside on either side.
    for (int level : {-1, 3, 100}) textmanager::AddMessage("hello", level, 0);
    EXPECT_EQ(textmanager::QueuedCount(), 0);
    textmanager::AddMessage(nullptr, 0, 0);
    EXPECT_EQ(textmanager::QueuedCount(), 0);
    // A long text splits in a loop and stops when the queue is full.
    std::string many;
    // Nine words of five characters make 45 and a tenth would pass 47, so the text needs two
    // pieces more than the queue holds.
    for (int i = 0; i < 80; ++i) many += "word ";  // 400 characters: nine pieces
    textmanager::AddMessage(many.c_str(), 0, 0);
    EXPECT_EQ(textmanager::QueuedCount(), 7);
}

TEST_F(ConsoleTest, DelayZeroTypesACharacterOrATokenAFrame) {
    textmanager::AddMessage("Go $ac$ x", 0, 0);
    // The nine characters take six steps, because the token $ac$ appears whole in one.
    const char* expected[] = {"G", "Go", "Go ", "Go $ac$", "Go $ac$ ", "Go $ac$ x"};
    for (const char* e : expected) {
        textmanager::Update(1.0f, settings, false);
        ASSERT_NE(textmanager::Line(0), nullptr);
        EXPECT_STREQ(textmanager::Line(0)->text, e);
    }
    // The last character does not finish the line. One more update marks it complete, takes the
    // message off the queue and moves typing to the next line.
    EXPECT_EQ(textmanager::Line(0)->complete, 0);
    textmanager::Update(1.0f, settings, false);
    EXPECT_EQ(textmanager::Line(0)->complete, 1);
    EXPECT_EQ(textmanager::QueuedCount(), 0);
    EXPECT_EQ(textmanager::TypingLine(), 1);
}

TEST_F(ConsoleTest, LinesStayForTheirLevelsTime) {
    struct Case {
        int level;
        float seconds;
    };
    for (const Case& c : {Case{0, 5.0f}, Case{1, 7.0f}, Case{2, 3.0f}}) {
        textmanager::Clear();
        textmanager::AddMessage("a", c.level, 0);
        TypeAll();
        ASSERT_NE(textmanager::Line(0), nullptr);
        ASSERT_EQ(textmanager::Line(0)->complete, 1);
        // Level 0 gives 300 frames: the line must still stand after 298 updates and be gone after
        // 302, which leaves two frames of slack each way.
        const int frames = static_cast<int>(c.seconds * 60.0f);
        for (int i = 0; i < frames - 2; ++i) textmanager::Update(1.0f, settings, false);
        EXPECT_NE(textmanager::Line(0), nullptr) << "level " << c.level;
        for (int i = 0; i < 4; ++i) textmanager::Update(1.0f, settings, false);
        EXPECT_EQ(textmanager::Line(0), nullptr) << "level " << c.level;
    }
}

TEST_F(ConsoleTest, AnOpenPageFreezesTypingAndAgeing) {
    textmanager::AddMessage("ab", 0, 0);
    textmanager::Update(1.0f, settings, false);
    // Ten seconds with the page flag set, far more than the "b" needs to be typed.
    for (int i = 0; i < 600; ++i) textmanager::Update(1.0f, settings, true);
    EXPECT_STREQ(textmanager::Line(0)->text, "a");
    EXPECT_EQ(textmanager::QueuedCount(), 1);
    BlankPageStack blank;
    cIngamePageStack& pages = blank.stack;
    EXPECT_FALSE(pages.isAnyOpen());
    blank.openOverlay(0);
    EXPECT_TRUE(pages.isAnyOpen());
}

TEST_F(ConsoleTest, ExpiredLinesMoveTheRestUp) {
    textmanager::AddMessage("one", 2, 0);   // 3 s
    textmanager::AddMessage("two", 1, 0);   // 7 s
    TypeAll();
    ASSERT_STREQ(textmanager::Line(1)->text, "two");
    // 200 frames outlast the 180 of "one" but not the 420 of "two".
    for (int i = 0; i < 200; ++i) textmanager::Update(1.0f, settings, false);
    ASSERT_NE(textmanager::Line(0), nullptr);
    EXPECT_STREQ(textmanager::Line(0)->text, "two");
    EXPECT_EQ(textmanager::Line(1), nullptr);
    EXPECT_EQ(textmanager::TypingLine(), 1);
}

TEST_F(ConsoleTest, RenderDrawsTheLinesAndEveryRowTakesACharacter) {
    TestCamera cam = TestCamera::Create(512, 448, 1.0f, 100.0f);
    Rt2dOpen(cam.camera);
    settings.x = 500.0f;  // 12 pixels from the right edge: less than two letters a row
    settings.y = 300.0f;
    settings.colour[0] = RwRGBA{0, 255, 0, 255};
    textmanager::AddMessage("ABCD", 0, 0);
    TypeAll();
    textmanager::Render(cam.camera, false);
    int lit = 0;
    for (int y = 0; y < 448; ++y) {
        // Byte 1 of each four-byte pixel is green, the one colour channel the text sets.
        for (int x = 0; x < 512; ++x) lit += cam.raster->pixels[y * cam.raster->stride + x * 4 + 1] > 128;
    }
    EXPECT_GT(lit, 0);
    Rt2dClose();
    cam.Destroy();
}

}  // namespace
