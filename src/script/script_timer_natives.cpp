/*
 * Bridges script calls to the timer module: each native unpacks its arguments from the call
 * record, resolves the owner handle to an object and passes both on.
 */
#include "script/script_timer_natives.h"

#include "script/script_object.h"
#include "script/tavitimer.h"

namespace {
constexpr float kFramesPerSecond = 60.0f;
}  // namespace

void NativeRegisterTimer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    float delay = call.Float(0);
    std::int32_t message = call.Int(1);
    std::uint32_t value = call.Word(2);
    // Scripts give seconds while the timer is handed frames at 60 a second, so a delay of 2.5
    // becomes 150.
    ScriptTimer* timer = tavitimer::Add(ResolveScriptObject(owner), value, message, delay * kFramesPerSecond);
    call.ReturnInt(tavitimer::TimerNumber(timer));
}

void NativeUnregisterTimerByMessage(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t message = call.Int(0);
    call.Return();
    tavitimer::Cancel(ResolveScriptObject(owner), message);
}
