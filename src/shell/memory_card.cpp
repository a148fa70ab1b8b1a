/*
 * Runs memory-card operations through the asynchronous sceMc library. A start method hands one
 * request to the library and notes its kind in m_pending; the caller then calls Sync until it
 * returns true, and Sync turns the library's result into this class's codes and stores what the
 * operation produced. There is one m_pending per object, so an operation must be finished through
 * Sync before the next is started. IconSequence runs several library calls behind Sync, while the
 * two icon step methods keep their own state and wait for the library themselves. All objects
 * share one count of library users.
 */
#include "shell/memory_card.h"

#include "platform/memcard/libmc.h"
#include "shell/icon_sys.h"

#include <cstdio>
#include <cstring>

namespace {

// File scope: the card library is one for every card: a count over all of them.
int g_libraryUsers = 0;

constexpr int kModeRead = SCE_RDONLY;
constexpr int kModeCreateWrite = SCE_CREAT | SCE_WRONLY;     // 0x202
constexpr int kModeCreateReadWrite = SCE_CREAT | SCE_RDWR;   // 0x203

// A negative answer means the library refused the request, so there will be nothing to wait for.
bool Accepted(int started) { return started >= 0; }

}  // namespace

MemoryCard::MemoryCard() {
    for (int& fd : m_fileSlots) fd = -1;
}

// Library result to class code: -1 gives -2, -2 gives -4, -4 gives -5, -5 gives -3, and anything
// below -10 gives -1. Other values pass unchanged, so -3 stays -3 and shares its code with -5.
int MemoryCard::MapResult(int r) {
    switch (r) {
        case 0: return 0;
        case -1: return -2;
        case -2: return -4;
        case -4: return -5;
        case -5: return -3;
        default: return r < -10 ? -1 : r;
    }
}

int MemoryCard::UserCount() { return g_libraryUsers; }

// Only the first user initialises the library; later ones just raise the count. An object that is
// already started is not counted again, which keeps each Start matched by one Stop.
bool MemoryCard::Start(int, int) {
    // The caller sets port and slot afterwards.
    if (m_started) return true;
    if (g_libraryUsers > 0) {
        m_started = 1;
        ++g_libraryUsers;
    } else if (sceMcInit() == 0) {
        m_started = 1;
        g_libraryUsers = 1;
    } else {
        m_started = 0;
    }
    return m_started != 0;
}

// Returns 1 when this object was not started or others still use the library. The last user shuts
// it down and gets sceMcEnd's own result.
int MemoryCard::Stop() {
    if (!m_started) return 1;
    m_started = 0;
    if (--g_libraryUsers > 0) return 1;
    g_libraryUsers = 0;
    return sceMcEnd();
}

// Like most start methods, returns 1 when the request was accepted and 0 when refused. A refusal
// leaves m_pending alone, and Sync with nothing pending reports success, so the caller must check
// this answer first.
int MemoryCard::Format() {
    if (!Accepted(sceMcFormat(m_port, m_slot))) return 0;
    m_pending = eMcOpFormat;
    return 1;
}

int MemoryCard::Unformat() {
    if (!Accepted(sceMcUnformat(m_port, m_slot))) return 0;
    m_pending = eMcOpUnformat;
    return 1;
}

// The library gets pointers into *info and Sync corrects the same record later, so it must stay
// alive until Sync returns true.
int MemoryCard::GetInfo(CardInfo* info) {
    if (!info || !Accepted(sceMcGetInfo(m_port, m_slot, &info->type, &info->freeClusters, &info->formatted))) return 0;
    m_cardInfo = info;
    m_pending = eMcOpInfo;
    return 1;
}

// A cluster counts as 1024 bytes, so 100 free clusters give 102400. The answer is -1 without a
// record or when Sync marked the free count as unknown.
int MemoryCard::FreeBytes(const CardInfo* info) {
    if (!info || info->freeClusters < 0) return -1;
    return info->freeClusters * 1024;
}

