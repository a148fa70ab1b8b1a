// fonttool: writes the fonts of our 5 by 7 glyph design and their glyph
// texture dictionary into a disc folder.
//   fonttool DISC
#include "fonttool/font_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fonttool DISC\n");
        return 2;
    }
    if (!fonttool::WriteDesignFonts(argv[1])) {
        std::fprintf(stderr, "fonttool: cannot write below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
