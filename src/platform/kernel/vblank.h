#pragma once
// The vertical-blank-start interrupt of the kernel stand-in: cause 2, raised
// once for each 1/60 s boundary the clock source has passed since the last
// delivery (at most a second's worth at once). The clock source delivers
// them as time moves, during loads too.

constexpr int INTC_VBLANK_S = 2;
void KernelDeliverVBlanks();
