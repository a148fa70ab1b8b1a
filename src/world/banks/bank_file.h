#pragma once
// The one reader of clump bank and weapon bank files: an 8-byte header
// with the model count, a 16-byte entry per model {id, length, unused},
// then each model's data in entry order (its record header, its body, two
// values and its four sub-records). Models already loaded are passed over
// by their length; every record made is noted in the bank's table.

#include "god/god_stream.h"
#include "world/banks/god_clump.h"

#include <cstdint>

class BankRecordTable;
struct BankWindow;

struct BankFileTarget {
    BankRecordTable* table = nullptr;
    BankWindow* window = nullptr;
    GodClump::SubRecordCallback noteSubRecord = nullptr;
    std::uintptr_t user = 0;
    const char* name = "bank";  // for log lines
};

struct BankFileResult {
    bool headerRead = false;
    int models = 0;     // made
    int passedOver = 0;  // already loaded
    int refused = 0;    // no room in the table, or a malformed model
};

constexpr std::uint32_t kBankFileHeaderSize = 8;
constexpr std::uint32_t kBankFileEntrySize = 16;

BankFileResult ReadBankFile(GodStream& stream, const BankFileTarget& target);
