// animwriter: writes the demo disc's animation bank and the seeds of the
// animation fuzz harnesses.
//   animwriter demo DIR    ANIMGRPS/MP_M1/MP_M1_ANIMS below DIR
//   animwriter seeds DIR   DIR/HARNESS/NAME for each harness

#include "animwriter/anim_samples.h"

#include <cstdio>
#include <string>

namespace {

int Usage(FILE* to) {
    std::fprintf(to,
                 "usage: animwriter demo DIR     the demo animation bank below DIR\n"
                 "       animwriter seeds DIR    seeds of the animation fuzz harnesses below DIR\n");
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout);
    if (argc != 3) return Usage(stderr);
    const std::string command = argv[1], dir = argv[2];
    std::vector<animwriter::SampleFile> files;
    if (command == "demo") {
        files = animwriter::DemoFiles();
    } else if (command == "seeds") {
        for (const std::string& h : animwriter::SeedHarnesses())
            for (animwriter::SampleFile& f : animwriter::SeedsOf(h)) files.push_back({h + "/" + f.path, f.bytes});
    } else {
        std::fprintf(stderr, "animwriter: unknown command '%s'\n", command.c_str());
        return Usage(stderr);
    }
    std::string error;
    if (!animwriter::WriteSamples(dir, files, error)) {
        std::fprintf(stderr, "animwriter: %s\n", error.c_str());
        return 1;
    }
    for (const animwriter::SampleFile& f : files) std::printf("%s/%s\n", dir.c_str(), f.path.c_str());
    return 0;
}
