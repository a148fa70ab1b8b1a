// netseeds DIR: writes the seed corpora of the network fuzz harnesses
// below DIR (one folder per harness).

#include "netseeds/net_seeds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: netseeds DIR\n  writes DIR/<harness>/<seed> for the network fuzz harnesses\n");
        return 2;
    }
    std::string error;
    if (!WriteNetSeeds(argv[1], error)) {
        std::fprintf(stderr, "netseeds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
