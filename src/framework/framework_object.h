#pragma once
// Base of the framework's objects (event handlers and level objects). They
// come from the heap layer, or are built in place in a pre-allocated
// instance block; the framework destroys them through their virtual
// destructors, and a block's memory is only given back with the block.

#include <cstddef>
#include <new>

class FrameworkObject {
public:
    // Only the non-throwing form exists, so every creation checks for none.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;
    static void operator delete(void*, void*) noexcept {}
};
