/*
 * Checks how a script image is read, placed, bound and refused. A test writes the image as text,
 * InstallImage assembles it and makes it current, and the lookup functions are then asked by
 * index, name or id. Those lookups read the one current image, so a test must install before it
 * asks; a later image replaces the earlier, and a refusal leaves none behind. The refusal cases
 * assemble a good image once, alter a copy of its bytes through the offsets in ImageLayout, and
 * expect both the logged reason and an empty native table.
 */
#include "script/natives/entities/script_scene_natives.h"
#include "script/image/script_image.h"

#include "script/natives/core/script_core_natives.h"
#include "script/natives/core/script_natives.h"
#include "script/natives/services/game_mode_native_services.h"
#include "script/vm/script_vm.h"
#include "script/script_fixture.h"
#include "support/framework_fixture.h"

#include <cstring>
#include <vector>

namespace {

using scriptasm::GetU32;
using scriptasm::PutU16;
using scriptasm::PutU32;

// Adds nothing to ScriptTest; it only gives these tests a suite name of their own.
class ScriptImageTest : public ScriptTest {};

// Natives in name order with indices 2, 0, 1; messages 1, 0, -1.
const char* const kImage = R"(image tag=0x54415649
native Abs index=2
native BitAnd index=0
native NoSuchNative index=1 args=1 results=1
function Helper index=1 args=2 results=1
function Other index=0 args=0
message PerformanceFinished index=1 id=0x11,0x22 args=1
message Tick index=0 id=0x33,0x44
message - index=-1 id=0x55,0x66
named VehicleEnterExitGroup index=1
named AddTaskGroup index=0
type 5 god_clump
)";

// The text lists its records out of index order, so asking by index shows that each one was moved
// to its place: Abs comes first in the text and is found at 2, BitAnd comes second and is found at
// 0.
TEST_F(ScriptImageTest, TablesAreSortedPlacedAndBoundByName) {
    ASSERT_TRUE(InstallImage(kImage));
    ASSERT_EQ(ScriptNativeCount(), 3);
    EXPECT_STREQ(GetScriptNative(0)->name, "BitAnd");
    EXPECT_EQ(GetScriptNative(0)->handler, &NativeBitAnd);
    EXPECT_STREQ(GetScriptNative(1)->name, "NoSuchNative");
    EXPECT_EQ(GetScriptNative(1)->handler, nullptr) << "a name the program lacks stays unbound";
    EXPECT_STREQ(GetScriptNative(2)->name, "Abs");
    EXPECT_EQ(GetScriptNative(2)->handler, &NativeAbs);
    // Three natives fill 0 to 2, so 3 is the first index past the table and must give null.
    EXPECT_EQ(GetScriptNative(3), nullptr);
    EXPECT_STREQ(GetScriptFunction(0)->name, "Other");
    EXPECT_EQ(GetScriptFunction(1)->resultCount, 1);

    ASSERT_EQ(ScriptMessageCount(), 3);
    EXPECT_STREQ(GetScriptMessageDef(0)->name, "Tick");
    EXPECT_STREQ(GetScriptMessageDef(1)->name, "PerformanceFinished");
    EXPECT_EQ(GetScriptMessageDef(2)->index, -1) << "a record without a place ends where the swaps left it";
    EXPECT_EQ(GetScriptMessageDef(2)->name, nullptr);
    EXPECT_STREQ(GetScriptNamedRecord(0)->name, "AddTaskGroup");
    EXPECT_EQ(GetScriptNamedRecord(1)->index, 1);

    // The lookup must return the very record that sits at index 1, so a search by name still has
    // to work after the records were moved.
    EXPECT_EQ(FindScriptMessageDef("performancefinished"), GetScriptMessageDef(1)) << "names match ignoring case";
    EXPECT_EQ(FindScriptMessageDef("Missing"), nullptr);
    EXPECT_EQ(FindScriptMessageIndexById(0x11, 0x22), 1);
    EXPECT_EQ(FindScriptMessageIndexById(0x55, 0x66), -1) << "an unnamed record is never found";
    EXPECT_EQ(FindScriptNamedRecord("addtaskgroup")->index, 0);
    // Clearing the top four bits of 0x10000005 leaves 5, the id the image gives to god_clump.
    ASSERT_NE(FindScriptTypeRecord(0x10000005), nullptr) << "bits 28-31 of a type id are ignored";
    EXPECT_STREQ(FindScriptTypeRecord(0x5)->typeName, "god_clump");
}

