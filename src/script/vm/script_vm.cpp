#include "script/vm/script_vm.h"

#include "core/host_log.h"
#include "script/vm/script_code_check.h"
#include "script/vm/script_debug.h"
#include "script/image/script_image.h"
#include "script/vm/script_instructions.h"
#include "script/objects/script_objects.h"

#include <cstdio>

// The one VM's registers, as the console's: one run at a time, saved across interrupting runs.
const std::uint32_t* ScriptVM::ip = nullptr;
ScriptCell* ScriptVM::sp = nullptr;
ScriptCell* ScriptVM::frame = nullptr;
int ScriptVM::stop = 0;
ScriptObject* ScriptVM::running = nullptr;
int ScriptVM::finished = 0;
ScriptCell ScriptVM::returnBuffer[kScriptReturnCells] = {};
ScriptOpHandler ScriptVM::opcodeTable[kScriptOpcodeCount] = {};
ScriptCodeSpan ScriptVM::code;
ScriptCellSpan ScriptVM::stack;
ScriptCellSpan ScriptVM::frameCells;
ScriptCellSpan ScriptVM::data;
bool ScriptVM::faulted = false;

namespace {

// The VM's fault record across every run.
ScriptFault g_lastFault = eScriptFaultNone;
int g_faultCount = 0;

constexpr const char* kFaultNames[] = {
    "no fault",           "invalid opcode",          "operand out of range",  "instruction pointer outside its blob",
    "stack overflow",     "stack underflow",         "instruction cap reached"
};

// What a nested run saves of the run it interrupts.
struct SavedRun {
    const std::uint32_t* ip;
    ScriptCell* sp;
    ScriptCell* frame;
    int stop;
    ScriptObject* running;
    ScriptCodeSpan code;
    ScriptCellSpan stack;
    ScriptCellSpan frameCells;
    ScriptCellSpan data;
    bool faulted;
    const SavedRun* outer;  // the run this one interrupted, for the chain of runs
};

// The chain of the VM's interrupted runs: one chain for the one VM.
// The registers of the interrupted runs, innermost first.
const SavedRun* g_interrupted = nullptr;

SavedRun SaveVMRegisters() {
    return SavedRun{ScriptVM::ip,    ScriptVM::sp,         ScriptVM::frame, ScriptVM::stop,
                    ScriptVM::running, ScriptVM::code, ScriptVM::stack, ScriptVM::frameCells,
                    ScriptVM::data,  ScriptVM::faulted, g_interrupted};
}

bool Within(const ScriptCell* sp, const ScriptCellSpan& span) {
    return sp && span.cells && sp >= span.cells && sp <= span.cells + span.count;
}

void RestoreVMRegisters(const SavedRun& saved) {
    ScriptVM::ip = saved.ip;
    ScriptVM::sp = saved.sp;
    ScriptVM::frame = saved.frame;
    ScriptVM::stop = saved.stop;
    ScriptVM::running = saved.running;
    ScriptVM::code = saved.code;
    ScriptVM::stack = saved.stack;
    ScriptVM::frameCells = saved.frameCells;
    ScriptVM::data = saved.data;
    ScriptVM::faulted = saved.faulted;
    g_interrupted = saved.outer;
}

// The instruction families of the run loop below. They are always inlined
// into it: the loop's registers stay in registers, and each instruction
// keeps its own dispatch after its family's work.
#define RUN_STEP [[gnu::always_inline]] inline

// What a faulting instruction leaves for the report.
struct RunFault {
    ScriptFault fault = eScriptFaultNone;
    const char* what = "";

