#include "shell/movie_layer.h"

namespace {

// File scope: the program's own movie layer and one a caller installs in its place.
ProgramMovieLayer g_program;
MovieLayer* g_layer = nullptr;

}  // namespace

void MovieSetLayer(MovieLayer* layer) { g_layer = layer; }
MovieLayer& MovieGetLayer() { return g_layer ? *g_layer : g_program; }
