/*
 * Checks the script interpreter with small assembled programs: the stack each leaves, the fault
 * each raises, and how one run behaves inside another. Two large tables drive most of it, and each
 * program runs both as plain and as checked code, where some instruction sequences run as one, so
 * the two ways must agree. The nested tests replace a native's handler with RunInner, which runs
 * the object in g_inner while the outer script waits in its call. That pointer is shared state and
 * must be set before the outer run starts.
 */
#include "script/vm/script_vm.h"

#include "platform/rw/rp_random.h"
#include "script/image/script_image.h"
#include "script/vm/script_instructions.h"
#include "script/script_fixture.h"
#include "support/framework_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Cells carry no type, so the tables state how each expected value is encoded: I(1) and F(1.0f)
// are different cells.
ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }

// A native that runs another object in the middle of a run.
TestScriptObject* g_inner = nullptr;
// Counts the calls of RunInner, so a test can tell that the nested run really took place.
int g_innerRuns = 0;

// Clears the inner object on both sides of a test, so that no test starts with a pointer into the
// frame of an earlier one.
class ScriptVMTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        g_inner = nullptr;
        g_innerRuns = 0;
    }
    void TearDown() override {
        g_inner = nullptr;  // the inner object lived in the test's frame
        ScriptTest::TearDown();
    }
};

// Prints each cell as an integer and as a float, since the cell itself does not say which was
// meant.
std::string Cells(const std::vector<ScriptCell>& cells) {
    std::string s;
    for (ScriptCell c : cells) s += std::to_string(static_cast<std::int32_t>(c)) + "/" + std::to_string(CellToFloat(c)) + " ";
    return s;
}

// Copies the live cells, bottom first. What lies above the stack pointer is left out, so a program
// that wants it compared must raise the pointer with a negative pop.
std::vector<ScriptCell> Stack(const TestScriptObject& object) {
    return std::vector<ScriptCell>(object.stack, object.stack + object.Depth());
}

