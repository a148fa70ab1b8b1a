#pragma once
// The 12-byte reference entry that most record bodies are arrays of: a kind
// word (the reference kind in its top five bits) and the id it names.

#include "god/god_id.h"
#include "god/god_stream.h"

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kGodRefEntrySize = 12;

struct GodRefEntry {
    std::uint32_t kindWord = 0;
    GodID id;

    // 1 to 31; 0 marks an unused entry.
    std::uint32_t Kind() const { return kindWord >> 27; }
};

// Reads whole entries of a body of bodyLength bytes into out, at most
// capacity of them, and clears the entries it does not fill. What lies
// beyond is left to the caller (the body stream skips it). Answers the
// number of entries read.
int GodReadRefEntries(GodStream& stream, std::size_t bodyLength, GodRefEntry* out, int capacity);
// The first of count entries whose kind is the one asked for (the
// records' "kind-k entry"), or none.
const GodRefEntry* GodFindRefEntry(const GodRefEntry* entries, int count, std::uint32_t kind);
// A copy of that entry, or an empty one.
GodRefEntry GodRefEntryOfKind(const GodRefEntry* entries, int count, std::uint32_t kind);
// The next entry, or false at the end.
bool GodReadRefEntry(GodStream& stream, GodRefEntry* out);
