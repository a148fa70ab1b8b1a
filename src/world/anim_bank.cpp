/*
 * Answers every parse with null and every attach with false, reading neither argument.
 */
#include "world/anim_bank.h"

AnimBank* AnimBankParse(GodStream&, void*, std::size_t) { return nullptr; }

bool AnimBankAttachToFreeSlot(AnimBank*) { return false; }
