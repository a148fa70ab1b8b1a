#pragma once
// The fixed memory window of a clump bank or a weapon bank slot. While a
// bank's records read their engine objects, the engine's allocations come
// from the window, one after another; the window is emptied as a whole when
// its bank unloads, and the engine's frees of its memory are ignored.

#include "platform/rw/rw_memory.h"

#include <cstdint>

struct BankWindow {
    std::uint8_t* base = nullptr;
    std::uint32_t used = 0;  // host bytes
    std::uint32_t size = 0;  // host bytes

    bool Contains(const void* p) const;
    void Empty() { used = 0; }
};

// Serves the engine's allocation, reallocation and zeroed allocation from
// the window until the previous memory functions are put back. Every
// allocation starts at the used size rounded up to 32 bytes; one that passes
// the size yields none (the used size advances all the same, so everything
// after it fails too). Frees inside the window are ignored, others go to the
// functions that were installed before. Answers those functions.
RwMemoryFunctions BankWindowInstall(BankWindow* window);
void BankWindowRestore(const RwMemoryFunctions& previous);
// The window whose functions are installed, or none.
BankWindow* BankWindowActive();

// The same rounding and accounting as a plain engine memory block, for the
// readers that take one (texture dictionaries).
RwMemoryBlock BankWindowBlock(const BankWindow& window);
void BankWindowTakeBlock(BankWindow& window, const RwMemoryBlock& block);
