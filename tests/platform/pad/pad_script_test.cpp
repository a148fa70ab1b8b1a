/*
 * Follows scripted controller input from text to what the pad library returns. A script is parsed
 * into changes, each with a frame, a port and the pad's new state, and optionally into cue texts
 * that relative frames count from. The changes are handed over as a schedule, frames are stepped
 * by hand, and reads through the library calls pick up whatever has come due. The other direction
 * is covered too: motor blocks sent to the pad are recorded and logged. Pad state is global, so
 * tests that touch it reset it before and after.
 */
#include "platform/pad/pad_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pad_script/pad_script_writer.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_device.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the returned list is empty, so callers assert its size before they index into it.
std::vector<PadDeviceChange> Parse(const std::string& text) {
    std::vector<PadDeviceChange> changes;
    std::string error;
    EXPECT_TRUE(PadScriptParse(text, &changes, &error)) << error;
    return changes;
}

TEST(PadScript, ParsesStatesPressuresAndUnplugs) {
    const auto changes = Parse(
        "# a comment line\n"
        "\n"
        "0 0 -\n"
        "5 1 Cross+r2:77+UP  10 20 30 40   # trailing comment\r\n"
        "9 0 unplugged\n"
        "\t12 0 start+select+l3+r3\n");
    // Six lines give four changes: the comment line and the blank line add nothing. Tabs, a
    // carriage return and mixed case in button names are accepted.
    ASSERT_EQ(changes.size(), 4u);

    EXPECT_EQ(changes[0].frame, 0u);
    EXPECT_EQ(changes[0].input.buttons, 0);
    // Sticks left out of a line rest at the centre, 128.
    EXPECT_EQ(changes[0].input.sticks[0], 128);

    const PadDeviceChange& c = changes[1];
    EXPECT_EQ(c.frame, 5u);
    EXPECT_EQ(c.port, 1);
    EXPECT_EQ(c.input.buttons, ePadBitCross | ePadBitR2 | ePadBitUp);
    // A button without a number is fully pressed, 255; one that is not named has pressure 0.
    EXPECT_EQ(c.input.pressure[PadPressureIndex(ePadBitCross)], 255);
    EXPECT_EQ(c.input.pressure[PadPressureIndex(ePadBitR2)], 77);
    EXPECT_EQ(c.input.pressure[PadPressureIndex(ePadBitUp)], 255);
    EXPECT_EQ(c.input.pressure[PadPressureIndex(ePadBitL1)], 0);
    // Written lx ly rx ry; held in the pad data order rx ry lx ly.
    const std::uint8_t sticks[4] = {30, 40, 10, 20};
    EXPECT_EQ(0, std::memcmp(c.input.sticks, sticks, 4));

    EXPECT_TRUE(changes[2].unplugged);
    EXPECT_EQ(changes[3].input.buttons, ePadBitStart | ePadBitSelect | ePadBitL3 | ePadBitR3);
}