// The deeper cell is the left operand: 3 10 sub gives -7. Division by integer zero or by 0.0 gives
// 0, yet 1.0 / -0.0 gives minus infinity. Float to integer clamps, so 3e9 becomes INT32_MAX, and a
// NaN becomes 0. A conditional jump looks at the raw cell, so -0.0 counts as true there, while the
// float form of or takes it as false. The loop case adds 3 * i for i from 0 to 9, which leaves 10
// and 135.
TEST_F(ScriptVMTest, GeneralInstructionsLeaveExactStacks) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* code;
        // The whole expected stack, bottom cell first. In the cases ending in a negative pop it
        // includes leftovers: 1 + 8 stored to frame cell 0 leaves 9, and pop -2 then uncovers the
        // 9 that was stored and the constant 8.
        std::vector<ScriptCell> stack;
    } cases[] = {
        {"nop\nstop", {}},
        {"push 7 2.5\nadd if\nstop", {F(9.5f)}},
        {"push 2.5 7\nadd fi\nstop", {F(9.5f)}},
        {"push 0x7FFFFFFF 1\nadd\nstop", {I(INT32_MIN)}},
        {"push 3 10\nsub\nstop", {I(-7)}},
        {"push 2.0 3\nmul fi\nstop", {F(6.0f)}},
        {"push 7 2\ndiv\nstop", {I(3)}},
        {"push -7 2\ndiv\nstop", {I(-3)}},
        {"push 7 0\ndiv\nstop", {I(0)}},
        {"push 7.0 0.0\ndiv ff\nstop", {I(0)}},
        {"push 7.0 0\ndiv fi\nstop", {I(0)}},
        {"push 1.0 -0.0\ndiv ff\nstop", {F(-inf)}},
        {"push 0x80000000 -1\ndiv\nstop", {I(INT32_MIN)}},
        {"push 9 -1\ndiv\nstop", {I(-9)}},
        {"push 1 2 reserve 5\nstop", {I(1), I(2), 0, 0, 0}},
        {"push 10 20 30\nloadframe 2 1\nstop", {I(10), I(20), I(30), I(20), I(30)}},
        {"push 1 2 3 4\nstoreframe 1 0\nstop", {I(4), I(2), I(3)}},
        {"push 0.0 1\nand fi\nstop", {I(0)}},
        {"push 0.5 1\nand fi\nstop", {I(1)}},
        {"push -0.0 0\nor fi\nstop", {I(0)}},
        {"push 0 3\nor\nstop", {I(1)}},
        {"push 1 1.5\nless 7\nstop", {I(1)}},
        {"push 2.0 1\ngreater 6\nstop", {I(1)}},
        {"push 1 1.0\nequal\nstop", {I(0)}},
        {"push 1 1.0\nlessequal if\nstop", {I(1)}},
        {"push -1 1\ngreaterequal 4\nstop", {I(0)}},
        {"push 5 5\nnotequal\nstop", {I(0)}},
        {"push 5\nconvert itof\nstop", {F(5.0f)}},
        {"push -2.7\nconvert ftoi\nstop", {I(-2)}},
        {"push 3e9\nconvert ftoi\nstop", {I(INT32_MAX)}},
        {"push -3e9\nconvert ftoi\nstop", {I(INT32_MIN)}},
        {"push 0x7FC00000\nconvert ftoi\nstop", {I(0)}},
        {"push 2.5\nconvert 3\nstop", {F(2.5f)}},
        {"push 0\njumpiffalse over\npush 1\nover: push 2\nstop", {I(2)}},
        {"push -0.0\njumpiffalse over\npush 1\nover: push 2\nstop", {I(1), I(2)}},
        {"jump over\npush 1\nover: stop", {}},
        {"push 5\nswitch 4:four 9:nine default:other\nfour: push 4\nstop\nnine: push 9\nstop\nother: push 0\nstop", {I(0)}},
        {"push 9\nswitch 4:four 9:nine default:other\nfour: push 4\nstop\nnine: push 9\nstop\nother: push 0\nstop", {I(9)}},
        {"push 4\nswitch default:here\nstop\nhere: push 1\nstop", {I(1)}},
        {"push 1 2 3\npop 2\nstop", {I(1)}},
        {"push 1\npop -1\nstop", {I(1), 0}},
        {"skip 99\npush 1\nstop", {I(1)}},
        {"pushrandom 3 3\nstop", {I(3)}},
        {"pushrandom 5 4\nstop", {I(5)}},
        {"push 42\nstorestatic 1 2\nloadstatic 2 1\nstop", {0, I(42)}},
        {"push 7\nfindclass\nstop", {0}},
        // Instructions the loop takes together keep their own effects.
        {"push 5\npush 3\nsub\nstop", {I(2)}},
        {"push 5\npush 3\nless\nstop", {I(0)}},
        {"push 5\npush 7\nless\njumpiffalse over\npush 1\nover: stop", {I(1)}},
        {"push 9\npush 7\nless\njumpiffalse over\npush 1\nover: stop", {}},
        {"push 9 7\ngreaterequal\njumpiffalse over\npush 1\nover: stop", {I(1)}},
        {"push 2\npush 3\nadd\nstoreframe 1 0\nloadframe 1 0\nstop", {I(5)}},
        {"push 4\npush 6\npush 2\nmul\nstoreframe 1 0\nstop", {I(12)}},
        {"push 1 2\nloadframe 1 0\nloadframe 1 1\npush 3\nstop", {I(1), I(2), I(1), I(2), I(3)}},
        {"push 1.5\npush 1\nadd fi\nstop", {F(2.5f)}},
        // Sequences checked code runs as one.
        {"push 0 0\nloop: loadframe 1 0\npush 10\nless\njumpiffalse done\nloadframe 1 1\nloadframe 1 0\npush 3\n"
         "mul\nadd\nstoreframe 1 1\nloadframe 1 0\npush 1\nadd\nstoreframe 1 0\njump loop\ndone: stop",
         {I(10), I(135)}},
        {"push 4\nloadframe 1 0\npush 9\nsub\nstop", {I(4), I(-5)}},
        {"push 4\nloadframe 1 0\npush -3\nmul\nstoreframe 1 0\nstop", {I(-12)}},
        {"push 4 6\nloadframe 1 1\npush 2\nsub\nstoreframe 1 0\nstop", {I(4), I(6)}},
        {"push 0\npush 4 6\nsub\nstoreframe 1 0\npush 5 7\nmul\nstoreframe 1 0\nstop", {I(35)}},
        {"push 5\nloadframe 1 0\npush 5\ngreater\njumpiffalse no\npush 1\nno: stop", {I(5)}},
        {"push 5\nloadframe 1 0\npush 5\nlessequal\njumpiffalse no\npush 1\nno: stop", {I(5), I(1)}},
        {"push 5\nloadframe 1 0\npush 6\ngreaterequal\njumpiffalse no\npush 1\nno: stop", {I(5)}},
        {"push 5\nloadframe 1 0\npush 5\nequal\njumpiffalse no\npush 1\nno: stop", {I(5), I(1)}},
        {"push 5\nloadframe 1 0\npush 5\nnotequal\njumpiffalse no\npush 1\nno: stop", {I(5)}},
        {"push -1\nloadframe 1 0\npush 1\nless\njumpiffalse no\npush 1\nno: stop", {I(-1), I(1)}},
        // A jump into the middle of a sequence runs from there.
        {"push 0 2\njump mid\nloadframe 1 1\nmid: push 7\nadd\nstoreframe 1 0\nstop", {I(9)}},
        // The cells above the top keep what the instructions one by one
        // leave there.
        {"push 1\npush 0 reserve 3\npop 3\nloadframe 1 0\npush 8\nadd\npop -1\nstop", {I(1), I(9), I(8)}},
        {"push 1\nloadframe 1 0\npush 8\nadd\nstoreframe 1 0\npop -2\nstop", {I(9), I(9), I(8)}},
        {"push 1\nloadframe 1 0\npush 8\nless\njumpiffalse no\nno: pop -2\nstop", {I(1), I(1), I(8)}},
        {"push 1 1\npush 8\ngreater\njumpiffalse no\nno: pop -2\nstop", {I(1), I(0), I(8)}},
        {"push 1 1 8\nlessequal\njumpiffalse no\nno: pop -2\nstop", {I(1), I(1), I(8)}},
    };
    // The same table serves both modes, so a sequence run as one must leave just what its single
    // instructions leave, stale cells above the top included. A new case is thereby tested both
    // ways.
    for (bool checked : {false, true}) {
        for (const auto& c : cases) {
            TestScriptObject object(c.code, checked);
            RunScript(&object);
            EXPECT_EQ(ScriptVM::LastFault(), eScriptFaultNone) << c.code << (checked ? "\n(checked code)" : "");
            // Compares raw cells, so a float result must match to the bit, and a right number of
            // the wrong type fails.
            EXPECT_EQ(Stack(object), c.stack)
                << c.code << (checked ? "\n(checked code)" : "") << "\n got " << Cells(Stack(object));
        }
    }
}

