#pragma once
// The VM's instructions: one handler per opcode, each decoding its own
// operands from the instruction word and advancing ip itself.
//
// Instruction word (little-endian): byte 0 opcode, byte 1 type (a type
// code, a count or flags), bytes 2-3 a signed 16-bit operand, read by some
// instructions as two signed bytes b2 and b3.

#include "script/vm/script_vm.h"

#include <cstdint>

enum ScriptOpcode : std::uint8_t {
    eOpNop = 0,
    eOpAdd = 1,
    eOpSub = 2,
    eOpMul = 3,
    eOpDiv = 4,
    eOpPush = 5,
    eOpLoadFrame = 6,
    eOpStoreFrame = 7,
    eOpAnd = 8,
    eOpOr = 9,
    eOpLess = 10,
    eOpGreater = 11,
    eOpLessEqual = 12,
    eOpGreaterEqual = 13,
    eOpEqual = 14,
    eOpNotEqual = 15,
    eOpConvert = 16,
    eOpJumpIfFalse = 17,
    eOpJump = 18,
    eOpSwitch = 19,
    eOpStop = 20,
    eOpCallNative = 21,
    eOpPlayPerformanceLoop = 22,
    eOpPlayPerformanceList = 23,
    eOpPlayPerformance = 24,
    eOpEndPerformance = 25,
    eOpChoose = 26,
    eOpRepeatRandom = 27,
    eOpPushRandom = 28,
    eOpGotoState = 29,
    eOpSendToObject = 31,
    eOpStoreStatic = 32,
    eOpStoreObjectVar = 33,
    eOpLoadStatic = 34,
    eOpLoadObjectVar = 35,
    eOpFindClass = 36,
    eOpReturn = 37,
    eOpPop = 38,
    eOpTaskWait = 39,
    eOpTaskYield = 40,
    eOpResumeTask = 41,
    eOpStartTask = 42,
    eOpStopTask = 43,
    eOpReplaceTask = 44,
    eOpPostMessage = 45,
    eOpPlaySound = 46,
    eOpTaskInterrupt = 47,
    eOpSkip = 48,
};

// The length in words of an instruction (its extra words included), or 0
// for an opcode without an instruction.
int ScriptInstructionWords(std::uint32_t word);

// Fills the opcode table (slot 30 stays empty), the instructions of the
// performance player, state machines and tasks included.
void ScriptInstallInstructions(ScriptOpHandler table[kScriptOpcodeCount]);

// lo + a random remainder of the range's width, as a signed byte; an empty
// range (hi below lo) gives lo.
std::int32_t ScriptRandRange(std::int32_t lo, std::int32_t hi);