    // Always false, so that a family returns the fault it sets.
    bool Set(ScriptFault kind, const char* text = "") {
        fault = kind;
        what = text;
        return false;
    }
};

// The frame cells frame[k] that a run may address: min <= k < min + count,
// none when frame lies outside the object's frame span.
struct FrameWindow {
    std::int64_t min = 0;
    std::int64_t count = 0;
};

RUN_STEP FrameWindow FrameWindowOf(const ScriptCell* frame) {
    const ScriptCellSpan& cells = ScriptVM::frameCells;
    if (!cells.cells || !frame || frame < cells.cells || frame > cells.cells + cells.count) return {};
    return {cells.cells - frame, cells.count};
}

// An instruction word's type code (or count) and its operand.
RUN_STEP int WordType(std::uint32_t word) { return static_cast<std::int8_t>(word >> 8); }
RUN_STEP std::int32_t WordOperand(std::uint32_t word) { return static_cast<std::int32_t>(word) >> 16; }

// k lies in 0 .. limit-1.
RUN_STEP bool Below(std::int64_t k, std::int64_t limit) {
    return static_cast<std::uint64_t>(k) < static_cast<std::uint64_t>(limit);
}

RUN_STEP bool FrameCellsInside(const FrameWindow& window, std::int64_t k, int count) {
    return count == 1 ? Below(k - window.min, window.count)
                      : k >= window.min && k - window.min + count <= window.count;
}

// An arithmetic instruction's result for the type code (0 integers, 1 int
// and float, 2 float and int, 3 floats). A divisor whose 32 bits are all
// zero gives 0, whatever the types; the most negative integer divided by -1
// gives itself, as the wrapping negation does.
RUN_STEP ScriptCell Arithmetic(std::uint32_t op, int type, ScriptCell l, ScriptCell r) {
    if (op == eOpDiv && r == 0) return 0;
    if (type == 0) {
        switch (op) {
            case eOpAdd: return l + r;
            case eOpSub: return l - r;
            case eOpMul: return l * r;
            default: return CellToInt(r) == -1 ? 0u - l : IntToCell(CellToInt(l) / CellToInt(r));
        }
    }
    float fl = type == 1 ? static_cast<float>(CellToInt(l)) : CellToFloat(l);
    float fr = type == 2 ? static_cast<float>(CellToInt(r)) : CellToFloat(r);
    switch (op) {
        case eOpAdd: return FloatToCell(fl + fr);
        case eOpSub: return FloatToCell(fl - fr);
        case eOpMul: return FloatToCell(fl * fr);
        default: return FloatToCell(fl / fr);
    }
}

// add, sub, mul and div with their type code: the two cells on top become
// the result.
RUN_STEP bool RunArithmetic(std::uint32_t op, std::uint32_t word, ScriptCell*& sp, const ScriptCell* stackLo,
                            RunFault& failure) {
    int type = WordType(word);
    if (type < 0 || type > 3) return failure.Set(eScriptFaultOperand, "an arithmetic type code outside 0-3");
    if (sp - stackLo < 2) return failure.Set(eScriptFaultStackUnderflow);
    sp[-2] = Arithmetic(op, type, sp[-2], sp[-1]);
    --sp;
    return true;
}

template <typename T>
RUN_STEP bool Ordered(std::uint32_t op, T l, T r) {
    switch (op) {
        case eOpLess: return l < r;
        case eOpGreater: return l > r;
        case eOpLessEqual: return l <= r;
        default: return l >= r;
    }
}

// Which operands of a logical or ordering instruction are floats, by its
// type code (unsigned): 1 and 7 int and float, 2 and 6 float and int, 3
// floats, 0, 4, 5, 8, 9 integers. Its two operands must be on the stack.
struct OperandTypes {
    bool left = false;
    bool right = false;
};

RUN_STEP bool PairOperands(std::uint32_t word, const ScriptCell* sp, const ScriptCell* stackLo, OperandTypes& floats,
                           RunFault& failure) {
    switch (static_cast<std::uint8_t>(word >> 8)) {
        case 0: case 4: case 5: case 8: case 9: break;
        case 1: case 7: floats.right = true; break;
        case 2: case 6: floats.left = true; break;
        case 3: floats.left = floats.right = true; break;
        default: return failure.Set(eScriptFaultOperand, "a comparison type code outside 0-9");
    }
    if (sp - stackLo < 2) return failure.Set(eScriptFaultStackUnderflow);
    return true;
}

// and, or: the two cells on top become the truth of both or either.
RUN_STEP bool RunLogical(std::uint32_t op, std::uint32_t word, ScriptCell*& sp, const ScriptCell* stackLo,
                         RunFault& failure) {
    OperandTypes floats;
    if (!PairOperands(word, sp, stackLo, floats, failure)) return false;
    ScriptCell r = sp[-1], l = sp[-2];
    bool tl = floats.left ? CellToFloat(l) != 0.0f : l != 0;
    bool tr = floats.right ? CellToFloat(r) != 0.0f : r != 0;
    sp[-2] = (op == eOpAnd ? tl && tr : tl || tr) ? 1 : 0;
    --sp;
    return true;
}

// less, greater, lessequal and greaterequal with their type code: the two
// cells on top become the comparison's truth.
RUN_STEP bool RunOrdering(std::uint32_t op, std::uint32_t word, ScriptCell*& sp, const ScriptCell* stackLo,
                          RunFault& failure) {
    OperandTypes floats;
    if (!PairOperands(word, sp, stackLo, floats, failure)) return false;
    ScriptCell r = sp[-1], l = sp[-2];
    bool result;
    if (!floats.left && !floats.right) {
        result = Ordered(op, CellToInt(l), CellToInt(r));
    } else {
        float fl = floats.left ? CellToFloat(l) : static_cast<float>(CellToInt(l));
        float fr = floats.right ? CellToFloat(r) : static_cast<float>(CellToInt(r));
        result = Ordered(op, fl, fr);
    }
    sp[-2] = result ? 1 : 0;
    --sp;
    return true;
}

// convert: type 1 turns the top cell from int to float, 2 from float to
// int; any other type leaves it.
RUN_STEP bool RunConvert(std::uint32_t word, ScriptCell* sp, const ScriptCell* stackLo, RunFault& failure) {
    int type = WordType(word);
    if (type != 1 && type != 2) return true;
    if (sp - stackLo < 1) return failure.Set(eScriptFaultStackUnderflow);
    ScriptCell& top = sp[-1];
    top = type == 1 ? FloatToCell(static_cast<float>(CellToInt(top))) : IntToCell(ScriptFloatToInt(CellToFloat(top)));
    return true;
}

// What a constant fused with the integer instruction after it leaves.
enum Fused {
    eFusedNone,    // nothing: the constant is pushed alone
    eFusedResult,  // the arithmetic result on top
    eFusedTruth,   // the comparison's truth, its operands popped
};

// The constant k as the right operand of the integer instruction op after
// it, the left one on top. Conditional branches, not a table: each site
// keeps its own prediction. The constant's cell keeps it, as the push alone
// leaves it.
RUN_STEP Fused FuseConstant(std::uint32_t op, ScriptCell k, ScriptCell*& sp, bool& truth) {
    sp[0] = k;
    if (op == eOpAdd) {
        sp[-1] += k;
        return eFusedResult;
    }
    if (op == eOpLess) {
        truth = CellToInt(sp[-1]) < CellToInt(k);
        --sp;
        return eFusedTruth;
    }
    if (op == eOpMul) {
        sp[-1] *= k;
        return eFusedResult;
    }
    if (op == eOpSub) {
        sp[-1] -= k;
        return eFusedResult;
    }
    if (op >= eOpGreater && op <= eOpGreaterEqual) {
        std::int32_t l = CellToInt(sp[-1]), r = CellToInt(k);
        truth = op == eOpGreater ? l > r : op == eOpLessEqual ? l <= r : l >= r;
        --sp;
        return eFusedTruth;
    }
    return eFusedNone;
}

// push of the count words after the instruction, then the stack pointer
// moved by the reserve.
RUN_STEP bool RunPushWords(std::uint32_t word, const std::uint32_t*& ip, const std::uint32_t* end, ScriptCell*& sp,
                           const ScriptCell* stackHi, RunFault& failure) {
    int count = WordType(word);
    int reserve = WordOperand(word);
    if (count < 0 || reserve < 0) return failure.Set(eScriptFaultOperand, "a negative push count");
    if (end - ip < 1 + count) {
        return failure.Set(eScriptFaultInstructionPointer, "the instruction's words run past its blob");
    }
    if (stackHi - sp < count || stackHi - sp < reserve) return failure.Set(eScriptFaultStackOverflow);
    for (int i = 0; i < count; ++i) sp[i] = ip[1 + i];
    sp += reserve;
    ip += 1 + count;
    return true;
}

// loadframe and storeframe of count cells from frame[k].
RUN_STEP bool FrameCellsFor(std::uint32_t word, const FrameWindow& window, int& count, std::int64_t& k,
                            RunFault& failure) {
    count = WordType(word);
    k = WordOperand(word);
    if (count < 0) return failure.Set(eScriptFaultOperand, "a negative cell count");
    if (!FrameCellsInside(window, k, count)) return failure.Set(eScriptFaultOperand, "frame cells outside the frame");
    return true;
}

RUN_STEP bool RunLoadFrame(std::uint32_t word, const ScriptCell* frame, const FrameWindow& window, ScriptCell*& sp,
                           const ScriptCell* stackHi, RunFault& failure) {
    int count;
    std::int64_t k;
    if (!FrameCellsFor(word, window, count, k, failure)) return false;
    if (stackHi - sp < count) return failure.Set(eScriptFaultStackOverflow);
    const ScriptCell* from = frame + k;
    for (int i = 0; i < count; ++i) *sp++ = from[i];
    return true;
}

RUN_STEP bool RunStoreFrame(std::uint32_t word, ScriptCell* frame, const FrameWindow& window, ScriptCell*& sp,
                            const ScriptCell* stackLo, RunFault& failure) {
    int count;
    std::int64_t k;
    if (!FrameCellsFor(word, window, count, k, failure)) return false;
    if (sp - stackLo < count) return failure.Set(eScriptFaultStackUnderflow);
    ScriptCell* to = frame + k;
    sp -= count;
    for (int i = 0; i < count; ++i) to[i] = sp[i];
    return true;
}

// storestatic and loadstatic of count cells of the data record from k; a
// store into the code has its checked kinds worked out again.
RUN_STEP bool DataCellsFor(std::uint32_t word, std::int64_t dataCount, int& count, std::int64_t& k,
                           RunFault& failure) {
    count = WordType(word);
    k = WordOperand(word);
    if (count < 0) return failure.Set(eScriptFaultOperand, "a negative cell count");
    if (k < 0 || k + count > dataCount) return failure.Set(eScriptFaultOperand, "data cells outside the data record");
    return true;
}

RUN_STEP bool RunStoreStatic(std::uint32_t word, ScriptCell* dataCells, std::int64_t dataCount, ScriptCell*& sp,
                             const ScriptCell* stackLo, RunFault& failure) {
    int count;
    std::int64_t k;
    if (!DataCellsFor(word, dataCount, count, k, failure)) return false;
    if (sp - stackLo < count) return failure.Set(eScriptFaultStackUnderflow);
    sp -= count;
    for (int i = 0; i < count; ++i) dataCells[k + i] = sp[i];
    if (count > 0) ScriptVMCodeWritten(dataCells + k, static_cast<std::size_t>(count) * sizeof(ScriptCell));
    return true;
}

RUN_STEP bool RunLoadStatic(std::uint32_t word, const ScriptCell* dataCells, std::int64_t dataCount, ScriptCell*& sp,
                            const ScriptCell* stackHi, RunFault& failure) {
    int count;
    std::int64_t k;
    if (!DataCellsFor(word, dataCount, count, k, failure)) return false;
    if (stackHi - sp < count) return failure.Set(eScriptFaultStackOverflow);
    for (int i = 0; i < count; ++i) *sp++ = dataCells[k + i];
    return true;
}

// pop of n cells; a negative n pushes -n.
RUN_STEP bool RunPop(std::uint32_t word, ScriptCell*& sp, const ScriptCell* stackLo, const ScriptCell* stackHi,
                     RunFault& failure) {
    int n = WordOperand(word);
    if (n >= 0) {
        if (sp - stackLo < n) return failure.Set(eScriptFaultStackUnderflow);
    } else {
        if (stackHi - sp < -n) return failure.Set(eScriptFaultStackOverflow);
    }
    sp -= n;
    return true;
}

// callnative of a native with a handler: its arguments and results stay
// inside the stack, the results in the arguments' place. The registers go
// to the globals for the handler, which may move ip.
RUN_STEP bool CallNative(const ScriptNativeRecord& record, const std::uint32_t*& ip, ScriptCell*& sp,
                         const ScriptCell* stackLo, const ScriptCell* stackHi, RunFault& failure) {
    if (sp - stackLo < record.argCount) return failure.Set(eScriptFaultStackUnderflow);
    if (record.resultCount > record.argCount && stackHi - sp < record.resultCount - record.argCount) {
        return failure.Set(eScriptFaultStackOverflow);
    }
    ScriptCell* base = sp - record.argCount;
    std::int32_t results = record.resultCount;
    ScriptVM::ip = ip;
    ScriptVM::sp = sp;
    record.handler(ScriptVM::running ? ScriptVM::running->m_handle : 0, &record);
    ip = ScriptVM::ip + 1;
    sp = base + results;
    return true;
}

// An instruction of the table: the registers go back to the globals for its
// handler and come back from them.
RUN_STEP void CallTableHandler(ScriptOpHandler handler, const std::uint32_t*& ip, ScriptCell*& sp,
                               ScriptCell*& frame) {
    ScriptVM::ip = ip;
    ScriptVM::sp = sp;
    ScriptVM::frame = frame;
    handler();
    ip = ScriptVM::ip;
    sp = ScriptVM::sp;
    frame = ScriptVM::frame;
}

// The checked kinds (script_code_check.h): sequences whose words, type codes
// and jump targets were checked when the code was loaded. Each tests its
// frame and stack bounds before it changes anything; when they fail it
// leaves ip and sp as they were, for the checked instruction to run.
enum KindStep {
    eKindUnchecked,  // the bounds failed
    eKindOn,         // on to the instruction at ip
    eKindBack,       // a jump that does not go forward: it spends the budget
};

RUN_STEP bool InFrame(const FrameWindow& window, std::int64_t k) { return Below(k - window.min, window.count); }

// The comparisons of the branch kinds, on integers.
RUN_STEP bool IntTruth(std::uint32_t op, ScriptCell l, ScriptCell r) {
    if (op == eOpEqual) return l == r;
    if (op == eOpNotEqual) return l != r;
    return Ordered(op, CellToInt(l), CellToInt(r));
}

RUN_STEP KindStep KindJump(const std::uint32_t*& ip, const std::uint32_t* at, std::int32_t distance) {
    ip = at + distance;
    return distance <= 0 ? eKindBack : eKindOn;
}

RUN_STEP KindStep KindLoadFrame(const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* frame,
                                const FrameWindow& window, const ScriptCell* stackHi) {
    std::int64_t k = WordOperand(*ip);
    if (!InFrame(window, k) || sp >= stackHi) return eKindUnchecked;
    *sp++ = frame[k];
    ++ip;
    return eKindOn;
}

RUN_STEP KindStep KindStoreFrame(const std::uint32_t*& ip, ScriptCell*& sp, ScriptCell* frame,
                                 const FrameWindow& window, const ScriptCell* stackLo) {
    std::int64_t k = WordOperand(*ip);
    if (!InFrame(window, k) || sp <= stackLo) return eKindUnchecked;
    frame[k] = *--sp;
    ++ip;
    return eKindOn;
}

RUN_STEP KindStep KindPush(const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* stackHi) {
    if (sp >= stackHi) return eKindUnchecked;
    *sp++ = ip[1];
    ip += 2;
    return eKindOn;
}

RUN_STEP KindStep KindJumpIfFalse(const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* stackLo) {
    if (sp <= stackLo) return eKindUnchecked;
    if (*--sp == 0) return KindJump(ip, ip, WordOperand(*ip));
    ++ip;
    return eKindOn;
}

// add, sub or mul of the two cells on top.
RUN_STEP KindStep KindArith(std::uint32_t op, const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* stackLo) {
    if (sp - stackLo < 2) return eKindUnchecked;
    sp[-2] = Arithmetic(op, 0, sp[-2], sp[-1]);
    --sp;
    ++ip;
    return eKindOn;
}

// The same, its result stored into frame cell c.
RUN_STEP KindStep KindArithStore(std::uint32_t op, const std::uint32_t*& ip, ScriptCell*& sp, ScriptCell* frame,
                                 const FrameWindow& window, const ScriptCell* stackLo) {
    std::int64_t c = WordOperand(ip[1]);
    if (sp - stackLo < 2 || !InFrame(window, c)) return eKindUnchecked;
    ScriptCell v = Arithmetic(op, 0, sp[-2], sp[-1]);
    sp[-2] = v;
    sp -= 2;
    frame[c] = v;
    ip += 2;
    return eKindOn;
}

// Frame cell a with the constant K; the constant's cell keeps it, as the
// push alone leaves it.
RUN_STEP KindStep KindFrameArith(std::uint32_t op, const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* frame,
                                 const FrameWindow& window, const ScriptCell* stackHi) {
    std::int64_t a = WordOperand(*ip);
    if (!InFrame(window, a) || stackHi - sp < 2) return eKindUnchecked;
    ScriptCell l = frame[a], r = ip[2];
    sp[1] = r;
    sp[0] = Arithmetic(op, 0, l, r);
    ++sp;
    ip += 4;
    return eKindOn;
}

// The same, its result stored into frame cell c.
RUN_STEP KindStep KindFrameArithStore(std::uint32_t op, const std::uint32_t*& ip, ScriptCell*& sp, ScriptCell* frame,
                                      const FrameWindow& window, const ScriptCell* stackHi) {
    std::int64_t a = WordOperand(*ip), c = WordOperand(ip[4]);
    if (!InFrame(window, a) || stackHi - sp < 2 || !InFrame(window, c)) return eKindUnchecked;
    ScriptCell l = frame[a], r = ip[2];
    ScriptCell v = Arithmetic(op, 0, l, r);
    sp[1] = r;
    sp[0] = v;
    frame[c] = v;
    ip += 5;
    return eKindOn;
}

// Frame cell a compared with the constant K, the conditional jump after it
// taken when the truth is false; the truth's cell and the constant's keep
// them.
RUN_STEP KindStep KindFrameBranch(std::uint32_t op, const std::uint32_t*& ip, ScriptCell*& sp, const ScriptCell* frame,
                                  const FrameWindow& window, const ScriptCell* stackHi) {
    std::int64_t a = WordOperand(*ip);
    if (!InFrame(window, a) || stackHi - sp < 2) return eKindUnchecked;
    ScriptCell l = frame[a], r = ip[2];
    bool t = IntTruth(op, l, r);
    sp[1] = r;
    sp[0] = t ? 1 : 0;
    if (!t) return KindJump(ip, ip + 4, WordOperand(ip[4]));
    ip += 5;
    return eKindOn;
}
#undef RUN_STEP

// The run loop. ip, sp and frame live in locals; they go back to the
// globals only around what may look at them (natives, the handlers of the
// table, faults). Jumps check their targets and fallthrough checks the
// blob's end; the cap counts what can bring ip back (backward jumps, calls
// and the table's handlers), which bounds every run as an instruction
// count would.
//
// Code that has been through the check (script_code_check.h) dispatches on
// its words' kinds: a kind's instructions were checked when the code was
// loaded (their words, type codes and jump targets), so it keeps only the
// frame and stack bounds, as compares, and the cap. A kind whose bounds do
// not hold, and every word of kind 0, runs the checked instruction at the
// same ip, which faults exactly as it did.
//
// The loop holds the dispatch and the short paths of the common
// instructions; the families above do the checked kinds' work and the rest
// of each instruction, inlined where the loop calls them.
// GCC's label addresses give each instruction its own indirect jump.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wattributes"
// Without merging, every instruction keeps its own dispatch.
__attribute__((optimize("no-crossjumping", "no-gcse"))) void Execute() {
    using VM = ScriptVM;
    const std::uint32_t* ip = VM::ip;
    ScriptCell* sp = VM::sp;
    ScriptCell* frame = VM::frame;
    const std::uint32_t* const begin = VM::code.words;
    const std::uint32_t* const end = begin + VM::code.count;
    const std::uint32_t* const kinds = VM::code.kinds;
    // A word's kind lies as many bytes from kinds as the word from begin.
    const std::uintptr_t kindDelta = reinterpret_cast<std::uintptr_t>(kinds) - reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t codeBytes = std::uintptr_t{VM::code.count} * 4;
    ScriptCell* const stackLo = VM::stack.cells;
    ScriptCell* const stackHi = stackLo + VM::stack.count;
    ScriptCell* const dataCells = VM::data.cells;
    const std::int64_t dataCount = dataCells ? static_cast<std::int64_t>(VM::data.count) : -1;
    FrameWindow window = FrameWindowOf(frame);
    std::uint32_t budget = kScriptRunInstructionCap;
    std::uint32_t word = 0;
    bool truth = false;
    RunFault failure;

    if (!begin || ip < begin) {
        failure.Set(eScriptFaultInstructionPointer);
        goto faulted;
    }

#define OP_LABELS_8(l) &&l, &&l, &&l, &&l, &&l, &&l, &&l, &&l
    {
        static const void* const kLabels[256] = {
            &&op_nop, &&op_add, &&op_sub, &&op_mul, &&op_div, &&op_push, &&op_loadframe, &&op_storeframe,
            &&op_and, &&op_or, &&op_less, &&op_greater, &&op_lessequal, &&op_greaterequal, &&op_equal,
            &&op_notequal, &&op_convert, &&op_jumpiffalse, &&op_jump, &&slow, &&op_stop, &&op_callnative,
            &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&bad_opcode, &&slow,
            &&op_storestatic, &&slow, &&op_loadstatic, &&slow, &&slow, &&slow, &&op_pop, &&slow,
            &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow,
            // 49-255: no instruction
            &&bad_opcode, &&bad_opcode, &&bad_opcode, &&bad_opcode, &&bad_opcode, &&bad_opcode, &&bad_opcode,
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode), OP_LABELS_8(bad_opcode),
            OP_LABELS_8(bad_opcode),
        };
#undef OP_LABELS_8
        static_assert(sizeof kLabels / sizeof kLabels[0] == 256);
        static const void* const kKinds[eCodeKindCount] = {
            &&checked_at,
            &&k_loadframe, &&k_storeframe, &&k_push, &&k_jump, &&k_jumpiffalse,
            &&k_add, &&k_sub, &&k_mul,
            &&k_add_store, &&k_sub_store, &&k_mul_store,
            &&k_frame_add, &&k_frame_sub, &&k_frame_mul,
            &&k_frame_add_store, &&k_frame_sub_store, &&k_frame_mul_store,
            &&k_frame_less_branch, &&k_frame_greater_branch, &&k_frame_lessequal_branch,
            &&k_frame_greaterequal_branch, &&k_frame_equal_branch, &&k_frame_notequal_branch,
        };

#define FAIL(kind, text)                \
    do {                                \
        failure.Set(kind, text);        \
        goto faulted;                   \
    } while (0)
// A family's instruction done: on to the next one, or the fault.
#define STEP(family)                    \
    do {                                \
        if (!(family)) goto faulted;    \
        ++ip;                           \
        DISPATCH();                     \
    } while (0)
#define KIND_AT(p) (*reinterpret_cast<const std::uint32_t*>(reinterpret_cast<std::uintptr_t>(p) + kindDelta))
// ip within the code or one past its end.
#define DISPATCH_KIND() goto* kKinds[KIND_AT(ip)]
// ip on a word of the code: its checked instruction.
#define RUN_CHECKED()               \
    do {                            \
        word = *ip;                 \
        goto* kLabels[word & 0xFF]; \
    } while (0)
#define DISPATCH()                                                    \
    do {                                                              \
        if (ip >= end) FAIL(eScriptFaultInstructionPointer, "");      \
        if (kinds) DISPATCH_KIND();                                   \
        word = *ip;                                                   \
        goto* kLabels[word & 0xFF];                                   \
    } while (0)
// Loads mostly follow a store, a jump and a branch not taken: a direct
// branch to them spares the table.
#define DISPATCH_TO_LOAD()                                                      \
    do {                                                                        \
        if (ip >= end) FAIL(eScriptFaultInstructionPointer, "");                \
        if (kinds) DISPATCH_KIND();                                             \
        word = *ip;                                                             \
        if ((word & 0xFF) == eOpLoadFrame) goto op_loadframe;                   \
        goto* kLabels[word & 0xFF];                                             \
    } while (0)
#define NEED_POP(n) \
    if (sp - stackLo < (n)) FAIL(eScriptFaultStackUnderflow, "")
// A jump by a distance counted from the instruction; one that does not go
// forward spends the budget.
#define JUMP_BY(distance)                                                                        \
    do {                                                                                         \
        std::int64_t d_ = (distance);                                                            \
        std::uintptr_t at_ = reinterpret_cast<std::uintptr_t>(ip) + static_cast<std::uintptr_t>(d_) * 4 - \
                             reinterpret_cast<std::uintptr_t>(begin);                            \
        if (at_ >= codeBytes) FAIL(eScriptFaultInstructionPointer, "a jump outside its blob");   \
        ip += d_;                                                                                \
        if (d_ <= 0 && --budget == 0) FAIL(eScriptFaultInstructionCap, "");                      \
        DISPATCH_TO_LOAD();                                                                      \
    } while (0)
// Integer arithmetic (type code 0) leaves its result to a store after it.
#define ARITHMETIC(op)                                                                      \
    do {                                                                                    \
        if (__builtin_expect((word & 0xFF00) == 0, 1)) {                                    \
            if (sp < stackLo + 2) FAIL(eScriptFaultStackUnderflow, "");                    \
            sp[-2] = Arithmetic(op, 0, sp[-2], sp[-1]);                                     \
            --sp;                                                                           \
            ++ip;                                                                           \
            goto stored_top;                                                                \
        }                                                                                   \
        STEP(RunArithmetic(op, word, sp, stackLo, failure));                                \
    } while (0)
// An integer comparison (type code 0) leaves its truth to a conditional
// jump after it.
#define ORDERING(op)                                                                           \
    do {                                                                                       \
        if (__builtin_expect((word & 0xFF00) == 0, 1)) {                                       \
            if (sp < stackLo + 2) FAIL(eScriptFaultStackUnderflow, "");                       \
            truth = Ordered(op, CellToInt(sp[-2]), CellToInt(sp[-1]));                         \
            sp -= 2;                                                                           \
            ++ip;                                                                              \
            goto compared;                                                                     \
        }                                                                                      \
        STEP(RunOrdering(op, word, sp, stackLo, failure));                                     \
    } while (0)

        DISPATCH();


    // The checked kinds: one whose bounds fail runs the checked instruction
    // at the same ip.
#define KIND(step)                                                              \
    do {                                                                        \
        switch (step) {                                                         \
            case eKindUnchecked:                                                \
                RUN_CHECKED();                                                  \
            case eKindBack:                                                     \
                if (--budget == 0) FAIL(eScriptFaultInstructionCap, "");        \
                [[fallthrough]];                                                \
            case eKindOn:                                                       \
                DISPATCH_KIND();                                                \
        }                                                                       \
    } while (0)
    checked_at:
        if (ip >= end) FAIL(eScriptFaultInstructionPointer, "");
        RUN_CHECKED();
    k_loadframe: KIND(KindLoadFrame(ip, sp, frame, window, stackHi));
    k_storeframe: KIND(KindStoreFrame(ip, sp, frame, window, stackLo));
    k_push: KIND(KindPush(ip, sp, stackHi));
    k_jump: KIND(KindJump(ip, ip, WordOperand(*ip)));
    k_jumpiffalse: KIND(KindJumpIfFalse(ip, sp, stackLo));
    k_add: KIND(KindArith(eOpAdd, ip, sp, stackLo));
    k_sub: KIND(KindArith(eOpSub, ip, sp, stackLo));
    k_mul: KIND(KindArith(eOpMul, ip, sp, stackLo));
    k_add_store: KIND(KindArithStore(eOpAdd, ip, sp, frame, window, stackLo));
    k_sub_store: KIND(KindArithStore(eOpSub, ip, sp, frame, window, stackLo));
    k_mul_store: KIND(KindArithStore(eOpMul, ip, sp, frame, window, stackLo));
    k_frame_add: KIND(KindFrameArith(eOpAdd, ip, sp, frame, window, stackHi));
    k_frame_sub: KIND(KindFrameArith(eOpSub, ip, sp, frame, window, stackHi));
    k_frame_mul: KIND(KindFrameArith(eOpMul, ip, sp, frame, window, stackHi));
    k_frame_add_store: KIND(KindFrameArithStore(eOpAdd, ip, sp, frame, window, stackHi));
    k_frame_sub_store: KIND(KindFrameArithStore(eOpSub, ip, sp, frame, window, stackHi));
    k_frame_mul_store: KIND(KindFrameArithStore(eOpMul, ip, sp, frame, window, stackHi));
    k_frame_less_branch: KIND(KindFrameBranch(eOpLess, ip, sp, frame, window, stackHi));
    k_frame_greater_branch: KIND(KindFrameBranch(eOpGreater, ip, sp, frame, window, stackHi));
    k_frame_lessequal_branch: KIND(KindFrameBranch(eOpLessEqual, ip, sp, frame, window, stackHi));
    k_frame_greaterequal_branch: KIND(KindFrameBranch(eOpGreaterEqual, ip, sp, frame, window, stackHi));
    k_frame_equal_branch: KIND(KindFrameBranch(eOpEqual, ip, sp, frame, window, stackHi));
    k_frame_notequal_branch: KIND(KindFrameBranch(eOpNotEqual, ip, sp, frame, window, stackHi));
#undef KIND

    // A result just left on top: a store of one frame cell after it takes
    // it at once, when that cell lies inside the frame.
    stored_top:
        if (ip < end) {
            word = *ip;
            if ((word & 0xFFFF) == (eOpStoreFrame | 1u << 8)) {
                std::int64_t k = WordOperand(word);
                if (InFrame(window, k)) {
                    frame[k] = *--sp;
                    ++ip;
                    DISPATCH_TO_LOAD();
                }
            }
        }
        DISPATCH();
    // A comparison's truth, its operands popped: a conditional jump after
    // it takes it at once.
    compared:
        // The truth's cell holds it, popped or not.
        *sp = truth ? 1 : 0;
        if (ip < end && (*ip & 0xFF) == eOpJumpIfFalse) {
            word = *ip;
            if (!truth) JUMP_BY(WordOperand(word));
            ++ip;
            DISPATCH_TO_LOAD();
        }
        ++sp;
        DISPATCH();

    op_nop:
        ++ip;
        DISPATCH();
    op_add:
        ARITHMETIC(eOpAdd);
    op_sub:
        ARITHMETIC(eOpSub);
    op_mul:
        ARITHMETIC(eOpMul);
    op_div:
        ARITHMETIC(eOpDiv);
    op_push: {
        if (__builtin_expect((word & 0xFFFFFF00) == 0x10100, 1)) {
            if (end - ip < 2) FAIL(eScriptFaultInstructionPointer, "the instruction's words run past its blob");
            if (sp >= stackHi) FAIL(eScriptFaultStackOverflow, "");
            ScriptCell k = ip[1];
            // A constant as the right operand of the integer instruction
            // after it, when that one has its left operand and its word.
            if (end - ip > 2 && sp > stackLo && (ip[2] & 0xFF00) == 0) {
                Fused fused = FuseConstant(ip[2] & 0xFF, k, sp, truth);
                if (fused == eFusedResult) {
                    ip += 3;
                    goto stored_top;
                }
                if (fused == eFusedTruth) {
                    ip += 3;
                    goto compared;
                }
            }
            *sp++ = k;
            ip += 2;
            DISPATCH();
        }
        if (!RunPushWords(word, ip, end, sp, stackHi, failure)) goto faulted;
        DISPATCH();
    }
    op_loadframe: {
        if (__builtin_expect((word & 0xFF00) == 0x100, 1)) {
            std::int64_t k = WordOperand(word);
            if (!InFrame(window, k)) FAIL(eScriptFaultOperand, "frame cells outside the frame");
            if (sp >= stackHi) FAIL(eScriptFaultStackOverflow, "");
            *sp++ = frame[k];
            ++ip;
            // Loads and constants mostly follow a load: a direct branch to
            // them spares the table.
            if (ip < end) {
                if (kinds) DISPATCH_KIND();
                word = *ip;
                if ((word & 0xFF) == eOpLoadFrame) goto op_loadframe;
                if ((word & 0xFF) == eOpPush) goto op_push;
                goto* kLabels[word & 0xFF];
            }
            DISPATCH();
        }
        STEP(RunLoadFrame(word, frame, window, sp, stackHi, failure));
    }
    op_storeframe: {
        if (__builtin_expect((word & 0xFF00) == 0x100, 1)) {
            std::int64_t k = WordOperand(word);
            if (!InFrame(window, k)) FAIL(eScriptFaultOperand, "frame cells outside the frame");
            if (sp <= stackLo) FAIL(eScriptFaultStackUnderflow, "");
            frame[k] = *--sp;
            ++ip;
            DISPATCH_TO_LOAD();
        }
        STEP(RunStoreFrame(word, frame, window, sp, stackLo, failure));
    }
    op_and:
        STEP(RunLogical(eOpAnd, word, sp, stackLo, failure));
    op_or:
        STEP(RunLogical(eOpOr, word, sp, stackLo, failure));
    op_less:
        ORDERING(eOpLess);
    op_greater:
        ORDERING(eOpGreater);
    op_lessequal:
        ORDERING(eOpLessEqual);
    op_greaterequal:
        ORDERING(eOpGreaterEqual);
    op_equal:
        NEED_POP(2);
        sp[-2] = sp[-2] == sp[-1] ? 1 : 0;
        --sp;
        ++ip;
        DISPATCH();
    op_notequal:
        NEED_POP(2);
        sp[-2] = sp[-2] != sp[-1] ? 1 : 0;
        --sp;
        ++ip;
        DISPATCH();
    op_convert:
        STEP(RunConvert(word, sp, stackLo, failure));
    op_jumpiffalse:
        NEED_POP(1);
        if (*--sp == 0) JUMP_BY(WordOperand(word));
        ++ip;
        DISPATCH();
    op_jump:
        JUMP_BY(WordOperand(word));
    op_stop:
        VM::stop = 1;
        goto done;
    op_callnative: {
        const ScriptNativeRecord* record = GetScriptNative(WordOperand(word));
        if (!record) FAIL(eScriptFaultOperand, "a native outside the image's table");
        if (record->handler) {
            const std::int32_t results = record->resultCount;
            if (!CallNative(*record, ip, sp, stackLo, stackHi, failure)) goto faulted;
            if (VM::stop) goto done;
            if (--budget == 0) FAIL(eScriptFaultInstructionCap, "");
            if (results > 0) goto stored_top;
            DISPATCH();
        }
        ++ip;
        DISPATCH();
    }
    op_storestatic:
        STEP(RunStoreStatic(word, dataCells, dataCount, sp, stackLo, failure));
    op_loadstatic:
        STEP(RunLoadStatic(word, dataCells, dataCount, sp, stackHi, failure));
    op_pop:
        STEP(RunPop(word, sp, stackLo, stackHi, failure));
    slow: {
        ScriptOpHandler handler = VM::opcodeTable[word & 0xFF];
        if (!handler) goto bad_opcode;
        ScriptCell* oldFrame = frame;
        CallTableHandler(handler, ip, sp, frame);
        if (VM::stop) return;
        if (frame != oldFrame) window = FrameWindowOf(frame);
        if (--budget == 0) FAIL(eScriptFaultInstructionCap, "");
        if (ip < begin) FAIL(eScriptFaultInstructionPointer, "");
        DISPATCH();
    }
    bad_opcode:
        FAIL(eScriptFaultOpcode, "");
    }
#undef FAIL
#undef STEP
#undef KIND_AT
#undef DISPATCH_KIND
#undef RUN_CHECKED
#undef DISPATCH
#undef DISPATCH_TO_LOAD
#undef NEED_POP
#undef JUMP_BY
#undef ARITHMETIC
#undef ORDERING

faulted:
    VM::ip = ip;
    VM::sp = sp;
    VM::frame = frame;
    VM::Fault(failure.fault, failure.what);
    return;
done:
    VM::ip = ip;
    VM::sp = sp;
    VM::frame = frame;
}
#pragma GCC diagnostic pop

}  // namespace

