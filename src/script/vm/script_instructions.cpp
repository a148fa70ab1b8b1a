/*
 * Carries out the VM's stack, arithmetic, jump, call and message instructions. Each handler
 * decodes the word at VM::ip, checks the stack and any extra words it needs, works on the cells
 * below VM::sp and then moves ip itself. When a check fails it returns without moving ip.
 * ScriptInstallInstructions builds the opcode table from these handlers and then has the object
 * instructions add theirs.
 */
#include "script/vm/script_instructions.h"

#include "platform/rw/rp_random.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/vm/script_object_instructions.h"
#include "script/vm/script_op_support.h"
#include "script/image/script_resources.h"
#include "script/messaging/tavimessman.h"

#include <cstdio>

namespace {

using namespace script_ops;

// A float is tested by value, so -0.0 is false although its cell is not zero.
bool Truth(ScriptCell cell, bool isFloat) { return isFloat ? CellToFloat(cell) != 0.0f : cell != 0; }

void ScriptOpNop() { Next(); }

// Arithmetic by type code: 0 integers, 1 int and float, 2 float and int,
// 3 floats; the integer of a mixed pair becomes a float first.
template <typename IntOp, typename FloatOp>
void Arithmetic(IntOp intOp, FloatOp floatOp) {
    int type = Type();
    // Tested before the pops, so a bad type code leaves both operands on the stack.
    if (type < 0 || type > 3) {
        VM::Fault(eScriptFaultOperand, "an arithmetic type code outside 0-3");
        return;
    }
    if (!CanPop(2)) return;
    // The right operand was pushed last and so comes off first: pushing 7, then 2, then
    // subtracting gives 5.
    ScriptCell right = Pop(), left = Pop();
    if (type == 0) {
        // Integer operations work on unsigned cells, so overflow wraps instead of being undefined.
        Push(intOp(left, right));
    } else {
        float l = type == 1 ? static_cast<float>(CellToInt(left)) : CellToFloat(left);
        float r = type == 2 ? static_cast<float>(CellToInt(right)) : CellToFloat(right);
        Push(FloatToCell(floatOp(l, r)));
    }
    Next();
}

void ScriptOpAdd() {
    Arithmetic([](ScriptCell l, ScriptCell r) { return l + r; }, [](float l, float r) { return l + r; });
}
void ScriptOpSub() {
    Arithmetic([](ScriptCell l, ScriptCell r) { return l - r; }, [](float l, float r) { return l - r; });
}
void ScriptOpMul() {
    Arithmetic([](ScriptCell l, ScriptCell r) { return l * r; }, [](float l, float r) { return l * r; });
}

void ScriptOpDiv() {
    // A divisor whose 32 bits are all zero gives 0, whatever the types.
    if (VM::sp - VM::stack.cells >= 1 && VM::sp[-1] == 0 && Type() >= 0 && Type() <= 3) {
        // Only the divisor has been seen so far; the dividend must be there too before both are
        // dropped.
        if (!CanPop(2)) return;
        VM::sp -= 2;
        Push(0);
        Next();
        return;
    }
    Arithmetic(
        [](ScriptCell l, ScriptCell r) {
            // b is not 0 here, as a zero cell was handled above. A float divisor of -0.0 has its
            // sign bit set, so it does reach the float division below.
            std::int32_t a = CellToInt(l), b = CellToInt(r);
            // The most negative value divided by -1 has no quotient in range:
            // it gives itself, as the wrapping negation does.
            return b == -1 ? 0u - l : IntToCell(a / b);
        },
        [](float l, float r) { return l / r; });
}

void ScriptOpPush() {
    int count = Type();
    int reserve = Operand();
    if (count < 0 || reserve < 0) {
        VM::Fault(eScriptFaultOperand, "a negative push count");
        return;
    }
    // The number of constants and the rise of sp are separate operands and either may be the
    // larger, so room is checked for both.
    if (!Words(1 + count) || !CanPush(count) || !CanPush(reserve)) return;
    for (int i = 0; i < count; ++i) VM::sp[i] = VM::ip[1 + i];
    // With count 1 and reserve 3, one constant is written and sp rises by three; the other two
    // cells keep whatever they held.
    VM::sp += reserve;
    Next(1 + count);
}

void ScriptOpLoadFrame() {
    int count = Type();
    ScriptCell* from = SpanCells(VM::frameCells, VM::frame, Operand(), count, "frame cells outside the frame");
    if (!from || !CanPush(count)) return;
    for (int i = 0; i < count; ++i) Push(from[i]);
    Next();
}

void ScriptOpStoreFrame() {
    int count = Type();
    ScriptCell* to = SpanCells(VM::frameCells, VM::frame, Operand(), count, "frame cells outside the frame");
    if (!to || !CanPop(count)) return;
    // Lowering sp first puts the popped cells at sp[0] to sp[count - 1], and copying upward keeps
    // their order: the former top cell lands at the highest index.
    VM::sp -= count;
    for (int i = 0; i < count; ++i) to[i] = VM::sp[i];
    Next();
}

// Logical and ordering type codes (unsigned): 1 and 7 int and float, 2 and
// 6 float and int, 3 floats, 0, 4, 5, 8, 9 integers.
bool Pair(bool& leftFloat, bool& rightFloat) {
    // Read as an unsigned byte, so a type byte of 0x80 or more reaches the default and faults.
    switch (static_cast<std::uint8_t>(Type())) {
        case 1: case 7: leftFloat = false, rightFloat = true; return true;
        case 2: case 6: leftFloat = true, rightFloat = false; return true;
        case 3: leftFloat = rightFloat = true; return true;
        case 0: case 4: case 5: case 8: case 9: leftFloat = rightFloat = false; return true;
        default: VM::Fault(eScriptFaultOperand, "a comparison type code outside 0-9"); return false;
    }
}

// Both operands are already on the stack, so nothing is short-circuited: both cells are popped
// whatever the first one holds.
template <typename Logic>
void Logical(Logic logic) {
    bool lf, rf;
    if (!Pair(lf, rf) || !CanPop(2)) return;
    ScriptCell right = Pop(), left = Pop();
    Push(logic(Truth(left, lf), Truth(right, rf)) ? 1 : 0);
    Next();
}

void ScriptOpAnd() { Logical([](bool l, bool r) { return l && r; }); }
void ScriptOpOr() { Logical([](bool l, bool r) { return l || r; }); }

template <typename Order>
void Ordering(Order order) {
    bool lf, rf;
    if (!Pair(lf, rf) || !CanPop(2)) return;
    ScriptCell right = Pop(), left = Pop();
    bool result;
    // Two integers are compared as integers, since floats would lose low bits: 16777217 and
    // 16777216 become the same float.
    if (!lf && !rf) {
        result = order(CellToInt(left), CellToInt(right));
    } else {
        float l = lf ? CellToFloat(left) : static_cast<float>(CellToInt(left));
        float r = rf ? CellToFloat(right) : static_cast<float>(CellToInt(right));
        // A NaN on either side makes all four orderings false.
        result = order(l, r);
    }
    Push(result ? 1 : 0);
    Next();
}

void ScriptOpLess() { Ordering([](auto l, auto r) { return l < r; }); }
void ScriptOpGreater() { Ordering([](auto l, auto r) { return l > r; }); }
void ScriptOpLessEqual() { Ordering([](auto l, auto r) { return l <= r; }); }
void ScriptOpGreaterEqual() { Ordering([](auto l, auto r) { return l >= r; }); }

void ScriptOpEqual() {
    if (!CanPop(2)) return;
    ScriptCell right = Pop(), left = Pop();
    // The bits are compared, without regard to type: integer 1 differs from float 1.0, and 0.0
    // from -0.0, while a NaN equals an identical NaN cell.
    Push(left == right ? 1 : 0);
    Next();
}

void ScriptOpNotEqual() {
    if (!CanPop(2)) return;
    ScriptCell right = Pop(), left = Pop();
    Push(left != right ? 1 : 0);
    Next();
}

void ScriptOpConvert() {
    int type = Type();
    // Type codes other than 1 and 2 leave the top cell as it is and need no cell on the stack.
    if (type == 1 || type == 2) {
        if (!CanPop(1)) return;
        ScriptCell& top = VM::sp[-1];
        top = type == 1 ? FloatToCell(static_cast<float>(CellToInt(top))) : IntToCell(ScriptFloatToInt(CellToFloat(top)));
    }
    Next();
}

void ScriptOpJumpIfFalse() {
    if (!CanPop(1)) return;
    // The condition is popped on both paths, so the stack is equally deep whether or not the jump
    // is taken.
    if (Pop() == 0) {
        JumpBy(Operand());
    } else {
        Next();
    }
}

void ScriptOpJump() { JumpBy(Operand()); }

void ScriptOpSwitch() {
    int count = Type();
    if (count < 1) {
        VM::Fault(eScriptFaultOperand, "a switch without a default");
        return;
    }
    if (!Words(1 + 2 * count) || !CanPop(1)) return;
    ScriptCell value = Pop();
    const std::uint32_t* pairs = VM::ip + 1;
    // The last pair is the default and its value word is never compared. With count 3 the pairs
    // fill words 1 to 6, and the default distance is pairs[5], word 6.
    auto distance = static_cast<std::int32_t>(pairs[2 * (count - 1) + 1]);
    // The first matching pair wins, so a repeated value further on has no effect.
    for (int i = 0; i < count - 1; ++i) {
        if (pairs[2 * i] == value) {
            distance = static_cast<std::int32_t>(pairs[2 * i + 1]);
            break;
        }
    }
    JumpBy(distance);
}

// ip is left on this instruction; only the stop flag is set.
void ScriptOpStop() { VM::stop = 1; }

void ScriptOpCallNative() {
    const ScriptNativeRecord* record = GetScriptNative(Operand());
    if (!record) {
        VM::Fault(eScriptFaultOperand, "a native outside the image's table");
        return;
    }
    if (record->handler) {
        // The handler's arguments and results stay inside the stack.
        if (!CanPop(record->argCount)) return;
        // Results are written over the arguments, so only the excess needs room: one argument and
        // three results need two more cells.
        if (record->resultCount > record->argCount && !CanPush(record->resultCount - record->argCount)) return;
        ScriptCell* base = VM::sp - record->argCount;
        record->handler(VM::running ? VM::running->m_handle : 0, record);
        // The record's counts decide the final depth, whatever the handler did to sp, so later
        // instructions find the cells they expect.
        if (VM::sp != base + record->resultCount) VM::sp = base + record->resultCount;
    }
    // A native without a handler is stepped over with its arguments still on the stack and no
    // results.
    Next();
}

void ScriptOpPushRandom() {
    if (!CanPush(1)) return;
    Push(IntToCell(ScriptRandRange(B2(), B3())));
    Next();
}

void ScriptOpStoreStatic() {
    int count = Type();
    ScriptCell* to = SpanCells(VM::data, VM::data.cells, Operand(), count, "data cells outside the data record");
    if (!to || !CanPop(count)) return;
    VM::sp -= count;
    for (int i = 0; i < count; ++i) to[i] = VM::sp[i];
    // The data cells can lie in the code, so the VM is told which bytes changed; checked kinds
    // resting on the old words would otherwise be stale.
    if (count > 0) ScriptVMCodeWritten(to, static_cast<std::size_t>(count) * sizeof(ScriptCell));
    Next();
}

void ScriptOpLoadStatic() {
    int count = Type();
    ScriptCell* from = SpanCells(VM::data, VM::data.cells, Operand(), count, "data cells outside the data record");
    if (!from || !CanPush(count)) return;
    for (int i = 0; i < count; ++i) Push(from[i]);
    Next();
}

void ScriptOpFindClass() {
    if (!CanPop(1)) return;
    VM::sp[-1] = ScriptClassToken(VM::sp[-1]);
    Next();
}

void ScriptOpReturn() {
    int type = Type();
    // Bit 1 is tested first and wins over bit 0: a task return leaves through ScriptOpTaskReturn
    // and copies nothing to the return buffer.
    if (type & 2) {
        ScriptOpTaskReturn();
        return;
    }
    if (type & 1) {
        const ScriptFunctionDef* function = GetScriptFunction(Operand());
        if (!function) {
            VM::Fault(eScriptFaultOperand, "a function outside the image's table");
            return;
        }
        int n = function->resultCount;
        if (!CanPop(n)) return;
        // Copies the top n cells with the deepest first: for n = 2, sp[-2] goes to slot 0 and
        // sp[-1] to slot 1. sp is not lowered. ScriptOpSendToObject reads the results from this
        // buffer.
        for (int i = 0; i < n; ++i) VM::returnBuffer[i] = VM::sp[i - n];
    }
    VM::stop = 1;
}

void ScriptOpPop() {
    int n = Operand();
    // A negative operand raises sp instead: -3 adds three cells without setting them, so room is
    // checked rather than depth.
    if (n >= 0 ? !CanPop(n) : !CanPush(-n)) return;
    VM::sp -= n;
    Next();
}

// Post message: type bit 0 in the current pass, bit 1 the index from the
// stack (else the second word); b2 nonzero a broadcast, else the target
// handle lies below the index. The argument cells lie below those.
void ScriptOpPostMessage() {
    if (!Words(2)) return;
    int flags = Type();
    bool broadcast = B2() != 0;
    std::int32_t index = static_cast<std::int32_t>(VM::ip[1]);
    if (flags & 2) {
        if (!CanPop(1)) return;
        // The pops run index, target, arguments, so a script pushes them in the opposite order.
        // The instruction's second word is still present when the index comes from the stack.
        index = CellToInt(Pop());
    }
    ObjectHandle target = 0;
    if (!broadcast) {
        if (!CanPop(1)) return;
        target = Pop();
        // Only an AI object can be addressed.
        if (!ResolveHandleAs(target, eHandleAIObject)) target = 0;
    }
    // An index the image has not posts nothing; its cells cannot be told.
    if (tavimessman::IsMessageIndex(index)) {
        int n = GetScriptMessageDef(index)->argCount;
        if (!CanPop(n)) return;
        AIObject* source = VM::running ? VM::running->GetAIObject() : nullptr;
        ObjectHandle message = tavimessman::BuildMessage(index, target, source ? source->m_handle : 0, -1, 0,
                                                         broadcast, VM::sp - n, n);
        // The cells are dropped only after BuildMessage has had them, and also when it built no
        // message, so the depth does not depend on the outcome.
        VM::sp -= n;
        if (message) {
            ScriptActionQueue::Enqueue(VM::running ? VM::running->m_handle : 0, eActionDeliverMessage, message,
                                       (flags & 1) != 0, false);
        }
    }
    Next(2);
}

void ScriptOpSkip() {
    if (!Words(2)) return;
    // The second word is passed over without being read.
    Next(2);
}


}  // namespace

