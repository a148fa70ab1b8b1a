// disctool: builds a disc folder for the programs.
//   disctool startup DIR   writes the start-up files (IOP image and modules) into DIR

#include "disctool/startup_files.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "startup") != 0) {
        std::fprintf(stderr, "usage: disctool startup DIR\n");
        return 2;
    }
    std::string error;
    if (!WriteStartupFiles(argv[2], error)) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return 1;
    }
    std::printf("disctool: wrote %zu start-up files into %s\n", StartupFilePaths().size(), argv[2]);
    return 0;
}
