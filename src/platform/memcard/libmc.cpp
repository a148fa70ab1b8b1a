/*
 * Plays a memory card library on host folders, one per port and slot. A card call checks its
 * arguments and parks them as the card's single pending call; sceMcSync counts polls, then does
 * the work through Run and hands out the result. Everything shares g_mc: cards, open files,
 * injected faults and the clock. sceMcInit must come first, and a card takes no new call until
 * sceMcSync has finished the last. Written files live in a hidden shadow that replaces the real
 * file on close, so an interrupted write leaves the old contents. The McStandIn functions set up
 * cards and faults from outside.
 */
#include "platform/memcard/libmc.h"

#include "platform/kernel/clock_source.h"
#include "platform/memcard/mc_card_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kPorts = 2;
constexpr int kSlots = 4;
constexpr int kFiles = 32;
// 2004-01-01 00:00:00 UTC: where the card clock starts under the virtual clock.
constexpr std::time_t kVirtualEpoch = 1072915200;

// Arguments kept between the start of a call and the poll that runs it. Names and written data are
// copied, but type, freeClusters, formatted, readBuffer and table point into the caller's memory
// and must stay valid until sceMcSync reports the end.
struct Pending {
    McRole role{};
    bool active = false;
    int polls = 0;
    // fail lets the call finish with sceMcResFailed as its result; failSync makes sceMcSync itself
    // fail, with the work not done and no result given.
    bool fail = false;
    bool failSync = false;
    // Arguments.
    int* type = nullptr;
    int* freeClusters = nullptr;
    int* formatted = nullptr;
    std::vector<std::string> names;
    std::string newName;
    int mode = 0;
    int fd = -1;
    void* readBuffer = nullptr;
    std::vector<char> writeData;
    int size = 0;
    int offset = 0;
    int origin = 0;
    int maxEntries = 0;
    sceMcTblGetDir* table = nullptr;
};

struct Card {
    bool removed = false;
    bool haveInfoSerial = false;
    // The card's serial at the last info call. While the card's own serial differs, other calls
    // that get as far as this test end with sceMcResChangedCard until sceMcGetInfo takes over the
    // new one.
    std::uint32_t infoSerial = 0;
    std::vector<std::string> current;  // the current folder's names
    Pending pending;
};

// The index in g_mc.files is the descriptor the program holds. An entry owns both host
// descriptors, and ReleaseFile closes them.
struct OpenFile {
    bool used = false;
    int port = 0;
    int slot = 0;
    bool writing = false;
    int hostFd = -1;
    int folderFd = -1;  // writing: the folder the shadow is renamed in
    std::string name;
    // Reads and writes pass this offset themselves; the host descriptor's own offset is left at
    // the end of the copy made on opening.
    long long position = 0;
};

struct Injection {
    McRole role;
    McInject kind;
    int skip;
};

struct StandIn {
    std::string folder = "card";
    bool initialised = false;
    Card cards[kPorts][kSlots];
    OpenFile files[kFiles];
    std::vector<Injection> injections;
    int pollsToFinish = 1;
    bool fixedClock = false;
    sceMcStDateTime clock{};
    void (*observer)() = nullptr;
    // The power cut: after this many calls finished from the first one that
    // changes a card (0: none), and how many have finished so far (-1 until
    // a call changes a card).
    int cutAfter = 0;
    int cutCount = -1;
};

StandIn g_mc;

// Runs the observer when a library call returns.
struct CallEnd {
    // Declared first in a call, so it is destroyed last, when the call's state is settled.
    ~CallEnd() {
        if (g_mc.observer) g_mc.observer();
    }
};

bool ValidCard(int port, int slot) { return port >= 0 && port < kPorts && slot >= 0 && slot < kSlots; }

// The injection for a call of this role, consumed; none when there is none.
const Injection* TakeInjection(McRole role) {
    // A copy, since erasing the element would leave a pointer into the vector dangling. It holds
    // until the next injection is taken.
    static Injection taken;
    for (auto it = g_mc.injections.begin(); it != g_mc.injections.end(); ++it) {
        if (it->role != role && it->role != McRole::Any) continue;
        // A skip of 2 lets two matching calls pass and hits the third. An earlier entry that is
        // taken ends the search, so later entries do not count that call.
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        taken = *it;
        g_mc.injections.erase(it);
        return &taken;
    }
    return nullptr;
}

