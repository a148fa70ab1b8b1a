/*
 * Holds the empty frame-tick hook; calling it has no effect.
 */
#include "ai/astar_requests.h"

void AStarRequests::Tick() {}
