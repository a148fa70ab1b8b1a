#include "shell/movies.h"

void MoviesInit() {}
void MoviesShutdown() {}
void PlayPendingMovieA() {}
void PlayPendingMovieB() {}
void PlayMovie(const char*, RwCamera*, int, int) {}
