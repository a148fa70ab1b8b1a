// A clump bank file of arbitrary bytes read into the clump bank's window,
// its models looked at, and unloaded as a whole: nothing is left behind.

#include "input_balance.h"
#include "model_engine.h"
#include "platform/rw/rw_stream.h"
#include "world/god_clump.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartModelEngine();
    if (!started) return 0;
    const InputBalance balance;
    {
        ModelInput input;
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
        ClumpBanks::Unload();
    }
    return 0;
}
