#pragma once
// The pack file ZEB.PAK and its hooks over the file-function table. Files
// the pack holds are read from it through one real file handle; any other
// file, and any file opened for writing, goes to the real file system.
//
// Pack handles are 1 to 4 (four files open at once); the real file system
// never hands out a handle below 6. The hooks never yield, so the loader
// thread's slices cannot end inside them.

#include "platform/rw/rw_file_functions.h"

#include <cstddef>
#include <cstdint>

constexpr const char* kPackFileName = "ZEB.PAK";
constexpr std::size_t kPackHeaderSize = 128;
constexpr std::size_t kPackCountOffset = 124;
constexpr std::size_t kPackEntrySize = 16;
constexpr int kPackSlots = 5;  // slot 0 is never handed out

struct PackEntry {
    std::uint32_t size;
    std::uint32_t offset;
    std::uint64_t key;
};
static_assert(sizeof(PackEntry) == kPackEntrySize);

// 1 when the pack was opened and the hooks laid; 0 when it was open already
// or cannot be used (then every file comes from the disc).
int PackOpen();
// Puts the saved file functions back; 0 when the pack was not open.
int PackClose();
bool PackIsOpen();

// The key a name is looked up by: the part after its first ':'.
std::uint64_t PackLookupKey(const char* name);
const PackEntry* PackFindEntry(const char* name);
int PackEntryCount();
// Size of the pack file open under a pack handle; 0 for any other handle.
std::uint32_t PackSlotFileSize(RwFileHandle handle);

// The hooks, as laid into the table.
bool PackFExist(const char* name);
RwFileHandle PackFOpen(const char* name, const char* mode);
int PackFClose(RwFileHandle handle);
std::size_t PackFRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle handle);
char* PackFGets(char* buffer, int length, RwFileHandle handle);
int PackFEof(RwFileHandle handle);
// Position within a packed file; other handles go to the table underneath.
long PackFTell(RwFileHandle handle);
int PackFSeek(RwFileHandle handle, long offset, int whence);
