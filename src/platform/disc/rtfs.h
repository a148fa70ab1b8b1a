#pragma once
// Stand-in for the engine's file-system toolkit: a manager with registered
// file systems, and the disc file system over the disc folder. The disc is
// read-only; a file system has a fixed number of open-file slots.

#include "platform/rw/rw_file_functions.h"

#include <cstddef>

struct RtFileSystem;

constexpr int RTFS_MANAGER_DEFAULT_NUM_FS = 4;

bool RtFSManagerOpen(int maxFileSystems);
void RtFSManagerClose();
bool RtFSManagerRegister(RtFileSystem* fs);
void RtFSManagerUnregister(RtFileSystem* fs);
void RtFSManagerSetDefaultFileSystem(RtFileSystem* fs);
RtFileSystem* RtFSManagerGetDefaultFileSystem();

// Creates the disc file system: `maxOpenFiles` slots, each with its share of
// `buffer` as sector buffer, reached as "<deviceName>..." (for example "dvd:").
RtFileSystem* RtFSDiscFileSystemCreate(int maxOpenFiles, void* buffer, std::size_t bufferSize, const char* deviceName,
                                       const char* fsName);
void RtFSFileSystemDestroy(RtFileSystem* fs);
int RtFSOpenFileCount(const RtFileSystem* fs);

// Points every entry of the file-function table at the manager's functions
// (flush does nothing).
void RtFSManagerFillFileFunctions(RwFileFunctions* table);

// The manager's file functions, in the file-function table's forms. Handles
// are never below 6 (lower values belong to the pack file).
bool RtFSManagerFExist(const char* name);
RwFileHandle RtFSManagerFOpen(const char* name, const char* mode);
int RtFSManagerFClose(RwFileHandle file);
std::size_t RtFSManagerFRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle file);
std::size_t RtFSManagerFWrite(const void* buffer, std::size_t size, std::size_t count, RwFileHandle file);
char* RtFSManagerFGets(char* buffer, int maxLen, RwFileHandle file);
int RtFSManagerFPuts(const char* text, RwFileHandle file);
int RtFSManagerFEof(RwFileHandle file);
int RtFSManagerFSeek(RwFileHandle file, long offset, int origin);
long RtFSManagerFTell(RwFileHandle file);
