#pragma once
// The two movie slots. (Placeholder: the multiplayer program has no decoder.)

struct RwCamera;

void MoviesInit();
void MoviesShutdown();
void PlayPendingMovieA();
void PlayPendingMovieB();
void PlayMovie(const char* fileName, RwCamera* camera, int skippable, int flags);
