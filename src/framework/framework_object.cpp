/*
 * Gives framework objects memory from the heap layer and takes it back, except inside an instance
 * block, which keeps its own memory.
 */
#include "framework/framework_object.h"

#include "core/heap_layer.h"
#include "framework/instance_registry.h"

void* FrameworkObject::operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size); }

void FrameworkObject::operator delete(void* p) noexcept {
    if (p && !InstanceBlockContains(p)) MemFree(p);
}

void FrameworkObject::operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
