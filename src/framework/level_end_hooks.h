#pragma once
// What the level end asks of the layers above: the sound layer's pause
// fade and the picture shown while the level goes, the freed section
// memory lent to the memory-card save as its work memory, the save
// conversation of a level that ends through the quit path and the warning
// printed while it writes.

#include <cstddef>
#include <cstdint>

struct RwCamera;

struct LevelEndHooks {
    // Starts the sound layer's pause fade.
    void (*pauseSound)() = nullptr;
    // Shows the camera's current picture twice, so that the last frame
    // stands while the sections are released.
    void (*showPictureTwice)(RwCamera* camera) = nullptr;
    // The first section slot's block, free once the sections are released;
    // none (0 bytes) when the block goes back to the heap.
    void (*lendSaveMemory)(std::uint8_t* block, std::size_t size) = nullptr;
    // Offers to save the player's progress to the memory card.
    void (*saveFlow)() = nullptr;
    // Prints one line at once at a screen place through the display
    // manager, in the default colour: the save warning's lines.
    void (*printText)(const char* text, float x, float y) = nullptr;
};
LevelEndHooks& GetLevelEndHooks();
void SetLevelEndHooks(const LevelEndHooks& hooks);
