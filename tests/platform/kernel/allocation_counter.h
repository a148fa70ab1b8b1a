#pragma once
// Heap allocations made through operator new in this test program, by any
// thread, since it started. Differences between two readings show whether
// a path allocates.

#include <cstddef>

std::size_t HeapAllocationCount();
