// Text entry: the on-screen keyboard (keys, cursor, layouts, shift and caps
// lock, typing, results), the edit line and its caret, the edit box that
// opens the keyboard on the page layer, and the text button.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fonttool/ui_font_writer.h"
#include "input/keyboard.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/edit_box_widget.h"
#include "ui/text_button_widget.h"
#include "ui/ui_font.h"
#include "ui/ui_font_set.h"
#include "ui/ui_keyboard.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"
#include "ui/ui_text_source.h"

namespace {

// A page that counts the notifications reaching it.
class NotePage : public cWidget {
public:
    NotePage() : cWidget(nullptr) {}
    // 1 is also what the edit box returns for an event it has no use for.
    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 1; }
    void update(float) override {}
    void draw(cUiDrawContext*) override {}
    void getRect(sUiRect*) override {}
    int notify(std::int32_t code, std::int32_t value) override {
        ++notes;
        lastCode = code;
        lastValue = value;
        return 0;
    }
    void onFocus() override {}
    void onUnfocus() override {}
    int notes = 0;
    // Both start at -1 because a real notification here carries 0 and 0, which could not be told
    // from fields nobody wrote.
    int lastCode = -1;
    int lastValue = -1;
};

// A click or accept handler that a test can switch off. Its enabled value is what the keyboard
// consults before it finishes, and invoked counts the clicks that got through.
struct Switch : cUiHandler {
    int invoke() override { return ++invoked; }
    int isEnabled() override { return enabled; }
    int invoked = 0;
    int enabled = 1;
};

class TextEntryTest : public ::testing::Test {
protected:
    // The repeat timer, the current sound player, the page layer and the device keyboard are
    // shared by the whole process. Each test gets them reset and pointed at this fixture's own
    // members.
    void SetUp() override {
        cUiRepeatTimer::get().reset();
        cUiSoundPlayer::setCurrent(&sounds);
        SetUiProxyWidget(&layer);
        KeyboardTestReset();
    }
    // The sound player and layer pointers are cleared here, while the members they point to still
    // exist.
    void TearDown() override {
        KeyboardTestReset();
        SetUiProxyWidget(nullptr);
        cUiSoundPlayer::setCurrent(nullptr);
        cUiRepeatTimer::get().reset();
    }
    // Builds a keyboard with nearly everything optional left null. From the given rectangle the
    // edit line keeps its width of 240 and height of 30, but not its top of 300: the keyboard puts
    // the line at 100. The caret is 4 wide and 15 high.
    static std::unique_ptr<cUiKeyboard> Keyboard(int maxLength = 16, cUiHandler* accept = nullptr,
                                                 const cUiFontSet* font = nullptr) {
        return std::make_unique<cUiKeyboard>(nullptr, nullptr, nullptr, nullptr, font, sUiRect{200, 300, 440, 330},
                                             sUiRect{0, 0, 4, 15}, maxLength, accept, nullptr);
    }
    // A full click: 0 is the press and 1 the release. Selecting and cancelling take effect on
    // different halves, so tests that care send the two events themselves.
    static void Press(cWidget& w, int button) {
        w.handleEvent(sUiEvent{button, 0});
        w.handleEvent(sUiEvent{button, 1});
    }
    static sUiRect RectOf(cWidget* w) {
        sUiRect r;
        w->getRect(&r);
        return r;
    }
    cUiSoundPlayer sounds;
    cUiProxyWidget layer;
};

void ExpectRect(const sUiRect& r, float left, float top, float right, float bottom, const char* what) {
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

}  // namespace

