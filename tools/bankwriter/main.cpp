// bankwriter: writes clump and weapon bank files, single texture dictionary
// files, the demo disc's clump bank and the seeds of the bank fuzz harnesses.
//   bankwriter demo DIR               LEVELS/MP_1/Clumps/cbank_00.bin below DIR
//   bankwriter seeds DIR              DIR/HARNESS/NAME for each harness
//   bankwriter clump FILE KEY...      a bank of one box model per key
//   bankwriter txd FILE NAME...       a dictionary of one small texture per name

#include "bankwriter/bank_file_writer.h"
#include "bankwriter/bank_samples.h"

#include <cstdio>
#include <string>

namespace {

int Usage(FILE* to) {
    std::fprintf(to,
                 "usage: bankwriter demo DIR            the demo clump bank below DIR\n"
                 "       bankwriter seeds DIR           seeds of the bank fuzz harnesses below DIR\n"
                 "       bankwriter clump FILE KEY...   a bank file (clump or weapon) of one box model per key\n"
                 "       bankwriter txd FILE NAME...    a texture dictionary file of one texture per name\n");
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout);
    if (argc < 3) return Usage(stderr);
    const std::string command = argv[1], target = argv[2];
    std::vector<bankwriter::SampleFile> files;
    const std::string& dir = target;
    if (command == "demo") {
        files = bankwriter::DemoFiles();
    } else if (command == "seeds") {
        for (const std::string& h : bankwriter::SeedHarnesses())
            for (bankwriter::SampleFile& f : bankwriter::SeedsOf(h)) files.push_back({h + "/" + f.path, f.bytes});
    } else if (command == "clump" || command == "txd") {
        if (argc < 4) {
            std::fprintf(stderr, "bankwriter: %s needs at least one %s\n", command.c_str(),
                         command == "clump" ? "model key" : "texture name");
            return 2;
        }
        std::vector<bankwriter::ModelDesc> models;
        std::vector<rwwriter::TextureDesc> textures;
        for (int i = 3; i < argc; ++i) {
            if (command == "clump")
                models.push_back(bankwriter::BoxModel(argv[i], 10.0f, "box"));
            else
                textures.push_back(rwwriter::SolidTexture(argv[i], 4, 4, 200, 200, 200));
        }
        const bankwriter::Bytes bytes =
            command == "clump" ? bankwriter::WriteBankFile(models) : bankwriter::WriteTxdFile(textures);
        std::FILE* out = std::fopen(target.c_str(), "wb");
        bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out && std::fclose(out) != 0) written = false;
        if (!written) {
            std::fprintf(stderr, "bankwriter: cannot write %s\n", target.c_str());
            return 1;
        }
        std::printf("%s\n", target.c_str());
        return 0;
    } else {
        std::fprintf(stderr, "bankwriter: unknown command '%s'\n", command.c_str());
        return Usage(stderr);
    }
    std::string error;
    if (!animwriter::WriteSamples(dir, files, error)) {
        std::fprintf(stderr, "bankwriter: %s\n", error.c_str());
        return 1;
    }
    for (const bankwriter::SampleFile& f : files) std::printf("%s/%s\n", dir.c_str(), f.path.c_str());
    return 0;
}
