#include "world/banks/bank_window.h"

#include <algorithm>
#include <cstring>

namespace {

// The window the engine's global memory functions are switched into, one at a time.
BankWindow* g_active = nullptr;
RwMemoryFunctions g_previous{};

constexpr std::uint64_t kAlign = 32;

void* WindowAllocate(std::size_t size) {
    BankWindow* w = g_active;
    const std::uint64_t start = (static_cast<std::uint64_t>(w->used) + kAlign - 1) & ~(kAlign - 1);
    const std::uint64_t end = start + size;
    // The used size moves on even when the request does not fit.
    w->used = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
    if (end > w->size || size > w->size) return nullptr;
    return w->base + start;
}

void* Malloc(std::size_t size, RwUInt32 hint) {
    if (!g_active) return g_previous.rwmalloc(size, hint);
    return WindowAllocate(size);
}

void* Calloc(std::size_t count, std::size_t size, RwUInt32 hint) {
    if (!g_active) return g_previous.rwcalloc(count, size, hint);
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    void* p = WindowAllocate(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* Realloc(void* memory, std::size_t size, RwUInt32 hint) {
    if (!g_active) return g_previous.rwrealloc(memory, size, hint);
    if (!memory) return WindowAllocate(size);
    // Memory from outside the window keeps its own allocator, which knows its size.
    if (!g_active->Contains(memory)) return g_previous.rwrealloc(memory, size, hint);
    auto* moved = static_cast<std::uint8_t*>(WindowAllocate(size));
    if (!moved) return nullptr;
    // Window blocks carry no size; the old one ends at the latest where the
    // new one starts, so this copies all of it and never reads past the window.
    const auto* old = static_cast<const std::uint8_t*>(memory);
    std::memcpy(moved, old, std::min<std::size_t>(size, static_cast<std::size_t>(moved - old)));
    return moved;
}

void Free(void* memory) {
    if (g_active && g_active->Contains(memory)) return;
    g_previous.rwfree(memory);
}

}  // namespace

bool BankWindow::Contains(const void* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(base);
    return base && at >= b && at - b < size;
}

RwMemoryFunctions BankWindowInstall(BankWindow* window) {
    RwMemoryFunctions previous;
    RwEngineGetMemoryFunctions(&previous);
    if (!window) return previous;
    g_previous = previous;
    g_active = window;
    const RwMemoryFunctions functions{Malloc, Free, Realloc, Calloc};
    RwEngineSetMemoryFunctions(&functions);
    return previous;
}

void BankWindowRestore(const RwMemoryFunctions& previous) {
    RwEngineSetMemoryFunctions(&previous);
    g_active = nullptr;
}

BankWindow* BankWindowActive() { return g_active; }

RwMemoryBlock BankWindowBlock(const BankWindow& window) { return RwMemoryBlock{window.base, window.used, window.size}; }

void BankWindowTakeBlock(BankWindow& window, const RwMemoryBlock& block) { window.used = block.used; }
