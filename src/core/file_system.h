#pragma once
// Start and stop of the file system: the engine's file-system manager with
// the disc file system as its one, default system, the file-function table
// filled with the manager's functions, and the pack file laid over it.

bool FileSystemStart();
int FileSystemStop();
bool FileSystemOpen();
void FileSystemClose();
