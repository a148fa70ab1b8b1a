// fonttool: writes the fonts of our 5 by 7 glyph design.
//   fonttool DISC
//       the 2D fonts, their glyph dictionary and the UI fonts into a disc folder
//   fonttool ui NAME [--scale N] [--tga [--grey]] [DIR]
//       one UI font, NAME.bin and its pages NAME_p0.txd and NAME_p1.txd (the
//       on-screen keyboard's codes above 127), or .tga, into DIR
#include "fonttool/font_writer.h"
#include "fonttool/ui_font_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fonttool DISC | fonttool ui NAME [--scale N] [--tga [--grey]] [DIR]\n");
    return 2;
}

int WriteUi(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string name = argv[2];
    if (name.empty() || name.size() > 100 || name.find_first_of("/\\:") != std::string::npos) {
        std::fprintf(stderr, "fonttool: a font name is 1 to 100 characters without / \\ or :\n");
        return 2;
    }
    int scale = 2;
    bool tga = false, grey = false;
    std::string dir = ".";
    bool dirGiven = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < 1 || v > 8) {
                std::fprintf(stderr, "fonttool: --scale takes 1 to 8\n");
                return 2;
            }
            scale = static_cast<int>(v);
        } else if (a == "--tga") {
            tga = true;
        } else if (a == "--grey") {
            grey = true;
        } else if (!a.empty() && a[0] != '-' && !dirGiven) {
            dir = a;
            dirGiven = true;
        } else {
            return Usage();
        }
    }
    if (grey && !tga) {
        std::fprintf(stderr, "fonttool: --grey needs --tga\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [file, bytes] : fonttool::DesignUiFont(name, scale, tga, grey, true).files) {
        const std::filesystem::path path = std::filesystem::path(dir) / file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "fonttool: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("fonttool: wrote %s\n", path.string().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "ui") == 0) return WriteUi(argc, argv);
    if (argc != 2) return Usage();
    if (!fonttool::WriteDesignFonts(argv[1])) {
        std::fprintf(stderr, "fonttool: cannot write below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