// A cell is 32 wide and high with a gap of 5, so rows and columns repeat every 37: row 4 starts at
// 150 + 4 * 37 = 298. A wide key also covers the gaps inside it: Space takes columns 1 to 6, 6 *
// 32 + 5 * 5 = 217, from 211 to 428, and Backspace takes 7 to 10, 4 * 32 + 3 * 5 = 143, from 433
// to 576.
TEST_F(TextEntryTest, KeysStandInRowsOfTheirWidthsAndTheEditLineIsCentredAtTheTop) {
    auto kb = Keyboard();
    ExpectRect(RectOf(&kb->editLine()), 200, 100, 440, 130, "edit line");
    ExpectRect(RectOf(kb->keyAt(0, 0)), 100, 150, 206, 182, "Done");
    ExpectRect(RectOf(kb->keyAt(1, 0)), 211, 150, 243, 182, "1");
    ExpectRect(RectOf(kb->keyAt(1, 4)), 211, 298, 428, 330, "Space");
    ExpectRect(RectOf(kb->keyAt(7, 4)), 433, 298, 576, 330, "Backspace");
    for (int row = 1; row < cUiKeyboard::kRows; ++row)
        EXPECT_EQ(RectOf(kb->keyAt(0, row)).top - RectOf(kb->keyAt(0, row - 1)).top, 37.0f) << row;
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(kb->keyAt(c, 4), kb->keyAt(1, 4)) << "one wide space key";
    for (int c = 8; c <= 10; ++c) EXPECT_EQ(kb->keyAt(c, 4), kb->keyAt(7, 4)) << "one wide backspace key";
    // One column past the right edge and one row above the top: positions off the grid give null
    // instead of a neighbouring key.
    EXPECT_EQ(kb->keyAt(11, 0), nullptr);
    EXPECT_EQ(kb->keyAt(0, -1), nullptr);
    EXPECT_EQ(kb->result(), cUiKeyboard::kCancelled) << "result 1 after construction";
}

// Until it is activated the keyboard has no cursor, shown as column -1. The buttons tried are the
// four directions, select, cancel and the two shoulders, and none may type, move, sound or change
// the result.
TEST_F(TextEntryTest, EventsBeforeTheFirstFocusFindNoKeyAndDoNothing) {
    auto kb = Keyboard();
    EXPECT_EQ(kb->cursorColumn(), -1);
    for (int button : {0, 1, 2, 3, 4, 7, 8, 9}) Press(*kb, button);
    EXPECT_EQ(kb->getText(), "");
    EXPECT_EQ(kb->cursorColumn(), -1);
    EXPECT_EQ(sounds.playCount(), 0);
    EXPECT_EQ(kb->result(), cUiKeyboard::kCancelled);
}

TEST_F(TextEntryTest, TheCursorSkipsTheCellsOfAWideKeyAndWraps) {
    auto kb = Keyboard();
    cWidget::activate(kb.get());
    EXPECT_EQ(kb->result(), cUiKeyboard::kRunning);
    EXPECT_EQ(kb->cursorColumn(), 1);
    EXPECT_EQ(kb->cursorRow(), 1);
    EXPECT_TRUE(cWidget::isFocused(kb->keyAt(1, 1)));
    // Three steps down from row 1 reach row 4 in column 1, the first cell of the space key.
    for (int i = 0; i < 3; ++i) kb->handleEvent(sUiEvent{3, 0});
    EXPECT_EQ(kb->cursorRow(), 4);
    kb->handleEvent(sUiEvent{1, 0});
    EXPECT_EQ(kb->cursorColumn(), 7) << "right from the space key lands on Backspace";
    // The first step left lands on Space and the second leaves it for column 0, whichever of its
    // cells the cursor was in.
    kb->handleEvent(sUiEvent{0, 0});
    kb->handleEvent(sUiEvent{0, 0});
    EXPECT_EQ(kb->cursorColumn(), 0) << "Symbol";
    kb->handleEvent(sUiEvent{0, 0});
    // Coming from the left edge the cursor enters Backspace by its last cell, column 10, whereas
    // moving right it entered by column 7. The column therefore depends on the direction, although
    // the key is the same.
    EXPECT_EQ(kb->cursorColumn(), 10) << "left from Symbol wraps onto Backspace";
    EXPECT_TRUE(cWidget::isFocused(kb->keyAt(10, 4)));
    kb->handleEvent(sUiEvent{3, 0});
    EXPECT_EQ(kb->cursorRow(), 0) << "down from the last row wraps";
    kb->handleEvent(sUiEvent{2, 0});
    EXPECT_EQ(kb->cursorRow(), 4);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundMove);
}

