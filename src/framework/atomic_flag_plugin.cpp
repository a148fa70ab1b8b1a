/*
 * Attaches two 32-bit words to every atomic through the engine's plug-in mechanism and gives
 * access to bit 0 of the first. The registration functions set the offsets and have to run before
 * atomics are created. Until the flag word is registered, SetAtomicFlag does nothing and
 * IsAtomicFlagSet answers false.
 */
#include "framework/atomic_flag_plugin.h"

#include <cstdint>

#include "platform/rw/rp_atomic.h"

namespace {

constexpr RwUInt32 kFlagPluginId = 2046;
constexpr RwUInt32 kSpareWordPluginId = 2047;

// Plug-in offsets the engine hands out once per attach, for every atomic.
RwInt32 g_flagOffset = -1;
RwInt32 g_spareOffset = -1;

// The engine's callback carries no initial value, so the value is a template argument and each one
// gets its own function.
template <std::uint32_t Initial>
void* Construct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<std::uint32_t>(object, offset) = Initial;
    return object;
}

void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    *RwPluginData<std::uint32_t>(dst, offset) = *RwPluginData<std::uint32_t>(src, offset);
    return dst;
}

bool Register(RwInt32& offset, RwUInt32 id, RwPluginObjectConstructor constructor) {
    // An id that is already registered keeps its offset and is not registered again.
    offset = RpAtomicGetPluginOffset(id);
    if (offset < 0) {
        offset = RpAtomicRegisterPlugin(sizeof(std::uint32_t), id, constructor, nullptr, Copy);
    }
    return offset > 0;
}

}  // namespace

bool RegisterAtomicFlagPlugin() {
    return Register(g_flagOffset, kFlagPluginId, Construct<1>);
}

bool RegisterAtomicSpareWordPlugin() {
    return Register(g_spareOffset, kSpareWordPluginId, Construct<0>);
}

void SetAtomicFlag(RpAtomic* atomic, int on) {
    if (atomic == nullptr || g_flagOffset <= 0) {
        return;
    }
    std::uint32_t& word = *RwPluginData<std::uint32_t>(atomic, g_flagOffset);
    // Bit 0 alone changes: a word of 6 becomes 7 when set, and 7 becomes 6 when cleared.
    word = on != 0 ? (word | 1u) : (word & ~1u);
}

bool IsAtomicFlagSet(const RpAtomic* atomic) {
    return atomic != nullptr && g_flagOffset > 0 && (*RwPluginData<std::uint32_t>(atomic, g_flagOffset) & 1u) != 0;
}