TEST(PadScript, MalformedLinesAreRefusedWithTheirLineNumber) {
    // One character over the limit of 255. It has to outlive the table below, which keeps only a
    // pointer to its text.
    static const std::string kLongCue = "after " + std::string(256, 'x') + "\n";
    // Each message is a fragment looked for inside the error, so only the line number and the
    // telling words are fixed. Blank lines count towards the number, and 4294967296 is the first
    // value that no longer fits 32 bits.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 0 -\nx 0 -\n", "line 2: frame number \"x\""},
        {"-1 0 -\n", "line 1: frame number"},
        {"4294967296 0 -\n", "line 1: frame number"},
        {"0 2 -\n", "line 1: port \"2\" must be 0 or 1"},
        {"0 0\n", "line 1: expected: frame port buttons"},
        {"0 0 jump\n", "line 1: unknown button \"jump\""},
        {"0 0 cross+\n", "line 1: unknown button \"\""},
        {"0 0 start:10\n", "line 1: button \"start\" has no pressure"},
        {"0 0 r2:300\n", "line 1: pressure of \"r2\" must be 0 to 255"},
        {"0 0 r2:\n", "line 1: pressure of \"r2\""},
        {"\n\n0 0 - 1 2 3\n", "line 3: expected four stick bytes"},
        {"0 0 - 1 2 3 256\n", "line 1: stick byte \"256\" must be 0 to 255"},
        {"0 0 - 1 2 3 4 5\n", "line 1: expected four stick bytes"},
        {"0 0 unplugged 4\n", "line 1: nothing may follow \"unplugged\""},
        {"0 0 - 0x10 2 3 4\n", "line 1: stick byte \"0x10\""},
        {"+5 0 cross\n", "line 1: frame \"+5\" counts from a cue, and no \"after\" line stands above it"},
        {"after page 11\n+ 0 cross\n", "line 2: frame \"+\" is not + and a number"},
        {"after page 11\n+-1 0 cross\n", "line 2: frame \"+-1\" is not + and a number"},
        {"after   # nothing to wait for\n", "line 1: \"after\" needs the text to wait for"},
        {kLongCue.c_str(), "line 1: the text after \"after\" is longer than 255"},
    };
    for (const auto& c : cases) {
        // Starts with one element so that a failed parse can be seen to leave the caller's list
        // alone.
        std::vector<PadDeviceChange> changes(1);
        std::string error;
        EXPECT_FALSE(PadScriptParse(c.text, &changes, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(changes.size(), 1u) << "changes kept on failure";
    }
}

TEST(PadScript, AfterLinesTieTheRelativeFramesBelowThemToTheirText) {
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    ASSERT_TRUE(PadScriptParse("3 0 up\n"
                               "after   memory card: page 11 $MCConfirmSave  \t# its page\n"
                               "+10 0 down\n"
                               "40 1 -\n"
                               "after page 12\n"
                               "+0 0 cross\n",
                               &changes, &error, &cues))
        << error;
    ASSERT_EQ(cues.size(), 2u);
    // The cue is the rest of the line without the blanks around it and without the trailing
    // comment.
    EXPECT_EQ(cues[0], "memory card: page 11 $MCConfirmSave");
    EXPECT_EQ(cues[1], "page 12");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].cue, -1);
    // A change stores the index of its cue in the list, or -1 when it has none. The plus sign
    // decides this, not the position: "40 1 -" stands below an "after" line and still counts from
    // the start of the run.
    EXPECT_EQ(changes[1].cue, 0);
    EXPECT_EQ(changes[1].frame, 10u);
    EXPECT_EQ(changes[2].cue, -1) << "a plain frame keeps the run's own frames";
    EXPECT_EQ(changes[2].frame, 40u);
    EXPECT_EQ(changes[3].cue, 1);
    EXPECT_EQ(changes[3].frame, 0u);
}

TEST(PadScript, WriterOutputReadsBack) {
    PadScriptWriter w;
    w.Comment("walk forward, then fire").State(3, 0, "r1", 128, 0).Unplug(7, 1).State(9, 1, "");
    const auto changes = Parse(w.Text());
    ASSERT_EQ(changes.size(), 3u);
    // The writer was given left X 128 and left Y 0. Sticks are held as rx ry lx ly, so left Y
    // comes back at index 3.
    EXPECT_EQ(changes[0].input.sticks[3], 0);
    EXPECT_TRUE(changes[1].unplugged);
    // An empty button text is written in a form that parses again as nothing held.
    EXPECT_EQ(changes[2].input.buttons, 0);
}

// Opens port 0 for each test, so the test bodies can read the pad at once. The library must be
// started before a port can be opened, and a failed assertion in SetUp keeps the test body from
// running.
class PadLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PadStandInReset();
        ASSERT_EQ(scePadInit(0), 1);
        ASSERT_EQ(scePadPortOpen(0, 0, buffer), 1);
    }
    void TearDown() override {
        scePadEnd();
        // Removes the sink so that later tests do not write into this file's line list.
        PadStandInSetLogSink(nullptr);
        PadStandInReset();
    }

    // Port buffers must be aligned to 64 bytes; an address 8 bytes further on is refused. The
    // second buffer serves tests that open another port.
    alignas(64) unsigned char buffer[256] = {};
    alignas(64) unsigned char other[256] = {};
};

TEST_F(PadLibraryTest, PortsOpenOnlyWhereAControllerCanBe) {
    EXPECT_EQ(scePadPortOpen(0, 0, other), 0);  // already open
    EXPECT_EQ(scePadPortOpen(1, 1, other), 0);
    EXPECT_EQ(scePadPortOpen(2, 0, other), 0);
    EXPECT_EQ(scePadPortOpen(1, 0, other + 8), 0);  // misaligned
    EXPECT_EQ(scePadPortOpen(1, 0, other), 1);
    // A port number that does not exist reads as disconnected.
    EXPECT_EQ(scePadGetState(3, 0), scePadStateDiscon);
    scePadEnd();
    EXPECT_EQ(scePadPortOpen(0, 0, buffer), 0);  // not started
}

