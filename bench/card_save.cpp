// A profile saved to a card of the stand-in on tmpfs (the save directory,
// icon, icon.sys, marker and the four slot files onto an empty card), beside
// the same seven files written plainly: each by write, fsync and rename.

#include "cardtool/card_folder_tool.h"
#include "cardtool/save_icon_file.h"
#include "core/settings_record.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"
#include "platform/rw/rw_file_functions.h"
#include "shell/save_manager.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A tmpfs folder with a disc that holds the save icon and a card folder.
class SaveScene {
public:
    // Builds the scene in dependency order: the folder and icon first, then the disc file system
    // over them, then a new card, then the profile to save. Failing to make the folder or the card
    // aborts the run.
    SaveScene() {
        // On Linux /dev/shm is held in memory, so fsync does not wait for a real disk. Where it is
        // absent, the ordinary temporary folder is used and the timings include whatever device
        // backs it.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "bench-card-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        fs::create_directories(m_root + "/disc/SHELL/FEND/INSTANCE/SKY");
        const std::vector<std::uint8_t> icon = SaveIconBytes();
        // The stream is a temporary, so the icon is flushed and closed at the end of this
        // statement, before the disc is set up.
        std::ofstream(m_root + "/disc/SHELL/FEND/INSTANCE/SKY/zeb.ico", std::ios::binary)
            .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
        DiscSetRoot(m_root + "/disc");
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        m_fs = RtFSDiscFileSystemCreate(2, nullptr, 0, "dvd:", "dvd");
        RtFSManagerRegister(m_fs);
        RtFSManagerSetDefaultFileSystem(m_fs);
        RtFSManagerFillFileFunctions(RwOsGetFileInterface());
        fs::create_directories(m_root + "/cards");
        std::string error;
        if (!CardToolNew(m_root + "/cards", 0, 0, 8000, error)) std::abort();
        McStandInSetFolder((m_root + "/cards").c_str());
        ProfileDefaults();
    }
    // Undoes the constructor backwards. The folder goes last, once the card and the disc have let
    // go of it, and the error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~SaveScene() {
        McStandInReset();
        RtFSManagerUnregister(m_fs);
        RtFSFileSystemDestroy(m_fs);
        RtFSManagerClose();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
    RtFileSystem* m_fs = nullptr;
};

void BM_CardSaveProfile(benchmark::State& state) {
    SaveScene scene;
    SaveCard card;
    if (!MC_Start(&card, 0, 0)) std::abort();
    for (auto _ : state) {
        // Formatting and checking run off the clock, so each timed save meets an empty card and
        // not the files of the previous iteration.
        state.PauseTiming();
        if (!MC_FormatCard(&card) || MC_CheckCard(&card) != 0) std::abort();
        state.ResumeTiming();
        if (MC_SaveProfile(&card, 0) != 0) std::abort();
    }
    // The card is stopped while the scene, and so its folder, still exists.
    MC_Stop(&card);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("saves");
}
BENCHMARK(BM_CardSaveProfile)->Unit(benchmark::kMicrosecond);

// Writes under a temporary name and renames over the final one, so the final name never shows a
// half-written file. A short write counts as failure, and a failure can leave the .tmp file
// behind.
bool WritePlain(int dirFd, const char* name, const void* data, std::size_t size) {
    const std::string temp = std::string(name) + ".tmp";
    int fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, data, size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // or fsync failed.
    ok = close(fd) == 0 && ok;
    // The rename changes the directory, not the file, so the directory needs its own fsync.
    return ok && renameat(dirFd, temp.c_str(), dirFd, name) == 0 && fsync(dirFd) == 0;
}

void BM_PlainSaveFiles(benchmark::State& state) {
    SaveScene scene;
    const std::string dir = scene.Root() + "/plain/BASLUS-99901";
    const std::string iconPath = scene.Root() + "/disc/SHELL/FEND/INSTANCE/SKY/zeb.ico";
    // The buffers are filled once, outside the loop. Only the icon holds real content; the other
    // six files are constant bytes, 964 + 32 + 4 * 216 = 1860 in total.
    std::vector<std::uint8_t> icon(kSaveIconBytes);
    const std::vector<std::uint8_t> iconSys(964, 1);
    const std::vector<std::uint8_t> marker(32, 2);
    const std::vector<std::uint8_t> slot(216, 3);
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(scene.Root() + "/plain", ec);
        fs::create_directories(scene.Root() + "/plain");
        state.ResumeTiming();
        // Creating the save directory and reading the icon from the disc folder are part of the
        // timed work.
        mkdir(dir.c_str(), 0755);
        int iconFd = open(iconPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (iconFd < 0 || read(iconFd, icon.data(), icon.size()) != static_cast<ssize_t>(icon.size())) std::abort();
        close(iconFd);
        int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool ok = dirFd >= 0 && WritePlain(dirFd, "zeb.ico", icon.data(), icon.size()) &&
                  WritePlain(dirFd, "icon.sys", iconSys.data(), iconSys.size()) &&
                  WritePlain(dirFd, "BASLUS-99901", marker.data(), marker.size());
        // Writes the names ending in _0.chk to _3.chk, stopping at the first failure.
        for (int s = 0; s < 4 && ok; ++s) {
            const std::string name = "BASLUS-99901_" + std::to_string(s) + ".chk";
            ok = WritePlain(dirFd, name.c_str(), slot.data(), slot.size());
        }
        if (dirFd >= 0) close(dirFd);
        if (!ok) std::abort();
    }
    // One item is a whole save of seven files, so the reported rate is saves per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("saves");
}
BENCHMARK(BM_PlainSaveFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
