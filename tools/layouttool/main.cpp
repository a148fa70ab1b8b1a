// layouttool: the toolkit's image index files.
//   layouttool index IN OUT.index   compiles the text form of "image" lines
//   layouttool atlas NAME [DIR]     writes the demo atlas NAME.txd and NAME.index
//   layouttool page IN OUT.layout   compiles the text form of a layout page
//   layouttool dump IN.layout       prints a layout page in the text form
#include "layouttool/layout_page_text.h"
#include "layouttool/layout_tool.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Exit code 2 stands for a wrong command line; a file that cannot be read, compiled or saved gives
// 1.
int Usage() {
    std::fprintf(stderr, "usage: layouttool index IN OUT.index | layouttool atlas NAME [DIR] | layouttool page IN OUT.layout | layouttool dump IN.layout\n");
    return 2;
}

// Binary mode keeps the bytes as they are, which the dump command needs; the text compilers drop a
// trailing '\r' themselves. An empty file gives an empty text and true.
bool ReadAll(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "layouttool: cannot read %s\n", path);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// A failed open leaves the stream in a failed state and the write then does nothing, so one test
// after it covers both.
bool Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "layouttool: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "index") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "layouttool: cannot read %s\n", argv[2]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<layouttool::IndexImage> images;
        std::string error;
        // Parsed before the output is opened, so a refused text leaves an existing OUT file as it
        // was.
        if (!layouttool::ParseIndexText(text.str(), images, error)) {
            std::fprintf(stderr, "layouttool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        if (!Save(argv[3], layouttool::WriteIndex(images))) return 1;
        std::printf("layouttool: %zu images written to %s\n", images.size(), argv[3]);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "atlas") == 0) {
        const std::string name = argv[2];
        // The name becomes part of two file names as well as the texture's name, so a separator in
        // it would lead out of the chosen folder.
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos) {
            std::fprintf(stderr, "layouttool: an atlas name has no / \\ or :\n");
            return 2;
        }
        const std::filesystem::path dir = argc == 4 ? argv[3] : ".";
        // With an error code this does not throw, and a folder that already exists is no error. If
        // the folder could not be made, the saves below fail and report it.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const layouttool::AtlasFiles atlas = layouttool::DemoAtlas(name);
        // The texture is saved first; if that fails, the index is not tried.
        if (!Save(dir / (name + ".txd"), atlas.txd) || !Save(dir / (name + ".index"), atlas.index)) return 1;
        std::printf("layouttool: wrote %s.txd and %s.index into %s\n", name.c_str(), name.c_str(), dir.string().c_str());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "page") == 0) {
        std::string text;
        if (!ReadAll(argv[2], text)) return 1;
        std::vector<std::uint8_t> bytes;
        std::string error;
        // As with the index, OUT is opened only after the page has compiled.
        if (!layouttool::CompilePageText(text, bytes, error)) {
            std::fprintf(stderr, "layouttool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        if (!Save(argv[3], bytes)) return 1;
        std::printf("layouttool: page written to %s\n", argv[3]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
        std::string bytes;
        if (!ReadAll(argv[2], bytes)) return 1;
        std::string text, error;
        // The file was read into a string, which holds zero bytes as well, and is copied here into
        // the byte vector the reader takes.
        if (!layouttool::DumpPageBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), text, error)) {
            std::fprintf(stderr, "layouttool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Printed with fputs because page text may contain percent signs. Messages go to stderr,
        // so the output can be redirected to a file and given to the page command.
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    return Usage();
}
