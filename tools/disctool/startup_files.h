#pragma once
// Writes the files the programs read at start-up into a disc folder: the
// IOP replacement image and the IOP modules (stand-in files: the IOP
// stand-in only needs them to exist).

#include <string>
#include <vector>

// The disc-relative paths of the start-up files, '/'-separated.
std::vector<std::string> StartupFilePaths();
// Writes them below root; false with a message on failure.
bool WriteStartupFiles(const std::string& root, std::string& error);
