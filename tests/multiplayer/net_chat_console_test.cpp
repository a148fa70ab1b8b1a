// The chat message's wire form and the network debug console: its rings,
// the view that follows the tail, the display modes and the keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/bit_stream.h"
#include "input/keyboard.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_messages.h"

namespace {

// Gives back just the bytes the message used, and its exact bit count through the pointer. 300
// bytes are ample: the longest chat is a length byte and 128 characters.
std::vector<std::uint8_t> Packed(sNetChat& chat, std::uint32_t* bits) {
    std::vector<std::uint8_t> bytes(300);
    cBitStream w(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    chat.pack(w);
    *bits = w.Position();
    // Rounds up to whole bytes: 1032 bits make 129 bytes. A reader of the result then meets the
    // real end of the packet, not the unused rest of the buffer.
    bytes.resize((w.Position() + 7) / 8);
    return bytes;
}

// The keyboard's state is global while the console belongs to each test. Both are reset before and
// after, so a key left down by a failed test cannot reach the next one.
class NetDebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.reset();
        KeyboardTestReset();
    }
    void TearDown() override {
        console.reset();
        KeyboardTestReset();
    }
    // One frame with the key down and one with it up, so a second Tap() of the same key is a new
    // press and not a held key.
    void Tap(int key) {
        KeyboardTestSetKeyDown(key, 1);
        console.update();
        KeyboardTestSetKeyDown(key, 0);
        console.update();
    }
    cNetDebugConsole console;
};

}  // namespace

TEST(NetChat, ATextGoesAsItsFirst128BytesAndAnEmptyOneAsALengthByte) {
    sNetChat chat;
    // Of the 200 characters 128 are sent, so the message is 8 + 128 * 8 = 1032 bits.
    chat.text = std::string(200, 'c');
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> bytes = Packed(chat, &bits);
    EXPECT_EQ(bits, 8u + 128u * 8u);
    sNetChat back;
    cBitStream r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    back.unpack(r);
    EXPECT_TRUE(back.accepted());
    EXPECT_EQ(back.text, std::string(128, 'c'));
    chat.text.clear();
    Packed(chat, &bits);
    EXPECT_EQ(bits, 8u);
}

TEST(NetChat, ALongerLengthIsReadInFullAndCutAndOnePastTheEndDrops) {
    // One length byte, the 200 characters it announces, and one byte that belongs to whatever
    // follows.
    std::vector<std::uint8_t> bytes(1 + 200 + 1, 'x');
    bytes[0] = 200;
    bytes[201] = 0x5A;  // the next field after the chat
    cBitStream r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    sNetChat chat;
    chat.unpack(r);
    EXPECT_TRUE(chat.accepted());
    EXPECT_EQ(chat.text.size(), 128u);
    // All 200 characters are consumed though 128 are kept. Had the reader stopped at 128, this
    // read would return an 'x' and every later field would be wrong.
    EXPECT_EQ(r.ReadBits(8), 0x5Au) << "the stream stays in step";

    // Announces ten characters but only two follow.
    const std::uint8_t short_[] = {10, 'a', 'b'};
    cBitStream s(const_cast<std::uint8_t*>(short_), sizeof short_);
    sNetChat cut;
    cut.unpack(s);
    EXPECT_FALSE(cut.accepted()) << "a text past the packet's end drops the message";
    const std::uint8_t zero[] = {3, 'a', 0, 'b'};
    cBitStream z(const_cast<std::uint8_t*>(zero), sizeof zero);
    sNetChat withZero;
    withZero.unpack(z);
    EXPECT_EQ(withZero.text, "a") << "the text ends at a zero byte";
}

