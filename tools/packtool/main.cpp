// packtool: builds, lists and reads pack files.
//   packtool build OUT.PAK DIR       pack every file under DIR
//   packtool list PAK                one line per entry: key, offset, size
//   packtool key NAME                the pack key of NAME (16 hex digits)
//   packtool extract PAK NAME [OUT]  the entry of NAME, to OUT or standard output

#include "core/pack_file.h"
#include "packtool/pack_tool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text goes to stderr, so redirected standard output carries results only; the returned 1
// becomes the exit code through main.
int Usage() {
    std::fprintf(stderr,
                 "usage: packtool build OUT.PAK DIR\n"
                 "       packtool list PAK\n"
                 "       packtool key NAME\n"
                 "       packtool extract PAK NAME [OUT]\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "packtool: %s\n", message.c_str());
    return 1;
}

// PackToolReadFile's message already names the path, so the pak prefix is added to directory
// errors only, which otherwise don't say which pack they concern.
bool LoadDirectory(const char* pak, std::vector<std::uint8_t>& pack, std::vector<PackToolEntry>& entries,
                   std::string& error) {
    if (!PackToolReadFile(pak, pack, error)) return false;
    if (!PackToolReadDirectory(pack, entries, error)) {
        error = std::string(pak) + ": " + error;
        return false;
    }
    return true;
}

int Build(const char* out, const char* dir) {
    std::string error;
    std::vector<PackToolFile> files;
    std::vector<std::uint8_t> pack;
    // Each step runs only if the one before it succeeded, so error holds the failing step's
    // message and OUT is not opened until the whole pack exists in memory. Passing out as the file
    // to skip keeps a pack left there by an earlier run out of the new one when it lies under DIR.
    if (!PackToolCollect(dir, files, error, out) || !PackToolBuild(files, pack, error) ||
        !PackToolWriteFile(out, pack, error)) {
        return Fail(error);
    }
    std::printf("%s: %zu files, %zu bytes\n", out, files.size(), pack.size());
    return 0;
}

int List(const char* pak) {
    std::string error;
    std::vector<std::uint8_t> pack;
    std::vector<PackToolEntry> entries;
    if (!LoadDirectory(pak, pack, entries, error)) return Fail(error);
    for (const PackToolEntry& e : entries) {
        // The columns are key, offset, size, while PackToolEntry stores size before offset.
        std::printf("%016llx %u %u\n", static_cast<unsigned long long>(e.key), e.offset, e.size);
    }
    return 0;
}

int Key(const char* name) {
    std::printf("%016llx\n", static_cast<unsigned long long>(PackLookupKey(name)));
    return 0;
}

int Extract(const char* pak, const char* name, const char* out) {
    std::string error;
    std::vector<std::uint8_t> pack;
    std::vector<PackToolEntry> entries;
    if (!LoadDirectory(pak, pack, entries, error)) return Fail(error);
    const PackToolEntry* e = PackToolFind(entries, name);
    if (!e) return Fail(std::string(pak) + ": no entry for \"" + name + "\"");
    // PackToolReadDirectory has already checked that offset plus size stays within the pack, so
    // both iterators are in range; an entry of size 0 gives an empty vector.
    std::vector<std::uint8_t> bytes(pack.begin() + e->offset, pack.begin() + e->offset + e->size);
    if (out) return PackToolWriteFile(out, bytes, error) ? 0 : Fail(error);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        return Fail("cannot write to standard output");
    }
    // Bytes that fwrite accepted may still sit in the stdio buffer, so a failed write can show up
    // only at this flush.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "key" && argc == 3) return Key(argv[2]);
    if (command == "extract" && (argc == 4 || argc == 5)) return Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    return Usage();
}
