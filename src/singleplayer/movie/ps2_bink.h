#pragma once
// The single-player program's movie player: it wraps the movie kit with
// what the game needs around it: the disc path, IOP memory for the movie's
// sound, a bump-allocated window for the kit's read-ahead buffers, drawing
// of each decoded frame straight into the display's hidden frame buffer by
// a GS image transfer, and a lock that brings the game's own sound to rest
// and hands the audio driver's voices over while a movie plays.

#include "platform/movie/movie_kit.h"

#include <cstddef>
#include <cstdint>

struct RwCamera;

class PS2Bink {
public:
    static constexpr std::size_t kPathSize = 128;
    static constexpr std::uint32_t kKitIopFlags = 2;
    static constexpr std::uint32_t kKitOpenFlags = 0x1000;
    static constexpr std::uint32_t kTrackVolume = 50000;
    static constexpr int kScreenWidth = 512;
    static constexpr int kScreenHeight = 448;
    static constexpr int kHiddenBufferBase = 3584;  // in 256-byte blocks

    PS2Bink();
    ~PS2Bink();
    PS2Bink(const PS2Bink&) = delete;
    PS2Bink& operator=(const PS2Bink&) = delete;

    void SetFrameBuffer(void* buffer);
    static void SetReadAheadWindow(std::uintptr_t start, std::int64_t size);
    // 1 when the movie opened, else 0 (nothing is left locked or held).
    int Open(const char* name, int lockAudio);
    // 2 not due yet, 1 a non-looping movie has ended, 0 a frame decoded.
    int NextFrame(int loop);
    void Blit(RwCamera* camera, int viaRenderer);
    int Close();
    static void _ToggleAudio(int lock);

    // The window allocator the kit is given.
    static void* WindowAlloc(std::size_t size);
    static void WindowFree(void* block);
    // Bytes of a frame buffer: width x height 32-bit pixels, a multiple of 128.
    static std::size_t FrameBufferBytes(std::uint32_t width, std::uint32_t height);
    // Where a frame of this size lands on the screen, and what of it.
    struct Placement {
        int left, top, columns, rows;
    };
    static Placement PlaceOnScreen(std::uint32_t width, std::uint32_t height);
    // Module state, for tests.
    static std::uint32_t IopBlock();
    static std::uintptr_t WindowNext();

    std::int32_t open = 0;
    std::int32_t playing = 0;
    std::int32_t valid = 0;
    char path[kPathSize] = "";
    MovieKitMovie* movie = nullptr;
    std::int32_t frameCount = 0;
    void* frameBuffer = nullptr;
    std::int32_t externalBuffer = 0;
    MovieKitSummary summary{};
    std::int32_t audioLocked = 0;

private:
    void ReleaseLock();
    void* DecodeTarget() const { return oversizeBuffer_ ? oversizeBuffer_ : frameBuffer; }
    // A frame larger than a supplied screen buffer decodes into its own.
    void* oversizeBuffer_ = nullptr;
};
