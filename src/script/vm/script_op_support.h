#pragma once
// What every instruction handler uses: the operands of the instruction
// word at ip, and the checks that keep a run inside its blob, its stack
// and its frame (each stops the run with a report and answers false or
// null).

#include "script/vm/script_vm.h"

#include <cstdint>

namespace script_ops {

using VM = ScriptVM;

inline std::uint32_t Word() { return *VM::ip; }
inline std::int8_t Type() { return static_cast<std::int8_t>(Word() >> 8); }
inline std::int16_t Operand() { return static_cast<std::int16_t>(Word() >> 16); }
inline std::int8_t B2() { return static_cast<std::int8_t>(Word() >> 16); }
inline std::int8_t B3() { return static_cast<std::int8_t>(Word() >> 24); }

// Room checks: each stops the run with a report and answers false.
inline bool Cells(std::int64_t n) {
    if (n < 0) {
        VM::Fault(eScriptFaultOperand, "a negative cell count");
        return false;
    }
    return true;
}
inline bool CanPop(std::int64_t n) {
    if (!Cells(n)) return false;
    if (VM::sp - VM::stack.cells < n) {
        VM::Fault(eScriptFaultStackUnderflow, "");
        return false;
    }
    return true;
}
inline bool CanPush(std::int64_t n) {
    if (!Cells(n)) return false;
    if (VM::stack.cells + VM::stack.count - VM::sp < n) {
        VM::Fault(eScriptFaultStackOverflow, "");
        return false;
    }
    return true;
}
// The instruction and its extra words lie inside the blob.
inline bool Words(std::int64_t n) {
    if (VM::code.words + VM::code.count - VM::ip < n) {
        VM::Fault(eScriptFaultInstructionPointer, "the instruction's words run past its blob");
        return false;
    }
    return true;
}
// Cells base[offset] .. base[offset+n-1], all inside the span; null (and
// the run stopped) otherwise.
inline ScriptCell* SpanCells(const ScriptCellSpan& span, ScriptCell* base, std::int64_t offset, std::int64_t n,
                      const char* what) {
    if (!Cells(n)) return nullptr;
    if (!span.cells || !base || base < span.cells || base > span.cells + span.count) {
        VM::Fault(eScriptFaultOperand, what);
        return nullptr;
    }
    std::int64_t first = (base - span.cells) + offset;
    if (first < 0 || first + n > static_cast<std::int64_t>(span.count)) {
        VM::Fault(eScriptFaultOperand, what);
        return nullptr;
    }
    return span.cells + first;
}

inline ScriptCell Pop() { return *--VM::sp; }
inline void Push(ScriptCell cell) { *VM::sp++ = cell; }
inline void Next(int words = 1) { VM::ip += words; }
// Jumps by a distance counted from the instruction; a target outside the
// blob stops the run before it is taken.
inline void JumpBy(std::int64_t distance) {
    std::int64_t at = VM::ip - VM::code.words;
    if (at + distance < 0 || at + distance >= static_cast<std::int64_t>(VM::code.count)) {
        VM::Fault(eScriptFaultInstructionPointer, "a jump outside its blob");
        return;
    }
    VM::ip += distance;
}
// Jumps to word offset of base, where base lies inside the blob; a target
// outside it stops the run before a pointer to it is formed.
inline void JumpFrom(const std::uint32_t* base, std::int64_t offset, const char* what) {
    if (!base || base < VM::code.words || base > VM::code.words + VM::code.count) {
        VM::Fault(eScriptFaultInstructionPointer, what);
        return;
    }
    std::int64_t at = (base - VM::code.words) + offset;
    if (at < 0 || at >= static_cast<std::int64_t>(VM::code.count)) {
        VM::Fault(eScriptFaultInstructionPointer, what);
        return;
    }
    VM::ip = VM::code.words + at;
}

}  // namespace script_ops
