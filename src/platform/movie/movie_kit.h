#pragma once
// Stand-in for the movie video kit: the calls a movie player makes to play
// our movie container (movie_container.h) from the disc folder. It keeps
// its sound module's IOP memory rule, starts and stops that module, opens a
// movie at a forced frame rate, says when the next frame is due (frame k is
// due k x 1001/30000 s after the open, on the one clock source), decodes,
// copies the picture out (a repeat frame reports itself skipped) and
// advances (the last frame wraps to the first). Each decoded frame's sound,
// at its track volume v / 65536, goes to the audio sink on a path of its
// own (the audio engine's external source), so it sounds while the engine
// is suspended.

#include <cstddef>
#include <cstdint>

struct MovieKitMovie;

struct MovieKitSummary {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t frameRateNumerator = 0;
    std::uint32_t frameRateDenominator = 0;
    std::uint32_t soundTracks = 0;
};

// The IOP memory the sound module needs for a flag word: 4096 and 4096 per
// flag bit, at least 7096.
std::uint32_t MovieKitIopMemoryNeeded(std::uint32_t flags);
// Starts the sound module in the IOP block; false when the block is 0 or
// smaller than the flags need. Stopping is harmless when it never started.
bool MovieKitStartIop(int channel, int priority, std::uint32_t iopBlock, std::uint32_t flags);
void MovieKitStopIop();
bool MovieKitIopStarted();
void MovieKitSetHardwareVolumes(int core, int v0, int v1, int v2, int v3);
void MovieKitSelectIopSound();

// The read-ahead memory: the kit takes its buffer through these while they
// are set (an allocation of 0 fails the open).
using MovieKitAlloc = void* (*)(std::size_t size);
using MovieKitFree = void (*)(void* block);
void MovieKitSetMemoryCallbacks(MovieKitAlloc alloc, MovieKitFree release);
constexpr std::size_t kMovieKitReadAheadBytes = 64 * 1024;

// The next open plays at this rate.
void MovieKitForceFrameRate(std::uint32_t numerator, std::uint32_t denominator);
// Opens a disc path; none, with MovieKitLastError, when it fails.
MovieKitMovie* MovieKitOpen(const char* path, std::uint32_t flags);
const char* MovieKitLastError();
void MovieKitClose(MovieKitMovie* movie);
void MovieKitGetSummary(const MovieKitMovie* movie, MovieKitSummary* summary);
// True while the current frame is not due yet.
bool MovieKitWait(const MovieKitMovie* movie);
void MovieKitDecode(MovieKitMovie* movie);
// Copies the decoded picture into dest (pitch bytes a row, 32-bit pixels,
// format 3) at (x, y), at most height rows; non-zero when the frame is a
// repeat (skipped: nothing is copied).
int MovieKitCopyToBuffer(MovieKitMovie* movie, void* dest, std::uint32_t pitch, std::uint32_t height,
                         std::uint32_t x, std::uint32_t y, std::uint32_t format);
void MovieKitNextFrame(MovieKitMovie* movie);
void MovieKitPause(MovieKitMovie* movie, bool pause);
void MovieKitSetSoundOnOff(MovieKitMovie* movie, bool on);
// Volume v / 65536 (32768 half, 65536 whole).
void MovieKitSetTrackVolume(MovieKitMovie* movie, int track, std::uint32_t volume);
std::uint32_t MovieKitCurrentFrame(const MovieKitMovie* movie);

// --- Stand-in controls (tests) ---
int MovieKitOpenMovies();
// Sound samples waiting for the sink.
std::size_t MovieKitQueuedSound();
void MovieKitReset();
