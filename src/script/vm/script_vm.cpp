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
    // frame[k] may be addressed for frameMin <= k < frameMin + frameCount.
    std::int64_t frameMin = 0, frameCount = 0;
#define FRAME_BOUNDS()                                                                   \
    do {                                                                                 \
        const ScriptCellSpan& f_ = VM::frameCells;                                       \
        frameMin = 0;                                                                    \
        frameCount = 0;                                                                  \
        if (f_.cells && frame && frame >= f_.cells && frame <= f_.cells + f_.count) {    \
            frameMin = f_.cells - frame;                                                 \
            frameCount = f_.count;                                                       \
        }                                                                                \
    } while (0)
    FRAME_BOUNDS();
    std::uint32_t budget = kScriptRunInstructionCap;
    std::uint32_t word = 0;
    bool truth = false;
    ScriptFault fault = eScriptFaultNone;
    const char* what = "";

    if (!begin || ip < begin) {
        fault = eScriptFaultInstructionPointer;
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

#define FAIL(kind, text)         \
    do {                         \
        fault = kind;            \
        what = text;             \
        goto faulted;            \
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
#define TYPE() static_cast<std::int8_t>(word >> 8)
#define OPERAND() (static_cast<std::int32_t>(word) >> 16)
#define NEED_POP(n) \
    if (sp - stackLo < (n)) FAIL(eScriptFaultStackUnderflow, "")
// k lies in 0 .. limit-1.
#define BELOW(k, limit) (static_cast<std::uint64_t>(k) < static_cast<std::uint64_t>(limit))
#define FRAME_CELLS(k, count)                                                                                 \
    if (!((count) == 1 ? BELOW((k) - frameMin, frameCount)                                                    \
                       : (k) >= frameMin && (k) - frameMin + (count) <= frameCount))                          \
    FAIL(eScriptFaultOperand, "frame cells outside the frame")
#define NEED_PUSH(n) \
    if (stackHi - sp < (n)) FAIL(eScriptFaultStackOverflow, "")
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
#define ARITHMETIC(intExpr, floatExpr)                                                      \
    do {                                                                                    \
        if (__builtin_expect((word & 0xFF00) == 0, 1)) {                                    \
            if (sp < stackLo + 2) FAIL(eScriptFaultStackUnderflow, "");                    \
            ScriptCell r = sp[-1], l = sp[-2];                                              \
            sp[-2] = (intExpr);                                                             \
            --sp;                                                                           \
            ++ip;                                                                           \
            goto stored_top;                                                                \
        }                                                                                   \
        int type = TYPE();                                                                  \
        if (type < 0 || type > 3) FAIL(eScriptFaultOperand, "an arithmetic type code outside 0-3"); \
        NEED_POP(2);                                                                        \
        ScriptCell r = sp[-1], l = sp[-2];                                                  \
        if (type == 0) {                                                                    \
            sp[-2] = (intExpr);                                                             \
        } else {                                                                            \
            float fl = type == 1 ? static_cast<float>(CellToInt(l)) : CellToFloat(l);      \
            float fr = type == 2 ? static_cast<float>(CellToInt(r)) : CellToFloat(r);      \
            sp[-2] = FloatToCell(floatExpr);                                                \
        }                                                                                   \
        --sp;                                                                               \
        ++ip;                                                                               \
        DISPATCH();                                                                         \
    } while (0)
// Logical and ordering type codes (unsigned): 1 and 7 int and float, 2 and
// 6 float and int, 3 floats, 0, 4, 5, 8, 9 integers.
#define PAIR(lf, rf)                                                                  \
    bool lf = false, rf = false;                                                      \
    switch (static_cast<std::uint8_t>(word >> 8)) {                                   \
        case 0: case 4: case 5: case 8: case 9: break;                                \
        case 1: case 7: rf = true; break;                                             \
        case 2: case 6: lf = true; break;                                             \
        case 3: lf = rf = true; break;                                                \
        default: FAIL(eScriptFaultOperand, "a comparison type code outside 0-9");     \
    }                                                                                 \
    NEED_POP(2)
#define LOGICAL(op)                                                                            \
    do {                                                                                       \
        PAIR(lf, rf);                                                                          \
        ScriptCell r = sp[-1], l = sp[-2];                                                     \
        bool tl = lf ? CellToFloat(l) != 0.0f : l != 0;                                        \
        bool tr = rf ? CellToFloat(r) != 0.0f : r != 0;                                        \
        sp[-2] = (tl op tr) ? 1 : 0;                                                           \
        --sp;                                                                                  \
        ++ip;                                                                                  \
        DISPATCH();                                                                            \
    } while (0)
#define ORDERING(op)                                                                           \
    do {                                                                                       \
        if (__builtin_expect((word & 0xFF00) == 0, 1)) {                                       \
            if (sp < stackLo + 2) FAIL(eScriptFaultStackUnderflow, "");                       \
            truth = CellToInt(sp[-2]) op CellToInt(sp[-1]);                                    \
            sp -= 2;                                                                           \
            ++ip;                                                                              \
            goto compared;                                                                     \
        }                                                                                      \
        PAIR(lf, rf);                                                                          \
        ScriptCell r = sp[-1], l = sp[-2];                                                     \
        bool result;                                                                           \
        if (!lf && !rf) {                                                                      \
            result = CellToInt(l) op CellToInt(r);                                             \
        } else {                                                                               \
            float fl = lf ? CellToFloat(l) : static_cast<float>(CellToInt(l));                 \
            float fr = rf ? CellToFloat(r) : static_cast<float>(CellToInt(r));                 \
            result = fl op fr;                                                                 \
        }                                                                                      \
        sp[-2] = result ? 1 : 0;                                                               \
        --sp;                                                                                  \
        ++ip;                                                                                  \
        DISPATCH();                                                                            \
    } while (0)

        DISPATCH();


    // The checked kinds. Every kind tests its bounds before it changes
    // anything, so a failing one leaves the checked instruction to run.
#define OPERAND_OF(w) (static_cast<std::int32_t>(w) >> 16)
#define FRAME_OK(k) BELOW((k) - frameMin, frameCount)
#define KIND_JUMP(at, distance)                                                \
    do {                                                                       \
        std::int32_t d_ = (distance);                                          \
        ip = (at) + d_;                                                        \
        if (d_ <= 0 && --budget == 0) FAIL(eScriptFaultInstructionCap, "");    \
        DISPATCH_KIND();                                                       \
    } while (0)
#define KIND_ARITH(name, expr)                     \
    k_##name: {                                    \
        if (sp - stackLo < 2) RUN_CHECKED();       \
        ScriptCell r = sp[-1], l = sp[-2];         \
        sp[-2] = (expr);                           \
        --sp;                                      \
        ++ip;                                      \
        DISPATCH_KIND();                           \
    }                                              \
    k_##name##_store: {                            \
        std::int64_t c = OPERAND_OF(ip[1]);        \
        if (sp - stackLo < 2 || !FRAME_OK(c)) RUN_CHECKED(); \
        ScriptCell r = sp[-1], l = sp[-2];         \
        ScriptCell v = (expr);                     \
        sp[-2] = v;                                \
        sp -= 2;                                   \
        frame[c] = v;                              \
        ip += 2;                                   \
        DISPATCH_KIND();                           \
    }                                              \
    k_frame_##name: {                              \
        std::int64_t a = OPERAND_OF(*ip);          \
        if (!FRAME_OK(a) || stackHi - sp < 2) RUN_CHECKED(); \
        ScriptCell l = frame[a], r = ip[2];        \
        sp[1] = r;                                 \
        sp[0] = (expr);                            \
        ++sp;                                      \
        ip += 4;                                   \
        DISPATCH_KIND();                           \
    }                                              \
    k_frame_##name##_store: {                      \
        std::int64_t a = OPERAND_OF(*ip), c = OPERAND_OF(ip[4]);            \
        if (!FRAME_OK(a) || stackHi - sp < 2 || !FRAME_OK(c)) RUN_CHECKED(); \
        ScriptCell l = frame[a], r = ip[2];        \
        ScriptCell v = (expr);                     \
        sp[1] = r;                                 \
        sp[0] = v;                                 \
        frame[c] = v;                              \
        ip += 5;                                   \
        DISPATCH_KIND();                           \
    }
