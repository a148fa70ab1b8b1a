/*
 * Carries out the basic script natives for assertions, prints, bit and integer operations, vector
 * products and time conversion. A native wraps its record in a NativeCall, reads its arguments and
 * gives its result through the same object. The arithmetic natives keep no state and choose a
 * defined result for inputs that C++ leaves undefined, such as a zero divisor or an oversized
 * shift. Assertion and printing share two hook pointers, and call them after the native's own call
 * is closed.
 */
#include "script/natives/core/script_core_natives.h"

#include "core/host_log.h"
#include "script/image/script_image.h"

#include <cmath>
#include <cstdint>

namespace {
// Hooks the game installs once at start-up.
ScriptAssertHook g_assertHook = nullptr;
ScriptPrintHook g_printHook = nullptr;

// The value is kept as a raw cell, so a hook gets the exact bits and isFloat tells it how to read
// them. Return comes before the hook, which thus runs with the call already finished.
void Print(ObjectHandle owner, const ScriptNativeRecord* record, bool isFloat) {
    NativeCall call(record);
    ScriptCell value = call.Word(0);
    call.Return();
    if (g_printHook) {
        g_printHook(owner, isFloat, value);
    } else if (isFloat) {
        HostLog("script %08x: prints %g\n", owner, static_cast<double>(CellToFloat(value)));
    } else {
        HostLog("script %08x: prints %d\n", owner, CellToInt(value));
    }
}

// Unsigned arithmetic wraps where signed arithmetic would overflow: U(-1) is 0xFFFFFFFF.
std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
}  // namespace

void SetScriptAssertHook(ScriptAssertHook hook) { g_assertHook = hook; }

// Zero is the failing value. The argument is taken and the call closed even when no hook is set,
// so the script carries on either way.
void NativeAssertValue(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t value = call.Int(0);
    call.Return();
    if (value == 0 && g_assertHook) g_assertHook(owner);
}

// Passing null brings back the output to the host log.
void SetScriptPrintHook(ScriptPrintHook hook) { g_printHook = hook; }

void NativePrintInt(ObjectHandle owner, const ScriptNativeRecord* record) { Print(owner, record, false); }
void NativePrintFloat(ObjectHandle owner, const ScriptNativeRecord* record) { Print(owner, record, true); }

void NativeBitAnd(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnWord(call.Word(0) & call.Word(1));
}

void NativeBitOr(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnWord(call.Word(0) | call.Word(1));
}

void NativeBitNot(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnWord(~call.Word(0));
}

// The count is cut to its low five bits, since a shift by 32 or more is undefined: 33 shifts by 1
// and -1 by 31.
void NativeBitLShift(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Shifted as unsigned: a negative value's bits move as they are.
    call.ReturnWord(call.Word(0) << (U(call.Int(1)) & 31));
}

// Works on the signed value, unlike the left shift, so the sign is kept on the usual compilers: -8
// shifted by 1 gives -4. The count is cut to 0..31 in the same way.
void NativeBitRShift(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(call.Int(0) >> (U(call.Int(1)) & 31));
}

// A zero divisor gives 0 instead of a trap. Otherwise the result takes the sign of the dividend:
// -7 and 3 give -1, not 2.
void NativeModulo(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t a = call.Int(0), b = call.Int(1);
    // b = -1 divides everything exactly (the most negative value included).
    call.ReturnInt(b == 0 || b == -1 ? 0 : a % b);
}

// Clears the sign bit of the raw cell without any float arithmetic: 0xC0000000 (-2.0) becomes
// 0x40000000 (2.0).
void NativeFabs(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnWord(call.Word(0) & 0x7FFFFFFFu);
}

void NativeAbs(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t i = call.Int(0);
    // The most negative value has no positive twin and stays as it is.
    call.ReturnWord(i < 0 ? 0u - U(i) : U(i));
}

// The sign is dropped first, so -4 gives 2 and not a NaN.
void NativeSqrt(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnFloat(std::sqrt(std::fabs(call.Float(0))));
}

void NativeDotProductVectors(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    float dot = call.Float(0) * call.Float(3) + call.Float(1) * call.Float(4) + call.Float(2) * call.Float(5);
    call.ReturnFloat(dot);
}

// Arguments 0 to 2 are the first vector, 3 to 5 the second, and 6 selects the component; another
// selector gives 0. For (1,0,0) and (0,1,0), selector 2 gives 1*1 - 0*0 = 1.
void NativeCrossProductVectorComponent(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    float ax = call.Float(0), ay = call.Float(1), az = call.Float(2);
    float bx = call.Float(3), by = call.Float(4), bz = call.Float(5);
    float component = 0;
    switch (call.Int(6)) {
        case 0: component = ay * bz - az * by; break;
        case 1: component = az * bx - ax * bz; break;
        case 2: component = ax * by - ay * bx; break;
        default: break;
    }
    call.ReturnFloat(component);
}

// Sixty ticks make one unit of time, so 0.5 gives 30. A NaN fails the comparison and gives 0 too.
void NativeTimeToTicks(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // A time before now is no ticks away.
    float ticks = call.Float(0) * 60.0f;
    call.ReturnInt(ticks > 0.0f ? ScriptFloatToInt(ticks) : 0);
}
