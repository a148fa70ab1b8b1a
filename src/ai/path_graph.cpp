#include "ai/path_graph.h"

void PathGraph::Start() {}
void PathGraph::Restart() {}
void PathGraph::Shutdown() {}