#define KIND_BRANCH(name, test)                                     \
    k_frame_##name##_branch: {                                      \
        std::int64_t a = OPERAND_OF(*ip);                           \
        if (!FRAME_OK(a) || stackHi - sp < 2) RUN_CHECKED();        \
        ScriptCell l = frame[a], r = ip[2];                         \
        bool t = (test);                                            \
        sp[1] = r;                                                  \
        sp[0] = t ? 1 : 0;                                          \
        if (!t) KIND_JUMP(ip + 4, OPERAND_OF(ip[4]));               \
        ip += 5;                                                    \
        DISPATCH_KIND();                                            \
    }

    checked_at:
        if (ip >= end) FAIL(eScriptFaultInstructionPointer, "");
        RUN_CHECKED();
    k_loadframe: {
        std::int64_t k = OPERAND_OF(*ip);
        if (!FRAME_OK(k) || sp >= stackHi) RUN_CHECKED();
        *sp++ = frame[k];
        ++ip;
        DISPATCH_KIND();
    }
    k_storeframe: {
        std::int64_t k = OPERAND_OF(*ip);
        if (!FRAME_OK(k) || sp <= stackLo) RUN_CHECKED();
        frame[k] = *--sp;
        ++ip;
        DISPATCH_KIND();
    }
    k_push:
        if (sp >= stackHi) RUN_CHECKED();
        *sp++ = ip[1];
        ip += 2;
        DISPATCH_KIND();
    k_jump:
        KIND_JUMP(ip, OPERAND_OF(*ip));
    k_jumpiffalse:
        if (sp <= stackLo) RUN_CHECKED();
        if (*--sp == 0) KIND_JUMP(ip, OPERAND_OF(*ip));
        ++ip;
        DISPATCH_KIND();
    KIND_ARITH(add, l + r)
    KIND_ARITH(sub, l - r)
    KIND_ARITH(mul, l * r)
    KIND_BRANCH(less, CellToInt(l) < CellToInt(r))
    KIND_BRANCH(greater, CellToInt(l) > CellToInt(r))
    KIND_BRANCH(lessequal, CellToInt(l) <= CellToInt(r))
    KIND_BRANCH(greaterequal, CellToInt(l) >= CellToInt(r))
    KIND_BRANCH(equal, l == r)
    KIND_BRANCH(notequal, l != r)
