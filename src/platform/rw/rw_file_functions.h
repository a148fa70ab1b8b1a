#pragma once
// The engine's file-function table: every file the game reads goes through
// these eleven entries, so the pack file and the texture hook can lay
// themselves over them in place.

#include <cstddef>
#include <cstdint>

// Opaque file handle as the table hands it out; 0 means none.
using RwFileHandle = std::uintptr_t;

struct RwFileFunctions {
    bool (*rwfexist)(const char* name);
    RwFileHandle (*rwfopen)(const char* name, const char* mode);
    int (*rwfclose)(RwFileHandle file);
    std::size_t (*rwfread)(void* buffer, std::size_t size, std::size_t count, RwFileHandle file);
    std::size_t (*rwfwrite)(const void* buffer, std::size_t size, std::size_t count, RwFileHandle file);
    char* (*rwfgets)(char* buffer, int maxLen, RwFileHandle file);
    int (*rwfputs)(const char* text, RwFileHandle file);
    int (*rwfeof)(RwFileHandle file);
    int (*rwfseek)(RwFileHandle file, long offset, int origin);
    int (*rwfflush)(RwFileHandle file);
    long (*rwftell)(RwFileHandle file);
};

// The one table of the process; callers may change its entries in place.
RwFileFunctions* RwOsGetFileInterface();
