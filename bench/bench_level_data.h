#pragma once
// Level data the benchmarks build for themselves: box models and path
// graphs, read through the same readers the game uses.

#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rw_v3d.h"

struct RpAtomic;
struct RpClump;

// A clump of one box of the half size with its frame at the point; null
// when it does not read.
RpClump* ReadBenchBox(float half, const RwV3d& at);
// Marks the atomic as one that bullets hit (for RpClumpForAllAtomics).
RpAtomic* FlagForBullets(RpAtomic* atomic, void*);
// Loads the graph as the level's path graph; false when it does not load.
bool LoadBenchPathGraph(const pathgraph::GraphDesc& graph);
