// disctool: builds a disc folder for the programs.
//   disctool startup DIR   writes the start-up files (IOP image and modules) into DIR
//   disctool texts DIR     writes the demo's localised text tables below DIR (to be packed)
//   disctool demo DIR      writes the demo level MP_1 below DIR (to be packed)
//   disctool pad FILE      writes the demo player's pad script

#include "disctool/demo_level.h"
#include "disctool/demo_player.h"
#include "disctool/demo_texts.h"
#include "disctool/startup_files.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "pad") == 0) return WriteDemoPadScript(argv[2]) ? 0 : 1;
    const char* step = argc == 3 ? argv[1] : "";
    const bool startup = std::strcmp(step, "startup") == 0;
    const bool texts = std::strcmp(step, "texts") == 0;
    const bool demo = std::strcmp(step, "demo") == 0;
    if (!startup && !texts && !demo) {
        std::fprintf(stderr, "usage: disctool startup DIR | disctool texts DIR | disctool demo DIR\n");
        return 2;
    }
    std::string error;
    const bool ok = startup ? WriteStartupFiles(argv[2], error)
                    : texts ? WriteDemoTexts(argv[2], error)
                            : WriteDemoLevel(argv[2], error);
    if (!ok) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return 1;
    }
    const char* what = startup ? "start-up" : texts ? "text" : "demo level";
    std::printf("disctool: wrote the %s files into %s\n", what, argv[2]);
    return 0;
}