// Column 0 holds the mode keys: shift in row 1, caps lock in row 2, accents in row 3. Layout 0 is
// lower case, 1 capitals, 3 accented lower case and 4 accented capitals. Shift lasts for one
// character, while caps lock stays until it is pressed again.
TEST_F(TextEntryTest, ShiftTypesOneCapitalAndCapsLockSwitchesTheAccentedLayouts) {
    auto kb = Keyboard();
    cWidget::activate(kb.get());
    // Walks down and then right, relying on the cursor to wrap. The target must be a cell where
    // the cursor stops: stepping right in row 4 goes from 1 to 7, so asking for a column between
    // them might never end.
    auto at = [&](int column, int row) {
        while (kb->cursorRow() != row) kb->handleEvent(sUiEvent{3, 0});
        while (kb->cursorColumn() != column) kb->handleEvent(sUiEvent{1, 0});
    };
    at(0, 1);
    Press(*kb, 4);
    EXPECT_EQ(kb->shift(), 1);
    EXPECT_EQ(kb->layout(), 1);
    at(1, 1);
    Press(*kb, 4);
    EXPECT_EQ(kb->getText(), "A");
    EXPECT_EQ(kb->shift(), 0);
    EXPECT_EQ(kb->layout(), 0) << "back to lower case";
    at(0, 1);
    Press(*kb, 4);
    at(1, 4);
    Press(*kb, 4);
    EXPECT_EQ(kb->getText(), "A ");
    EXPECT_EQ(kb->shift(), 1) << "space keeps shift";
    // Shift is still on here, and this press of caps lock only takes it off: caps stays 0 and the
    // layout returns to 0. It takes a press with shift off to turn caps lock on, as further down.
    at(0, 2);
    Press(*kb, 4);
    EXPECT_EQ(kb->shift(), 0) << "caps lock clears shift";
    EXPECT_EQ(kb->caps(), 0);
    EXPECT_EQ(kb->layout(), 0);
    at(0, 3);
    Press(*kb, 4);
    EXPECT_EQ(kb->layout(), 3) << "accent, lower case";
    at(0, 2);
    Press(*kb, 4);
    EXPECT_EQ(kb->layout(), 4) << "caps lock turns layout 3 into 4";
    EXPECT_EQ(kb->caps(), 1);
    EXPECT_EQ(kb->keyAt(1, 1)->text().text(), std::string(1, static_cast<char>(192))) << "keys relabelled";
    Press(*kb, 4);
    EXPECT_EQ(kb->layout(), 3);
}

TEST_F(TextEntryTest, AtTheMaximumTheCharacterKeysLookDisabledAndTypeNothing) {
    auto kb = Keyboard(3);
    cWidget::activate(kb.get());
    kb->setText("abc");
    // The keys take their enabled look from the length of the text during update, so the frame is
    // needed after setText.
    kb->update(0.0f);
    EXPECT_EQ(kb->keyAt(1, 1)->componentState(), kUiStateDisHighlight) << "focused and disabled";
    EXPECT_EQ(kb->keyAt(2, 1)->componentState(), kUiStateDisabled);
    EXPECT_EQ(kb->keyAt(0, 1)->componentState(), kUiStateNormal) << "shift stays enabled";
    Press(*kb, 4);
    EXPECT_EQ(kb->getText(), "abc");
}

// The text holds single bytes, so larger codes have to be refused whole. Cutting them down would
// type something else: 0x2022 would become 0x22, a quotation mark. 31 fits a byte but lies below
// the space and is refused too. The maximum of 40 keeps the length limit out of this.
TEST_F(TextEntryTest, TheEditLineStoresBytesOnly) {
    auto kb = Keyboard(40);
    cUiEditLine& line = kb->editLine();
    for (int code : {int{'x'}, 0xE9, 256, 0x2022, 0xFFFF, 31, 0x10005}) line.typeChar(code);
    EXPECT_EQ(line.getText(), std::string("x\xE9")) << "codes above a byte are refused, not cut";
    line.typeChar(kTypeCaretLeft);
    EXPECT_EQ(line.getCaret(), 1);
    line.typeChar(kTypeCaretRight);
    // The second step right finds the caret at the end already, and it stays at 2.
    line.typeChar(kTypeCaretRight);
    EXPECT_EQ(line.getCaret(), 2);
    line.typeChar(kTypeBackspace);
    EXPECT_EQ(line.getText(), "x");
    line.setCaret(0);
    line.typeChar(kTypeDelete);
    EXPECT_EQ(line.getText(), "");
    // With no text left, neither key has anything to remove and the caret must not go below 0.
    line.typeChar(kTypeBackspace);
    line.typeChar(kTypeDelete);
    EXPECT_EQ(line.getCaret(), 0);
}

