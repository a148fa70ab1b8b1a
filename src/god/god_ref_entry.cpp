/*
 * Reads 12-byte reference entries, singly or into a fixed array, and looks them up by kind.
 */
#include "god/god_ref_entry.h"

bool GodReadRefEntry(GodStream& stream, GodRefEntry* out) {
    unsigned char b[kGodRefEntrySize];
    if (!stream.ReadExact(b, sizeof b)) return false;
    out->kindWord = GodLoadU32(b);
    out->id.first = GodLoadU32(b + 4);
    out->id.second = GodLoadU32(b + 8);
    return true;
}

int GodReadRefEntries(GodStream& stream, std::size_t bodyLength, GodRefEntry* out, int capacity) {
    for (int i = 0; i < capacity; ++i) out[i] = GodRefEntry{};
    // A 30-byte body holds two whole entries; with a capacity of 4, entries 2 and 3 stay cleared
    // and the answer is 2.
    std::size_t whole = bodyLength / kGodRefEntrySize;
    int n = 0;
    while (n < capacity && static_cast<std::size_t>(n) < whole && GodReadRefEntry(stream, &out[n])) ++n;
    return n;
}

// With duplicates the first one wins. Asking for kind 0 would match a cleared entry.
const GodRefEntry* GodFindRefEntry(const GodRefEntry* entries, int count, std::uint32_t kind) {
    for (int i = 0; i < count; ++i)
        if (entries[i].Kind() == kind) return &entries[i];
    return nullptr;
}

GodRefEntry GodRefEntryOfKind(const GodRefEntry* entries, int count, std::uint32_t kind) {
    const GodRefEntry* e = GodFindRefEntry(entries, count, kind);
    return e ? *e : GodRefEntry{};
}
