#pragma once
// The movie player layer under the movie front end: open, decode the next
// frame, present it, close, and the two memory hand-overs. This program has
// no decoder: its stub layer opens and closes, reports status 0 for every
// frame and presents nothing, so a movie runs until the player skips it.
// Tests put in a layer of their own.

#include <cstdint>

// DecodeFrame's statuses: 1 the movie has ended (nothing to present), 2 no
// new frame; 0, negative or above 2 a frame to present.
constexpr int kMovieEnded = 1;
constexpr int kMovieNoNewFrame = 2;

struct MoviePlayer {
    int reset = 0;  // set by MovieInit
    int open = 0;
    std::uint8_t* buffer = nullptr;
    bool ownsBuffer = false;
};

class MovieLayer {
public:
    virtual ~MovieLayer() = default;
    virtual int Init(MoviePlayer& player) = 0;
    virtual int Open(MoviePlayer& player, const char* path, int flags) = 0;
    virtual int DecodeFrame(MoviePlayer& player) = 0;
    virtual void ShowFrame(MoviePlayer& player) = 0;
    virtual int Close(MoviePlayer& player) = 0;
};

class StubMovieLayer final : public MovieLayer {
public:
    int Init(MoviePlayer& player) override;
    int Open(MoviePlayer& player, const char* path, int flags) override;
    int DecodeFrame(MoviePlayer& player) override;
    void ShowFrame(MoviePlayer& player) override;
    int Close(MoviePlayer& player) override;
};

// None puts the stub layer back.
void MovieSetLayer(MovieLayer* layer);
MovieLayer& MovieGetLayer();

int MovieInit(MoviePlayer* player);
int MovieOpen(MoviePlayer* player, const char* path, int flags);
int MovieDecodeFrame(MoviePlayer* player);
void MovieShowFrame(MoviePlayer* player);
int MovieClose(MoviePlayer* player);
// Gives the player a frame buffer, freeing one it owned.
void MovieSetBuffer(MoviePlayer* player, std::uint8_t* buffer);
// Records the memory window (the first argument is not used).
void MovieSetMemory(int unused, std::uintptr_t address, std::int64_t size);
std::uintptr_t MovieMemoryAddress();
std::int64_t MovieMemorySize();