// Three conditions have to meet: a character other than a space, an accept source that is enabled,
// and the release of the button on Done. A refusal leaves the keyboard running, so the same text
// can be confirmed once the source agrees.
TEST_F(TextEntryTest, DoneFinishesOnlyWithAVisibleCharacterAndAnAgreeingAcceptSource) {
    Switch accept;
    auto kb = Keyboard(16, &accept);
    cWidget::activate(kb.get());
    // From the starting cell, column 1 of row 1, one step up and one left lead to Done. The ASSERT
    // makes sure of it, as the rest would mean nothing on another key.
    kb->handleEvent(sUiEvent{2, 0});  // up to the row of Done
    kb->handleEvent(sUiEvent{0, 0});
    ASSERT_EQ(kb->codeAt(kb->cursorColumn(), kb->cursorRow()), cUiKeyboard::kDoneKey);
    kb->setText("   ");
    Press(*kb, 4);
    EXPECT_EQ(kb->result(), cUiKeyboard::kRunning) << "only spaces";
    kb->setText(" a ");
    accept.enabled = 0;
    Press(*kb, 4);
    EXPECT_EQ(kb->result(), cUiKeyboard::kRunning) << "the accept source refuses";
    accept.enabled = 1;
    kb->handleEvent(sUiEvent{4, 0});
    EXPECT_EQ(kb->result(), cUiKeyboard::kRunning) << "the press does not finish";
    kb->handleEvent(sUiEvent{4, 1});
    EXPECT_EQ(kb->result(), cUiKeyboard::kDone);
}

TEST_F(TextEntryTest, ACancelReleaseEndsCancelledOnTheDoneKeyToo) {
    auto kb = Keyboard();
    cWidget::activate(kb.get());
    kb->handleEvent(sUiEvent{2, 0});
    kb->handleEvent(sUiEvent{0, 0});
    // A valid text with the cursor on Done is the case where cancelling could be mistaken for
    // confirming.
    kb->setText("Ann");
    kb->handleEvent(sUiEvent{7, 0});
    // The sound comes with the press, the result only with the release.
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundBack);
    EXPECT_EQ(kb->result(), cUiKeyboard::kRunning);
    kb->handleEvent(sUiEvent{7, 1});
    EXPECT_EQ(kb->result(), cUiKeyboard::kCancelled);
}

// Characters from a real keyboard are read in update and typed as if their key had been pressed,
// so cursor and layout follow them. '@' is found in layout 2; '1' is not there, and the search
// takes the first layout that has it, 0. Backspace moves the cursor to the first cell of its wide
// key.
TEST_F(TextEntryTest, ADeviceCharacterMovesTheCursorToItsKeyInItsLayout) {
    auto kb = Keyboard();
    cWidget::activate(kb.get());
    KeyboardTestTypeChar('@');
    kb->update(0.0f);
    EXPECT_EQ(kb->layout(), 2);
    EXPECT_EQ(kb->cursorColumn(), 9);
    EXPECT_EQ(kb->cursorRow(), 0);
    KeyboardTestTypeChar('1');
    kb->update(0.0f);
    EXPECT_EQ(kb->layout(), 0) << "a digit is not in the symbol layout: the first layout that has it";
    KeyboardTestTypeChar(kTypeBackspace);
    kb->update(0.0f);
    EXPECT_EQ(kb->cursorColumn(), 7);
    EXPECT_EQ(kb->cursorRow(), 4);
    EXPECT_EQ(kb->getText(), "@");
    KeyboardTestTypeChar(0x263A);
    kb->update(0.0f);
    EXPECT_EQ(kb->getText(), "@") << "no key and not a byte: nothing";
}