#undef KIND_JUMP
#undef KIND_ARITH
#undef KIND_BRANCH

    // A result just left on top: a store of one frame cell after it takes
    // it at once, when that cell lies inside the frame.
    stored_top:
        if (ip < end) {
            word = *ip;
            if ((word & 0xFFFF) == (eOpStoreFrame | 1u << 8)) {
                std::int64_t k = OPERAND();
                if (BELOW(k - frameMin, frameCount)) {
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
            if (!truth) JUMP_BY(OPERAND());
            ++ip;
            DISPATCH_TO_LOAD();
        }
        ++sp;
        DISPATCH();

    op_nop:
        ++ip;
        DISPATCH();
    op_add:
        ARITHMETIC(l + r, fl + fr);
    op_sub:
        ARITHMETIC(l - r, fl - fr);
    op_mul:
        ARITHMETIC(l * r, fl * fr);
    op_div:
        // A divisor whose 32 bits are all zero gives 0, whatever the types;
        // the most negative integer divided by -1 gives itself, as the
        // wrapping negation does.
        ARITHMETIC(r == 0 ? 0u : CellToInt(r) == -1 ? 0u - l : IntToCell(CellToInt(l) / CellToInt(r)),
                   r == 0 ? 0.0f : fl / fr);
    op_push: {
        if (__builtin_expect((word & 0xFFFFFF00) == 0x10100, 1)) {
            if (end - ip < 2) FAIL(eScriptFaultInstructionPointer, "the instruction's words run past its blob");
            if (sp >= stackHi) FAIL(eScriptFaultStackOverflow, "");
            ScriptCell k = ip[1];
            // A constant as the right operand of the integer instruction
            // after it, when that one has its left operand and its word.
            if (end - ip > 2 && sp > stackLo && (ip[2] & 0xFF00) == 0) {
                // Conditional branches, not a table: each site keeps its
                // own prediction. The constant's cell keeps it, as the
                // push alone leaves it.
                std::uint32_t op = ip[2] & 0xFF;
                sp[0] = k;
                if (op == eOpAdd) {
                    sp[-1] += k;
                    ip += 3;
                    goto stored_top;
                }
                if (op == eOpLess) {
                    truth = CellToInt(sp[-1]) < CellToInt(k);
                    --sp;
                    ip += 3;
                    goto compared;
                }
                if (op == eOpMul) {
                    sp[-1] *= k;
                    ip += 3;
                    goto stored_top;
                }
                if (op == eOpSub) {
                    sp[-1] -= k;
                    ip += 3;
                    goto stored_top;
                }
                if (op >= eOpGreater && op <= eOpGreaterEqual) {
                    std::int32_t l = CellToInt(sp[-1]), r = CellToInt(k);
                    truth = op == eOpGreater ? l > r : op == eOpLessEqual ? l <= r : l >= r;
                    --sp;
                    ip += 3;
                    goto compared;
                }
            }
            *sp++ = k;
            ip += 2;
            DISPATCH();
        }
        int count = TYPE();
        int reserve = OPERAND();
        if (count < 0 || reserve < 0) FAIL(eScriptFaultOperand, "a negative push count");
        if (end - ip < 1 + count) FAIL(eScriptFaultInstructionPointer, "the instruction's words run past its blob");
        NEED_PUSH(count);
        NEED_PUSH(reserve);
        for (int i = 0; i < count; ++i) sp[i] = ip[1 + i];
        sp += reserve;
        ip += 1 + count;
        DISPATCH();
    }
    op_loadframe: {
        if (__builtin_expect((word & 0xFF00) == 0x100, 1)) {
            std::int64_t k = OPERAND();
            if (!BELOW(k - frameMin, frameCount)) FAIL(eScriptFaultOperand, "frame cells outside the frame");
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
        int count = TYPE();
        std::int64_t k = OPERAND();
        if (count < 0) FAIL(eScriptFaultOperand, "a negative cell count");
        FRAME_CELLS(k, count);
        NEED_PUSH(count);
        const ScriptCell* from = frame + k;
        for (int i = 0; i < count; ++i) *sp++ = from[i];
        ++ip;
        DISPATCH();
    }
    op_storeframe: {
        if (__builtin_expect((word & 0xFF00) == 0x100, 1)) {
            std::int64_t k = OPERAND();
            if (!BELOW(k - frameMin, frameCount)) FAIL(eScriptFaultOperand, "frame cells outside the frame");
            if (sp <= stackLo) FAIL(eScriptFaultStackUnderflow, "");
            frame[k] = *--sp;
            ++ip;
            DISPATCH_TO_LOAD();
        }
        int count = TYPE();
        std::int64_t k = OPERAND();
        if (count < 0) FAIL(eScriptFaultOperand, "a negative cell count");
        FRAME_CELLS(k, count);
        NEED_POP(count);
        ScriptCell* to = frame + k;
        sp -= count;
        for (int i = 0; i < count; ++i) to[i] = sp[i];
        ++ip;
        DISPATCH();
    }
    op_and:
        LOGICAL(&&);
    op_or:
        LOGICAL(||);
    op_less:
        ORDERING(<);
    op_greater:
        ORDERING(>);
    op_lessequal:
        ORDERING(<=);
    op_greaterequal:
        ORDERING(>=);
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
    op_convert: {
        int type = TYPE();
        if (type == 1 || type == 2) {
            NEED_POP(1);
            ScriptCell& top = sp[-1];
            top = type == 1 ? FloatToCell(static_cast<float>(CellToInt(top)))
                            : IntToCell(ScriptFloatToInt(CellToFloat(top)));
        }
        ++ip;
        DISPATCH();
    }
    op_jumpiffalse:
        NEED_POP(1);
        if (*--sp == 0) JUMP_BY(OPERAND());
        ++ip;
        DISPATCH();
    op_jump:
        JUMP_BY(OPERAND());
    op_stop:
        VM::stop = 1;
        goto done;
    op_callnative: {
        const ScriptNativeRecord* record = GetScriptNative(OPERAND());
        if (!record) FAIL(eScriptFaultOperand, "a native outside the image's table");
        if (record->handler) {
            // The handler's arguments and results stay inside the stack.
            NEED_POP(record->argCount);
            if (record->resultCount > record->argCount) NEED_PUSH(record->resultCount - record->argCount);
            ScriptCell* base = sp - record->argCount;
            std::int32_t results = record->resultCount;
            VM::ip = ip;
            VM::sp = sp;
            record->handler(VM::running ? VM::running->m_handle : 0, record);
            ip = VM::ip + 1;
            sp = base + results;
            if (VM::stop) goto done;
            if (--budget == 0) FAIL(eScriptFaultInstructionCap, "");
            if (results > 0) goto stored_top;
            DISPATCH();
        }
        ++ip;
        DISPATCH();
    }
    op_storestatic: {
        int count = TYPE();
        std::int64_t k = OPERAND();
        if (count < 0) FAIL(eScriptFaultOperand, "a negative cell count");
        if (k < 0 || k + count > dataCount) FAIL(eScriptFaultOperand, "data cells outside the data record");
        NEED_POP(count);
        sp -= count;
        for (int i = 0; i < count; ++i) dataCells[k + i] = sp[i];
        if (count > 0) ScriptVMCodeWritten(dataCells + k, static_cast<std::size_t>(count) * sizeof(ScriptCell));
        ++ip;
        DISPATCH();
    }
    op_loadstatic: {
        int count = TYPE();
        std::int64_t k = OPERAND();
        if (count < 0) FAIL(eScriptFaultOperand, "a negative cell count");
        if (k < 0 || k + count > dataCount) FAIL(eScriptFaultOperand, "data cells outside the data record");
        NEED_PUSH(count);
        for (int i = 0; i < count; ++i) *sp++ = dataCells[k + i];
        ++ip;
        DISPATCH();
    }
    op_pop: {
        int n = OPERAND();
        if (n >= 0) {
            NEED_POP(n);
        } else {
            NEED_PUSH(-n);
        }
        sp -= n;
        ++ip;
        DISPATCH();
    }
    slow: {
        // The instructions of the table: the registers go back to the
        // globals for the handler and come back from them.
        ScriptOpHandler handler = VM::opcodeTable[word & 0xFF];
        if (!handler) goto bad_opcode;
        ScriptCell* oldFrame = frame;
        VM::ip = ip;
        VM::sp = sp;
        VM::frame = frame;
        handler();
        ip = VM::ip;
        sp = VM::sp;
        frame = VM::frame;
        if (VM::stop) return;
        if (frame != oldFrame) FRAME_BOUNDS();
        if (--budget == 0) FAIL(eScriptFaultInstructionCap, "");
        if (ip < begin) FAIL(eScriptFaultInstructionPointer, "");
        DISPATCH();
    }
    bad_opcode:
        FAIL(eScriptFaultOpcode, "");
    }
#undef FAIL
#undef KIND_AT
#undef DISPATCH_KIND
#undef RUN_CHECKED
#undef OPERAND_OF
#undef FRAME_OK
#undef DISPATCH
#undef DISPATCH_TO_LOAD
#undef TYPE
#undef OPERAND
#undef NEED_POP
#undef NEED_PUSH
#undef BELOW
#undef FRAME_CELLS
#undef FRAME_BOUNDS
#undef JUMP_BY
#undef ARITHMETIC
#undef PAIR
#undef LOGICAL
#undef ORDERING

faulted:
    VM::ip = ip;
    VM::sp = sp;
    VM::frame = frame;
    VM::Fault(fault, what);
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
