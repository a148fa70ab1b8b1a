/*
 * Runs an on-screen keyboard on one grid of buttons, which is relabelled rather than rebuilt when
 * the layout changes. Pad presses and device characters both end in type(), which hands a code to
 * the edit line, where the text and caret live. The cursor cell and m_layout together decide what
 * a press means, while m_shift and m_caps steer the layout changes. The outcome is left in
 * m_result for the opener to read.
 */
#include "ui/ui_keyboard.h"

#include "core/host_log.h"
#include "core/loc_text.h"
#include "input/keyboard.h"
#include "ui/ui_sound_player.h"

namespace {

using K = cUiKeyboard;
constexpr int kRows = K::kRows;
constexpr int kColumns = K::kColumns;

// Rows top to bottom, columns left to right; characters by their byte.
constexpr std::uint8_t kLayoutTable[K::kLayouts][kRows][kColumns] = {
    {{1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
     {2, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
     {3, 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'},
     {4, 'u', 'v', 'w', 'x', 'y', 'z', 44, 46, 9, 10},
     {5, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
    {{1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
     {2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'},
     {3, 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T'},
     {4, 'U', 'V', 'W', 'X', 'Y', 'Z', 44, 46, 9, 10},
     {5, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
    {{1, 40, 41, 38, 95, 94, 37, 92, 47, 64, 35},
     {2, 91, 93, 83, 163, 165, 128, 59, 58, 39, 34},
     {3, 60, 62, 63, 33, 191, 161, 45, 42, 43, 61},
     {4, 123, 125, 171, 187, 0, 0, 44, 46, 9, 10},
     {6, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
    {{1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
     {2, 224, 225, 226, 228, 231, 232, 233, 234, 235, 236},
     {3, 237, 238, 239, 241, 242, 243, 244, 245, 246, 223},
     {6, 249, 250, 251, 252, 253, 255, 44, 46, 9, 10},
     {5, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
    {{1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
     {2, 192, 193, 194, 196, 199, 200, 201, 202, 203, 204},
     {3, 205, 206, 207, 209, 210, 211, 212, 213, 214, 223},
     {6, 217, 218, 219, 220, 221, 159, 44, 46, 9, 10},
     {5, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
};

bool IsCharacter(std::uint8_t code) { return code >= K::kFirstCharacter; }

// The widths make the rows end flush with a gap of 5: 106 + 10 * (5 + 32) = 476 for a row of
// characters, and 106 + 5 + 217 + 5 + 143 = 476 for the bottom row.
int WidthOf(std::uint8_t code) {
    switch (code) {
        case K::kDoneKey:
        case K::kShift:
        case K::kCapsLock:
        case K::kAccent:
        case K::kSymbol:
        case K::kAlphabet: return 106;
        case K::kSpace: return 217;
        case K::kBackspace: return 143;
        case K::kBlank: return 1;
        default: return 32;
    }
}

// The key code a device code stands for.
int KeyOfDeviceCode(std::int32_t code) {
    // Space has to be caught first: the tables hold it as kSpace, so a plain 32 would match no
    // cell. Codes 12 to 255 otherwise stand for themselves, and -1 means no key.
    switch (code) {
        case 32: return K::kSpace;
        case kTypeCaretLeft: return K::kCaretLeft;
        case kTypeCaretRight: return K::kCaretRight;
        case kTypeBackspace: return K::kBackspace;
        default: return code >= K::kFirstCharacter && code <= 0xFF ? code : -1;
    }
}

// Indexed by key code, so the order has to follow eKeyCode. The last entry fills code 11, which
// has no name there.
constexpr const char* kLabels[K::kFirstCharacter] = {" ",     "Done",  "Shift",     "Caps Lock", "Accent", "Symbol",
                                                    "Alphabet", "Space", "Backspace", "<",         ">",      " "};

}  // namespace

// Takes the row before the column, unlike keyAt() and codeAt(). Outside the table it returns 0,
// which is kBlank.
std::uint8_t cUiKeyboard::LayoutCode(int layout, int row, int column) {
    if (layout < 0 || layout >= kLayouts || row < 0 || row >= kRows || column < 0 || column >= kColumns) return 0;
    return kLayoutTable[layout][row][column];
}

std::string cUiKeyboard::LabelOf(std::uint8_t code) {
    if (IsCharacter(code)) return std::string(1, static_cast<char>(code));
    return LocText(kLabels[code]);
}

cUiKeyboard::cUiKeyboard(const cUiImageList* keyImages, const cUiImageList* editImages,
                         const cUiImageList* caretImages, const cUiFontSet* keyFontSet,
                         const cUiFontSet* editFontSet, const sUiRect& editBoxRect, const sUiRect& caretRect,
                         std::int32_t maxLength, cUiHandler* acceptSource, cWidget* parent)
    : cPageContainer(parent),
      m_cancel(this, &cUiKeyboard::cancel),
      m_done(this, &cUiKeyboard::done, &cUiKeyboard::doneEnabled),
      m_notFull(this, &cUiKeyboard::nothing, &cUiKeyboard::notFull),
      m_caretNotAtMaximum(this, &cUiKeyboard::nothing, &cUiKeyboard::caretNotAtMaximum),
      m_caretNotAtStart(this, &cUiKeyboard::nothing, &cUiKeyboard::caretNotAtStart),
      m_builtIn(this, &cUiKeyboard::nothing),
      m_accept(acceptSource) {
    // The integer division drops fractions: a width of 301 gives a half of 150, so the line spans
    // 170 to 470 around the centre 320.
    const float half = static_cast<float>(static_cast<int>(editBoxRect.width()) / 2);
    const sUiRect editRect{320.0f - half, kEditTop, 320.0f + half, kEditTop + editBoxRect.height()};
    // The edit line gets pointers to m_done and m_cancel; both are declared before m_editLine, so
    // they outlive it.
    m_editLine = std::make_unique<cUiEditLine>(editImages, caretImages, editFontSet, editRect,
                                               sUiRect{0, 0, caretRect.width(), caretRect.height()}, maxLength,
                                               &m_done, &m_cancel, this);
    addChild(m_editLine.get());
    reserveChildren(kRows * kColumns + 1);
    float y = kTop;
    for (int row = 0; row < kRows; ++row) {
        float x = kLeft;
        float bottom = y + kKeyHeight;
        for (int column = 0; column < kColumns; ++column) {
            const std::uint8_t code = kLayoutTable[0][row][column];
            // Equal neighbouring control codes share one button. The bottom row becomes three: the
            // first key, Space over columns 1 to 6 and Backspace over 7 to 10. Only layout 0
            // shapes the grid, so every other layout has to repeat codes in the same cells.
            if (column >= 2 && !IsCharacter(code) && code == kLayoutTable[0][row][column - 1]) {
                m_keys[row][column] = m_keys[row][column - 1];
                continue;
            }
            // The handler is chosen from layout 0 and stays with the button through layout
            // changes. The two blank cells of layout 2, for example, keep the m_notFull that y and
            // z were given.
            cUiHandler* handler = &m_builtIn;
            if (code == kDoneKey)
                handler = &m_done;
            else if (IsCharacter(code))
                handler = &m_notFull;
            else if (code == kBackspace || code == kCaretLeft)
                handler = &m_caretNotAtStart;
            else if (code == kCaretRight)
                handler = &m_caretNotAtMaximum;
            const sUiRect rect{x, y, x + static_cast<float>(WidthOf(code)), y + kKeyHeight};
            m_ownedKeys.push_back(std::make_unique<cUiKeyButton>(keyImages, rect, handler, LabelOf(code), keyFontSet, this));
            cUiKeyButton* key = m_ownedKeys.back().get();
            addChild(key);
            m_keys[row][column] = key;
            x = rect.right + kGap;
            bottom = rect.bottom;
        }
        // Rows step by 32 + 5, which puts their tops at 150, 187, 224, 261 and 298.
        y = bottom + kGap;
    }
}

cUiKeyboard::~cUiKeyboard() = default;

cUiKeyButton* cUiKeyboard::keyAt(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
    return m_keys[row][column];
}

std::uint8_t cUiKeyboard::codeAt(int column, int row) const { return LayoutCode(m_layout, row, column); }

// Text without a visible character fails before the accept source is asked; a null accept source
// counts as agreement.
int cUiKeyboard::textValid() {
    if (!HasVisibleChar(getText())) return 0;
    return !m_accept || m_accept->isEnabled() ? 1 : 0;
}

int cUiKeyboard::cancel() {
    m_result = kCancelled;
    return 0;
}

int cUiKeyboard::done() {
    // The text is checked again here because handleEvent() calls this directly, without asking the
    // handler whether it is enabled. Invalid text leaves the keyboard running.
    if (textValid()) m_result = kDone;
    return 0;
}

int cUiKeyboard::notFull() {
    return static_cast<int>(getText().size()) != m_editLine->maxLength() ? 1 : 0;
}

// Compares with the maximum length, not the end of the text: with a maximum of 10 and the caret at
// 3 after "abc", this is still 1.
int cUiKeyboard::caretNotAtMaximum() { return getCaret() != m_editLine->maxLength() ? 1 : 0; }

int cUiKeyboard::caretNotAtStart() { return getCaret() != 0 ? 1 : 0; }

void cUiKeyboard::moveCursor(int column, int row) {
    if (column == m_column && row == m_row) return;
    // Deactivate first: two cells may share one button, as when a typed space moves the cursor
    // from column 3 to column 1 of Space, and the activation has to come last.
    if (cUiKeyButton* old = keyAt(m_column, m_row)) deactivate(old);
    m_column = column;
    m_row = row;
    if (cUiKeyButton* now = keyAt(m_column, m_row)) activate(now);
}

void cUiKeyboard::relabel() {
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            m_keys[row][column]->setText(LabelOf(kLayoutTable[m_layout][row][column]));
}

// The layout has to be 0 to 4, because relabel() indexes the table with it unchecked.
void cUiKeyboard::setLayout(int layout) {
    if (layout == m_layout) return;
    m_layout = layout;
    relabel();
    HostLog("ui: the keyboard shows layout %d\n", layout);
}

// Swaps 0 with 1 and 3 with 4 by the layout on show; only from the symbols does the new m_caps
// choose the letters. Shift flips m_caps as well as Caps Lock does.
void cUiKeyboard::toggleCase() {
    m_caps = !m_caps;
    switch (m_layout) {
        case 0: setLayout(1); break;
        case 1: setLayout(0); break;
        case 2: setLayout(m_caps ? 1 : 0); break;
        case 3: setLayout(4); break;
        default: setLayout(3); break;
    }
}

// The result reads kCancelled until the first focus. The cursor starts on column 1 of row 1, the
// "a" of layout 0.
void cUiKeyboard::onFocus() {
    m_result = kRunning;
    moveCursor(1, 1);
}

// Returns 0 for buttons the keyboard uses and 1 for others. Moving and typing happen on the press,
// ending on the release.
int cUiKeyboard::handleEvent(const sUiEvent& event) {
    cUiKeyButton* key = keyAt(m_column, m_row);
    // Before the first focus the cursor stands on no key.
    if (!key) return 0;
    const std::uint8_t code = codeAt(m_column, m_row);
    if (!event.released) {
        switch (event.button) {
            case 0:
            case 1: {
                // Stepping by 10 modulo 11 is one step left without going negative: column 0 goes
                // to 10. The loop skips cells of the same button, so right from Backspace at
                // column 7 passes 8, 9 and 10 and lands on 0.
                const int step = event.button == 0 ? kColumns - 1 : 1;
                int column = m_column;
                // A row holds at most eleven cells, so the search ends within them.
                for (int n = 0; n < kColumns; ++n) {
                    column = (column + step) % kColumns;
                    if (keyAt(column, m_row) != key) break;
                }
                moveCursor(column, m_row);
                UiPlaySound(kUiSoundMove);
                return 0;
            }
            case 2:
            case 3:
                // The column is kept even on a wide key, so moving from column 5 down onto Space
                // and back up returns to column 5.
                moveCursor(m_column, (m_row + (event.button == 2 ? kRows - 1 : 1)) % kRows);
                UiPlaySound(kUiSoundMove);
                return 0;
            case 4:
                UiPlaySound(kUiSoundSelect);
                switch (code) {
                    case kShift:
                        // A second Shift before any character undoes the first.
                        m_shift = !m_shift;
                        toggleCase();
                        break;
                    case kCapsLock:
                        // With a Shift pending, this flips the case back to what it was before
                        // that Shift.
                        toggleCase();
                        m_shift = 0;
                        break;
                    case kAccent:
                        setLayout(m_caps ? 4 : 3);
                        // Clearing m_shift while m_caps stays makes a pending Shift last: Shift
                        // then Accent from layout 0 shows layout 4, and typing a character does
                        // not leave it.
                        m_shift = 0;
                        break;
                    case kSymbol:
                        setLayout(2);
                        m_shift = 0;
                        break;
                    case kAlphabet:
                        setLayout(m_caps ? 1 : 0);
                        m_shift = 0;
                        break;
                    case kSpace: type(32); break;
                    case kBackspace: type(kTypeBackspace); break;
                    case kCaretLeft: type(kTypeCaretLeft); break;
                    case kCaretRight: type(kTypeCaretRight); break;
                    default:
                        if (IsCharacter(code)) {
                            type(code);
                            // Shift lasts for one character, digits included: from layout 0 it
                            // shows layout 1, "B" is typed, and layout 0 returns. Space, Backspace
                            // and the caret keys do not use it up.
                            if (m_shift) {
                                m_shift = 0;
                                toggleCase();
                            }
                        }
                        break;
                }
                return 0;
            case 7: UiPlaySound(kUiSoundBack); return 0;
            // Buttons 8 and 9 move the text caret whichever key the cursor is on.
            case 8:
                type(kTypeCaretLeft);
                UiPlaySound(kUiSoundMove);
                return 0;
            case 9:
                type(kTypeCaretRight);
                UiPlaySound(kUiSoundMove);
                return 0;
            default: return 1;
        }
    }
    switch (event.button) {
        case 4:
            // The press on the done key only played a sound; the result is set here, if the text
            // is valid.
            if (code == kDoneKey) done();
            return 0;
        case 7:
            // Cancel ends cancelled wherever the cursor stands, the done key too.
            m_result = kCancelled;
            return 0;
        case 0:
        case 1:
        case 2:
        case 3:
        case 8:
        case 9: return 0;
        default: return 1;
    }
}

void cUiKeyboard::update(float seconds) {
    cPageContainer::update(seconds);
    // At most one device character is taken per update; 0 means none is waiting.
    if (const int c = KeyboardGetChar(); c != 0) typeDeviceChar(c);
}

void cUiKeyboard::typeDeviceChar(std::int32_t code) {
    const int wanted = KeyOfDeviceCode(code);
    if (wanted >= 0) {
        auto findIn = [&](int layout, int* column, int* row) {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    if (kLayoutTable[layout][r][c] == wanted) {
                        *column = c;
                        *row = r;
                        return true;
                    }
            return false;
        };
        int column = 0, row = 0;
        // The current layout is tried first, so a digit does not switch away from upper case. "B"
        // typed in layout 0 is found in layout 1, which is then shown with the cursor on column 2
        // of row 1; m_caps and m_shift stay as they were.
        int layout = findIn(m_layout, &column, &row) ? m_layout : -1;
        for (int l = 0; layout < 0 && l < kLayouts; ++l)
            if (findIn(l, &column, &row)) layout = l;
        if (layout >= 0) {
            setLayout(layout);
            moveCursor(column, row);
        }
    }
    // The device code is passed on, not the key code: a space looks up key 7 but types 32. A code
    // with no key is passed on as well.
    type(code);
}
