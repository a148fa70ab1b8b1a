// godtool: game object database ids and record streams.
//   godtool id KEY            the key's id: its two words as 8 hex digits each
//   godtool build IN OUT      compiles the text form of a record stream
//   godtool dump FILE         the stream in the text form that build reads back

#include "god/god_id.h"
#include "godtool/god_dump.h"
#include "godtool/god_text_format.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: godtool id KEY\n"
                 "       godtool build IN.txt OUT\n"
                 "       godtool dump FILE\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "godtool: %s\n", message.c_str());
    return 1;
}

bool ReadFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Id(const char* key) {
    GodID id = GodNameToId(key);
    std::printf("%08X %08X\n", id.first, id.second);
    return 0;
}

int Build(const char* in, const char* out) {
    std::string text;
    if (!ReadFile(in, text)) return Fail(std::string("cannot read ") + in);
    GodBytes bytes;
    std::string error;
    if (!GodCompileText(text, bytes, error)) return Fail(std::string(in) + ": " + error);
    std::ofstream file(out, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !file.flush()) {
        return Fail(std::string("cannot write ") + out);
    }
    std::printf("%s: %zu bytes\n", out, bytes.size());
    return 0;
}

int Dump(const char* path) {
    std::string data;
    if (!ReadFile(path, data)) return Fail(std::string("cannot read ") + path);
    GodBytes bytes(data.begin(), data.end());
    std::string text;
    const bool wellFormed = GodDumpRecords(bytes, text);
    std::fputs(text.c_str(), stdout);
    if (!wellFormed) return Fail(std::string(path) + " is not a well-formed record stream (see the '!' line)");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "id" && argc == 3) return Id(argv[2]);
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    return Usage();
}
