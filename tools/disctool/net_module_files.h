#pragma once
// The network start-up's IOP modules in the disc's network module folder
// (stand-in files, written with the other start-up files).

#include <string>
#include <vector>

std::vector<std::string> NetModuleFilePaths();
