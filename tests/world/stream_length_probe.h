#pragma once
// For the tests of readers over streams of a given length: the largest
// allocation the engine's memory table serves while a probe is alive, and a
// file-function table that cannot tell a file's length (no tell).

#include "platform/rw/rw_file_functions.h"
#include "platform/rw/rw_memory.h"

#include <cstddef>

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;
    std::size_t Bytes() const;

private:
    RwMemoryFunctions m_saved;
};

class NoFileTell {
public:
    NoFileTell();
    ~NoFileTell();
    NoFileTell(const NoFileTell&) = delete;
    NoFileTell& operator=(const NoFileTell&) = delete;

private:
    long (*m_saved)(RwFileHandle);
};
