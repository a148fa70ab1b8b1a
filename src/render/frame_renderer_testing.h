#pragma once
// For tests only (the game never includes it): lets a test that watches a
// frame's order stand in for modules the frame draws through.

struct RwCamera;

// The frame draws through the renderer's own texture-sorted sectors and
// clones. A stand-in may take the sorted sectors' open and close (the
// sectors are then drawn one by one as they come) and the clones; null puts
// each module back.
using FrameCameraStandIn = void (*)(RwCamera* camera);
using FrameStandIn = void (*)();
void SetFrameRendererStandIns(FrameCameraStandIn openSortedSectors, FrameStandIn closeSortedSectors,
                              FrameStandIn renderClones);