// Supplies a small font with known measures, so positions can be worked out by hand: glyphs are 4
// wide with a spacing of 2, so a character advances by 6. Loading its page needs the engine, which
// is why the engine fixture starts first and stops last.
class TextEntryFontTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
        fonttool::UiFontDesc f;
        f.spaceWidth = 4;
        f.charSpacing = 2;
        f.rowHeight = 7;
        for (int c = 33; c < 127; ++c) {
            fonttool::UiGlyphRecord g;
            g.code = static_cast<std::uint16_t>(c);
            // Glyphs stand in cells of 8 by 8, sixteen to a row. 'a' is code 97, so i is 64 and
            // its cell starts at left 0, top 32. All 94 glyphs fill six rows, 48 of the page's
            // 128.
            const int i = c - 33;
            g.left = static_cast<std::uint16_t>((i % 16) * 8);
            g.top = static_cast<std::uint16_t>((i / 16) * 8);
            g.right = static_cast<std::uint16_t>(g.left + 4);
            g.bottom = static_cast<std::uint16_t>(g.top + 6);
            f.glyphs.push_back(g);
        }
        f.pages = {"small_p0"};
        disc->Write("small.bin", fonttool::WriteUiFont(f));
        fonttool::TgaDesc page;
        page.width = 128;
        page.height = 128;
        page.pixels.assign(128 * 128, 0xFFFFFFFFu);
        disc->Write("small_p0.tga", fonttool::WriteTga(page));
        fonts.fonts[0] = cUiFont::load("small");
        ASSERT_FALSE(fonts.fonts[0].isNull());
        // Only the first size was loaded; this fills the remaining places of the set.
        fonts.fillMissing();
    }
    void TearDown() override {
        // The set's references have to go before the count is checked. A count above 0 then means
        // that some widget of the test kept a font, and it must be found before the engine stops.
        for (auto& f : fonts.fonts) f.release();
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        disc.reset();
        RwEngineTest::TearDown();
    }
    std::unique_ptr<TempDisc> disc;
    cUiFontSet fonts;
};

// The text is centred on 320, the middle of a line from 200 to 440. 'abc' is 3 * 6 = 18 wide and
// starts at 311, so the caret after it stands at 311 + 18 - 2 = 327. It reaches from 115 to 130
// because its height of 15 is measured up from the bottom of the line.
TEST_F(TextEntryFontTest, TheCaretSitsUnderTheCharacterAfterItInTheCentredText) {
    cUiKeyboard kb(nullptr, nullptr, nullptr, nullptr, &fonts, sUiRect{200, 300, 440, 330}, sUiRect{0, 0, 4, 15}, 16,
                   nullptr, nullptr);
    kb.setText("abc");
    kb.setCaret(3);
    sUiRect caret;
    kb.editLine().caret().getRect(&caret);
    ExpectRect(caret, 327, 115, 331, 130, "caret after abc");
    kb.setCaret(0);
    kb.editLine().caret().getRect(&caret);
    EXPECT_EQ(caret.left, 309.0f) << "320 - 18/2 + 0 - 2";
}

TEST_F(TextEntryFontTest, ACharacterThatWouldOverflowTheLineIsRefusedBelowTheMaximum) {
    // A line 40 wide holds six characters of advance 6 (36 < 40), not seven (42).
    cUiEditLine line(nullptr, nullptr, &fonts, sUiRect{0, 0, 40, 20}, sUiRect{0, 0, 4, 15}, 100, nullptr, nullptr,
                     nullptr);
    for (int i = 0; i < 10; ++i) line.typeChar('m');
    EXPECT_EQ(line.getText(), "mmmmmm");
    EXPECT_EQ(line.getCaret(), 6);
}