TEST_F(PadLibraryTest, ScriptReplaysThroughTheLibraryCalls) {
    // The lines are out of frame order on purpose: the schedule must still play 2, 4, 6.
    std::vector<PadDeviceChange> changes = Parse(
        "4 0 unplugged\n"
        "2 0 cross:200+l1 0 255 64 192\n"
        "6 0 -\n");
    PadStandInSetSchedule(changes);
    unsigned char data[32];

    // Digital mode first: buttons only.
    ASSERT_EQ(scePadInfoMode(0, 0, InfoModeCurID, 0), kPadIdDigital);
    // The two ids differ: the first follows the current mode, the second says what the controller
    // is able to be. A game can thus see a DualShock 2 while it still reports as digital.
    ASSERT_EQ(scePadInfoMode(0, 0, InfoModeCurExID, 0), kPadIdDualShock2);
    EXPECT_EQ(scePadRead(0, 0, data), 4);
    EXPECT_EQ(data[2], 0xFF);
    EXPECT_EQ(data[3], 0xFF);

    // The main mode is set before pressure mode is entered. Together they lengthen a read from 4
    // bytes to 20, adding the sticks from byte 4 and the button pressures behind them.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, 3), 1);
    ASSERT_EQ(scePadEnterPressMode(0, 0), 1);
    EXPECT_EQ(scePadInfoMode(0, 0, InfoModeCurID, 0), kPadIdDualShock2);
    PadStandInNextFrame();
    PadStandInNextFrame();  // frame 2
    // Cleared so that the values checked below can only come from this read.
    std::memset(data, 0, sizeof data);
    ASSERT_EQ(scePadRead(0, 0, data), 20);
    // Buttons are active low, a 0 bit meaning held, with the high byte first. The cast drops the
    // upper bits that ~ sets after promotion to int.
    const std::uint16_t held = static_cast<std::uint16_t>(~((data[2] << 8) | data[3]));
    EXPECT_EQ(held, ePadBitCross | ePadBitL1);
    EXPECT_EQ(data[4], 64);   // right X
    EXPECT_EQ(data[5], 192);  // right Y
    EXPECT_EQ(data[6], 0);    // left X
    EXPECT_EQ(data[7], 255);  // left Y
    EXPECT_EQ(data[14], 200);  // cross pressure
    EXPECT_EQ(data[16], 255);  // L1 pressure

    PadStandInNextFrame();
    PadStandInNextFrame();  // frame 4: pulled out
    EXPECT_EQ(scePadGetState(0, 0), scePadStateDiscon);
    EXPECT_EQ(scePadRead(0, 0, data), 0);
    EXPECT_EQ(scePadInfoMode(0, 0, InfoModeCurID, 0), 0);

    PadStandInNextFrame();
    PadStandInNextFrame();  // frame 6: back, in digital mode, nothing held
    EXPECT_EQ(scePadGetState(0, 0), scePadStateStable);
    // Four bytes again: the modes set before the unplug are lost, so a caller has to set them anew
    // after a reconnect.
    EXPECT_EQ(scePadRead(0, 0, data), 4);
    EXPECT_EQ(data[2], 0xFF);
}

// The buttons port 0 holds now, through the library as the game reads them.
std::uint16_t Held() {
    unsigned char data[32] = {};
    // An unplugged pad returns fewer than 4 bytes and counts as nothing held.
    if (scePadRead(0, 0, data) < 4) return 0;
    return static_cast<std::uint16_t>(~((data[2] << 8) | data[3]));
}

// Moves the frame count without reading the pad. A change that has come due shows up at the next
// read, so tests call Held() after this.
void Advance(int frames) {
    for (int i = 0; i < frames; ++i) PadStandInNextFrame();
}

