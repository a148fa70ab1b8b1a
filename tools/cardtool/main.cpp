// cardtool: memory cards of the stand-in, in a folder of cards.
//   cardtool new CARDS [--port P] [--slot S] [--clusters N]
//   cardtool ls CARDS [--port P] [--slot S] [--highest-level N]
//   cardtool netcnf CARDS PORT NAME... [--bad-magic] [--truncate] [--invalid N]

#include "cardtool/card_folder_tool.h"
#include "core/profile_block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the exit code for a wrong command line, 2, so callers can return its result directly.
// Work that was understood but failed exits with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: cardtool new CARDS [--port P] [--slot S] [--clusters N]\n"
                 "       cardtool ls CARDS [--port P] [--slot S] [--highest-level N]\n"
                 "       cardtool netcnf CARDS PORT NAME... [--bad-magic] [--truncate] [--invalid N]\n"
                 "A card of port P, slot S (default 0, 0) is the folder CARDS/portP-slotS with its state\n"
                 "file CARDS/portP-slotS.card; new makes a formatted card of N clusters (default 8000).\n"
                 "netcnf writes the network configurations NAME;3;127.0.0.1 onto the card in slot 0 of\n"
                 "PORT (0 or 1); --bad-magic, --truncate and --invalid N (from 1) damage the file.\n"
                 "ls checks each save's level against the highest level N (default 8, the multiplayer\n"
                 "program's; 39 for the single-player campaign's).\n");
    return 2;
}

// Accepts a decimal number only if it uses up the whole text and lies in lo to hi: "12x" and ""
// are refused. On failure out keeps its old value. The range is checked while the value is still a
// long, so the cast to int loses nothing.
bool Number(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// The port is a plain argument here and the slot is fixed at 0. From argv[4] on, names and options
// may be mixed; names keep their order.
int NetConfig(int argc, char** argv) {
    int port = 0;
    if (argc < 5 || !Number(argv[3], 0, 1, port)) {
        if (argc >= 4) std::fprintf(stderr, "cardtool: bad port %s (0 or 1)\n", argv[3]);
        return Usage();
    }
    CardToolNetConfigOptions options;
    std::vector<std::string> names;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bad-magic") == 0) {
            options.badMagic = true;
        } else if (std::strcmp(argv[i], "--truncate") == 0) {
            options.truncate = true;
        } else if (std::strcmp(argv[i], "--invalid") == 0) {
            // The upper bound is only a rough one, because more names may follow.
            // CardToolNetConfig compares the number with the final count. The test for a next
            // argument comes first, so ++i stays inside argv.
            if (i + 1 >= argc || !Number(argv[++i], 1, 1 << 20, options.invalid)) {
                std::fprintf(stderr, "cardtool: --invalid needs a configuration number from 1\n");
                return Usage();
            }
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "cardtool: bad option %s\n", argv[i]);
            return Usage();
        } else {
            names.push_back(argv[i]);
        }
    }
    std::string error;
    if (!CardToolNetConfig(argv[2], port, names, options, error)) {
        std::fprintf(stderr, "cardtool: %s\n", error.c_str());
        return 1;
    }
    std::printf("cardtool: %zu network configuration(s) in %s/port%d-slot0/NETCNF.TXT\n", names.size(), argv[2], port);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string cards = argv[2];
    // Branches off before the option loop, which would reject the port and the names as bad
    // options.
    if (command == "netcnf") return NetConfig(argc, argv);
    int port = 0;
    int slot = 0;
    int clusters = 8000;
    for (int i = 3; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        // Stays false unless a branch accepts the option, so an unknown option, a missing value
        // and an option of another command, such as --clusters with ls, share one error path.
        bool ok = false;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            ok = Number(argv[++i], 0, 1, port);
        } else if (std::strcmp(argv[i], "--slot") == 0 && hasValue) {
            ok = Number(argv[++i], 0, 3, slot);
        } else if (std::strcmp(argv[i], "--clusters") == 0 && hasValue && command == "new") {
            ok = Number(argv[++i], 1, 1 << 24, clusters);
        } else if (std::strcmp(argv[i], "--highest-level") == 0 && hasValue && command == "ls") {
            int highest = 0;
            ok = Number(argv[++i], 1, 39, highest);
            // Sets a limit held outside this function, which the profile checks use. It is set
            // while the options are read, so it is in place before CardToolList checks the saves.
            if (ok) SetProfileHighestLevel(highest);
        }
        if (!ok) {
            // Once a value has been taken, argv[i] is that value: "--port 7" reports 7, while an
            // unknown option reports itself.
            std::fprintf(stderr, "cardtool: bad option %s\n", argv[i]);
            return Usage();
        }
    }
    std::string error;
    if (command == "new") {
        if (!CardToolNew(cards, port, slot, clusters, error)) {
            std::fprintf(stderr, "cardtool: %s\n", error.c_str());
            return 1;
        }
        std::printf("cardtool: formatted card of %d clusters in %s/port%d-slot%d\n", clusters, cards.c_str(), port,
                    slot);
        return 0;
    }
    if (command == "ls") {
        // Collected first and printed only on success, so a failed listing leaves standard output
        // empty.
        std::string out;
        if (!CardToolList(cards, port, slot, out, error)) {
            std::fprintf(stderr, "cardtool: %s\n", error.c_str());
            return 1;
        }
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    // An unknown command ends up here, after its options have been read.
    return Usage();
}
