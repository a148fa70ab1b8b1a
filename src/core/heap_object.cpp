/*
 * Sends new and delete to the heap layer; a failed allocation returns null, so no constructor
 * runs.
 */
#include "core/heap_object.h"

#include "core/heap_layer.h"

void* cHeapObject::operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size); }
void cHeapObject::operator delete(void* p) noexcept { MemFree(p); }
void cHeapObject::operator delete(void* p, const std::nothrow_t&) noexcept { MemFree(p); }