int MemoryCard::Seek(int fileSlot, int offset, int mode) {
    if (fileSlot < 0 || fileSlot >= kMcFileSlots || m_fileSlots[fileSlot] == -1) return 0;
    if (!Accepted(sceMcSeek(m_fileSlots[fileSlot], offset, mode))) return 0;
    // Stays -1 until Sync stores the new position, or 0 if the seek failed.
    m_seekResult = -1;
    m_pending = eMcOpSeek;
    return 1;
}

int MemoryCard::ChangeDir(const char* path) {
    if (!Accepted(sceMcChdir(m_port, m_slot, path))) return 0;
    m_pending = eMcOpChangeDir;
    return 1;
}

int MemoryCard::MakeDir(const char* path) {
    if (!Accepted(sceMcMkdir(m_port, m_slot, path))) return 0;
    m_pending = eMcOpMakeDir;
    return 1;
}

// The buffer must stay valid until Sync returns true, because the transfer runs after this call
// returns. Write has the same rule.
int MemoryCard::Read(int fileSlot, void* buffer, int size) {
    if (fileSlot < 0 || fileSlot >= kMcFileSlots || m_fileSlots[fileSlot] == -1) return 0;
    if (!Accepted(sceMcRead(m_fileSlots[fileSlot], buffer, size))) return 0;
    m_transferResult = -1;
    m_pending = eMcOpRead;
    return 1;
}

int MemoryCard::Write(int fileSlot, const void* buffer, int size) {
    if (fileSlot < 0 || fileSlot >= kMcFileSlots || m_fileSlots[fileSlot] == -1) return 0;
    if (!Accepted(sceMcWrite(m_fileSlots[fileSlot], buffer, size))) return 0;
    m_transferResult = -1;
    m_pending = eMcOpWrite;
    return 1;
}

// Returns the slot the file will have, or -1 when refused, since 0 is a valid slot. The descriptor
// is stored there only when Sync completes the open, so the slot must not be used before that.
int MemoryCard::StartOpen(const char* path, int mode) {
    if (!Accepted(sceMcOpen(m_port, m_slot, path, mode))) return -1;
    m_pending = eMcOpOpen;
    return m_nextFileSlot;
}

int MemoryCard::OpenRead(const char* path) { return StartOpen(path, kModeRead); }

int MemoryCard::OpenWrite(const char* path) { return StartOpen(path, kModeCreateReadWrite); }

int MemoryCard::Close(int fileSlot) {
    if (fileSlot < 0 || fileSlot >= kMcFileSlots || m_fileSlots[fileSlot] == -1) return 0;
    const int fd = m_fileSlots[fileSlot];
    // The slot is emptied before the library is asked, so it counts as closed even when the
    // request is refused.
    m_fileSlots[fileSlot] = -1;
    if (!Accepted(sceMcClose(fd))) return 0;
    m_pending = eMcOpClose;
    return 1;
}

int MemoryCard::Rename(const char* oldName, const char* newName) {
    if (!Accepted(sceMcRename(m_port, m_slot, oldName, newName))) return 0;
    m_pending = eMcOpRename;
    return 1;
}

int MemoryCard::Delete(const char* path) {
    if (!Accepted(sceMcDelete(m_port, m_slot, path))) return 0;
    m_pending = eMcOpDelete;
    return 1;
}

// Asks for a single entry. The library fills the member buffer m_dirEntry, and Sync converts it
// into out, which therefore has to live until then.
int MemoryCard::GetDir(const char* path, CardFileInfo* out) {
    std::memset(m_dirEntry, 0, sizeof m_dirEntry);
    auto* table = reinterpret_cast<sceMcTblGetDir*>(m_dirEntry);
    if (!Accepted(sceMcGetDir(m_port, m_slot, path, 1, table))) return 0;
    m_dirResult = out;
    m_pending = eMcOpGetDir;
    return 1;
}

