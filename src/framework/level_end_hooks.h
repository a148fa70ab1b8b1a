#pragma once
// What the level end asks of the layers above: the freed section memory
// lent to the memory-card save as its work memory, and the save
// conversation of a level that ends through the quit path.

#include <cstddef>
#include <cstdint>

struct LevelEndHooks {
    // The first section slot's block, free once the sections are released;
    // none (0 bytes) when the block goes back to the heap.
    void (*lendSaveMemory)(std::uint8_t* block, std::size_t size) = nullptr;
    // Offers to save the player's progress to the memory card.
    void (*saveFlow)() = nullptr;
};
LevelEndHooks& GetLevelEndHooks();
void SetLevelEndHooks(const LevelEndHooks& hooks);
