/*
 * Wraps three allocation entries of the engine's memory table to record the largest request before
 * passing it on, and removes the file table's tell entry; each change lasts as long as its object.
 */
#include "stream_length_probe.h"

#include <algorithm>

namespace {

RwMemoryFunctions g_inner{};
std::size_t g_largest = 0;

void* Malloc(std::size_t size, RwUInt32 hint) {
    g_largest = std::max(g_largest, size);
    return g_inner.rwmalloc(size, hint);
}
void* Realloc(void* memory, std::size_t size, RwUInt32 hint) {
    g_largest = std::max(g_largest, size);
    return g_inner.rwrealloc(memory, size, hint);
}
void* Calloc(std::size_t count, std::size_t size, RwUInt32 hint) {
    g_largest = std::max(g_largest, count * size);
    return g_inner.rwcalloc(count, size, hint);
}

}  // namespace

LargestAllocation::LargestAllocation() : m_saved(*RwOsGetMemoryInterface()) {
    // The wrappers read this shared copy, so only one LargestAllocation may live at a time: a
    // second would save the wrappers themselves and make them call themselves.
    g_inner = m_saved;
    g_largest = 0;
    RwMemoryFunctions* table = RwOsGetMemoryInterface();
    table->rwmalloc = Malloc;
    table->rwrealloc = Realloc;
    table->rwcalloc = Calloc;
}

LargestAllocation::~LargestAllocation() { *RwOsGetMemoryInterface() = m_saved; }

std::size_t LargestAllocation::Bytes() const { return g_largest; }

NoFileTell::NoFileTell() : m_saved(RwOsGetFileInterface()->rwftell) { RwOsGetFileInterface()->rwftell = nullptr; }
NoFileTell::~NoFileTell() { RwOsGetFileInterface()->rwftell = m_saved; }
