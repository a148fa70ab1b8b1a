#pragma once
// Animation banks as the database's bank records hand them over.
// (Placeholder: banks are not parsed yet; parsing yields none.)

#include "god/god_stream.h"

#include <cstddef>

struct AnimBank;

// Parses a bank from the stream into the buffer, or on the heap when the
// buffer is none; none on failure.
AnimBank* AnimBankParse(GodStream& stream, void* buffer, std::size_t size);
// Puts the bank into the first slot without a buffer; false when none is free.
bool AnimBankAttachToFreeSlot(AnimBank* bank);
