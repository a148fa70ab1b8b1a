#pragma once
// The gameplay random source: 31-bit values from a seedable generator, so a
// run can be replayed with the same seed.

#include "platform/rw/rw_types.h"

bool RpRandomPluginAttach();

// A value in [0, 2^31).
RwUInt32 RpRandom();
void RpRandomSeed(RwUInt32 seed);
// The seed the generator starts with until RpRandomSeed is called.
constexpr RwUInt32 rpRANDOMDEFAULTSEED = 0x2545F491u;