class EditBoxTest : public TextEntryTest {
protected:
    // The source may be null, for a box that has only its own text. Source, click handler and page
    // belong to the test and must outlive the box, which keeps using them in its updates.
    std::unique_ptr<cEditBoxWidget> Box(cUiTextSource* source, cUiHandler* click = nullptr) {
        return std::make_unique<cEditBoxWidget>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                sUiRect{200, 300, 440, 330}, sUiRect{0, 0, 4, 15}, 16, click, source,
                                                &page);
    }
    NotePage page;
};

// The box takes its text from the source when it is built and puts the caret at the end. A return
// of 0 means the event was used, which holds for the press as well although it opens nothing;
// button 5 means nothing to the box and returns 1.
TEST_F(EditBoxTest, SelectsReleaseOpensTheKeyboardWithTheBoxsText) {
    cUiTextSource name;
    name.setText("Player");
    auto box = Box(&name);
    EXPECT_EQ(box->getText(), "Player");
    EXPECT_EQ(box->getCaret(), 6);
    EXPECT_EQ(box->handleEvent(sUiEvent{4, 0}), 0);
    EXPECT_EQ(box->isEditing(), 0) << "the press opens nothing";
    EXPECT_EQ(sounds.playCount(), 0);
    EXPECT_EQ(box->handleEvent(sUiEvent{4, 1}), 0);
    EXPECT_EQ(box->isEditing(), 1);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundSelect);
    EXPECT_EQ(layer.top(), &box->keyboard());
    EXPECT_EQ(box->getKeyboardText(), "Player");
    EXPECT_EQ(box->keyboard().getCaret(), 6) << "no device keyboard: the caret at the end";
    EXPECT_EQ(box->handleEvent(sUiEvent{5, 0}), 1);
}

// The keyboard only records how it ended. The box reads that in its next update, takes the
// keyboard off the layer and, after Done alone, copies the text to itself and its source and
// notifies the page once with 0 and 0.
TEST_F(EditBoxTest, CancelLeavesTextAndSourceAndDoneCopiesThemAndNotifies) {
    cUiTextSource name;
    name.setText("Player");
    auto box = Box(&name);
    Press(*box, 4);
    box->keyboard().setText("Ann");
    box->keyboard().handleEvent(sUiEvent{7, 0});
    box->keyboard().handleEvent(sUiEvent{7, 1});
    box->update(0.0f);
    EXPECT_EQ(box->isEditing(), 0);
    EXPECT_EQ(layer.count(), 0);
    EXPECT_EQ(box->getText(), "Player");
    EXPECT_EQ(name.text(), "Player");
    EXPECT_EQ(page.notes, 0);

    Press(*box, 4);
    box->keyboard().setText("Ann");
    box->keyboard().editLine().typeChar(kTypeEnter);
    box->update(0.0f);
    EXPECT_EQ(box->isEditing(), 0);
    EXPECT_EQ(layer.count(), 0);
    EXPECT_EQ(box->getText(), "Ann");
    EXPECT_EQ(name.text(), "Ann");
    EXPECT_EQ(page.notes, 1);
    EXPECT_EQ(page.lastCode, 0);
    EXPECT_EQ(page.lastValue, 0);
}

// The shoulder buttons move the caret within the closed box and stop at the ends: from 1 two steps
// right give 2. The click handler serves as the keyboard's permission to finish, so Enter has no
// effect until it is enabled.
TEST_F(EditBoxTest, ShouldersMoveTheCaretAndTheClickHandlerDecidesDone) {
    Switch click;
    click.enabled = 0;
    cUiTextSource name;
    name.setText("ab");
    auto box = Box(&name, &click);
    box->handleEvent(sUiEvent{8, 0});
    EXPECT_EQ(box->getCaret(), 1);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundMove);
    box->handleEvent(sUiEvent{9, 0});
    box->handleEvent(sUiEvent{9, 0});
    EXPECT_EQ(box->getCaret(), 2);
    Press(*box, 4);
    box->keyboard().editLine().typeChar(kTypeEnter);
    box->update(0.0f);
    EXPECT_EQ(box->isEditing(), 1) << "a disabled click handler refuses to confirm";
    click.enabled = 1;
    box->keyboard().editLine().typeChar(kTypeEnter);
    box->update(0.0f);
    EXPECT_EQ(box->isEditing(), 0);
    EXPECT_EQ(box->getText(), "ab");
}

