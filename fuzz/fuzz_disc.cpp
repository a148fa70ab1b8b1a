/*
 * Gives harnesses a temporary folder that the engine reads as its disc. The first call to any
 * function here creates the folder and hooks up the file system, through one static object that
 * they all share. Writing and clearing both set the root again once the files have changed, so
 * that lookups do not answer from the earlier contents.
 */
#include "fuzz_disc.h"

#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Folder {
    std::string root;
    // Held here too: a game's file-system shutdown empties the manager.
    RtFileSystem* fs = nullptr;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "fuzz-disc-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        DiscSetRoot(root);
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        fs = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
        RtFSManagerRegister(fs);
        RtFSManagerSetDefaultFileSystem(fs);
        RtFSManagerFillFileFunctions(RwOsGetFileInterface());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

}  // namespace

const std::string& FuzzDiscRoot() { return TheFolder().root; }

void FuzzDiscWrite(const std::string& relPath, const std::uint8_t* data, std::size_t size) {
    const fs::path p = fs::path(FuzzDiscRoot()) / relPath;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Flushes the buffered bytes to the file before the root is set again and a harness reads it.
    out.close();
    // The disc folder's lookups are cached.
    DiscSetRoot(FuzzDiscRoot());
}

void FuzzDiscWrite(const std::string& relPath, const std::string& bytes) {
    FuzzDiscWrite(relPath, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void FuzzDiscClear() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(FuzzDiscRoot(), ec)) fs::remove_all(e.path(), ec);
    DiscSetRoot(FuzzDiscRoot());
}