void ScriptVM::Fault(ScriptFault fault, const char* what) {
    stop = 1;
    faulted = true;
    g_lastFault = fault;
    ++g_faultCount;
    long word = code.words && ip ? static_cast<long>(ip - code.words) : -1;
    char text[160];
    std::snprintf(text, sizeof text, "run of object %08x stopped at word %ld: %s (%s)",
                  running ? running->m_handle : 0u, word, kFaultNames[fault], what ? what : "");
    HostLog("script: %s\n", text);
    ScriptDebugReport(text);
}

ScriptFault ScriptVM::LastFault() { return g_lastFault; }

void ScriptVMCodeWritten(const void* at, std::size_t bytes) {
    const ScriptCodeSpan& code = ScriptVM::code;
    if (!code.kinds || bytes == 0) return;
    const auto lo = reinterpret_cast<std::uintptr_t>(at);
    const auto base = reinterpret_cast<std::uintptr_t>(code.words);
    const std::uintptr_t codeBytes = std::uintptr_t{code.count} * 4;
    if (lo + bytes <= base || lo >= base + codeBytes) return;
    const std::uintptr_t first = lo > base ? (lo - base) / 4 : 0;
    const std::uintptr_t last = lo + bytes - 1 - base < codeBytes ? (lo + bytes - 1 - base) / 4 : code.count - 1;
    ScriptRecheckCode(code.words, code.count, code.kinds, static_cast<std::uint32_t>(first),
                      static_cast<std::uint32_t>(last));
}
int ScriptVM::FaultCount() { return g_faultCount; }