// The compiled code pushes the image's cells; a call that took the
// program's count instead would leave the stack off by the difference.
TEST_F(ScriptImageTest, ANativeWhoseCellsDisagreeTakesTheImagesCellsAndLeavesZeros) {
    // Captured before the image goes in, because a mismatch is reported at installation and not at
    // the call.
    LogCapture log;
    // BitAnd's positions name a cell outside one argument: unchecked, as the placeholder reads none.
    ASSERT_TRUE(InstallImage("image\nnative BitAnd index=0 args=3 results=1 at=0,1\nnative Sqrt index=1 results=2\n"
                             "native BitNot index=2 args=0 results=0 at=4\n"));
    // One differing count is enough: BitAnd declares 3 arguments against 2 but the same single
    // result, and still loses its own handler to NativeNotBuilt.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetScriptNative(i)->handler, &NativeNotBuilt) << GetScriptNative(i)->name;
    EXPECT_TRUE(log.Contains("native BitAnd declares 3 argument and 1 result cells, the program's takes 2 and 1"));
    EXPECT_TRUE(log.Contains("native Sqrt declares 1 argument and 2 result cells"));

    // 77 lies under the arguments as a marker that no call may take. Call 0 takes 3 cells and
    // leaves 1, so 77 5 6 7 becomes 77 0; taking the program's 2 would leave the 5 behind. Call 1
    // takes 1 and leaves two zeros, call 2 takes and leaves nothing.
    const struct {
        const char* code;
        std::vector<ScriptCell> stack;
    } calls[] = {
        {"push 77 5 6 7\ncall 0\nstop", {77, 0}},
        {"push 77 9.0\ncall 1\nstop", {77, 0, 0}},
        {"push 77\ncall 2\nstop", {77}},
    };
    for (const auto& c : calls) {
        TestScriptObject object(c.code);
        RunScript(&object);
        EXPECT_EQ(std::vector<ScriptCell>(object.stack, object.stack + object.Depth()), c.stack) << c.code;
    }
}

TEST_F(ScriptImageTest, NativesBindToTheirHandlers) {
    // Every native of the table has its handler now; the game-mode ones were the last.
    ASSERT_TRUE(InstallImage("image\nnative SetBombSiteInProximity index=0\nnative SetTurnMode index=1 args=5 results=0\n"));
    EXPECT_EQ(GetScriptNative(0)->handler, &NativeSetBombSiteInProximity);
    EXPECT_EQ(GetScriptNative(1)->handler, &NativeSetTurnMode) << "a native that reads none of its cells takes any count";
}

// An image without records is valid: lookups by index and by name answer null. A table that does
// count a record but has offset 0 is refused, as one of the cases further down shows.
TEST_F(ScriptImageTest, AnEmptyTableHasNoOffset) {
    ASSERT_TRUE(InstallImage("image\n"));
    EXPECT_EQ(ScriptNativeCount(), 0);
    EXPECT_EQ(GetScriptNative(0), nullptr);
    EXPECT_EQ(FindScriptMessageDef("Tick"), nullptr);
}

TEST_F(ScriptImageTest, ALaterImageReplacesTheEarlier) {
    ASSERT_TRUE(InstallImage(kImage));
    // Only the address is kept, for comparison; nothing is read through it once the second image
    // is in.
    const void* first = CurrentScriptImage();
    ASSERT_TRUE(InstallImage("image\nmessage Other index=0\n"));
    EXPECT_NE(CurrentScriptImage(), first);
    // Images are not merged: Tick was in the first one only, so its name is no longer found.
    EXPECT_EQ(FindScriptMessageDef("Tick"), nullptr);
    EXPECT_NE(FindScriptMessageDef("Other"), nullptr);
}