// Both bounds belong to the range, so -3 to 4 allows eight values. A high bound below the low one
// is no error and gives the low bound, however far below it lies.
TEST_F(ScriptVMTest, RandomRangesStayInsideTheirBounds) {
    RpRandomSeed(7);
    for (int i = 0; i < 200; ++i) {
        std::int32_t r = ScriptRandRange(-3, 4);
        ASSERT_GE(r, -3);
        ASSERT_LE(r, 4);
    }
    EXPECT_EQ(ScriptRandRange(3, 3), 3);
    EXPECT_EQ(ScriptRandRange(3, 2), 3) << "an empty range gives its low bound";
    EXPECT_EQ(ScriptRandRange(3, -100), 3);
}

// The stack holds 16 cells: reserving 16 fits and 17 overflows. Frame operands are held to that
// size and not to the current depth, so loadframe 16 0 works on an empty stack while loadframe 1
// 16 faults. The operand is checked before the depth: storeframe 2 15 with one cell pushed reports
// the operand, not an underflow. Running off the end of the code is an instruction-pointer fault,
// and a loop that never stops ends at the instruction cap.
TEST_F(ScriptVMTest, FaultsStopTheRunAndKeepTheObjectAsItWas) {
    const struct {
        const char* code;
        // The first fault the program meets. For sequences it must be the one the single
        // instructions would raise, so the order of checks matters: with 15 cells in use,
        // loadframe still fits and the push after it overflows.
        ScriptFault fault;
    } cases[] = {
        {"op 30 0 0", eScriptFaultOpcode},
        {"op 49 0 0", eScriptFaultOpcode},
        {"op -1 0 0", eScriptFaultOpcode},
        {"op 29 0 0", eScriptFaultOperand},  // a state instruction outside a state machine
        {"op 37 2 0", eScriptFaultOperand},  // a task's return outside a task
        {"call 0", eScriptFaultOperand},
        {"return 0", eScriptFaultOperand},
        {"loadframe 1 16", eScriptFaultOperand},
        {"loadframe 1 -1", eScriptFaultOperand},
        {"push 1\nstoreframe 2 15", eScriptFaultOperand},
        {"push 1\nstorestatic 1 4", eScriptFaultOperand},
        {"loadstatic 2 3", eScriptFaultOperand},
        {"push 1 2\nadd 4", eScriptFaultOperand},
        {"push 1 2\nless 10", eScriptFaultOperand},
        {"op 19 0 0", eScriptFaultOperand},
        {"op 5 -1 0", eScriptFaultOperand},
        {"jump 100", eScriptFaultInstructionPointer},
        {"jump -1", eScriptFaultInstructionPointer},
        {"push 1", eScriptFaultInstructionPointer},
        {"push 0\nswitch 1:far default:far\nfar:", eScriptFaultInstructionPointer},
        {"push 1\nop 19 3 0", eScriptFaultInstructionPointer},
        {"op 5 2 2\nword 1", eScriptFaultInstructionPointer},
        {"op 48 0 0", eScriptFaultInstructionPointer},
        {"push 0 reserve 17\nstop", eScriptFaultStackOverflow},
        {"again: push 1\njump again", eScriptFaultStackOverflow},
        {"pop -17", eScriptFaultStackOverflow},
        {"loadframe 16 0\nloadframe 1 0", eScriptFaultStackOverflow},
        {"add", eScriptFaultStackUnderflow},
        {"pop 1", eScriptFaultStackUnderflow},
        {"jumpiffalse 1", eScriptFaultStackUnderflow},
        {"convert ftoi", eScriptFaultStackUnderflow},
        {"again: jump again", eScriptFaultInstructionCap},
        {"again: nop\njump again", eScriptFaultInstructionCap},
        // The second of two instructions the loop takes together faults as
        // it would alone.
        {"push 1\nadd", eScriptFaultStackUnderflow},
        {"push 1\npush 2\nop 1 4 0", eScriptFaultOperand},
        {"push 1\npush 2\nadd\nstoreframe 1 16", eScriptFaultOperand},
        {"push 1\npush 2\nless\njumpiffalse 100", eScriptFaultInstructionPointer},
        {"loadframe 1 0\nloadframe 1 16", eScriptFaultOperand},
        {"push 0 reserve 15\npush 1\npush 2", eScriptFaultStackOverflow},
        {"again: push 1\npush 1\npush 2\nless\njumpiffalse again\njump again", eScriptFaultStackOverflow},
        // Each instruction of a sequence checked code runs as one faults as
        // it would alone.
        {"loadframe 1 16\npush 1\nless\njumpiffalse end\nend: stop", eScriptFaultOperand},
        {"push 0 reserve 15\nloadframe 1 0\npush 1\nless\njumpiffalse end\nend: stop", eScriptFaultStackOverflow},
        {"push 0 reserve 16\nloadframe 1 0\npush 1\nadd\nstop", eScriptFaultStackOverflow},
        {"push 0 reserve 15\nloadframe 1 0\npush 1\nadd\nstoreframe 1 0\nstop", eScriptFaultStackOverflow},
        {"loadframe 1 0\npush 1\nadd\nstoreframe 1 16\nstop", eScriptFaultOperand},
        {"loadframe 1 0\npush 1\nmul\nstoreframe 1 -1\nstop", eScriptFaultOperand},
        {"loadframe 1 -1\npush 1\nsub\nstop", eScriptFaultOperand},
        {"loadframe 1 0\npush 1\nless\njumpiffalse 100", eScriptFaultInstructionPointer},
        {"loadframe 1 0\npush 1\nequal\njumpiffalse -5", eScriptFaultInstructionPointer},
        {"push 1\nsub\nstoreframe 1 0", eScriptFaultStackUnderflow},
        {"push 1 2\nmul\nstoreframe 1 16", eScriptFaultOperand},
        {"storeframe 1 0", eScriptFaultStackUnderflow},
        {"push 0 reserve 16\nloadframe 1 0", eScriptFaultStackOverflow},
        {"push 0 reserve 16\npush 1", eScriptFaultStackOverflow},
        {"loadframe 1 0\npush 1", eScriptFaultInstructionPointer},
        {"loadframe 1 0", eScriptFaultInstructionPointer},
        {"push 5\nagain: loadframe 1 0\npush 1\nless\njumpiffalse again\nstop", eScriptFaultInstructionCap},
        {"push 1\nagain: push 0\njumpiffalse again", eScriptFaultInstructionCap},
    };
    for (bool checked : {false, true}) {
        for (const auto& c : cases) {
            TestScriptObject object(c.code, checked);
            // Taken before the run, as the start position is what a fault must bring back.
            const std::uint32_t* ip = object.GetIP();
            // Must exist before the run to catch the fault report, and is made anew for each case
            // so that an earlier report cannot satisfy the check.
            LogCapture log;
            RunScript(&object);
            const char* mode = checked ? "\n(checked code)" : "";
            EXPECT_EQ(ScriptVM::LastFault(), c.fault) << c.code << mode;
            // A faulting run does not write back its registers. Even programs that pushed cells
            // before the fault, such as push 1 2 and add 4, end with the old position and depth 0.
            EXPECT_EQ(object.GetIP(), ip) << c.code << mode;
            EXPECT_EQ(object.Depth(), 0) << c.code << mode;
            EXPECT_TRUE(log.Contains("script: run of object")) << c.code << mode;
            ScriptVMStart();  // forget the fault
        }
    }
}

