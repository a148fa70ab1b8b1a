/*
 * Reads one bank from the stream; a null parse result is not attached, and Read still returns 1.
 */
#include "world/god_anim_bank.h"

int GodAnimBank::Read(GodStream& stream, const GodRecordHeader&) {
    bank = AnimBankParse(stream, nullptr, 0);
    if (bank) AnimBankAttachToFreeSlot(bank);
    return 1;
}
