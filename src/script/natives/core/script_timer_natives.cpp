#include "script/natives/core/script_timer_natives.h"

#include "platform/rw/rp_random.h"
#include "script/objects/ai_object.h"
#include "script/natives/services/native_owner.h"
#include "script/objects/script_object.h"
#include "script/messaging/tavitimer.h"

#include <cmath>
#include <limits>

namespace {
constexpr float kFramesPerSecond = 60.0f;
}  // namespace

float TimerDelayFrames(float seconds) {
    const float frames = seconds * kFramesPerSecond;
    if (std::isnan(frames) || frames < 0.0f) return 0.0f;
    return std::fmin(frames, std::numeric_limits<float>::max());
}

void NativeRegisterTimer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float delay = call.Float(0);
    const std::int32_t message = call.Int(1);
    const std::uint32_t value = call.Word(2);
    ScriptTimer* timer = tavitimer::Add(ResolveScriptObject(owner), value, message, TimerDelayFrames(delay));
    call.ReturnInt(tavitimer::TimerNumber(timer));
}

void NativeUnregisterTimerByMessage(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t message = call.Int(0);
    call.Return();
    tavitimer::Cancel(ResolveScriptObject(owner), message);
}

// The range is an int word (it wraps, so the full range is 0 and a range
// wider than the ints' half is negative: both give min); only the
// generation is unsigned. The sum wraps as the words do.
void NativeGetUniqueNumber(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto min = static_cast<std::uint32_t>(call.Int(0));
    const auto max = static_cast<std::uint32_t>(call.Int(1));
    const auto range = static_cast<std::int32_t>(max - min + 1u);
    std::uint32_t result = min;
    if (range > 1) {
        AIObject* ai = NativeOwnerAIObject(owner);
        const std::uint32_t generation = (ai ? ai->m_handle : 0u) >> 16;
        result += generation % static_cast<std::uint32_t>(range);
    }
    call.ReturnWord(result);
}

// Range and sum in unsigned 32-bit arithmetic: a range that wraps to 0 is
// the full range and gives min + r.
void NativeRandRange(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto min = static_cast<std::uint32_t>(call.Int(0));
    const auto max = static_cast<std::uint32_t>(call.Int(1));
    const std::uint32_t range = max - min + 1u;
    const std::uint32_t r = RpRandom();
    call.ReturnWord(range == 0 ? min + r : min + r % range);
}

void NativeRandRangeFloat(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float min = call.Float(0), max = call.Float(1);
    // The source gives 31 bits, so the fraction stays below 1.
    const float fraction = static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f);
    call.ReturnFloat(min + (max - min) * fraction);
}

void NativeNoEffect(ObjectHandle, const ScriptNativeRecord* record) { NativeCall(record).Return(); }