std::int32_t ScriptRandRange(std::int32_t lo, std::int32_t hi) {
    std::int32_t width = hi - lo + 1;
    // Stops an empty range before the remainder below, where a width of 0 would divide by zero.
    if (width <= 0) return lo;
    auto r = static_cast<std::int32_t>(RpRandom());
    // Both ends can be drawn: for 2 to 5 the width is 4, and a random 10 leaves 2, giving 4.
    return static_cast<std::int8_t>(lo + r % width);
}

int ScriptInstructionWords(std::uint32_t word) {
    // Opcode bytes from 0x80 up become negative and so reach the default case, which gives 0.
    int op = static_cast<std::int8_t>(word & 0xFF);
    int type = static_cast<std::int8_t>(word >> 8);
    switch (op) {
        case eOpPush: return 1 + (type > 0 ? type : 0);
        // Each pair takes two words, the default included: count 3 gives 1 + 6 = 7 words.
        case eOpSwitch: return 1 + 2 * (type > 0 ? type : 0);
        // The list holds one more animation than the type byte says, hence 2 and not 1.
        case eOpPlayPerformanceLoop: return 2 + (type > 0 ? type : 0);
        case eOpPlayPerformanceList: return 1 + (type > 0 ? type : 0);
        case eOpRepeatRandom: case eOpStartTask: case eOpPostMessage: case eOpSkip: return 2;
        case eOpPlaySound: return 3;
        default: return op >= 0 && op < kScriptOpcodeCount && op != 30 ? 1 : 0;
    }
}