// A fixed clock wins over the virtual one, and that over the host's time. std::tm counts months
// from 0 and years from 1900, so March 2004 becomes 2 and 104.
std::time_t CardClock() {
    if (g_mc.fixedClock) {
        std::tm t{};
        t.tm_sec = g_mc.clock.sec;
        t.tm_min = g_mc.clock.min;
        t.tm_hour = g_mc.clock.hour;
        t.tm_mday = g_mc.clock.day;
        t.tm_mon = g_mc.clock.month - 1;
        t.tm_year = g_mc.clock.year - 1900;
        // Reads the fields as UTC, as DateOf writes them, so a fixed date comes back unchanged
        // whatever the host's time zone.
        return timegm(&t);
    }
    if (ClockSourceMode() == ClockMode::Virtual) {
        // Whole seconds only: two and a half seconds of bus clock give the epoch plus 2.
        return kVirtualEpoch + static_cast<std::time_t>(ClockSourceNow() / kBusClockHz);
    }
    return std::time(nullptr);
}

// With a name it stamps that entry of the folder, without one the open descriptor itself. Failures
// are ignored: a wrong date does not fail the call.
void StampNow(int dirFd, const char* name) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = CardClock();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (name) {
        utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
    } else {
        futimens(dirFd, times);
    }
}

sceMcStDateTime DateOf(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    sceMcStDateTime d{};
    d.sec = static_cast<std::uint8_t>(tm.tm_sec);
    d.min = static_cast<std::uint8_t>(tm.tm_min);
    d.hour = static_cast<std::uint8_t>(tm.tm_hour);
    d.day = static_cast<std::uint8_t>(tm.tm_mday);
    d.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    d.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    return d;
}

void (*g_logSink)(const char*) = nullptr;

