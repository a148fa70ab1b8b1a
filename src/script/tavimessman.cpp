/*
 * Owns a heap block of index bytes from Start to Stop, and HasIndex tells whether it exists.
 */
#include "script/tavimessman.h"

#include "core/heap_layer.h"
#include <cstring>

namespace {
constexpr int kIndexBytes = 2700;
unsigned char* g_index = nullptr;
}  // namespace

void tavimessman::Start() {
    // Frees the block of an earlier Start before its pointer is overwritten.
    Stop();
    g_index = static_cast<unsigned char*>(MemAlloc(kIndexBytes));
    if (g_index) std::memset(g_index, 0xff, kIndexBytes);
}

void tavimessman::Clear() {}
void tavimessman::Stop() {
    MemFree(g_index);
    g_index = nullptr;
}

bool tavimessman::HasIndex() { return g_index != nullptr; }
