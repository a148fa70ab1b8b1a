#include "world/animation/god_anim_bank.h"

#include "core/host_log.h"
#include "world/animation/anim_banks.h"

int GodAnimBank::Read(GodStream& stream, const GodRecordHeader&) {
    Release();
    bank = AnimBankParse(stream, nullptr, 0);
    if (!bank) {
        HostLog("god: animation bank (%x,%x) does not parse: %s\n", id.first, id.second, AnimBankLastParseError());
        return 1;
    }
    heldBySlot = AnimBankAttachToFreeSlot(bank);
    return 1;
}

void GodAnimBank::Release() {
    // Left unfreed by the slots (which free only banks they took), a bank
    // that stayed with its record would be lost at every level end.
    if (bank && !heldBySlot) AnimBankFree(bank);
    bank = nullptr;
    heldBySlot = false;
}
