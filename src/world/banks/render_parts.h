#pragma once
// Render parts: the atomics of a clump, numbered in atomic order, shown and
// hidden by a 32-bit mask (part i on bit i mod 32) or by name (the first
// string of a string user-data array of the part's geometry, compared
// without regard to case). A special part (its geometry's first mesh uses a
// material with a non-zero surface value) always stays visible and carries
// the whole mask as its game value instead.

#include <cstdint>

struct RpAtomic;
struct RpClump;

void ClumpSetRenderPartState(RpClump* clump, std::uint32_t mask);
// The mask of visible parts; all bits set without a clump.
std::uint32_t ClumpGetRenderPartState(const RpClump* clump);
// 1 when at least one part had the name, else 0.
int ClumpSetRenderPartStateByName(RpClump* clump, const char* name, int on);
// The last atomic in atomic order with the name, or null.
RpAtomic* ClumpFindRenderPart(RpClump* clump, const char* name);

bool AtomicIsSpecialRenderPart(const RpAtomic* atomic);
bool AtomicHasPartName(const RpAtomic* atomic, const char* name);
// Render flag and visibility mark together.
void AtomicSetPartVisible(RpAtomic* atomic, bool visible);
