/*
 * Sorts each word of a script blob by the instruction, or short run of instructions, that would
 * start there, judging from that word and at most the four after it. KindAt gives one verdict and
 * ScriptCheckCodeWords writes a range of them; the first check and the recheck after a change both
 * go through it. The caller keeps the array from ScriptCheckCode and hands it back through
 * ScriptFreeCodeKinds.
 */
#include "script/vm/script_code_check.h"

#include "core/heap_layer.h"
#include "script/vm/script_instructions.h"

namespace {

std::uint32_t Op(std::uint32_t word) { return word & 0xFF; }
// The type byte is 0: integer arithmetic and comparison.
bool Integer(std::uint32_t word) { return (word & 0xFF00) == 0; }
// The shift works on a signed value, so the top half keeps its sign: 0xFFFE0012 gives -2.
std::int32_t Operand(std::uint32_t word) { return static_cast<std::int32_t>(word) >> 16; }

bool LoadFrame1(std::uint32_t word) { return (word & 0xFFFF) == (eOpLoadFrame | 1u << 8); }
bool StoreFrame1(std::uint32_t word) { return (word & 0xFFFF) == (eOpStoreFrame | 1u << 8); }
// push with one constant, sp up by one.
bool Push1(std::uint32_t word) { return word == (eOpPush | 1u << 8 | 1u << 16); }

// 0, 1 or 2 for integer add, sub, mul; -1 otherwise.
int Arithmetic(std::uint32_t word) {
    if (!Integer(word)) return -1;
    switch (Op(word)) {
        case eOpAdd: return 0;
        case eOpSub: return 1;
        case eOpMul: return 2;
        default: return -1;
    }
}

// 0-5 for less, greater, less-equal, greater-equal (integers), equal and
// not-equal (any type byte: they compare the cells); -1 otherwise.
int Comparison(std::uint32_t word) {
    switch (Op(word)) {
        case eOpLess: case eOpGreater: case eOpLessEqual: case eOpGreaterEqual:
            // Relies on opcodes 10-13 standing in the same order as the branch kinds:
            // greater-equal gives 13 - 10 = 3.
            return Integer(word) ? static_cast<int>(Op(word) - eOpLess) : -1;
        case eOpEqual: return 4;
        case eOpNotEqual: return 5;
        default: return -1;
    }
}

// A jump at word at whose target is a word of the code.
bool JumpInside(std::uint32_t word, std::uint32_t at, std::uint32_t count) {
    // Counted from the jump's own word, in 64 bits so that neither a negative nor a large sum
    // wraps back into range.
    std::int64_t target = static_cast<std::int64_t>(at) + Operand(word);
    return target >= 0 && target < static_cast<std::int64_t>(count);
}

std::uint32_t KindAt(const std::uint32_t* w, std::uint32_t count, std::uint32_t p) {
    const std::uint32_t left = count - p;  // words from p to the end, at least 1
    const std::uint32_t w0 = w[p];
    if (LoadFrame1(w0)) {
        if (left >= 4 && Push1(w[p + 1])) {
            // The fifth word exists only when left is 5 or more, so it is tested before any read
            // of w[p + 4].
            int c = left >= 5 ? Comparison(w[p + 3]) : -1;
            if (c >= 0 && Op(w[p + 4]) == eOpJumpIfFalse && JumpInside(w[p + 4], p + 4, count))
                return eCodeFrameLessConstBranch + c;
            int a = Arithmetic(w[p + 3]);
            if (a >= 0) {
                // The longest sequence is tried first; with only four words left, or no store
                // after, the three-instruction kind is used.
                if (left >= 5 && StoreFrame1(w[p + 4])) return eCodeFrameAddConstStore + a;
                return eCodeFrameAddConst + a;
            }
        }
        return eCodeLoadFrame;
    }
    if (StoreFrame1(w0)) return eCodeStoreFrame;
    // The constant is the next word, so a push in the blob's last word goes to the checked path.
    if (Push1(w0)) return left >= 2 ? eCodePush : eCodeChecked;
    int a = Arithmetic(w0);
    if (a >= 0) return left >= 2 && StoreFrame1(w[p + 1]) ? eCodeAddStore + a : eCodeAdd + a;
    if (Op(w0) == eOpJump) return JumpInside(w0, p, count) ? eCodeJump : eCodeChecked;
    if (Op(w0) == eOpJumpIfFalse) return JumpInside(w0, p, count) ? eCodeJumpIfFalse : eCodeChecked;
    return eCodeChecked;
}

}  // namespace

void ScriptCheckCodeWords(const std::uint32_t* words, std::uint32_t count, std::uint32_t* kinds, std::uint32_t first,
                          std::uint32_t last) {
    if (!kinds) return;
    if (last > count) last = count;
    for (std::uint32_t p = first; p <= last; ++p) kinds[p] = p < count ? KindAt(words, count, p) : std::uint32_t{eCodeChecked};
}

std::uint32_t* ScriptCheckCode(const std::uint32_t* words, std::uint32_t count) {
    if (!words || count == 0) return nullptr;
    auto* kinds = static_cast<std::uint32_t*>(MemAllocRaw((static_cast<std::size_t>(count) + 1) * sizeof(std::uint32_t)));
    if (!kinds) return nullptr;
    ScriptCheckCodeWords(words, count, kinds, 0, count);
    return kinds;
}

void ScriptFreeCodeKinds(std::uint32_t* kinds) { MemFreeRaw(kinds); }

void ScriptRecheckCode(const std::uint32_t* words, std::uint32_t count, std::uint32_t* kinds, std::uint32_t first,
                       std::uint32_t last) {
    if (!kinds || first > last || first >= count) return;
    // A sequence of five words can begin four before the change: a write at word 10 rechecks from
    // word 6, and one at word 2 from word 0.
    first = first >= kScriptCodeKindSpan - 1 ? first - (kScriptCodeKindSpan - 1) : 0;
    ScriptCheckCodeWords(words, count, kinds, first, last);
}