// The push takes two words, its opcode and its constant, so the stop is word 2. The position is
// not moved past it, which is why a second run ends at once and never reaches push 2.
TEST_F(ScriptVMTest, AStopStaysOnItsInstruction) {
    TestScriptObject object("push 1\nstop\npush 2\nstop");
    RunScript(&object);
    EXPECT_EQ(object.GetIP(), object.GetCodeSpan().words + 2);
    EXPECT_EQ(object.Depth(), 1);
    RunScript(&object);  // starts on the stop: runs exactly that
    EXPECT_EQ(object.GetIP(), object.GetCodeSpan().words + 2);
    EXPECT_EQ(object.Depth(), 1);
}

// Runs g_inner to its end within the outer script's call, then hands 99 to the outer run. The
// result is returned even when the inner run faulted, as nothing here looks at its outcome.
void RunInner(ObjectHandle, const ScriptNativeRecord* record) {
    ++g_innerRuns;
    RunScript(g_inner);
    NativeCall(record).ReturnInt(99);
}

// The outer script pushes 1, receives 99 from the native and adds them to 100, which works only if
// its stack and position survived the inner run. The inner script returns from function 0, which
// has two results, so its top two cells, 6 and 7, go to the return buffer while its own stack
// keeps all three.
TEST_F(ScriptVMTest, NestedRunsKeepTheOuterRegisters) {
    ASSERT_TRUE(InstallImage("image\nnative PrintInt index=0 args=0 results=1\nfunction F index=0 results=2\n"));
    // The lookup gives a const record, hence the cast. The image must be installed first, since
    // the record being changed comes from it.
    const_cast<ScriptNativeRecord*>(GetScriptNative(0))->handler = RunInner;
    TestScriptObject inner("push 5 6 7\nreturn 0");
    TestScriptObject outer("push 1\ncall 0\nadd\nstop");
    g_inner = &inner;
    g_innerRuns = 0;
    RunScript(&outer);
    EXPECT_EQ(g_innerRuns, 1);
    EXPECT_EQ(Stack(outer), (std::vector<ScriptCell>{I(100)})) << "the outer run went on with its own stack";
    EXPECT_EQ(Stack(inner), (std::vector<ScriptCell>{I(5), I(6), I(7)}));
    EXPECT_EQ(ScriptVM::returnBuffer[0], I(6)) << "a function's results, bottom cell first";
    EXPECT_EQ(ScriptVM::returnBuffer[1], I(7));
    // Nothing may still count as running once the outermost run has returned.
    EXPECT_EQ(ScriptVM::running, nullptr);
}

// The inner add finds an empty stack and faults. RunInner still returns 99 and the outer script
// goes on to its stop, so exactly one fault is counted and the outer stack holds the result.
TEST_F(ScriptVMTest, AnInnerFaultEndsOnlyTheInnerRun) {
    ASSERT_TRUE(InstallImage("image\nnative PrintInt index=0 args=0 results=1\n"));
    const_cast<ScriptNativeRecord*>(GetScriptNative(0))->handler = RunInner;
    TestScriptObject inner("add");
    TestScriptObject outer("call 0\nstop");
    g_inner = &inner;
    LogCapture log;
    RunScript(&outer);
    EXPECT_EQ(ScriptVM::FaultCount(), 1);
    EXPECT_EQ(Stack(outer), (std::vector<ScriptCell>{I(99)}));
}

}  // namespace