void RunScript(ScriptObject* object) {
    if (!object) return;
    // Objects released by the code wait for the outermost run to end.
    ScriptRunGuard guard;
    SavedRun saved = SaveVMRegisters();
    g_interrupted = &saved;
    ScriptVM::stop = 0;
    ScriptVM::finished = 0;
    ScriptVM::faulted = false;
    ScriptVM::ip = object->GetIP();
    ScriptVM::sp = object->GetStackPointer();
    ScriptVM::frame = object->GetFrame();
    ScriptVM::running = object;
    ScriptVM::code = object->GetCodeSpan();
    ScriptVM::stack = object->GetStackSpan();
    ScriptVM::frameCells = object->GetFrameSpan();
    ScriptVM::data = object->GetDataRecord();

    if (ScriptVM::sp < ScriptVM::stack.cells || ScriptVM::sp > ScriptVM::stack.cells + ScriptVM::stack.count) {
        ScriptVM::Fault(eScriptFaultStackOverflow, "the stack pointer lies outside the object's stack");
    }
    if (!ScriptVM::stop) Execute();
    if (!ScriptVM::finished && !ScriptVM::faulted) {
        object->SetIP(ScriptVM::ip);
        object->SetStackPointer(ScriptVM::sp);
        object->SetFrame(ScriptVM::frame);
    }
    RestoreVMRegisters(saved);
}

bool ScriptVMRunning() { return ScriptVM::running != nullptr; }

ScriptCell* ScriptVMActiveTopIn(const ScriptCellSpan& span) {
    ScriptCell* top = nullptr;
    if (ScriptVM::running && Within(ScriptVM::sp, span)) top = ScriptVM::sp;
    for (const SavedRun* run = g_interrupted; run; run = run->outer) {
        if (run->running && Within(run->sp, span) && (!top || run->sp > top)) top = run->sp;
    }
    return top;
}

void ScriptVMStart() {
    ScriptInstallInstructions(ScriptVM::opcodeTable);
    UnloadScriptImage();
    ScriptVM::ip = nullptr;
    ScriptVM::sp = nullptr;
    ScriptVM::frame = nullptr;
    ScriptVM::stop = 0;
    ScriptVM::running = nullptr;
    g_interrupted = nullptr;
    g_lastFault = eScriptFaultNone;
    g_faultCount = 0;
}

void ScriptVMClear() {}

void ScriptVMStop() { UnloadScriptImage(); }
