// netseeds DIR: writes the seed corpora of the network fuzz harnesses
// below DIR (one folder per harness).

#include "netseeds/net_seeds.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: netseeds DIR\n  writes DIR/<harness>/<seed> for the network fuzz harnesses\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option is never taken for the folder: "--help" would become one.
    if (argc != 2 || first.empty() || first[0] == '-') {
        if (argc == 2 && !first.empty()) std::fprintf(stderr, "netseeds: unknown option %s\n", first.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!WriteNetSeeds(first, error)) {
        std::fprintf(stderr, "netseeds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
