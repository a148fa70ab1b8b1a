// scriptasm: compiled script images and script blobs from their text form.
//   scriptasm build SOURCE OUT    assembles SOURCE (an image or one blob) into OUT

#include "scriptasm/script_assembler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: scriptasm build SOURCE OUT\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "scriptasm: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "build") return Usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return Fail(std::string("cannot read ") + argv[2]);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scriptasm::Output out;
    std::string error;
    if (!scriptasm::Assemble(source, out, error)) return Fail(std::string(argv[2]) + ": " + error);
    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
    file.close();
    if (!file) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
