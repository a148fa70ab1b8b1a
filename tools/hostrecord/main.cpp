// hostrecord: makes and reads the host record file of the boot stand-in.
//   hostrecord new FILE [--level N] [--difficulty D] [--language L]
//   hostrecord show FILE
//   hostrecord next FILE   (exit 0: a level to play; 1: the campaign is over; 2: no level chosen)
//   hostrecord load FILE CARDS [--slot N]   (the saved campaign on the card; exit 1: no save or a damaged one)

#include "hostrecord/host_record_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns 3 for the caller to pass on as the exit code, since the next command uses 1 and 2 as
// answers.
int Usage() {
    std::fputs("usage: hostrecord new FILE [--level N] [--difficulty D] [--language L]\n"
               "       hostrecord show FILE\n"
               "       hostrecord next FILE\n"
               "       hostrecord load FILE CARDS [--slot N]\n",
               stderr);
    return 3;
}

// Takes a whole decimal number from lo to hi. Trailing characters leave *end non-zero, so 12x
// fails, and an empty string is caught by text[0]. A number too big for long comes back as the
// largest long, which is above hi. *out is written on success alone, so a default survives a bad
// value.
bool ParseInt(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

int New(int argc, char** argv) {
    HostRecordChoice choice;
    // Options come in pairs from argv[3] on. A last option without a value leaves v null, and ok,
    // already false, stops ParseInt from being called with it. If an option is repeated, the later
    // value wins.
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = v != nullptr;
        if (opt == "--level")
            ok = ok && ParseInt(v, 0, 38, &choice.level);
        else if (opt == "--difficulty")
            ok = ok && ParseInt(v, 0, 2, &choice.difficulty);
        else if (opt == "--language")
            ok = ok && ParseInt(v, 0, 14, &choice.language);
        else {
            std::fprintf(stderr, "hostrecord: unknown option %s\n", opt.c_str());
            return 3;
        }
        if (!ok) {
            std::fprintf(stderr, "hostrecord: %s wants %s\n", opt.c_str(),
                         opt == "--level" ? "0 to 38" : opt == "--difficulty" ? "0 to 2" : "0 to 14");
            return 3;
        }
    }
    std::string error;
    // Reached after all options have parsed, so a bad option leaves the file untouched.
    if (!WriteHostRecord(argv[2], NewHostRecord(choice), &error)) {
        std::fprintf(stderr, "hostrecord: %s\n", error.c_str());
        return 3;
    }
    return 0;
}

int Read(const char* path, SettingsRecord* r) {
    std::string error;
    if (!ReadHostRecord(path, r, &error)) {
        std::fprintf(stderr, "hostrecord: %s\n", error.c_str());
        return 3;
    }
    return 0;
}

int Show(const char* path) {
    SettingsRecord r;
    // Read has already printed the reason; its 3 becomes the exit code.
    if (int rc = Read(path, &r)) return rc;
    std::printf("thread %d\nlevel chosen %d\nlevel %d\nspeaker mode %u\ndifficulty %d\nhelp messages %u\n"
                "cheats 0x%X\nprogress 0x%X\nlanguage %u\nhighest level %d\ncarried state valid %d\n"
                "carried level %d\n",
                r.hostWord0, r.levelChosen, r.levelIndex, r.speakerMode, r.difficulty, r.hintMessages, r.extraFlags,
                r.reserved56, r.language, r.progressLevel, r.progressRecorded, r.carriedState.recordedLevel);
    return 0;
}

// The answer is the exit code, with the level printed for 0. An unreadable file gives 3, which is
// not one of the answers.
int Next(const char* path) {
    SettingsRecord r;
    if (int rc = Read(path, &r)) return rc;
    const int next = HostRecordNext(r);
    if (next == 0) std::printf("%d\n", r.levelIndex);
    return next;
}

// As the boot program loads a save: the record of the next run from the
// card's profile slot.
int Load(int argc, char** argv) {
    // The count includes the program name: 4 is load FILE CARDS, and 6 adds --slot N.
    if (argc != 4 && argc != 6) return Usage();
    int slot = 0;
    if (argc == 6 && (std::strcmp(argv[4], "--slot") != 0 || !ParseInt(argv[5], 0, 3, &slot))) {
        std::fputs("hostrecord: --slot wants 0 to 3\n", stderr);
        return 3;
    }
    SettingsRecord r;
    std::string error;
    // A refused save exits with 1 before the output file is opened; failing to write that file
    // exits with 3.
    if (!LoadHostRecordFromCard(argv[3], slot, &r, &error)) {
        std::fprintf(stderr, "hostrecord: %s\n", error.c_str());
        return 1;
    }
    if (!WriteHostRecord(argv[2], r, &error)) {
        std::fprintf(stderr, "hostrecord: %s\n", error.c_str());
        return 3;
    }
    std::printf("hostrecord: loaded slot %d: level %d, difficulty %d, progress 0x%X\n", slot, r.levelIndex,
                r.difficulty, r.reserved56);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // From here on argv[2] is there for the commands to use.
    if (argc < 3) return Usage();
    if (std::strcmp(argv[1], "new") == 0) return New(argc, argv);
    if (std::strcmp(argv[1], "load") == 0) return Load(argc, argv);
    // new and load take options and check their own arguments; show and next take the file alone.
    if (argc != 3) return Usage();
    if (std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
    if (std::strcmp(argv[1], "next") == 0) return Next(argv[2]);
    return Usage();
}
