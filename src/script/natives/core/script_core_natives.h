#pragma once
// The core natives: assertion and prints, integer and bit operations,
// vector arithmetic and time conversion.

#include "script/natives/core/script_natives.h"

void NativeAssertValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePrintInt(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePrintFloat(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBitAnd(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBitOr(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBitNot(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBitLShift(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBitRShift(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeModulo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFabs(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAbs(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSqrt(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDotProductVectors(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCrossProductVectorComponent(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeTimeToTicks(ObjectHandle owner, const ScriptNativeRecord* record);

// The script assertion hook: it does nothing unless a test or a debugging
// session installs its own.
using ScriptAssertHook = void (*)(ObjectHandle owner);
void SetScriptAssertHook(ScriptAssertHook hook);
// The print hook gets what PrintInt and PrintFloat print; without one the
// value goes to the host log as "script OWNER: prints VALUE".
using ScriptPrintHook = void (*)(ObjectHandle owner, bool isFloat, ScriptCell value);
void SetScriptPrintHook(ScriptPrintHook hook);