// Only prepares the sequence; the first library call is made by the next Sync. The path is copied,
// and one too long for m_seqPath is refused rather than cut. The data is not copied and must
// outlive the whole sequence.
int MemoryCard::IconSequence(const char* path, const void* data, int size, int* out) {
    if (!path || std::strlen(path) >= sizeof m_seqPath) return 0;
    std::snprintf(m_seqPath, sizeof m_seqPath, "%s", path);
    m_seqData = data;
    m_seqSize = size;
    m_seqOut = out;
    m_seqStep = 0;
    m_seqFd = -1;
    m_seqResult = 0;
    m_pending = eMcOpSequence;
    return 1;
}

// Blocks until the running request ends. A failed sync gives -1 and sets *failed; otherwise the
// library's raw result is returned, not yet mapped.
int MemoryCard::WaitLibrary(bool* failed) {
    int cmd = 0;
    int result = 0;
    int state;
    while ((state = sceMcSync(m_port, m_slot, sceMcSyncNoWait, &cmd, &result)) == sceMcExecRun) {
    }
    *failed = state == sceMcSyncFailed;
    return *failed ? -1 : result;
}

// One step of the create-and-write sequence; 1 while steps remain.
int MemoryCard::SequenceStep(int* out) {
    // Stores the code for both receivers and resets the step. The comparison avoids writing twice
    // when both are the same variable.
    auto finish = [&](int code) {
        m_seqStep = 0;
        m_seqResult = code;
        if (out) *out = code;
        if (m_seqOut && m_seqOut != out) *m_seqOut = code;
        return 0;
    };
    int cmd = 0;
    int result = 0;
    // Even steps start a request (0 open, 2 write, 4 close) and odd steps poll for its end. A run
    // without errors or waiting takes six calls: five return 1 and the last returns 0.
    switch (m_seqStep) {
        case 0:
            if (!Accepted(sceMcOpen(m_port, m_slot, m_seqPath, kModeCreateWrite))) return finish(MapResult(sceMcRefused));
            m_seqStep = 1;
            return 1;
        case 1:
        case 3:
        case 5: {
            const int state = sceMcSync(m_port, m_slot, sceMcSyncNoWait, &cmd, &result);
            if (state == sceMcExecRun) return 1;
            if (state == sceMcSyncFailed) {
                // The file is open at this point, so it is closed here, with a blocking wait,
                // before the sequence ends with -6.
                if (m_seqStep == 3 && m_seqFd >= 0) {
                    sceMcClose(m_seqFd);
                    bool failed = false;
                    WaitLibrary(&failed);
                }
                return finish(-6);
            }
            if (m_seqStep == 1) {
                if (result < 0) return finish(MapResult(result));
                m_seqFd = result;
                m_seqStep = 2;
                return 1;
            }
            if (m_seqStep == 3) {
                if (result < 0) {
                    // A failed write still closes the file, then reports the write.
                    m_seqResult = MapResult(result);
                    m_seqStep = 4;
                    return 1;
                }
                m_seqStep = 4;
                return 1;
            }
            m_seqFd = -1;
            if (result < 0) return finish(MapResult(result));
            // Holds 0 after a good write, or the write's error kept from step 3 or 2. A write
            // result of -5, for example, is reported as -3 once the file is closed.
            return finish(m_seqResult);
        }
        case 2:
            if (!Accepted(sceMcWrite(m_seqFd, m_seqData, m_seqSize))) {
                m_seqResult = MapResult(sceMcRefused);
                m_seqStep = 4;
                return 1;
            }
            m_seqStep = 3;
            return 1;
        case 4:
            if (!Accepted(sceMcClose(m_seqFd))) {
                m_seqFd = -1;
                // An earlier write error takes precedence over the refused close.
                return finish(m_seqResult != 0 ? m_seqResult : MapResult(sceMcRefused));
            }
            m_seqStep = 5;
            return 1;
        default:
            return finish(-1);
    }
}

