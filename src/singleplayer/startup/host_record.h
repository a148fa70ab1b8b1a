#pragma once
// The single-player program's host record: the settings record that the
// boot program hands over through the scratchpad word 0x70003990, read
// once at entry; the choice of settings record at each game start; and the
// hand-back that wakes the boot program's thread.

#include <cstdint>

struct SettingsRecord;

namespace SinglePlayer {

constexpr int kLowestHostLevel = -1;
constexpr int kHighestHostLevel = 38;

// Reads the scratchpad word and keeps the record it names (none for 0 or an
// address the boot program did not place a record at).
void ReadHostRecordPointer();
// The console address of the host record (0: no host) and the record.
std::uint32_t HostRecordAddress();
SettingsRecord* HostRecord();
// The address of the cheat-flags word: the host record's byte 52, or the
// program's own word (0, every cheat off).
std::uint32_t* CheatFlags();
std::uint32_t CheatFlagsAddress();

// At every game start, right after the clock reset: the level table's
// slot 40 cleared, the own record filled with the defaults, the record in
// use chosen (the host's when there is one) and its level made current. A
// level outside -1..38 is logged and nothing is loaded; the record keeps it.
void ProfileDefaults();
// Level-table slot 40, cleared at every game start.
std::int32_t LevelTableSlot40();
// 0 at once without a host; else ends the SIF command service, wakes the
// boot program's thread and sleeps until something wakes this one.
int HostHandBack();

// Forgets the host record (tests).
void ResetHostRecord();

}  // namespace SinglePlayer