void ScriptInstallInstructions(ScriptOpHandler table[kScriptOpcodeCount]) {
    // Every slot is cleared first, so an opcode that neither installer fills stays null.
    for (int op = 0; op < kScriptOpcodeCount; ++op) table[op] = nullptr;
    table[30] = nullptr;
    table[eOpNop] = ScriptOpNop;
    table[eOpAdd] = ScriptOpAdd;
    table[eOpSub] = ScriptOpSub;
    table[eOpMul] = ScriptOpMul;
    table[eOpDiv] = ScriptOpDiv;
    table[eOpPush] = ScriptOpPush;
    table[eOpLoadFrame] = ScriptOpLoadFrame;
    table[eOpStoreFrame] = ScriptOpStoreFrame;
    table[eOpAnd] = ScriptOpAnd;
    table[eOpOr] = ScriptOpOr;
    table[eOpLess] = ScriptOpLess;
    table[eOpGreater] = ScriptOpGreater;
    table[eOpLessEqual] = ScriptOpLessEqual;
    table[eOpGreaterEqual] = ScriptOpGreaterEqual;
    table[eOpEqual] = ScriptOpEqual;
    table[eOpNotEqual] = ScriptOpNotEqual;
    table[eOpConvert] = ScriptOpConvert;
    table[eOpJumpIfFalse] = ScriptOpJumpIfFalse;
    table[eOpJump] = ScriptOpJump;
    table[eOpSwitch] = ScriptOpSwitch;
    table[eOpStop] = ScriptOpStop;
    table[eOpCallNative] = ScriptOpCallNative;
    table[eOpPushRandom] = ScriptOpPushRandom;
    table[eOpStoreStatic] = ScriptOpStoreStatic;
    table[eOpLoadStatic] = ScriptOpLoadStatic;
    table[eOpFindClass] = ScriptOpFindClass;
    table[eOpReturn] = ScriptOpReturn;
    table[eOpPop] = ScriptOpPop;
    table[eOpPostMessage] = ScriptOpPostMessage;
    table[eOpSkip] = ScriptOpSkip;
    // Runs last, since the clearing loop above would wipe the slots it fills.
    ScriptInstallObjectInstructions(table);
}
