#pragma once
// The memory card of one port and slot over the card library. Every
// operation starts one library call and returns whether it started; the
// caller polls Sync until it reports completion and reads the game's result
// code from it: 0 success, -1 failure, -2 a changed card, -3 no such name
// or a card of another kind, -4 unformatted (or, mapped, a name that
// exists), -5 a name that exists, -6 a failed sync or no entry.

#include <cstdint>

struct CardInfo {
    int type = 0;  // 2: a PS2 memory card
    int formatted = 0;
    int freeClusters = -1;
};

struct CardFileInfo {
    std::uint8_t dateTime[8] = {};  // zero; second, minute, hour, day, month; year (u16)
    int kind = -1;                  // 1 directory, 2 file, -1 none
    int size = 0;
};

// Pending operation codes.
enum : int {
    eMcOpNone = 0,
    eMcOpInfo = 1,
    eMcOpOpen = 2,
    eMcOpClose = 3,
    eMcOpSeek = 4,
    eMcOpRead = 5,
    eMcOpWrite = 6,
    eMcOpMakeDir = 11,
    eMcOpChangeDir = 12,
    eMcOpGetDir = 13,
    eMcOpDelete = 15,
    eMcOpFormat = 16,
    eMcOpUnformat = 17,
    eMcOpRename = 19,
    eMcOpSequence = 21,
};

constexpr int kMcFileSlots = 16;
constexpr const char* kSaveDirName = "BASLUS-99901";

class MemoryCard {
public:
    MemoryCard();
    virtual ~MemoryCard() = default;
    MemoryCard(const MemoryCard&) = delete;
    MemoryCard& operator=(const MemoryCard&) = delete;

    virtual bool Start(int port, int slot);
    virtual int Stop();
    virtual void SetSlot(int slot) { m_slot = slot; }
    virtual int GetSlot() { return m_slot; }
    virtual void SetPort(int port) { m_port = port; }
    virtual int GetPort() { return m_port; }
    virtual int Format();
    virtual int Unformat();
    virtual int GetInfo(CardInfo* info);
    virtual int FreeBytes(const CardInfo* info);
    virtual int Seek(int fileSlot, int offset, int mode);
    virtual int SeekResult() { return m_seekResult; }
    virtual int ChangeDir(const char* path);
    virtual int MakeDir(const char* path);
    virtual int Read(int fileSlot, void* buffer, int size);
    virtual int Write(int fileSlot, const void* buffer, int size);
    virtual int TransferResult() { return m_transferResult; }
    // The file slot the descriptor will go to, or -1 when refused.
    virtual int OpenRead(const char* path);
    virtual int OpenWrite(const char* path);
    virtual int Close(int fileSlot);
    virtual int Rename(const char* oldName, const char* newName);
    virtual int Delete(const char* path);
    virtual int GetDir(const char* path, CardFileInfo* out);
    // Open (create, write), write, close: one step a Sync.
    virtual int IconSequence(const char* path, const void* data, int size, int* out);
    // The two file writers of the save icon and "icon.sys": one step a call,
    // each waiting for its library call; 1 while steps remain, 0 at the end,
    // -1 on failure.
    virtual int WriteSaveIconStep(const void* data, int size);
    virtual int WriteIconSysStep();
    // 1 when the operation has finished (out = result code), 0 while it runs.
    virtual bool Sync(int* out);

    // Starts the icon writer at its first step.
    void BeginSaveIconWrite() { m_iconState = 1; }
    bool IsStarted() const { return m_started != 0; }
    int Pending() const { return m_pending; }

    static int MapResult(int libraryResult);
    // The library user count (0: not initialised).
    static int UserCount();

private:
    int StartOpen(const char* path, int mode);
    int SequenceStep(int* out);
    // Waits for the library's pending call; its result, or -1 for a failed sync.
    int WaitLibrary(bool* failed);

    int m_started = 0;
    int m_slot = 0;
    int m_port = 0;
    int m_pending = eMcOpNone;
    int m_nextFileSlot = 0;
    int m_fileSlots[kMcFileSlots];
    int m_seekResult = -1;
    int m_transferResult = -1;
    alignas(8) std::uint8_t m_dirEntry[64] = {};
    CardFileInfo* m_dirResult = nullptr;
    CardInfo* m_cardInfo = nullptr;

    // The create-and-write sequence.
    int m_seqStep = 0;
    int m_seqFd = -1;
    int m_seqResult = 0;
    char m_seqPath[64] = {};
    const void* m_seqData = nullptr;
    int m_seqSize = 0;
    int* m_seqOut = nullptr;
    // The icon writers.
    int m_iconState = 0;
    int m_iconFd = -1;
    int m_iconSysState = 0;
    int m_iconSysFd = -1;
    std::uint8_t m_iconSys[964] = {};
};