TEST_F(NetDebugConsoleTest, TheFiftyFirstLineDropsTheOldestAndTheViewFollowsOnlyTheTail) {
    for (int i = 0; i < 50; ++i) console.addLine(("line " + std::to_string(i)).c_str(), 1);
    EXPECT_EQ(console.count(1), 50);
    EXPECT_STREQ(console.visibleLine(0), "line 40") << "mode 1 shows the newest ten";
    console.addLine("line 50", 1);
    EXPECT_EQ(console.count(1), 50);
    // The two readers count in opposite directions: line() from the newest, 0, back to the oldest,
    // 49, and visibleLine() from the top of the view down to the newest at the bottom.
    EXPECT_STREQ(console.line(1, 49), "line 1") << "line 0 dropped";
    EXPECT_STREQ(console.visibleLine(9), "line 50") << "the view followed the tail";
    console.scrollBack();
    EXPECT_STREQ(console.visibleLine(9), "line 49");
    console.addLine("line 51", 1);
    EXPECT_STREQ(console.visibleLine(9), "line 49") << "a view off the tail stays";
    // The view is two lines behind, one scrolled and one added since. Two steps reach the tail,
    // and the third must not run past it.
    console.scrollForward();
    console.scrollForward();
    console.scrollForward();
    EXPECT_STREQ(console.visibleLine(9), "line 51") << "forward stops at the newest";
}

TEST_F(NetDebugConsoleTest, LinesAreCutAt80AndOtherLogsCopyIntoLogOne) {
    console.addLine(std::string(81, 'k').c_str(), 0);
    EXPECT_EQ(std::string(console.line(0, 0)), std::string(80, 'k'));
    EXPECT_EQ(std::string(console.line(1, 0)), std::string(80, 'k'));
    console.addLine("two", 2);
    EXPECT_STREQ(console.line(1, 0), "two");
    // The copy goes one way: log 1 now holds both lines, while log 0 did not receive the one for
    // log 2.
    EXPECT_EQ(console.count(0), 1);
    console.addLine("refused", 3);
    console.addLine("refused", -1);
    EXPECT_EQ(console.count(1), 2);
    console.addLine("%s%n", 1);
    EXPECT_STREQ(console.line(1, 0), "%s%n") << "a line is text, not a format";
}

TEST_F(NetDebugConsoleTest, TabStepsTheModesAndFunctionKeysPickTheFirstThreeLogs) {
    EXPECT_EQ(console.visibleLines(), 10);
    for (int i = 0; i < 40; ++i) console.addLine(("l" + std::to_string(i)).c_str(), 1);
    console.update();  // the first frame
    Tap(cNetDebugConsole::kKeyTab);
    EXPECT_EQ(console.visibleLines(), 29);
    // Of "l0" to "l39" the 29 newest are "l11" to "l39", so the last row is 28. In the four-line
    // mode the first row is "l36".
    EXPECT_STREQ(console.visibleLine(28), "l39") << "a new mode shows the newest lines";
    Tap(cNetDebugConsole::kKeyTab);
    EXPECT_EQ(console.visibleLines(), 4);
    EXPECT_STREQ(console.visibleLine(0), "l36");
    Tap(cNetDebugConsole::kKeyTab);
    EXPECT_EQ(console.visibleLines(), 10);
    KeyboardTestSetModifierDown(cNetDebugConsole::kModifier, 1);
    Tap(cNetDebugConsole::kKeyTab);
    KeyboardTestSetModifierDown(cNetDebugConsole::kModifier, 0);
    EXPECT_EQ(console.visibleLines(), 10) << "with the modifier: the second display";
    EXPECT_TRUE(console.secondDisplay());
    // The logs are picked by offset from F1, so the key codes must be consecutive. F4 comes right
    // after F3 and has no log to pick, so the selection stays at 2.
    const int keys[] = {cNetDebugConsole::kKeyF1, cNetDebugConsole::kKeyF1 + 2, cNetDebugConsole::kKeyF1 + 3};
    const int logs[] = {0, 2, 2};
    for (int i = 0; i < 3; ++i) {
        Tap(keys[i]);
        EXPECT_EQ(console.selectedLog(), logs[i]) << "F" << i;
    }
    // Back to log 1, which holds the forty lines that the scrolling below reads.
    Tap(cNetDebugConsole::kKeyF1 + 1);
    EXPECT_EQ(console.selectedLog(), 1);
    // Held over two updates, the key scrolls twice: the bottom row goes from "l39" to "l37".
    KeyboardTestSetKeyDown(cNetDebugConsole::kKeyPageUp, 1);
    console.update();
    console.update();
    KeyboardTestSetKeyDown(cNetDebugConsole::kKeyPageUp, 0);
    EXPECT_STREQ(console.visibleLine(9), "l37") << "one line back a frame while held";
}
