/*
 * Checks the table of script natives, then runs natives the way a script would. The table test
 * looks names up directly. The others install a small text image that gives natives their call
 * indices, run a scrap of script code against it and look at the stack or the fault left behind.
 * The image has to be installed before the script runs, because a call names its native by image
 * index alone. Arguments that stay on the stack fail a test just as a wrong result does.
 */
#include "script/natives/core/script_natives.h"

#include "script/natives/core/script_core_natives.h"
#include "script/image/script_image.h"
#include "script/natives/services/game_mode_native_services.h"
#include "script/vm/script_vm.h"
#include "script/script_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <strings.h>

namespace {

ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }

class ScriptNativesTest : public ScriptTest {};

TEST(ScriptNativeTable, HoldsEveryNameOnceWithItsCells) {
    std::set<std::string> names;
    int count = 0;
    for (const ScriptNativeEntry* e = kScriptNatives; e->name; ++e, ++count) {
        // Lower-casing first makes two names that differ only in case collide, as they would in
        // the lookup, which ignores case.
        std::string lower = e->name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(names.insert(lower).second) << e->name << " twice";
        for (const char* sig : {e->arguments, e->results}) {
            // strspn counts the leading characters found in the allowed set, so it equals the full
            // length only when no other character occurs. An empty signature passes with 0 on both
            // sides.
            EXPECT_EQ(std::strspn(sig, "ibfsgoetmp*"), std::strlen(sig)) << e->name;
        }
    }
    EXPECT_EQ(count, kScriptNativeCount);
    EXPECT_EQ(FindNative("bitand"), &NativeBitAnd) << "names compare without regard to case";
    EXPECT_EQ(FindNative("NoSuchNative"), nullptr);
    EXPECT_EQ(FindNative("SetBombSiteInProximity"), &NativeSetBombSiteInProximity);
    const ScriptNativeEntry* entry = FindNativeEntry("SetBombSiteInProximity");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(NativeIsBuilt(*entry)) << "the game-mode natives are built";
    EXPECT_EQ(NativeSignatureCells(entry->arguments), 2) << "an int and a bool";
    EXPECT_EQ(NativeSignatureCells(FindNativeEntry("GetGameType")->results), 1);
    EXPECT_EQ(NativeSignatureCells(FindNativeEntry("PG_TargetNamedObjectByScript")->arguments), 2) << "a GodID takes two cells";
    EXPECT_EQ(NativeSignatureCells(FindNativeEntry("FindAStarPathToAIObj")->arguments), 9);
    // This signature has no fixed cell count, which is reported as -1. The placeholder test below
    // states the count in the image instead, with args=3.
    EXPECT_EQ(NativeSignatureCells(FindNativeEntry("SetTurnMode")->arguments), -1);
    EXPECT_TRUE(NativeIsBuilt(*FindNativeEntry("TimeToTicks")));
}