TEST_F(PadLibraryTest, ChangesAfterACueWaitForItsTextAndCountFromTheFrameItWasSeen) {
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    ASSERT_TRUE(PadScriptParse(PadScriptWriter()
                                   .State(2, 0, "up")
                                   .After("page 11")
                                   .Later(3, 0, "cross")
                                   .Later(5, 0, "-")
                                   .After("page 11")
                                   .Later(1, 0, "circle")
                                   .After("page 15")
                                   .Later(0, 0, "square")
                                   .Text(),
                               &changes, &error, &cues))
        << error;
    // The cues are kept in script order and only the first unseen one is awaited. The same text
    // may stand there twice, and each time needs a sighting of its own.
    PadStandInSetSchedule(changes, cues);
    EXPECT_EQ(PadStandInAwaitedCue(), "page 11");

    Advance(2);
    EXPECT_EQ(Held(), ePadBitUp) << "a plain frame is the run's";
    // Does not match the awaited "page 11", so it is dropped and not remembered for the later cue.
    PadStandInSee("memory card: page 15 $MCSaveOK");
    Advance(20);
    EXPECT_EQ(Held(), ePadBitUp) << "nothing waits for a later cue before its turn";

    // A cue matches when its text occurs anywhere in the line. One sighting settles one cue, and
    // +3 and +5 now mean frames 25 and 27.
    PadStandInSee("memory card: page 11 $MCConfirmSave\n");  // frame 22
    EXPECT_EQ(PadStandInAwaitedCue(), "page 11") << "the same text again is the next cue, unseen yet";
    Advance(2);
    EXPECT_EQ(Held(), ePadBitUp);
    Advance(1);  // 22 + 3
    EXPECT_EQ(Held(), ePadBitCross);
    Advance(2);  // 22 + 5
    EXPECT_EQ(Held(), 0);

    PadStandInSee("page 11");  // frame 27: the second sighting
    PadStandInSee("page 15");  // the same frame, the cue after it
    // Square is due at 27 + 0 and circle at 27 + 1. Changes play by the frame they work out to, so
    // square comes first although its cue stands later in the script.
    EXPECT_EQ(Held(), ePadBitSquare) << "+0 takes effect at the next read";
    Advance(1);
    EXPECT_EQ(Held(), ePadBitCircle) << "a frame after the second sighting";
    EXPECT_EQ(PadStandInAwaitedCue(), "");
}

TEST_F(PadLibraryTest, ACueNeverSeenHoldsBackOnlyTheChangesTiedToIt) {
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    ASSERT_TRUE(PadScriptParse("after page 99\n+0 0 cross\n5 0 r1\n", &changes, &error, &cues)) << error;
    PadStandInSetSchedule(changes, cues);
    PadStandInSee("page 98");
    // A null line is accepted and matches no cue.
    PadStandInSee(nullptr);
    Advance(10);
    // The plain change at frame 5 plays although it stands below the unseen cue.
    EXPECT_EQ(Held(), ePadBitR1);
    EXPECT_EQ(PadStandInAwaitedCue(), "page 99");
    PadStandInReset();
    EXPECT_EQ(PadStandInAwaitedCue(), "") << "a reset drops the cues";
}

TEST_F(PadLibraryTest, TheScheduleIsPlayedAllOnceItsLastCueIsSeenAndItsLastChangeRead) {
    EXPECT_FALSE(PadStandInPlayedAll()) << "no script, nothing played";
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string error;
    ASSERT_TRUE(PadScriptParse("2 0 up\nafter page 11\n+3 0 cross\n", &changes, &error, &cues)) << error;
    PadStandInSetSchedule(changes, cues);
    Advance(5);
    EXPECT_EQ(Held(), ePadBitUp);
    EXPECT_FALSE(PadStandInPlayedAll()) << "a cue still awaited";
    // Ties +3 to frame 8. The steps below stop at frame 7, then reach 8, and only the read there
    // completes the schedule.
    PadStandInSee("page 11");  // frame 5
    Advance(2);
    EXPECT_EQ(Held(), ePadBitUp);
    EXPECT_FALSE(PadStandInPlayedAll()) << "a change still to come";
    Advance(1);
    EXPECT_FALSE(PadStandInPlayedAll()) << "due, but not read yet";
    EXPECT_EQ(Held(), ePadBitCross);
    EXPECT_TRUE(PadStandInPlayedAll());
}

TEST_F(PadLibraryTest, DigitalPadHasNoMotorsNorModes) {
    // The kind is changed while the port is open and shows in the very next calls; no reopening is
    // needed.
    PadStandInSetKind(0, PadKind::Digital);
    EXPECT_EQ(scePadInfoMode(0, 0, InfoModeCurExID, 0), 0);
    EXPECT_EQ(scePadSetMainMode(0, 0, 1, 3), 0);
    EXPECT_EQ(scePadInfoAct(0, 0, -1, 0), 0);
    EXPECT_EQ(scePadInfoPressMode(0, 0), 0);
    const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    EXPECT_EQ(scePadSetActAlign(0, 0, align), 0);
}

// A global because the sink is handed only the line and has no place for a context pointer. It
// must be cleared before use.
std::vector<std::string> g_lines;
void CollectLine(const char* line) { g_lines.push_back(line); }