// Returns 1 while work remains, 0 when written and -1 on failure. State 0 is idle and also answers
// 1, so the caller must stop at the first 0 or -1. From state 1, six calls return 1 and the
// seventh returns 0. The wait states block, and data must stay valid until the write has been
// waited for.
int MemoryCard::WriteSaveIconStep(const void* data, int size) {
    auto fail = [&] {
        m_iconState = 0;
        return -1;
    };
    bool failed = false;
    switch (m_iconState) {
        case 0: return 1;
        case 1: m_iconState = 2; return 1;
        case 2: {
            char path[64];
            std::snprintf(path, sizeof path, "/%s/%s", kSaveDirName, kSaveIconName);
            if (!Accepted(sceMcOpen(m_port, m_slot, path, kModeCreateWrite))) return fail();
            m_iconState = 3;
            return 1;
        }
        case 3: {
            const int r = WaitLibrary(&failed);
            if (failed || r < 0) return fail();
            m_iconFd = r;
            m_iconState = 4;
            return 1;
        }
        case 4:
            if (!Accepted(sceMcWrite(m_iconFd, data, size))) return fail();
            m_iconState = 5;
            return 1;
        case 5: {
            const int r = WaitLibrary(&failed);
            if (failed || r < 0) return fail();
            m_iconState = 6;
            return 1;
        }
        case 6:
            if (!Accepted(sceMcClose(m_iconFd))) return fail();
            m_iconState = 7;
            return 1;
        default: {
            const int r = WaitLibrary(&failed);
            m_iconState = 0;
            m_iconFd = -1;
            return failed || r < 0 ? -1 : 0;
        }
    }
}

// Works like WriteSaveIconStep, except that state 0 already starts the job: a call after the final
// 0 or -1 writes the file again. The record is built in a member because the library still reads
// it after the write call returns.
int MemoryCard::WriteIconSysStep() {
    auto fail = [&] {
        m_iconSysState = 0;
        return -1;
    };
    bool failed = false;
    switch (m_iconSysState) {
        case 0: {
            IconSysBuild(m_iconSys);
            char path[64];
            std::snprintf(path, sizeof path, "/%s/%s", kSaveDirName, "icon.sys");
            if (!Accepted(sceMcOpen(m_port, m_slot, path, kModeCreateWrite))) return fail();
            m_iconSysState = 1;
            return 1;
        }
        case 1: {
            const int r = WaitLibrary(&failed);
            if (failed || r < 0) return fail();
            m_iconSysFd = r;
            m_iconSysState = 2;
            return 1;
        }
        case 2:
            if (!Accepted(sceMcWrite(m_iconSysFd, m_iconSys, static_cast<int>(kIconSysSize)))) return fail();
            m_iconSysState = 3;
            return 1;
        case 3: {
            const int r = WaitLibrary(&failed);
            if (failed || r < 0) return fail();
            m_iconSysState = 4;
            return 1;
        }
        case 4:
            if (!Accepted(sceMcClose(m_iconSysFd))) return fail();
            m_iconSysState = 5;
            return 1;
        default: {
            const int r = WaitLibrary(&failed);
            m_iconSysState = 0;
            m_iconSysFd = -1;
            return failed || r < 0 ? -1 : 0;
        }
    }
}

