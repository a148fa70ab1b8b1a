#pragma once
// Stand-in for the resident boot program that runs the single-player
// program in its own memory. It reads a host record file (a 452-byte
// settings record), places it at console address 0x00100000, below the
// program's load address, writes that address into the scratchpad word
// 0x70003990 and its own kernel thread's id into the record's first word,
// and its thread sleeps. Woken, it writes the record back into the file
// (a temporary file, flushed to disc, renamed over the old one), prints
// "handback: FILE" and ends the process with status 0. Without a host
// record the scratchpad word is 0.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t kHostRecordWordAddress = 0x70003990;
constexpr std::uint32_t kHostRecordAddress = 0x00100000;
constexpr std::uint32_t kProgramLoadAddress = 0x00140e00;
constexpr std::size_t kHostRecordSize = 452;

// What BootStartHost gives: the record placed, its file unreadable, or a
// file that is not a record (not 452 bytes).
enum BootStatus : int { kBootHosting = 0, kBootUnreadable = 1, kBootNotARecord = 2 };

// Places the record of the file and starts the boot thread; on failure
// nothing is placed, the word stays 0 and *error says why.
int BootStartHost(const std::string& path, std::string* error);
// The scratchpad word: no host.
void BootStartWithoutHost();

// The scratchpad word 0x70003990.
std::uint32_t BootReadHostWord();
// The host memory behind a console address range inside the placed record,
// or none (outside it, or no record).
void* BootResolveAddress(std::uint32_t consoleAddress, std::size_t size);
// The boot thread's id, 0 without a host.
int BootThreadId();

// --- Stand-in controls (tests) ---
// The write-back ends the process with status 9 right after step n:
// 1 the temporary file written, 2 flushed to disc, 3 renamed.
void BootKillAfterWriteStep(int step);
// Ends the boot thread and forgets the record and the word.
void BootReset();
