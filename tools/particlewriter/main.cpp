// particlewriter: the level's particle data.
//   particlewriter [--break FIELD] SOURCE OUT   the definition block (kind 11) from its text form
//   particlewriter --textures OUT               the particle texture dictionary (kind 12)
//   particlewriter --breaks                     lists the malformed forms
//   particlewriter --seeds DIR                  writes the block reader's fuzz seeds into DIR

#include "particlewriter/particle_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: particlewriter [--break FIELD] SOURCE OUT\n       particlewriter --textures OUT\n"
                 "       particlewriter --breaks\n       particlewriter --seeds DIR\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "particlewriter: %s\n", message.c_str());
    return 1;
}

// The stream is closed before it is tested, so that an error in flushing the last buffered bytes
// is also reported.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// Arguments are handled from left to right. The listing, texture and seed forms do their work as
// soon as they are met and return, so later arguments are not looked at; a definition block is
// written after the whole line has been read.
int main(int argc, char** argv) {
    particlewriter::Break broken = particlewriter::Break::None;
    std::string files[2];
    int nFiles = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--breaks") {
            for (particlewriter::Break b : particlewriter::AllBreaks())
                std::printf("%s\n", particlewriter::BreakName(b));
            return 0;
        } else if (a == "--textures" && i + 1 < argc) {
            const std::string path = argv[++i];
            return Write(path, particlewriter::WriteTexDictionary()) ? 0 : Fail("cannot write " + path);
        } else if (a == "--seeds" && i + 1 < argc) {
            const std::string dir = argv[++i];
            // With an error code the call reports failure through ec instead of throwing. A
            // directory that already exists is no error.
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            if (ec) return Fail("cannot make " + dir + ": " + ec.message());
            for (const auto& [name, bytes] : particlewriter::FuzzSeeds())
                if (!Write(dir + "/" + name, bytes)) return Fail("cannot write " + dir + "/" + name);
            return 0;
        } else if (a == "--break" && i + 1 < argc) {
            // The condition has already advanced i, so argv[i] in the message is the rejected
            // name, not "--break".
            if (!particlewriter::ParseBreak(argv[++i], &broken)) return Fail(std::string("no form called ") + argv[i]);
        } else if (!a.empty() && a[0] == '-') {
            // An option that lacks its argument also ends here, since its branch above asks for i
            // + 1 < argc.
            return Usage();
        } else if (nFiles < 2) {
            files[nFiles++] = a;
        } else {
            return Usage();
        }
    }
    if (nFiles != 2) return Usage();
    std::ifstream in(files[0], std::ios::binary);
    if (!in) return Fail("cannot read " + files[0]);
    // Read in binary and in one piece; ParseDefinitions does the splitting into lines.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<particlewriter::DefinitionDesc> definitions;
    std::string error;
    // Parsing comes before the output is opened, because opening truncates it: a faulty source
    // leaves an existing OUT as it was.
    if (!particlewriter::ParseDefinitions(text, definitions, error)) return Fail(files[0] + ": " + error);
    if (!Write(files[1], particlewriter::WriteBlock(definitions, broken))) return Fail("cannot write " + files[1]);
    return 0;
}
