// A clump bank file of arbitrary bytes read into the clump bank's window,
// its models looked at, and unloaded as a whole: every record it made goes
// with it, and the same bytes read again make the same. Nothing is left
// behind.

#include "god/god_database.h"
#include "input_balance.h"
#include "model_engine.h"
#include "platform/rw/rw_stream.h"
#include "world/banks/god_clump.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int FreeRecords() {
    int n = 0;
    for (int c = 0; c < kGodAssetSizeClasses; ++c) n += GodAssetSizeClassFree(c);
    return n;
}

// Answers how many table entries the bank took.
int ReadAndUnload(const std::uint8_t* data, std::size_t size) {
    const int free = FreeRecords();
    RwMemory memory{const_cast<std::uint8_t*>(data), static_cast<RwUInt32>(size)};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        ClumpBanks::Read(stream, 1);
        RwStreamClose(stream, nullptr);
    }
    const BankRecordTable& table = ClumpBanks::Table();
    for (int i = 0; i < table.Capacity(); ++i) {
        if (GodClump* model = GodAsClump(GodAssetFind(table.At(i).id))) {
            (void)model->GetClump();
            (void)model->GetCollision();
            (void)model->GetUVAnimDictionary();
        }
    }
    const int taken = table.Capacity() - table.FreeCount();
    ClumpBanks::Unload();
    if (FreeRecords() != free) {
        std::fprintf(stderr, "clump bank: %d records outlive their bank\n", free - FreeRecords());
        std::abort();
    }
    return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartModelEngine();
    if (!started) return 0;
    const InputBalance balance;
    ModelInput input;
    // The second read's bank takes the window the first one's records lay in.
    const int first = ReadAndUnload(data, size);
    if (ReadAndUnload(data, size) != first) {
        std::fprintf(stderr, "clump bank: the same bytes read differently the second time\n");
        std::abort();
    }
    return 0;
}
