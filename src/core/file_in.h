#pragma once
// The shared library's one way of reading a file: a thin read-only object
// over the engine's file-function table, so every read goes wherever that
// table points (the pack file first, then the disc).

#include "platform/rw/rw_file_functions.h"

#include <cstddef>
#include <cstdint>
#include <new>

class cFileIn {
public:
    // Sets out to a new object on the heap, or to none when the file cannot
    // be opened (or its name does not fit the path buffer).
    static void Open(const char* name, cFileIn*& out);
    ~cFileIn();

    cFileIn(const cFileIn&) = delete;
    cFileIn& operator=(const cFileIn&) = delete;

    bool ReadBytes(void* buffer, std::size_t n);
    // Reads count elements when they fit the capacity; otherwise asserts and reads nothing.
    bool Read(void* buffer, std::size_t elementSize, std::size_t count, std::size_t capacity);
    bool ReadU32(std::uint32_t& out);
    // Reads a NUL-terminated string of at most maxBytes bytes, the NUL included.
    bool ReadString(char* out, std::size_t maxBytes);
    bool IsEof();
    // The file's size in bytes through the table's seek and tell, the
    // reading place left as it was; -1 when the table cannot say.
    long Size();

    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p);

private:
    explicit cFileIn(RwFileHandle handle) : m_handle(handle) {}
    RwFileHandle m_handle;
};
