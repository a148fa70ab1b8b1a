// cmdstream: writes and reads system command streams (GLOBAL.DFF, LEVEL.DFF).
//   cmdstream build SCRIPT OUT   build a stream from its text form
//   cmdstream dump FILE          the stream in the text form that build reads back

#include "cmdstream/command_stream_script.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: cmdstream build SCRIPT OUT\n"
                 "       cmdstream dump FILE\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "cmdstream: %s\n", message.c_str());
    return 1;
}

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "build" && argc == 4) {
        std::string script, error;
        if (!ReadAll(argv[2], script)) return Fail(std::string("cannot read ") + argv[2]);
        std::string path = argv[2];
        std::size_t slash = path.rfind('/');
        std::string base = slash == std::string::npos ? "." : path.substr(0, slash);
        CmdBytes stream;
        if (!BuildCommandStreamFromScript(script, base, stream, error))
            return Fail(std::string(argv[2]) + ": " + error);
        std::FILE* f = std::fopen(argv[3], "wb");
        if (!f) return Fail(std::string("cannot write ") + argv[3]);
        // An empty stream (an empty script) writes an empty file.
        bool ok = stream.empty() || std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
        if (std::fclose(f) != 0 || !ok) return Fail(std::string("cannot write all of ") + argv[3]);
        std::printf("%s: %zu bytes\n", argv[3], stream.size());
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::string bytes;
        if (!ReadAll(argv[2], bytes)) return Fail(std::string("cannot read ") + argv[2]);
        std::string text;
        const bool wellFormed = DumpCommandStream(CmdBytes(bytes.begin(), bytes.end()), text);
        std::fputs(text.c_str(), stdout);
        if (!wellFormed) return Fail(std::string(argv[2]) + " is not a well-formed command stream (see the '!' lines)");
        return 0;
    }
    return Usage();
}
