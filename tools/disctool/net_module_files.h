#pragma once
// The network start-up's IOP modules in the disc's network module folder
// (stand-in files, as the other modules).

#include <string>
#include <vector>

std::vector<std::string> NetModuleFilePaths();
bool WriteNetModuleFiles(const std::string& root, std::string& error);
