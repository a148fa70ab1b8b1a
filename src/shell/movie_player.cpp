/*
 * Passes movie calls to an installed layer, or to a built-in stub when there is none, after
 * checking the player pointer for null. The layer is looked up again on each call, so a switch
 * takes effect at once and an installed object must outlive its use. The memory window is one
 * record shared by both stub and installed layers.
 */
#include "shell/movie_player.h"

namespace {

StubMovieLayer g_stub;
MovieLayer* g_layer = nullptr;
std::uintptr_t g_memory = 0;
std::int64_t g_memorySize = 0;

}  // namespace

int StubMovieLayer::Init(MoviePlayer& player) {
    // Must come before the reset, which overwrites the pointer and the ownership flag.
    if (player.ownsBuffer) delete[] player.buffer;
    player = MoviePlayer{};
    player.reset = 1;
    return 1;
}
int StubMovieLayer::Open(MoviePlayer& player, const char*, int) {
    player.open = 1;
    return 1;
}
int StubMovieLayer::DecodeFrame(MoviePlayer&) { return 0; }
void StubMovieLayer::ShowFrame(MoviePlayer&) {}
int StubMovieLayer::Close(MoviePlayer& player) {
    player.open = 0;
    return 1;
}

void MovieSetLayer(MovieLayer* layer) { g_layer = layer; }
MovieLayer& MovieGetLayer() { return g_layer ? *g_layer : g_stub; }

int MovieInit(MoviePlayer* player) { return player ? MovieGetLayer().Init(*player) : 0; }
int MovieOpen(MoviePlayer* player, const char* path, int flags) {
    return player ? MovieGetLayer().Open(*player, path, flags) : 0;
}
// Null reports the end because 0 would mean a frame to present, and a decode loop would go on.
int MovieDecodeFrame(MoviePlayer* player) { return player ? MovieGetLayer().DecodeFrame(*player) : kMovieEnded; }
void MovieShowFrame(MoviePlayer* player) {
    if (player) MovieGetLayer().ShowFrame(*player);
}
int MovieClose(MoviePlayer* player) { return player ? MovieGetLayer().Close(*player) : 0; }

void MovieSetBuffer(MoviePlayer* player, std::uint8_t* buffer) {
    if (!player) return;
    // Handing back the buffer already held must not free it.
    if (player->ownsBuffer && player->buffer != buffer) delete[] player->buffer;
    player->buffer = buffer;
    player->ownsBuffer = false;
}

void MovieSetMemory(int, std::uintptr_t address, std::int64_t size) {
    g_memory = address;
    g_memorySize = size;
}
std::uintptr_t MovieMemoryAddress() { return g_memory; }
std::int64_t MovieMemorySize() { return g_memorySize; }
