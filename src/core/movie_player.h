#pragma once
// The movie-player interface. The multiplayer program has no decoder: a
// movie "ends" at once and nothing is shown.

#include <cstdint>

struct MoviePlayer {
    void* frameBuffer = nullptr;
    bool bufferSuppliedByCaller = false;
    std::uint32_t state = 0;
    std::uint32_t words[6] = {};
};

int MovieInit(MoviePlayer* player);
int MovieOpen(MoviePlayer* player);
int MovieClose(MoviePlayer* player);
// 1: the movie has ended; 0 or above 2: a frame is ready.
int MovieDecodeFrame(MoviePlayer* player);
void MovieShowFrame(MoviePlayer* player);
void MovieSetBuffer(MoviePlayer* player, void* buffer);
void MovieSetMemory(int ignored, std::uintptr_t address, std::int32_t size);

struct MovieMemoryWindow {
    std::uintptr_t address;
    std::int32_t size;
    std::uintptr_t current;
};
const MovieMemoryWindow& MovieGetMemoryWindow();