// One field of a good image broken per case.
TEST_F(ScriptImageTest, BadImagesAreRefusedAndLeaveNoImage) {
    const scriptasm::Output good = Assembled(kImage);
    const scriptasm::ImageLayout& l = good.imageLayout;
    // Offsets of the records that the cases alter. A native record takes 32 bytes, with its name
    // offset at +0, its index at +4, its argument cells at +12 and the offset of its argument
    // positions at +28. Name and position offsets count from the start of the native table, not of
    // the image.
    std::uint32_t native = l.nativeTable;          // record 0: Abs
    std::uint32_t native1 = l.nativeTable + 32;    // record 1: BitAnd
    std::uint32_t message = l.messageTable;        // record 0: PerformanceFinished
    using Bytes = std::vector<std::uint8_t>;
    // Pairs a fragment of the expected log with the change that must cause it. A count can fail on
    // size alone: 300 message records of 20 bytes need 6000 bytes, far more than this small image
    // holds.
    struct Case {
        const char* logged;
        // The offsets come in as parameters because the lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*breakIt)(Bytes&, const scriptasm::ImageLayout&, std::uint32_t, std::uint32_t, std::uint32_t);
    } cases[] = {
        {"less than its 44-byte header", [](Bytes& b, auto&, auto, auto, auto) { b.resize(40); }},
        {"the native table counts -1 records", [](Bytes& b, auto&, auto, auto, auto) { PutU32(b, 4, 0xFFFFFFFF); }},
        {"the message table of 300 records", [](Bytes& b, auto&, auto, auto, auto) { PutU32(b, 12, 300); }},
        {"the type table of 1 records has no offset", [](Bytes& b, auto&, auto, auto, auto) { PutU32(b, 40, 0); }},
        {"runs past the image", [](Bytes& b, auto&, auto, auto, auto) { PutU32(b, 24, static_cast<std::uint32_t>(b.size())); }},
        {"native record 0 names a text outside the image",
         [](Bytes& b, auto&, auto n, auto, auto) { PutU32(b, n, 0x100000); }},
        {"names a text outside the image",  // a name running off the end without its NUL
         [](Bytes& b, auto& lay, auto n, auto, auto) {
             // The last byte becomes a letter and the name is made to start there, so the text
             // meets the end of the image before any NUL.
             b.back() = 'x';
             PutU32(b, n, static_cast<std::uint32_t>(b.size() - 1 - lay.nativeTable));
         }},
        {"argument positions outside the image",
         [](Bytes& b, auto&, auto, auto n1, auto) { PutU32(b, n1 + 28, 0x7FFFFFF0); }},
        {"native BitAnd puts argument 1 at cell 2 of 2",
         [](Bytes& b, auto& lay, auto, auto n1, auto) { b[lay.nativeTable + GetU32(b, n1 + 28) + 1] = 2; }},
        {"native BitAnd puts argument 0 at cell -1 of 2",
         [](Bytes& b, auto& lay, auto, auto n1, auto) { b[lay.nativeTable + GetU32(b, n1 + 28)] = 0xFF; }},
        {"native BitAnd has no argument positions", [](Bytes& b, auto&, auto, auto n1, auto) { PutU32(b, n1 + 28, 0); }},
        {"native index 2 appears twice", [](Bytes& b, auto&, auto, auto n1, auto) { PutU32(b, n1 + 4, 2); }},
        {"native record 1 has index 3, outside 0..2", [](Bytes& b, auto&, auto, auto n1, auto) { PutU32(b, n1 + 4, 3); }},
        {"native record 0 takes 256 cells", [](Bytes& b, auto&, auto n, auto, auto) { PutU32(b, n + 12, 256); }},
        {"function record 0 returns 5 cells (at most 4)",
         [](Bytes& b, auto& lay, auto, auto, auto) { PutU32(b, lay.functionTable + 16, 5); }},
        {"function index 1 appears twice", [](Bytes& b, auto& lay, auto, auto, auto) { PutU32(b, lay.functionTable + 24, 1); }},
        {"message record 0 has index 3, outside 0..2", [](Bytes& b, auto&, auto, auto, auto m) { PutU32(b, m + 4, 3); }},
        {"message index 0 appears twice", [](Bytes& b, auto&, auto, auto, auto m) { PutU32(b, m + 4, 0); }},
        {"message record 0 carries 11 cells (at most 10)", [](Bytes& b, auto&, auto, auto, auto m) { PutU16(b, m + 16, 11); }},
        {"named-record index 1 appears twice",
         [](Bytes& b, auto& lay, auto, auto, auto) { PutU32(b, lay.namedTable + 20, 1); }},
        {"type record 0 has an unterminated name",
         [](Bytes& b, auto& lay, auto, auto, auto) { std::memset(&b[lay.typeTable + 4], 'a', 64); }},
    };
    for (const Case& c : cases) {
        // A good image goes in first, so that the null image afterwards shows that a refusal also
        // drops what was current.
        ASSERT_TRUE(InstallImage(kImage));
        // A fresh copy, so that the damage of one case does not carry over into the next.
        Bytes bytes = good.bytes;
        c.breakIt(bytes, l, native, native1, message);
        LogCapture log;
        EXPECT_FALSE(InstallImage(bytes)) << c.logged;
        EXPECT_EQ(CurrentScriptImage(), nullptr) << c.logged;
        EXPECT_EQ(ScriptNativeCount(), 0) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged << "\n" << log.Text();
        EXPECT_TRUE(log.Contains("the image is refused")) << c.logged;
    }
    // A message table of more records than chains still needs indices below 1350.
    std::string many = "image\n";
    // M0 to M1349 take their own numbers as indices and M1350 takes -1, which leaves the last
    // record as the one to alter.
    for (int i = 0; i < 1351; ++i) many += "message M" + std::to_string(i) + " index=" + std::to_string(i == 1350 ? -1 : i) + "\n";
    scriptasm::Output big = Assembled(many);
    // Byte 4 of a message record is its index. With 1351 records, 1350 is still below the count,
    // so only the fixed limit can refuse it; hence the log gives 0..1349 and not 0..1350.
    PutU32(big.bytes, big.imageLayout.messageTable + 1350 * 20 + 4, 1350);
    LogCapture log;
    EXPECT_FALSE(InstallImage(big.bytes));
    EXPECT_TRUE(log.Contains("message record 1350 has index 1350, outside 0..1349")) << log.Text();
}

}  // namespace
