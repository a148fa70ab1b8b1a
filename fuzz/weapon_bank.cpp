// A weapon bank file of arbitrary bytes read into the weapon slot its
// first byte chooses, then the same file into the next slot (its models
// are loaded by then), and every slot unloaded: every record the banks
// made goes with them, and nothing is left behind.

#include "god/god_database.h"
#include "input_balance.h"
#include "model_engine.h"
#include "platform/rw/rw_stream.h"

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

void ReadInto(const std::uint8_t* data, std::size_t size, int slot) {
    RwMemory memory{const_cast<std::uint8_t*>(data), static_cast<RwUInt32>(size)};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        WeaponBanks::Read(stream, slot, 2 + slot);
        RwStreamClose(stream, nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartModelEngine();
    if (!started || size < 1) return 0;
    const InputBalance balance;
    {
        ModelInput input;
        const int free = FreeRecords();
        const int slot = data[0] % kWeaponBankSlots;
        ReadInto(data + 1, size - 1, slot);
        ReadInto(data + 1, size - 1, (slot + 1) % kWeaponBankSlots);
        for (int s = 0; s < kWeaponBankSlots; ++s) WeaponBanks::UnloadSlot(s);
        if (FreeRecords() != free) {
            std::fprintf(stderr, "weapon bank: %d records outlive their banks\n", free - FreeRecords());
            std::abort();
        }
    }
    return 0;
}