// Each core native called through the VM: arguments pushed in order.
TEST_F(ScriptNativesTest, CoreNativesGiveTheirResults) {
    // A native's place in this array is both its index in the image and the number its call uses.
    // The literal 15 in the two loops must follow the array's length.
    const char* natives[] = {"AssertValue", "PrintInt", "PrintFloat", "BitAnd", "BitOr", "BitNot", "BitLShift",
                             "BitRShift", "Modulo", "Fabs", "Abs", "Sqrt", "DotProductVectors",
                             "CrossProductVectorComponent", "TimeToTicks"};
    std::string image = "image\n";
    for (int i = 0; i < 15; ++i) image += std::string("native ") + natives[i] + " index=" + std::to_string(i) + "\n";
    ASSERT_TRUE(InstallImage(image));
    auto index = [&](const char* name) {
        for (int i = 0; i < 15; ++i) if (std::strcmp(natives[i], name) == 0) return i;
        return -1;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Edge cases pinned here: shift counts wrap at 32, so 33 shifts by 1 and -1 shifts by 31; a
    // right shift keeps the sign; Modulo takes the dividend's sign and gives 0 for a zero divisor;
    // Abs leaves INT32_MIN as it is, having no positive counterpart; Sqrt works on the magnitude,
    // so -4 gives 2. TimeToTicks drops the fraction (0.99 x 60 = 59.4 gives 59), turns negative
    // times and NaN into 0 and stops at INT32_MAX.
    const struct {
        const char* native;
        std::vector<ScriptCell> args;
        std::vector<ScriptCell> results;
    } cases[] = {
        {"AssertValue", {I(1)}, {}},
        {"PrintInt", {I(5)}, {}},
        {"PrintFloat", {F(5)}, {}},
        {"BitAnd", {I(12), I(10)}, {I(8)}},
        {"BitOr", {I(12), I(10)}, {I(14)}},
        {"BitNot", {I(0)}, {I(-1)}},
        {"BitLShift", {I(1), I(33)}, {I(2)}},
        {"BitLShift", {I(-1), I(4)}, {I(-16)}},
        {"BitLShift", {I(INT32_MIN), I(1)}, {I(0)}},
        {"BitRShift", {I(-8), I(1)}, {I(-4)}},
        {"BitRShift", {I(-8), I(-1)}, {I(-1)}},
        {"Modulo", {I(-7), I(3)}, {I(-1)}},
        {"Modulo", {I(7), I(0)}, {I(0)}},
        {"Modulo", {I(INT32_MIN), I(-1)}, {I(0)}},
        {"Fabs", {F(-2.5f)}, {F(2.5f)}},
        {"Abs", {I(-5)}, {I(5)}},
        {"Abs", {I(INT32_MIN)}, {I(INT32_MIN)}},
        {"Sqrt", {F(-4.0f)}, {F(2.0f)}},
        {"DotProductVectors", {F(1), F(2), F(3), F(4), F(5), F(6)}, {F(32)}},
        {"CrossProductVectorComponent", {F(1), F(0), F(0), F(0), F(1), F(0), I(2)}, {F(1)}},
        {"CrossProductVectorComponent", {F(0), F(1), F(0), F(0), F(0), F(1), I(0)}, {F(1)}},
        {"CrossProductVectorComponent", {F(1), F(2), F(3), F(4), F(5), F(6), I(3)}, {F(0)}},
        {"TimeToTicks", {F(0.99f)}, {I(59)}},
        {"TimeToTicks", {F(-0.5f)}, {I(0)}},
        {"TimeToTicks", {F(1e10f)}, {I(INT32_MAX)}},
        {"TimeToTicks", {F(nan)}, {I(0)}},
    };
    for (const auto& c : cases) {
        std::string code = "push";
        for (ScriptCell a : c.args) {
            code += ' ';
            // The cell is written as a plain integer, float arguments included, so even the NaN
            // case needs no literal of its own in the script.
            code += std::to_string(a);
        }
        code += "\ncall " + std::to_string(index(c.native)) + "\nstop";
        TestScriptObject object(c.args.empty() ? "call " + std::to_string(index(c.native)) + "\nstop" : code);
        RunScript(&object);
        std::vector<ScriptCell> stack(object.stack, object.stack + object.Depth());
        EXPECT_EQ(stack, c.results) << c.native << " " << (c.args.empty() ? 0 : static_cast<int>(c.args[0]));
    }
}

// The hook's lambda captures nothing, so it leaves the owner's handle here for the test to read.
ObjectHandle g_asserted = 0;

TEST_F(ScriptNativesTest, AFailedAssertionReachesTheHook) {
    ASSERT_TRUE(InstallImage("image\nnative AssertValue index=0\n"));
    SetScriptAssertHook([](ObjectHandle owner) { g_asserted = owner; });
    // The first call fails its assertion and the second passes; both must consume their argument
    // for the depth to end at 0.
    TestScriptObject object("push 0\ncall 0\npush 1\ncall 0\nstop");
    object.m_handle = 0x00050007;
    RunScript(&object);
    SetScriptAssertHook(nullptr);
    EXPECT_EQ(g_asserted, 0x00050007u);
    EXPECT_EQ(object.Depth(), 0);
}

TEST_F(ScriptNativesTest, ArgumentsAreReadFromTheirOwnCells) {
    // Modulo's a and b, and the cross product's six floats, lie reversed.
    ASSERT_TRUE(InstallImage("image\nnative Modulo index=0 at=1,0\n"
                             "native CrossProductVectorComponent index=1 at=6,5,4,3,2,1,0\n"));
    // With at=1,0 the first argument comes from cell 1 and the second from cell 0, giving -7 % 3 =
    // -1. Read in plain order it would be 3 % -7 = 3.
    TestScriptObject modulo("push 3 -7\ncall 0\nstop");
    RunScript(&modulo);
    ASSERT_EQ(modulo.Depth(), 1);
    EXPECT_EQ(modulo.IntAt(0), -1) << "Modulo(-7, 3)";
    // component, bz, by, bx, az, ay, ax: (1,0,0) x (0,1,0), z component
    TestScriptObject cross("push 2 0.0 1.0 0.0 0.0 0.0 1.0\ncall 1\nstop");
    RunScript(&cross);
    ASSERT_EQ(cross.Depth(), 1);
    EXPECT_EQ(cross.FloatAt(0), 1.0f);
}

TEST_F(ScriptNativesTest, PlaceholdersTakeTheirArgumentsAndLeaveZeros) {
    ASSERT_TRUE(InstallImage("image\nnative SetBombSiteInProximity index=0\nnative NamedEntityExists2 index=1 args=1 results=0\n"
                             "native SetTurnMode index=2 args=3 results=0\nnative GetGameType index=3\n"));
    // The 9 lies below the two arguments as a marker: call 0 takes just the int and the bool above
    // it, then call 3 pushes one zero, leaving 9 and 0.
    TestScriptObject object("push 9 0x1234 0x5678\ncall 0\ncall 3\nstop");
    RunScript(&object);
    EXPECT_EQ((std::vector<ScriptCell>(object.stack, object.stack + object.Depth())), (std::vector<ScriptCell>{9, 0}));
    TestScriptObject unbound("push 1 2\ncall 1\nstop");
    RunScript(&unbound);
    EXPECT_EQ(unbound.Depth(), 2) << "an unbound native leaves the stack untouched";
    // The table knows no count for SetTurnMode, so the image's args=3 decides that all three cells
    // are taken.
    TestScriptObject any("push 1 2 3\ncall 2\nstop");
    RunScript(&any);
    EXPECT_EQ(any.Depth(), 0);
}

TEST_F(ScriptNativesTest, ANativeWithoutRoomOnTheStackIsNotCalled) {
    // DotProductVectors needs six cells; the stack holds two.
    ASSERT_TRUE(InstallImage("image\nnative DotProductVectors index=0\n"));
    TestScriptObject object("push 1 2\ncall 0\nstop");
    RunScript(&object);
    EXPECT_EQ(ScriptVM::LastFault(), eScriptFaultStackUnderflow);
}

}  // namespace