TEST_F(PadLibraryTest, EveryActuatorBlockIsRecordedAndChangesAreLogged) {
    g_lines.clear();
    PadStandInSetLogSink(CollectLine);
    // Says which byte of a later block drives which motor: small from byte 0, large from byte 1.
    // 255 marks an unused place.
    const unsigned char align[6] = {0, 1, 255, 255, 255, 255};
    ASSERT_EQ(scePadSetActAlign(0, 0, align), 1);
    const unsigned char on[6] = {1, 200, 0, 0, 0, 0};
    const unsigned char off[6] = {};
    PadStandInNextFrame();
    scePadSetActDirect(0, 0, on);
    // The same block again is recorded but not logged, since no motor value changed. That is why
    // four records stand against two lines.
    scePadSetActDirect(0, 0, on);
    PadStandInNextFrame();
    scePadSetActDirect(0, 0, off);
    EXPECT_EQ(scePadSetActDirect(1, 0, on), 0);  // not open: still recorded

    ASSERT_EQ(PadActuatorLogSize(), 4u);
    EXPECT_EQ(PadActuatorLogAt(0).frame, 1u);
    EXPECT_EQ(PadActuatorLogAt(0).bytes[1], 200);
    EXPECT_EQ(PadActuatorLogAt(2).frame, 2u);
    EXPECT_EQ(PadActuatorLogAt(3).port, 1);

    ASSERT_EQ(g_lines.size(), 2u);  // on, then off; port 1 has no motors set up
    EXPECT_EQ(g_lines[0], "pad: frame 1 port 0 motors small 1 large 200");
    EXPECT_EQ(g_lines[1], "pad: frame 2 port 0 motors small 0 large 0");
}

TEST_F(PadLibraryTest, ActuatorRecordKeepsTheNewestBlocks) {
    unsigned char block[6] = {};
    for (std::size_t i = 0; i < kPadActuatorLogCapacity + 10; ++i) {
        block[1] = static_cast<unsigned char>(i);
        scePadSetActDirect(0, 0, block);
    }
    EXPECT_EQ(PadActuatorLogTotal(), kPadActuatorLogCapacity + 10);
    EXPECT_EQ(PadActuatorLogSize(), kPadActuatorLogCapacity);
    // Index 0 is the oldest block still kept. With 10 more blocks than fit, numbers 0 to 9 have
    // dropped out, so it holds 10. The total counts the dropped ones as well.
    EXPECT_EQ(PadActuatorLogAt(0).bytes[1], 10);
    PadActuatorLogClear();
    EXPECT_EQ(PadActuatorLogSize(), 0u);
}

TEST_F(PadLibraryTest, RequestStatesCanBeScripted) {
    PadStandInQueueRequestState(0, scePadReqStateBusy);
    PadStandInQueueRequestState(0, scePadReqStateFaild);
    EXPECT_EQ(scePadGetReqState(0, 0), scePadReqStateBusy);
    EXPECT_EQ(scePadGetReqState(0, 0), scePadReqStateFaild);
    // Queued states come out in the order they went in; once they are used up, the answer is
    // complete again.
    EXPECT_EQ(scePadGetReqState(0, 0), scePadReqStateComplete);
}

TEST(PadScriptLoad, FromAFile) {
    PadStandInReset();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string good = (dir / "pad_script_load_good.txt").string();
    const std::string bad = (dir / "pad_script_load_bad.txt").string();
    std::string error;
    ASSERT_TRUE(PadScriptWriter().State(0, 1, "triangle").Save(good, &error)) << error;
    // The writer does not check button names, so a faulty script can be saved here and refused at
    // load.
    ASSERT_TRUE(PadScriptWriter().State(0, 0, "-").State(1, 0, "banana").Save(bad, &error)) << error;

    EXPECT_TRUE(PadScriptLoad(good.c_str(), &error)) << error;
    // A change at frame 0 applies on loading, with no frame step and no library read.
    EXPECT_EQ(PadDeviceAt(1)->input.buttons, ePadBitTriangle);

    EXPECT_FALSE(PadScriptLoad(bad.c_str(), &error));
    // A load error puts the file's path before the parser's own message.
    EXPECT_EQ(error, "pad script " + bad + " line 2: unknown button \"banana\"");
    EXPECT_FALSE(PadScriptLoad((dir / "no_such_pad_script.txt").string().c_str(), &error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
    EXPECT_FALSE(PadScriptLoad(dir.string().c_str(), &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos);
    EXPECT_EQ(PadDeviceAt(1)->input.buttons, ePadBitTriangle);  // the loaded script stays

    std::remove(good.c_str());
    std::remove(bad.c_str());
    PadStandInReset();
}

}  // namespace
