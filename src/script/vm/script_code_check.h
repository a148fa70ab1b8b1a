#pragma once
// Code checked before it runs. For every word of a blob the check works out
// what an instruction starting there would be, and whether it can run without
// the VM's per-instruction checks: its words lie inside the blob, its type
// codes are ones the instruction knows, and a jump's target is a word of the
// blob. The verdicts go in a side array of kinds, one per word and one more
// for the word past the end; kind 0 says the word runs through the checked
// path, which faults as before. Each verdict holds for its own word alone, so
// no walk from entry points is needed, and a jump into any word is safe.
//
// Some kinds run a short sequence of instructions at once; such a kind then
// rests on every word of the sequence, and words that change (a static store
// into the blob) are checked again with those before them.

#include <cstdint>

enum ScriptCodeKind : std::uint8_t {
    eCodeChecked = 0,  // through the checked path
    eCodeLoadFrame,    // loadframe 1 k
    eCodeStoreFrame,   // storeframe 1 k
    eCodePush,         // push 1 0, one constant
    eCodeJump,         // target inside the blob
    eCodeJumpIfFalse,
    eCodeAdd,  // integer arithmetic, type 0
    eCodeSub,
    eCodeMul,
    eCodeAddStore,  // integer arithmetic; storeframe 1 k
    eCodeSubStore,
    eCodeMulStore,
    // loadframe 1 a; push 1 0 K; integer arithmetic
    eCodeFrameAddConst,
    eCodeFrameSubConst,
    eCodeFrameMulConst,
    // the same; storeframe 1 c
    eCodeFrameAddConstStore,
    eCodeFrameSubConstStore,
    eCodeFrameMulConstStore,
    // loadframe 1 a; push 1 0 K; integer comparison; jumpiffalse
    eCodeFrameLessConstBranch,
    eCodeFrameGreaterConstBranch,
    eCodeFrameLessEqualConstBranch,
    eCodeFrameGreaterEqualConstBranch,
    eCodeFrameEqualConstBranch,
    eCodeFrameNotEqualConstBranch,
    eCodeKindCount,
};

// The words a kind's sequence spans, at most.
constexpr std::uint32_t kScriptCodeKindSpan = 5;

// Fills kinds[first .. last] (last <= count, the word past the end always
// checked) for the code words[0 .. count-1].
void ScriptCheckCodeWords(const std::uint32_t* words, std::uint32_t count, std::uint32_t* kinds, std::uint32_t first,
                          std::uint32_t last);
// A side array for the code (count + 1 kinds, a word each so that a kind
// lies as far from the side array's start as its word from the code's; from
// the heap layer); null
// without code or memory, and the code then runs through the checked path.
std::uint32_t* ScriptCheckCode(const std::uint32_t* words, std::uint32_t count);
void ScriptFreeCodeKinds(std::uint32_t* kinds);
// Words first .. last of the code have changed: their kinds, and those of the
// words before them whose sequences reach them, are worked out again.
void ScriptRecheckCode(const std::uint32_t* words, std::uint32_t count, std::uint32_t* kinds, std::uint32_t first,
                       std::uint32_t last);
