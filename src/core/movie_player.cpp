/*
 * Keeps a movie player's buffer and memory settings without decoding or showing anything. The
 * player holds its frame buffer and who supplied it, while the memory window is shared by all
 * players.
 */
#include "core/movie_player.h"

#include "core/heap_layer.h"

namespace {
// The library's one memory window: set without a player, as the console call is.
MovieMemoryWindow g_window{0, -1, 0};
}

int MovieInit(MoviePlayer* player) {
    player->frameBuffer = nullptr;
    player->bufferSuppliedByCaller = false;
    for (auto& w : player->words) w = 0;
    player->state = 1;
    // Initialising any player resets the shared window, so MovieSetMemory has to come after
    // MovieInit to last.
    g_window = MovieMemoryWindow{0, -1, 0};
    return 1;
}

int MovieOpen(MoviePlayer*) { return 1; }
int MovieClose(MoviePlayer*) { return 1; }
int MovieDecodeFrame(MoviePlayer*) { return 0; }
void MovieShowFrame(MoviePlayer*) {}

void MovieSetBuffer(MoviePlayer* player, void* buffer) {
    if (!buffer) {
        player->bufferSuppliedByCaller = false;
        return;
    }
    if (player->frameBuffer && !player->bufferSuppliedByCaller) MemFreeRaw(player->frameBuffer);
    player->frameBuffer = buffer;
    player->bufferSuppliedByCaller = true;
}

// The current address starts at the window's beginning.
void MovieSetMemory(int, std::uintptr_t address, std::int32_t size) { g_window = MovieMemoryWindow{address, size, address}; }

const MovieMemoryWindow& MovieGetMemoryWindow() { return g_window; }
