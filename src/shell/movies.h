#pragma once
// The movie front end: the level's intro (slot A, while the level starts)
// and outro (slot B, when the game ends) and named movies such as the
// credits. It picks the file by language, frees memory for the player,
// runs the decode-and-present loop and lets the player skip with the pad.

#include "god/god_id.h"

#include <cstddef>
#include <cstdint>

struct RwCamera;

// A movie plays only with a memory window larger than this.
constexpr std::int64_t kMovieMemoryMinimum = 1310719;

// What the movie loops ask of the layers above.
struct MovieServices {
    // The level's world-memory block: its start, its end and the bytes in
    // use; false without one.
    bool (*worldMemory)(std::uintptr_t* start, std::uintptr_t* end, std::int64_t* used) = nullptr;
    // Ends a frame of the movie loop as the run loop ends one (the pad
    // script and the host's frame count move on).
    void (*endFrame)() = nullptr;
    // True once the game has been asked to quit (the host's frame limit):
    // a movie playing then ends as if skipped.
    bool (*quitRequested)() = nullptr;
};
MovieServices& GetMovieServices();
void SetMovieServices(const MovieServices& services);

void MoviesInit();
void MoviesShutdown();
bool MoviesEnabled();
// Both words non-zero: the slot takes the id; else the slot is cleared.
void SetMovieA(GodID id);
void SetMovieB(GodID id);
GodID MovieRequestA();
GodID MovieRequestB();
void PlayPendingMovieA();
void PlayPendingMovieB();
// Returns what closing the player returned (0 when it could not be reset).
int PlayMovie(const char* name, RwCamera* camera, int freeMemory, int anyButton);

// "\SHELL\MOVIES\<LANGUAGE>\NAME", else "\SHELL\MOVIES\NAME" when no such
// file opens; upper-cased. False (nothing written) for a name too long.
bool MovieBuildPath(char* out, std::size_t size, const char* name);
// The memory window the level's block leaves past a screen buffer
// (signed: a block too small gives a negative window).
std::int64_t MovieWindowBytes(std::uintptr_t* start);
// The file name of a movie asset (a text record), none for another.
const char* MovieAssetFileName(GodID id);
