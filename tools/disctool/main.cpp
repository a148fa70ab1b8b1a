// disctool: builds a disc folder for the programs.
//   disctool startup DIR   writes the start-up files (IOP image and modules) into DIR
//   disctool texts DIR     writes the demo's localised text tables below DIR (to be packed)

#include "disctool/demo_texts.h"
#include "disctool/startup_files.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "startup") != 0 && std::strcmp(argv[1], "texts") != 0)) {
        std::fprintf(stderr, "usage: disctool startup DIR | disctool texts DIR\n");
        return 2;
    }
    std::string error;
    bool startup = std::strcmp(argv[1], "startup") == 0;
    bool ok = startup ? WriteStartupFiles(argv[2], error) : WriteDemoTexts(argv[2], error);
    if (!ok) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return 1;
    }
    std::printf("disctool: wrote the %s files into %s\n", startup ? "start-up" : "text", argv[2]);
    return 0;
}