void LogLine(const std::string& line) {
    const std::string text = "memcard: " + line;
    if (g_logSink) {
        g_logSink(text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// The card's root folder, opened; -1 when there is no card.
int OpenRoot(int port, int slot) {
    // A removed card keeps its host folder, so the flag has to be tested before the path.
    if (g_mc.cards[port][slot].removed) return -1;
    const std::string root = McCardRoot(g_mc.folder, port, slot);
    return open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadState(int port, int slot, McCardState& state) {
    std::string error;
    if (McCardReadState(g_mc.folder, port, slot, state, error)) return true;
    LogLine(error + " (taken for no card)");
    return false;
}

// For a writer that has not been renamed into place this discards the changes: the shadow is
// deleted while the folder is still open to name it. RunClose clears writing first when the shadow
// has become the real file.
void ReleaseFile(OpenFile& f) {
    if (f.hostFd >= 0) close(f.hostFd);
    if (f.folderFd >= 0) {
        if (f.writing) unlinkat(f.folderFd, McShadowName(f.name).c_str(), 0);
        close(f.folderFd);
    }
    f = OpenFile{};
}

int FreeClusters(int rootFd, const McCardState& state) {
    // The capacity can be set below what is in use: 100 clusters with 120 used gives 0, not -20.
    return std::max(0, state.clusters - McUsedClusters(rootFd));
}

// The folder of names[0..n-1] and the last name; -1 when the folder is missing.
int OpenParent(int rootFd, const std::vector<std::string>& names) {
    // The test for empty names matters: size() is unsigned, and 0 - 1 would ask for a huge number
    // of folders.
    return McOpenFolder(rootFd, names, names.empty() ? 0 : names.size() - 1);
}

// Finds a free descriptor and opens the file itself for reading, or a shadow for writing. The slot
// is marked used only once a host file is open; failures before that close the folder here and
// clear the slot.
int RunOpen(Card& card, int port, int slot, int rootFd) {
    Pending& p = card.pending;
    if (p.names.empty()) return sceMcResNoEntry;
    int folderFd = OpenParent(rootFd, p.names);
    if (folderFd < 0) return sceMcResNoEntry;
    const std::string& name = p.names.back();
    struct stat st;
    bool exists = fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    bool isOther = !exists && fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    int fd = -1;
    for (int i = 0; i < kFiles; ++i) {
        if (!g_mc.files[i].used) {
            fd = i;
            break;
        }
    }
    // A full file table is reported as sceMcResFailed before the name is judged; a folder of that
    // name, or a missing file without SCE_CREAT, gives sceMcResNoEntry.
    if (fd < 0 || isOther || (!exists && !(p.mode & SCE_CREAT))) {
        close(folderFd);
        return fd < 0 ? sceMcResFailed : sceMcResNoEntry;
    }
    OpenFile& f = g_mc.files[fd];
    f.port = port;
    f.slot = slot;
    f.name = name;
    // Without the write bit nothing is created: a missing file gives sceMcResNoEntry even when
    // SCE_CREAT is set.
    if (!(p.mode & SCE_WRONLY)) {
        f.hostFd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        close(folderFd);
        if (f.hostFd < 0) {
            f = OpenFile{};
            return sceMcResNoEntry;
        }
        f.used = true;
        return fd;
    }
    // A writer works on a hidden copy until it closes.
    for (const OpenFile& other : g_mc.files) {
        if (other.used && other.writing && other.port == port && other.slot == slot && other.name == name) {
            close(folderFd);
            f = OpenFile{};
            return sceMcResFailed;
        }
    }
    const std::string shadow = McShadowName(name);
    // O_TRUNC empties a shadow left over from a writer that never closed.
    f.hostFd = openat(folderFd, shadow.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (f.hostFd < 0) {
        close(folderFd);
        f = OpenFile{};
        return sceMcResFailed;
    }
    f.used = true;
    f.writing = true;
    // From here the entry owns the folder descriptor, so a failed copy below is undone by
    // ReleaseFile alone.
    f.folderFd = folderFd;
    // The shadow starts with the old contents, so a write in the middle keeps the rest. An
    // existing file is not emptied by SCE_CREAT. A read error or a short write gives the open up.
    if (exists) {
        int src = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        bool copied = src >= 0;
        char buffer[8192];
        while (copied) {
            ssize_t n = read(src, buffer, sizeof buffer);
            if (n == 0) break;
            copied = n > 0 && write(f.hostFd, buffer, static_cast<std::size_t>(n)) == n;
        }
        if (src >= 0) close(src);
        if (!copied) {
            ReleaseFile(f);
            return sceMcResFailed;
        }
    }
    return fd;
}

// The order makes the change all or nothing: stamp and flush the shadow, close it, rename it over
// the file, then flush the folder. Stopped before the rename, the card still has the old file;
// after it, the new one.
int RunClose(OpenFile& f) {
    if (!f.writing) {
        ReleaseFile(f);
        return sceMcResSucceed;
    }
    const std::string shadow = McShadowName(f.name);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = CardClock();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    bool ok = futimens(f.hostFd, times) == 0 && fsync(f.hostFd) == 0;
    // close stands first so that it runs even when the flush has failed.
    ok = close(f.hostFd) == 0 && ok;
    f.hostFd = -1;
    ok = ok && renameat(f.folderFd, shadow.c_str(), f.folderFd, f.name.c_str()) == 0;
    if (ok) {
        StampNow(f.folderFd, nullptr);
        // If this fails the call reports sceMcResFailed although the new contents already stand
        // under the real name.
        ok = McSyncFolder(f.folderFd);
        f.writing = false;  // nothing left to remove
    }
    ReleaseFile(f);
    return ok ? sceMcResSucceed : sceMcResFailed;
}

// Writes as much as the card has room for and returns that count, so a full card shows as a short
// write, not as an error.
int RunWrite(OpenFile& f, Pending& p, int rootFd, const McCardState& state) {
    struct stat st;
    if (fstat(f.hostFd, &st) != 0) return sceMcResFailed;
    long long size = p.size;
    const long long end = f.position + size;
    // Room is needed only beyond the present end, in whole clusters. With a file of 1.5 clusters,
    // a write of 3 at its end and 1 free: have is 2, need is 5, and 3 more are wanted. The size
    // becomes 2 + 1 - 1.5 = 1.5 clusters. A position already past that room gives 0.
    if (end > st.st_size) {
        const long long have = (st.st_size + kMcClusterBytes - 1) / kMcClusterBytes;
        const long long need = (end + kMcClusterBytes - 1) / kMcClusterBytes;
        const long long freeClusters = FreeClusters(rootFd, state);
        if (need - have > freeClusters) size = std::max(0ll, (have + freeClusters) * kMcClusterBytes - f.position);
    }
    long long done = 0;
    while (done < size) {
        ssize_t n = pwrite(f.hostFd, p.writeData.data() + done, static_cast<std::size_t>(size - done),
                           static_cast<off_t>(f.position + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero is a failure too; taking it as progress would loop forever. The position then stays
        // where it was.
        if (n <= 0) return sceMcResFailed;
        done += n;
    }
    f.position += done;
    return static_cast<int>(done);
}

int RunRead(OpenFile& f, Pending& p) {
    long long done = 0;
    auto* out = static_cast<char*>(p.readBuffer);
    while (done < p.size) {
        ssize_t n = pread(f.hostFd, out + done, static_cast<std::size_t>(p.size - done),
                          static_cast<off_t>(f.position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return sceMcResFailed;
        // The end of the file gives a short count: reading 5 bytes from position 8 of a 10 byte
        // file returns 2 and leaves the position at 10.
        if (n == 0) break;
        done += n;
    }
    f.position += done;
    return static_cast<int>(done);
}

// The new position is also the result. With 100 bytes in the file, -20 from the end gives 80. A
// position past the end is accepted.
int RunSeek(OpenFile& f, Pending& p) {
    struct stat st;
    if (fstat(f.hostFd, &st) != 0) return sceMcResFailed;
    long long base = p.origin == SCE_SEEK_SET ? 0 : p.origin == SCE_SEEK_CUR ? f.position : st.st_size;
    long long to = base + p.offset;
    // The result is an int in which failures have their own codes, so the position must fit 31
    // bits; a refused seek leaves the old one.
    if (to < 0 || to > 0x7FFFFFFF) return sceMcResFailed;
    f.position = to;
    return static_cast<int>(to);
}

int RunMkdir(Pending& p, int rootFd) {
    // Empty names mean the card's root, which is already there.
    if (p.names.empty()) return sceMcResExists;
    int parent = OpenParent(rootFd, p.names);
    if (parent < 0) return sceMcResNoEntry;
    const char* name = p.names.back().c_str();
    int r = sceMcResSucceed;
    if (mkdirat(parent, name, 0755) != 0) {
        r = errno == EEXIST ? sceMcResExists : sceMcResFailed;
    } else {
        StampNow(parent, name);
        // The folder that holds the new one changed too, so it takes the same time before it is
        // flushed.
        StampNow(parent, nullptr);
        if (!McSyncFolder(parent)) r = sceMcResFailed;
    }
    close(parent);
    return r;
}

int RunDelete(Pending& p, int rootFd) {
    if (p.names.empty()) return sceMcResNoEntry;
    int parent = OpenParent(rootFd, p.names);
    if (parent < 0) return sceMcResNoEntry;
    const char* name = p.names.back().c_str();
    struct stat st;
    int r = sceMcResSucceed;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        r = sceMcResNoEntry;
    } else if (S_ISDIR(st.st_mode)) {
        int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            // Shadows are hidden from the program; one left in an otherwise empty folder would
            // keep it from being removed.
            McRemoveShadows(folder);
            close(folder);
        }
        // A folder that still has entries is reported as sceMcResNoEntry, other host errors as
        // sceMcResFailed.
        if (unlinkat(parent, name, AT_REMOVEDIR) != 0) r = errno == ENOTEMPTY ? sceMcResNoEntry : sceMcResFailed;
    } else if (unlinkat(parent, name, 0) != 0) {
        r = sceMcResFailed;
    }
    if (r == sceMcResSucceed) {
        StampNow(parent, nullptr);
        if (!McSyncFolder(parent)) r = sceMcResFailed;
    }
    close(parent);
    return r;
}

int RunRename(Card& card, Pending& p, int rootFd) {
    // Both names are plain names in the card's current folder, so a rename cannot move an entry to
    // another folder.
    int folder = McOpenFolder(rootFd, card.current, card.current.size());
    if (folder < 0) return sceMcResNoEntry;
    const char* from = p.names.back().c_str();
    struct stat st;
    int r = sceMcResSucceed;
    if (fstatat(folder, from, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        r = sceMcResNoEntry;
    } else if (renameat(folder, from, folder, p.newName.c_str()) != 0) {
        r = sceMcResFailed;
    } else {
        StampNow(folder, nullptr);
        if (!McSyncFolder(folder)) r = sceMcResFailed;
    }
    close(folder);
    return r;
}

// Looks up exactly the named entry, so it fills at most one table row however large maxEntries is.
// The result is the number of rows, and a missing entry or folder gives 0 instead of an error.
int RunGetDir(Pending& p, int rootFd) {
    if (p.names.empty() || p.maxEntries < 1 || !p.table) return 0;
    int parent = OpenParent(rootFd, p.names);
    if (parent < 0) return 0;
    struct stat st;
    const std::string& name = p.names.back();
    int found = 0;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        sceMcTblGetDir& e = p.table[0];
        std::memset(&e, 0, sizeof e);
        e.modified = DateOf(st.st_mtime);
        // The host file gives just its modification time here, so both dates are the same.
        e.created = e.modified;
        e.attrFile = S_ISDIR(st.st_mode) ? sceMcFileAttrSubdir : sceMcFileAttrFile;
        e.fileSizeByte = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0x7FFFFFFF));
        std::memcpy(e.entryName, name.c_str(), name.size());
        found = 1;
    }
    close(parent);
    return found;
}

// Does a finished call's work; its result.
int Run(int port, int slot) {
    Card& card = g_mc.cards[port][slot];
    Pending& p = card.pending;
    const bool fdCall = p.role == McRole::Close || p.role == McRole::Read || p.role == McRole::Write ||
                        p.role == McRole::Seek;
    OpenFile* file = fdCall ? &g_mc.files[p.fd] : nullptr;
    if (file && !file->used) return sceMcResFailed;
    int rootFd = OpenRoot(port, slot);
    McCardState state;
    int r = sceMcResSucceed;
    // The order of these tests decides which result wins: no card, an injected failure, a changed
    // card, an unformatted card, then the work itself. An info call branches off before the
    // changed-card test because it is what accepts a new card.
    if (rootFd < 0 || !ReadState(port, slot, state)) {
        r = sceMcResNoCard;
    } else if (p.fail) {
        r = sceMcResFailed;
    } else if (p.role == McRole::Info) {
        // A swap is told once: after serial 1 becomes 2, the next info call on a formatted card
        // gives sceMcResChangedCard and stores 2, and the one after succeeds. With no earlier info
        // call there is nothing to compare. An unformatted card gives sceMcResNoFormat first.
        const bool changed = card.haveInfoSerial && card.infoSerial != state.serial;
        card.haveInfoSerial = true;
        card.infoSerial = state.serial;
        if (p.type) *p.type = state.type;
        if (p.formatted) *p.formatted = state.formatted;
        if (p.freeClusters) *p.freeClusters = state.formatted ? FreeClusters(rootFd, state) : 0;
        r = !state.formatted ? sceMcResNoFormat : changed ? sceMcResChangedCard : sceMcResSucceed;
    } else if (card.haveInfoSerial && card.infoSerial != state.serial) {
        r = sceMcResChangedCard;
    } else if (p.role == McRole::Format || p.role == McRole::Unformat) {
        // Files still open on the card lose their contents with it, so their descriptors end here
        // and their unsaved shadows go.
        for (OpenFile& f : g_mc.files) {
            if (f.used && f.port == port && f.slot == slot) ReleaseFile(f);
        }
        state.formatted = p.role == McRole::Format ? 1 : 0;
        // The folder is emptied first, and the state is written only if that worked, so a card is
        // not marked formatted with old files left by a failed emptying.
        r = McEmptyFolder(rootFd) && McCardWriteState(g_mc.folder, port, slot, state) ? sceMcResSucceed
                                                                                         : sceMcResFailed;
        card.current.clear();
    } else if (!state.formatted) {
        r = sceMcResNoFormat;
    } else {
        switch (p.role) {
            case McRole::Open: r = RunOpen(card, port, slot, rootFd); break;
            case McRole::Close: r = RunClose(*file); break;
            case McRole::Read: r = RunRead(*file, p); break;
            case McRole::Write: r = RunWrite(*file, p, rootFd, state); break;
            case McRole::Seek: r = RunSeek(*file, p); break;
            case McRole::Mkdir: r = RunMkdir(p, rootFd); break;
            case McRole::Chdir: {
                // Opened just to prove that the folder exists; what is kept is its list of names,
                // from which later paths start.
                int folder = McOpenFolder(rootFd, p.names, p.names.size());
                if (folder < 0) {
                    r = sceMcResNoEntry;
                } else {
                    close(folder);
                    card.current = p.names;
                }
                break;
            }
            case McRole::Delete: r = RunDelete(p, rootFd); break;
            case McRole::Rename: r = RunRename(card, p, rootFd); break;
            case McRole::GetDir: r = RunGetDir(p, rootFd); break;
            default: r = sceMcResFailed; break;
        }
    }
    // A close ends the descriptor whatever became of the data.
    if (p.role == McRole::Close && file && file->used) ReleaseFile(*file);
    // Closed here for every path through the tests above; the functions called with it do not
    // close it.
    if (rootFd >= 0) close(rootFd);
    return r;
}

// Starts a call of a card; sceMcRefused when the library refuses it.
int Start(int port, int slot, McRole role, Pending&& args) {
    if (!g_mc.initialised || !ValidCard(port, slot)) return sceMcRefused;
    Card& card = g_mc.cards[port][slot];
    // One call at a time per card: until sceMcSync has finished this one, further calls to the
    // same card are refused, while other cards stay free.
    if (card.pending.active) return sceMcRefused;
    // Taken only after the checks, so a call refused by them does not use up an injection. A
    // refusal leaves the card idle.
    const Injection* inj = TakeInjection(role);
    if (inj && inj->kind == McInject::Refuse) return sceMcRefused;
    card.pending = std::move(args);
    card.pending.role = role;
    card.pending.active = true;
    card.pending.polls = 0;
    card.pending.fail = inj && inj->kind == McInject::Fail;
    card.pending.failSync = inj && inj->kind == McInject::FailSync;
    return 0;
}

// The path is resolved against the current folder when the call starts. The card is checked first
// because its numbers index the array.
bool NamesOf(int port, int slot, const char* path, std::vector<std::string>& names) {
    if (!ValidCard(port, slot)) return false;
    return McSplitPath(McJoinPath(g_mc.cards[port][slot].current, g_mc.cards[port][slot].current.size()), path, names);
}

OpenFile* FileOf(int fd) {
    if (fd < 0 || fd >= kFiles || !g_mc.files[fd].used) return nullptr;
    return &g_mc.files[fd];
}

// The card comes from the open file, so calls on a descriptor wait for the same pending slot as
// calls by name.
int StartFileCall(int fd, McRole role, Pending&& args) {
    OpenFile* f = FileOf(fd);
    if (!f) return sceMcRefused;
    args.fd = fd;
    return Start(f->port, f->slot, role, std::move(args));
}

// A call that writes to a card: a folder made, a file made or written,
// closed, deleted or renamed, a card formatted.
bool ChangesCard(const Pending& p) {
    switch (p.role) {
        case McRole::Format:
        case McRole::Unformat:
        case McRole::Write:
        case McRole::Mkdir:
        case McRole::Delete:
        case McRole::Rename:
            return true;
        // Counted by what was asked for: with SCE_CREAT an open counts even if the file already
        // exists.
        case McRole::Open: return (p.mode & SCE_CREAT) != 0;
        case McRole::Close: {
            const OpenFile* f = p.fd >= 0 && p.fd < kFiles && g_mc.files[p.fd].used ? &g_mc.files[p.fd] : nullptr;
            return f && f->writing;
        }
        default: return false;
    }
}

// Counts a finished call toward the power cut; at the chosen one the
// process ends by SIGKILL, leaving the card as that call left it.
void CountForPowerCut(McRole role, bool changes) {
    if (g_mc.cutAfter <= 0) return;
    // Calls before the first change are not counted, those after it all are. With cutAfter 3, the
    // calls info, mkdir, read, write end the process after the write.
    if (g_mc.cutCount < 0 && !changes) return;
    if (g_mc.cutCount < 0) g_mc.cutCount = 0;
    if (++g_mc.cutCount < g_mc.cutAfter) return;
    char line[96];
    std::snprintf(line, sizeof line, "memcard: power cut after call %d of the writes (role %d)\n", g_mc.cutCount,
                  static_cast<int>(role));
    const ssize_t written = write(2, line, std::strlen(line));
    (void)written;
    // SIGKILL cannot be caught, so no clean-up runs and the shadows of open writers stay behind,
    // as after a real loss of power.
    raise(SIGKILL);
}

// MC_POWER_CUT_AFTER=N in the environment (a test hook): the power cut
// after the Nth call from the first that changes a card.
void ReadPowerCutFromEnvironment() {
    const char* text = std::getenv("MC_POWER_CUT_AFTER");
    if (!text || !*text) return;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 999999; "12x" stops at the x and is ignored.
    if (*end == '\0' && n > 0 && n < 1000000) McStandInCutPowerAfter(static_cast<int>(n));
}

}  // namespace

int sceMcInit() {
    CallEnd end;
    const Injection* inj = TakeInjection(McRole::Init);
    // There is no later poll for this call, so a FailSync injection has no effect here, though it
    // is used up.
    if (inj && inj->kind != McInject::FailSync) return sceMcResFailed;
    if (!g_mc.initialised) {
        g_mc.initialised = true;
        // A count already set through McStandInCutPowerAfter wins over the environment.
        if (g_mc.cutAfter == 0) ReadPowerCutFromEnvironment();
        // A writer killed before its close leaves a shadow; it never counts.
        for (int port = 0; port < kPorts; ++port) {
            for (int slot = 0; slot < kSlots; ++slot) {
                int rootFd = OpenRoot(port, slot);
                if (rootFd < 0) continue;
                McRemoveShadows(rootFd);
                close(rootFd);
            }
        }
    }
    return sceMcResSucceed;
}

// Pending calls are dropped without being run, and files still open for writing lose their
// changes, since only a finished close renames the shadow. Current folders and noted serials stay
// for the next sceMcInit.
int sceMcEnd() {
    CallEnd end;
    const Injection* inj = TakeInjection(McRole::End);
    if (inj && inj->kind != McInject::FailSync) return sceMcResFailed;
    for (OpenFile& f : g_mc.files) {
        if (f.used) ReleaseFile(f);
    }
    for (auto& port : g_mc.cards) {
        for (Card& card : port) card.pending = Pending{};
    }
    g_mc.initialised = false;
    return sceMcResSucceed;
}

int sceMcGetInfo(int port, int slot, int* type, int* freeClusters, int* formatted) {
    CallEnd end;
    Pending p;
    p.type = type;
    p.freeClusters = freeClusters;
    p.formatted = formatted;
    return Start(port, slot, McRole::Info, std::move(p));
}

int sceMcFormat(int port, int slot) {
    CallEnd end;
    return Start(port, slot, McRole::Format, Pending{});
}

int sceMcUnformat(int port, int slot) {
    CallEnd end;
    return Start(port, slot, McRole::Unformat, Pending{});
}

int sceMcOpen(int port, int slot, const char* name, int mode) {
    CallEnd end;
    Pending p;
    // At least one of the read and write bits is required, and a bit outside the three known flags
    // refuses the call.
    const bool modeOk = (mode & ~(SCE_RDWR | SCE_CREAT)) == 0 && (mode & SCE_RDWR) != 0;
    if (!modeOk || !NamesOf(port, slot, name, p.names)) return sceMcRefused;
    p.mode = mode;
    return Start(port, slot, McRole::Open, std::move(p));
}

int sceMcClose(int fd) {
    CallEnd end;
    return StartFileCall(fd, McRole::Close, Pending{});
}

int sceMcRead(int fd, void* buffer, int size) {
    CallEnd end;
    OpenFile* f = FileOf(fd);
    if (!f || !buffer || size < 0) return sceMcRefused;
    Pending p;
    p.readBuffer = buffer;
    p.size = size;
    return StartFileCall(fd, McRole::Read, std::move(p));
}

int sceMcWrite(int fd, const void* buffer, int size) {
    CallEnd end;
    OpenFile* f = FileOf(fd);
    if (!f || !f->writing || !buffer || size < 0) return sceMcRefused;
    Pending p;
    const char* bytes = static_cast<const char*>(buffer);
    // Copied now, so the caller may reuse its buffer before the write is run.
    p.writeData.assign(bytes, bytes + size);
    p.size = size;
    return StartFileCall(fd, McRole::Write, std::move(p));
}

int sceMcSeek(int fd, int offset, int origin) {
    CallEnd end;
    if (origin < SCE_SEEK_SET || origin > SCE_SEEK_END) return sceMcRefused;
    Pending p;
    p.offset = offset;
    p.origin = origin;
    return StartFileCall(fd, McRole::Seek, std::move(p));
}

int sceMcMkdir(int port, int slot, const char* name) {
    CallEnd end;
    Pending p;
    if (!NamesOf(port, slot, name, p.names)) return sceMcRefused;
    return Start(port, slot, McRole::Mkdir, std::move(p));
}

int sceMcChdir(int port, int slot, const char* name) {
    CallEnd end;
    Pending p;
    if (!NamesOf(port, slot, name, p.names)) return sceMcRefused;
    return Start(port, slot, McRole::Chdir, std::move(p));
}

int sceMcDelete(int port, int slot, const char* name) {
    CallEnd end;
    Pending p;
    if (!NamesOf(port, slot, name, p.names)) return sceMcRefused;
    return Start(port, slot, McRole::Delete, std::move(p));
}

int sceMcRename(int port, int slot, const char* oldName, const char* newName) {
    CallEnd end;
    // These are single names, not paths, and so go through McNameValid instead of NamesOf.
    if (!oldName || !newName || !McNameValid(oldName) || !McNameValid(newName)) return sceMcRefused;
    Pending p;
    p.names = {oldName};
    p.newName = newName;
    return Start(port, slot, McRole::Rename, std::move(p));
}

int sceMcGetDir(int port, int slot, const char* name, int maxEntries, sceMcTblGetDir* table) {
    CallEnd end;
    Pending p;
    if (!NamesOf(port, slot, name, p.names)) return sceMcRefused;
    p.maxEntries = maxEntries;
    p.table = table;
    return Start(port, slot, McRole::GetDir, std::move(p));
}

// Without a pending call it reports finished with cmd 0 and leaves result alone. The card is
// looked at only in the last poll, so one removed after the call started gives sceMcResNoCard.
int sceMcSync(int port, int slot, int mode, int* cmd, int* result) {
    CallEnd end;
    (void)mode;  // every poll returns at once
    if (cmd) *cmd = 0;
    if (!ValidCard(port, slot)) return sceMcExecFinish;
    Card& card = g_mc.cards[port][slot];
    if (!card.pending.active) return sceMcExecFinish;
    // With pollsToFinish 3 two polls answer sceMcExecRun and the third does the work.
    if (++card.pending.polls < g_mc.pollsToFinish) return sceMcExecRun;
    if (cmd) *cmd = static_cast<int>(card.pending.role);
    if (card.pending.failSync) {
        // The program will not use the descriptor again after a close, so it is freed even though
        // the close was not carried out; a writer's changes are lost.
        if (card.pending.role == McRole::Close) {
            if (OpenFile* f = FileOf(card.pending.fd)) ReleaseFile(*f);
        }
        card.pending = Pending{};
        return sceMcSyncFailed;
    }
    // Both are read before Run: a close frees the file that ChangesCard looks at, and the pending
    // call is cleared afterwards.
    const McRole role = card.pending.role;
    const bool changes = ChangesCard(card.pending);
    const int r = Run(port, slot);
    card.pending = Pending{};
    if (result) *result = r;
    CountForPowerCut(role, changes);
    return sceMcExecFinish;
}

void McStandInSetFolder(const char* folder) { g_mc.folder = folder && *folder ? folder : "card"; }

const char* McStandInFolder() { return g_mc.folder.c_str(); }

void McStandInSetLogSink(void (*sink)(const char* line)) { g_logSink = sink; }

// Returns to the state before sceMcInit but keeps the card folder and the log sink. The cards'
// files stay on the host, apart from the shadows of open writers.
void McStandInReset() {
    for (OpenFile& f : g_mc.files) {
        if (f.used) ReleaseFile(f);
    }
    const std::string folder = g_mc.folder;
    g_mc.initialised = false;
    for (auto& port : g_mc.cards) {
        for (Card& card : port) card = Card{};
    }
    g_mc.injections.clear();
    g_mc.pollsToFinish = 1;
    g_mc.fixedClock = false;
    g_mc.observer = nullptr;
    g_mc.cutAfter = 0;
    g_mc.cutCount = -1;
    g_mc.folder = folder;
}

void McStandInInsert(int port, int slot) {
    if (!ValidCard(port, slot)) return;
    g_mc.cards[port][slot].removed = false;
    struct stat st;
    // A card is created only where nothing exists; otherwise the old one returns with its files
    // and serial, so taking it out and putting it back does not count as a swap.
    if (lstat(McCardRoot(g_mc.folder, port, slot).c_str(), &st) != 0) {
        std::string error;
        if (!McCardCreate(g_mc.folder, port, slot, McCardState{}, error)) LogLine(error);
    }
}

void McStandInRemove(int port, int slot) {
    if (ValidCard(port, slot)) g_mc.cards[port][slot].removed = true;
}

namespace {
// Reads the card's state, lets the caller change it and writes it back. A state that cannot be
// read is replaced by the defaults before the change.
template <typename Change>
void ChangeState(int port, int slot, Change change) {
    if (!ValidCard(port, slot)) return;
    McCardState state;
    std::string error;
    if (!McCardReadState(g_mc.folder, port, slot, state, error)) state = McCardState{};
    change(state);
    if (!McCardWriteState(g_mc.folder, port, slot, state)) LogLine("cannot write the state of a card");
}
}  // namespace

// Only the serial moves on, which is what Run compares; the files on the card stay.
void McStandInSwap(int port, int slot) {
    ChangeState(port, slot, [](McCardState& s) { ++s.serial; });
}

void McStandInSetFormatted(int port, int slot, bool formatted) {
    ChangeState(port, slot, [formatted](McCardState& s) { s.formatted = formatted ? 1 : 0; });
}

void McStandInSetCapacity(int port, int slot, int clusters) {
    ChangeState(port, slot, [clusters](McCardState& s) { s.clusters = std::max(0, clusters); });
}

void McStandInSetType(int port, int slot, int type) {
    ChangeState(port, slot, [type](McCardState& s) { s.type = type; });
}

// Injections queue in order and wait until a matching call takes them or McStandInReset clears
// them.
void McStandInInject(McRole role, McInject kind, int skip) { g_mc.injections.push_back({role, kind, skip}); }

// At least 1, the first poll, since the work is done inside a poll.
void McStandInSetPollsToFinish(int polls) { g_mc.pollsToFinish = std::max(1, polls); }

void McStandInSetClock(const sceMcStDateTime* fixed) {
    g_mc.fixedClock = fixed != nullptr;
    if (fixed) g_mc.clock = *fixed;
}

void McStandInSetCallObserver(void (*observer)()) { g_mc.observer = observer; }

void McStandInCutPowerAfter(int calls) {
    // Zero or less turns the cut off, but the next sceMcInit that starts the library may then set
    // it from the environment.
    g_mc.cutAfter = calls > 0 ? calls : 0;
    g_mc.cutCount = -1;
}
