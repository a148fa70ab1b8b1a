#pragma once
// The console's memory-card library, as the game calls it. A card of port P,
// slot S is the host folder CARDS/portP-slotS/ (its root) beside its state
// file CARDS/portP-slotS.card; no folder, no card. Every call is started,
// accepted or refused, and then polled with sceMcSync until it is done.

#include <cstdint>

// Call results (the library's own codes, before the game maps them).
constexpr int sceMcResSucceed = 0;
constexpr int sceMcResChangedCard = -1;   // the serial differs from the last info's
constexpr int sceMcResNoFormat = -2;      // the card is not formatted
constexpr int sceMcResExists = -4;        // the name is already there
constexpr int sceMcResNoEntry = -5;       // no such name (or a folder not empty)
constexpr int sceMcResNoCard = -10;       // no card in the port and slot
constexpr int sceMcResFailed = -11;       // the call failed (injected, or the host refused)

// What a started call returns when the library refuses it; nothing is pending then.
constexpr int sceMcRefused = -1;

// Open modes.
constexpr int SCE_RDONLY = 0x1;
constexpr int SCE_WRONLY = 0x2;
constexpr int SCE_RDWR = 0x3;
constexpr int SCE_CREAT = 0x200;

// Seek origins.
constexpr int SCE_SEEK_SET = 0;
constexpr int SCE_SEEK_CUR = 1;
constexpr int SCE_SEEK_END = 2;

// Directory-entry attributes.
constexpr std::uint16_t sceMcFileAttrFile = 0x10;
constexpr std::uint16_t sceMcFileAttrSubdir = 0x20;

// sceMcSync modes and results.
constexpr int sceMcSyncNoWait = 1;
constexpr int sceMcExecRun = 0;
constexpr int sceMcExecFinish = 1;
constexpr int sceMcSyncFailed = -1;

// The card's clusters are 1024 bytes; names at most 31 bytes.
constexpr int kMcClusterBytes = 1024;
constexpr int kMcNameMax = 31;

// A card date-time (UTC).
struct sceMcStDateTime {
    std::uint8_t resv2;
    std::uint8_t sec;
    std::uint8_t min;
    std::uint8_t hour;
    std::uint8_t day;
    std::uint8_t month;
    std::uint16_t year;
};
static_assert(sizeof(sceMcStDateTime) == 8);

// One directory entry, 64 bytes as the card reports it.
struct sceMcTblGetDir {
    sceMcStDateTime created;
    sceMcStDateTime modified;
    std::uint32_t fileSizeByte;  // 0 for folders
    std::uint16_t attrFile;
    std::uint16_t reserve1;
    std::uint32_t reserve2;
    std::uint32_t pdaAplNo;
    char entryName[32];
};
static_assert(sizeof(sceMcTblGetDir) == 64);

// What each call is, for sceMcSync's command and the test controls.
enum class McRole : int {
    Init = 1,
    End,
    Info,
    Format,
    Unformat,
    Open,
    Close,
    Read,
    Write,
    Seek,
    Mkdir,
    Chdir,
    Delete,
    Rename,
    GetDir,
    Any,  // test controls only: the next call of any role
};

// Init and end finish at once (their result is returned). The other calls
// return 0 when started and sceMcRefused when refused.
int sceMcInit();
int sceMcEnd();
int sceMcGetInfo(int port, int slot, int* type, int* freeClusters, int* formatted);
int sceMcFormat(int port, int slot);
int sceMcUnformat(int port, int slot);
// Result: the descriptor (0 and up).
int sceMcOpen(int port, int slot, const char* name, int mode);
int sceMcClose(int fd);
// Result: the bytes moved; a write that does not fit on the card is short.
int sceMcRead(int fd, void* buffer, int size);
int sceMcWrite(int fd, const void* buffer, int size);
// Result: the new position.
int sceMcSeek(int fd, int offset, int origin);
int sceMcMkdir(int port, int slot, const char* name);
// Changes the card's current folder (relative names start there).
int sceMcChdir(int port, int slot, const char* name);
// A file, or a folder that is empty.
int sceMcDelete(int port, int slot, const char* name);
// Both names in the current folder; an existing newName is replaced.
int sceMcRename(int port, int slot, const char* oldName, const char* newName);
// Result: the entries found (0 or 1) for one name; the entry goes to table[0].
int sceMcGetDir(int port, int slot, const char* name, int maxEntries, sceMcTblGetDir* table);
// Polls the pending call of a card: sceMcExecRun while it runs, sceMcExecFinish
// with its role and result when done, sceMcSyncFailed when the sync failed
// (the call is over), and sceMcExecFinish with cmd 0 when nothing is pending.
int sceMcSync(int port, int slot, int mode, int* cmd, int* result);

// --- The stand-in's host side ------------------------------------------

// The folder that holds the cards (default "card").
void McStandInSetFolder(const char* folder);
const char* McStandInFolder();
// Where the stand-in's lines go (a malformed state file, say); standard
// error by default.
void McStandInSetLogSink(void (*sink)(const char* line));

// --- Test controls -----------------------------------------------------

// Back to the start: no pending calls, no open files, controls cleared,
// the library not initialised (the folder stays).
void McStandInReset();
// Insert clears a removal and makes a formatted card when there is no
// folder; remove makes the card absent (its files stay); swap writes a new
// serial, as another card in the slot would have.
void McStandInInsert(int port, int slot);
void McStandInRemove(int port, int slot);
void McStandInSwap(int port, int slot);
void McStandInSetFormatted(int port, int slot, bool formatted);
void McStandInSetCapacity(int port, int slot, int clusters);
void McStandInSetType(int port, int slot, int type);
// The next call of the role (after skipping `skip` of them) is refused,
// completes with sceMcResFailed, or fails its sync.
enum class McInject { Refuse, Fail, FailSync };
void McStandInInject(McRole role, McInject kind, int skip = 0);
// Calls finish at the Nth poll (default 1).
void McStandInSetPollsToFinish(int polls);
// A fixed card clock; none gives the default (2004-01-01 00:00 moving with
// the virtual clock source, the host's UTC with the real one).
void McStandInSetClock(const sceMcStDateTime* fixed);
// Called at the end of every library call (start, sync, init and end).
void McStandInSetCallObserver(void (*observer)());
// A power cut: once the first call that changes a card (a folder made, a
// file made, written, closed, deleted or renamed, a format) has finished,
// the Nth finished call of any role from it on ends the process by SIGKILL
// right after its work (a line on standard error says which); 0 turns it
// off. The library's first init takes N from MC_POWER_CUT_AFTER when it is
// set and nothing set one before.
void McStandInCutPowerAfter(int calls);