// Returns false while the operation runs, and true with its code in out once it has ended. With
// nothing pending it returns true and 0 at once.
bool MemoryCard::Sync(int* out) {
    int code = 0;
    if (m_pending == eMcOpSequence) {
        if (SequenceStep(&code) != 0) return false;
        m_pending = eMcOpNone;
        if (out) *out = code;
        return true;
    }
    if (m_pending == eMcOpNone) {
        if (out) *out = 0;
        return true;
    }
    int cmd = 0;
    int result = 0;
    const int state = sceMcSync(m_port, m_slot, sceMcSyncNoWait, &cmd, &result);
    if (state == sceMcExecRun) return false;
    const int op = m_pending;
    // Cleared before the result is handled, so every ending, good or bad, leaves the object free
    // for the next operation.
    m_pending = eMcOpNone;
    if (state == sceMcSyncFailed) {
        if (op == eMcOpOpen) m_fileSlots[m_nextFileSlot] = -1;
        if (op == eMcOpInfo) m_cardInfo = nullptr;
        if (op == eMcOpGetDir && m_dirResult) m_dirResult->kind = -1;
        m_dirResult = nullptr;
        if (out) *out = -6;
        return true;
    }
    switch (op) {
        case eMcOpInfo:
            if (result >= 0 && m_cardInfo) {
                // A type other than 2 gives -3 and an unformatted card -4. Both set the free count
                // to -1, which makes FreeBytes return -1.
                if (m_cardInfo->type != 2) {
                    m_cardInfo->freeClusters = -1;
                    code = -3;
                } else if (!m_cardInfo->formatted) {
                    m_cardInfo->freeClusters = -1;
                    code = -4;
                }
            } else {
                code = MapResult(result);
                // A library result of -2 maps to -4, the code for an unformatted card, so the free
                // count is marked unknown here too.
                if (code == -4 && m_cardInfo) m_cardInfo->freeClusters = -1;
            }
            m_cardInfo = nullptr;
            break;
        case eMcOpOpen:
            if (result >= 0) {
                m_fileSlots[m_nextFileSlot] = result;
                // Slots are handed out in turn, wrapping at kMcFileSlots. A failed open does not
                // advance, so the next open gets the same slot.
                m_nextFileSlot = (m_nextFileSlot + 1) % kMcFileSlots;
            } else {
                m_fileSlots[m_nextFileSlot] = -1;
                code = MapResult(result);
            }
            break;
        case eMcOpSeek:
            m_seekResult = result >= 0 ? result : 0;
            code = result >= 0 ? 0 : MapResult(result);
            break;
        case eMcOpRead:
        case eMcOpWrite:
            // The byte count is kept apart from the code: a 512-byte read leaves 512 here and
            // reports 0, while a failure leaves 0 and reports the mapped error.
            m_transferResult = result >= 0 ? result : 0;
            code = result >= 0 ? 0 : MapResult(result);
            break;
        case eMcOpGetDir: {
            const auto* entry = reinterpret_cast<const sceMcTblGetDir*>(m_dirEntry);
            if (result >= 1) {
                if (m_dirResult) {
                    const sceMcStDateTime& t = entry->modified;
                    m_dirResult->dateTime[0] = 0;
                    m_dirResult->dateTime[1] = t.sec;
                    m_dirResult->dateTime[2] = t.min;
                    m_dirResult->dateTime[3] = t.hour;
                    m_dirResult->dateTime[4] = t.day;
                    m_dirResult->dateTime[5] = t.month;
                    // 2000..2255 read as they are; others wrap into that range.
                    const int year = 2000 + ((t.year + 48) % 256);
                    // The year is stored low byte first: 2024 becomes 232 and 7. A card year of
                    // 1999 would have wrapped to 2255.
                    m_dirResult->dateTime[6] = static_cast<std::uint8_t>(year);
                    m_dirResult->dateTime[7] = static_cast<std::uint8_t>(year >> 8);
                    // 1 is a directory and 2 a file; -1 is set when no entry was obtained.
                    m_dirResult->kind = (entry->attrFile & sceMcFileAttrSubdir) ? 1 : 2;
                    m_dirResult->size = static_cast<int>(entry->fileSizeByte);
                }
            } else {
                if (m_dirResult) m_dirResult->kind = -1;
                // A result of 0 means no entry matched, and it shares the code -6 with a failed
                // sync.
                code = result == 0 ? -6 : MapResult(result);
            }
            m_dirResult = nullptr;
            break;
        }
        default: code = MapResult(result); break;
    }
    if (out) *out = code;
    return true;
}
