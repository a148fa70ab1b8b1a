#pragma once
// Two per-atomic words: plug-in 2046, whose bit 0 is the atomic's visibility
// mark (set on construction, copied on clone), and plug-in 2047, a spare word
// (0 on construction, copied) that nothing reads.

struct RpAtomic;

bool RegisterAtomicFlagPlugin();
bool RegisterAtomicSpareWordPlugin();

void SetAtomicFlag(RpAtomic* atomic, int on);
bool IsAtomicFlagSet(const RpAtomic* atomic);
