// Pool allocation and release, and pack directory lookups.

#include "core/fixed_pool.h"
#include "core/pack_file.h"
#include "packtool/pack_tool.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// At most one entry is out at a time, so this times a single take and return on an otherwise empty
// pool.
void PoolAllocFree(benchmark::State& state) {
    FixedPool pool;
    pool.Create(1000, 24, "bench", 16, true);
    for (auto _ : state) {
        void* e = pool.Alloc();
        benchmark::DoNotOptimize(e);
        pool.Free(e);
    }
}
BENCHMARK(PoolAllocFree);

// Takes every entry, then gives them all back.
void PoolFillAndDrain(benchmark::State& state) {
    // The count is both the pool's capacity and the number taken, so every iteration goes from
    // empty to exactly full and back.
    const int n = static_cast<int>(state.range(0));
    FixedPool pool;
    pool.Create(n, 864, "bench", 16, false);
    std::vector<void*> entries(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) entries[static_cast<std::size_t>(i)] = pool.Alloc();
        // Entries go back in the opposite order, the last taken first.
        for (int i = n - 1; i >= 0; --i) pool.Free(entries[static_cast<std::size_t>(i)]);
    }
    // Takes and returns both count as items: 25 entries make 50 per iteration.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(PoolFillAndDrain)->Arg(25)->Arg(1000);

// A disc folder holding a pack of n entries.
class PackDisc {
public:
    // Entries are named FILE0.BIN to FILE(n-1).BIN and hold one byte each. The pack must be on
    // disk and the file functions filled in before PackOpen runs at the end.
    explicit PackDisc(int n) {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-disc-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        std::vector<PackToolFile> files;
        for (int i = 0; i < n; ++i) files.push_back({"LEVELS\\MP_1\\FILE" + std::to_string(i) + ".BIN", {'x'}});
        std::vector<std::uint8_t> pack;
        std::string error;
        PackToolBuild(files, pack, error);
        std::ofstream(m_root + "/ZEB.PAK", std::ios::binary)
            .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        DiscSetRoot(m_root);
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        m_fs = RtFSDiscFileSystemCreate(2, nullptr, 0, "dvd:", "dvd");
        RtFSManagerRegister(m_fs);
        RtFSManagerSetDefaultFileSystem(m_fs);
        RtFSManagerFillFileFunctions(RwOsGetFileInterface());
        PackOpen();
    }
    // The pack closes first, while the file system it was opened through is still registered; the
    // folder is removed last.
    ~PackDisc() {
        PackClose();
        RtFSManagerUnregister(m_fs);
        RtFSFileSystemDestroy(m_fs);
        RtFSManagerClose();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::string m_root;
    RtFileSystem* m_fs = nullptr;
};

// The name asked for is in lower case with forward slashes, while the pack was built with upper
// case and backslashes, so a match depends on the lookup treating both spellings alike. With 100
// entries it asks for file50.bin.
void PackLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PackDisc disc(n);
    // The middle entry: half the directory is scanned.
    std::string name = "levels/mp_1/file" + std::to_string(n / 2) + ".bin";
    for (auto _ : state) benchmark::DoNotOptimize(PackFindEntry(name.c_str()));
}
BENCHMARK(PackLookup)->Arg(100)->Arg(2000);

// Goes through the file function table, so opening, a one-byte read and closing are timed along
// with finding the name. FILE1000 sits in the middle of the 2000 entries, and its single byte is
// read whole.
void PackOpenReadClose(benchmark::State& state) {
    PackDisc disc(2000);
    RwFileFunctions* t = RwOsGetFileInterface();
    char byte;
    for (auto _ : state) {
        RwFileHandle h = t->rwfopen("LEVELS\\MP_1\\FILE1000.BIN", "rb");
        benchmark::DoNotOptimize(t->rwfread(&byte, 1, 1, h));
        t->rwfclose(h);
    }
}
BENCHMARK(PackOpenReadClose);

}  // namespace