TEST_F(EditBoxTest, AFullLayerRefusesTheKeyboardAndTheBoxStaysClosed) {
    NotePage others[cUiProxyWidget::kMaxPages];
    for (NotePage& p : others) layer.push(&p);
    auto box = Box(nullptr);
    Press(*box, 4);
    EXPECT_EQ(box->isEditing(), 0);
    box->update(0.0f);
    // The layer is a member of the fixture and outlives these local pages, so it must let go of
    // them here.
    for (NotePage& p : others) layer.remove(&p);
}

// The box cannot assume that its keyboard is still on the layer. When it has gone, the next update
// closes the box as after a cancel, so 'Ann' is dropped, and the box can be opened again. Hiding
// the box takes the keyboard off at once, without waiting for an update.
TEST_F(EditBoxTest, AKeyboardAnotherTookOffTheLayerEndsCancelled) {
    cUiTextSource name;
    name.setText("Player");
    auto box = Box(&name);
    Press(*box, 4);
    box->keyboard().setText("Ann");
    layer.remove(&box->keyboard());
    box->update(0.0f);
    EXPECT_EQ(box->isEditing(), 0);
    EXPECT_EQ(name.text(), "Player");
    Press(*box, 4);
    EXPECT_EQ(box->isEditing(), 1) << "opens again";
    box->hide();
    EXPECT_EQ(box->isEditing(), 0) << "hiding closes the keyboard without copying";
    EXPECT_EQ(layer.count(), 0);
    EXPECT_EQ(name.text(), "Player");
}

TEST_F(EditBoxTest, AFocusedClosedBoxTypesDeviceCharacters) {
    cUiTextSource name;
    auto box = Box(&name);
    // Typed only once: the first update must leave the character alone because the box has no
    // focus, and the second, after activation, still finds it.
    KeyboardTestTypeChar('Z');
    box->update(0.0f);
    EXPECT_EQ(box->getText(), "") << "not focused";
    cWidget::activate(box.get());
    box->update(0.0f);
    EXPECT_EQ(name.text(), "Z");
}

// A source wins over the fixed text, so 'unused' is never shown, and the button reads the source
// each time instead of keeping a copy. The text's state follows in update, which is why each event
// is followed by a frame. The click itself is counted on the release.
TEST_F(TextEntryTest, ATextButtonTextFollowsTheButtonsStateAndSource) {
    Switch click;
    cUiTextSource label;
    label.setText("Go");
    cTextButtonWidget button(nullptr, sUiRect{0, 0, 100, 30}, 0, &click, nullptr, nullptr, "unused", &label, nullptr,
                             1, nullptr);
    EXPECT_EQ(button.text().text(), "Go");
    label.setText("Stop");
    EXPECT_EQ(button.text().text(), "Stop");
    cWidget::activate(&button);
    button.update(0.0f);
    EXPECT_EQ(button.text().state(), kUiStateHighlight);
    button.handleEvent(sUiEvent{4, 0});
    button.update(0.0f);
    EXPECT_EQ(button.text().state(), kUiStatePressing);
    button.handleEvent(sUiEvent{4, 1});
    button.update(0.0f);
    EXPECT_EQ(button.text().state(), kUiStateHighlight);
    EXPECT_EQ(click.invoked, 1);
    button.setRect(sUiRect{50, 60, 150, 90});
    EXPECT_EQ(button.text().getRect().left, 50.0f) << "the text moves with the button";
    // With no source and an empty text the button has nothing to draw, yet it can still take the
    // focus.
    cTextButtonWidget empty(nullptr, sUiRect{0, 0, 100, 30}, 0, &click, nullptr, nullptr, "", nullptr, nullptr, 1,
                            nullptr);
    EXPECT_EQ(empty.text().text(), "");
    EXPECT_EQ(empty.acceptsFocus(), 1);
}

