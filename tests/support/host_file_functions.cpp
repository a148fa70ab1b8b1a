/*
 * Implements the engine's file functions as thin wrappers over the C standard library's streams.
 * Open returns the FILE pointer itself as the handle, and the other calls turn it back through
 * File. Results pass through unchanged, so a failed open gives a null handle.
 */
#include "support/host_file_functions.h"

#include <cstdio>

#include "platform/rw/rw_file_functions.h"

namespace {

std::FILE* File(RwFileHandle handle) {
    return reinterpret_cast<std::FILE*>(handle);
}

// Tries to open the file for reading, so one that is there but may not be read counts as missing.
bool Exists(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (f != nullptr) {
        std::fclose(f);
    }
    return f != nullptr;
}
RwFileHandle Open(const char* name, const char* mode) {
    return reinterpret_cast<RwFileHandle>(std::fopen(name, mode));
}
int Close(RwFileHandle f) {
    return std::fclose(File(f));
}
std::size_t Read(void* buffer, std::size_t size, std::size_t count, RwFileHandle f) {
    return std::fread(buffer, size, count, File(f));
}
std::size_t Write(const void* buffer, std::size_t size, std::size_t count, RwFileHandle f) {
    return std::fwrite(buffer, size, count, File(f));
}
char* Gets(char* buffer, int maxLen, RwFileHandle f) {
    return std::fgets(buffer, maxLen, File(f));
}
int Puts(const char* text, RwFileHandle f) {
    return std::fputs(text, File(f));
}
int Eof(RwFileHandle f) {
    return std::feof(File(f));
}
int Seek(RwFileHandle f, long offset, int origin) {
    return std::fseek(File(f), offset, origin);
}
int Flush(RwFileHandle f) {
    return std::fflush(File(f));
}
long Tell(RwFileHandle f) {
    return std::ftell(File(f));
}

}  // namespace

// The initialiser is positional: the functions must stand in the order of the table's fields.
void InstallHostFileFunctions() {
    *RwOsGetFileInterface() = RwFileFunctions{Exists, Open, Close, Read, Write, Gets, Puts, Eof, Seek, Flush, Tell};
}
