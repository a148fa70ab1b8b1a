#pragma once
// Base for objects the shared library creates on the heap layer. Only the
// non-throwing form exists, so every creation checks for none.

#include <cstddef>
#include <new>

class cHeapObject {
public:
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;
};