// The game's UI fonts draw every key the keyboard shows.
class GameFontKeysTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
        for (const auto& [name, bytes] : fonttool::GameUiFonts().files) disc->Write(name, bytes);
    }
    void TearDown() override {
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        disc.reset();
        RwEngineTest::TearDown();
    }
    std::unique_ptr<TempDisc> disc;
};

// A font answers for a code it lacks with another glyph, so the test compares the code of the
// glyph it got with the code it asked for. Codes below kFirstCharacter are keys that act rather
// than type and need no glyph.
TEST_F(GameFontKeysTest, EveryKeyCodeAbove127HasAGlyphOfItsOwnAndOtherCodesStillShowTheBox) {
    for (const char* name : {"uifont", "zebfontl", "zebfontn"}) {
        const cRefPtr<cUiFont> font = cUiFont::load(name);
        ASSERT_FALSE(font.isNull()) << name;
        int above = 0;
        for (int layout = 0; layout < cUiKeyboard::kLayouts; ++layout)
            for (int row = 0; row < cUiKeyboard::kRows; ++row)
                for (int column = 0; column < cUiKeyboard::kColumns; ++column) {
                    const std::uint8_t code = cUiKeyboard::LayoutCode(layout, row, column);
                    if (code < cUiKeyboard::kFirstCharacter) continue;
                    EXPECT_EQ(font->findGlyph(code).code, code) << name << " code " << int(code);
                    above += code > 127;
                }
        // Guards the loop itself: had the layouts lost their accented characters, there would be
        // nothing above 127 to compare and the test would pass without proof. A code present on
        // two layouts is counted twice.
        EXPECT_GE(above, 58) << "the codes above 127, some on two layouts";
        EXPECT_NE(font->getTexture(1), nullptr) << name << ": the second page loaded";
        // The box of code 127 still answers for what the font lacks.
        const sUiGlyph& box = font->findGlyph(127);
        for (std::uint16_t missing : {std::uint16_t{130}, std::uint16_t{200 + 8}, std::uint16_t{1000}}) {
            // The box is recognised by its page and texture coordinates, since a lacking code has
            // no glyph of its own to compare.
            const sUiGlyph& g = font->findGlyph(missing);
            EXPECT_EQ(g.page, box.page) << name << " code " << missing;
            EXPECT_EQ(g.u0, box.u0);
            EXPECT_EQ(g.v0, box.v0);
            EXPECT_EQ(g.u1, box.u1);
            EXPECT_EQ(g.v1, box.v1);
        }
    }
}

TEST(GameFontPages, TheFirstPageAndItsGlyphsAreTheDesignsAsBefore) {
    const fonttool::UiFontFiles plain = fonttool::DesignUiFont("uifont", 2);
    const fonttool::UiFontFiles game = fonttool::DesignUiFont("uifont", 2, false, false, true);
    // A name that is not found gives an empty list of bytes. Two of those would compare equal, so
    // the plain page is first checked not to be empty.
    auto file = [](const fonttool::UiFontFiles& files, const std::string& name) {
        for (const auto& [n, bytes] : files.files)
            if (n == name) return bytes;
        return std::vector<std::uint8_t>{};
    };
    EXPECT_FALSE(file(plain, "uifont_p0.txd").empty());
    EXPECT_EQ(file(game, "uifont_p0.txd"), file(plain, "uifont_p0.txd")) << "the first page's texels unchanged";
    EXPECT_FALSE(file(game, "uifont_p1.txd").empty());
    // The first 96 glyph records (20 bytes each after a 36-byte header) are the same.
    const std::vector<std::uint8_t> a = file(plain, "uifont.bin");
    const std::vector<std::uint8_t> b = file(game, "uifont.bin");
    // These two checks keep the comparison below inside both files: 36 + 96 * 20 = 1956 bytes must
    // exist in each.
    ASSERT_GE(a.size(), 36u + 96u * 20u);
    ASSERT_GE(b.size(), a.size());
    // Starts at byte 22, so the beginning of the header is left out and may differ between the two
    // fonts; the rest of the header and all 96 records, 1934 bytes, must match.
    EXPECT_TRUE(std::equal(a.begin() + 22, a.begin() + 36 + 96 * 20, b.begin() + 22));
}
