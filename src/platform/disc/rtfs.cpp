/*
 * Serves the engine's file functions from the disc folder through stdio. A name is matched to a
 * file system by its device, resolved to a host path by DiscResolve and opened, and the stdio file
 * is kept in g_files under a number that the later calls look up. g_mutex is held wherever the
 * registry or that table is read or changed. The manager must be opened before a file system is
 * registered, and names without a device need a default file system to be set.
 */
#include "platform/disc/rtfs.h"

#include "platform/disc/disc_root.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct RtFileSystem {
    std::string device;  // "dvd:"
    std::string name;    // "dvd"
    int maxOpenFiles = 0;
    // Rises when an open succeeds and falls on close; RtFSManagerFOpen refuses once it reaches
    // maxOpenFiles.
    int openFiles = 0;
};

namespace {

// Owns the stdio file but only borrows fs, so fs must outlive the entry.
struct OpenFile {
    RtFileSystem* fs;
    std::FILE* file;
    bool eof;
};

constexpr RwFileHandle kFirstHandle = 6;

std::recursive_mutex g_mutex;
bool g_open = false;
int g_maxFileSystems = 0;
std::vector<RtFileSystem*> g_registered;
RtFileSystem* g_default = nullptr;
std::map<RwFileHandle, OpenFile> g_files;
// Only counts up, so the handle of a closed file is not given to the next one and a stale handle
// finds nothing.
RwFileHandle g_nextHandle = kFirstHandle;

// Compares only the length of the prefix, so an empty prefix matches every name.
bool StartsWithNoCase(const char* s, const std::string& prefix) { return strncasecmp(s, prefix.c_str(), prefix.size()) == 0; }

// The file system a name belongs to: by its device, else the default one.
// The console's "cdrom0:" device names the same disc.
RtFileSystem* FileSystemOf(const char* name) {
    // Registration order decides if more than one device fits the name.
    for (RtFileSystem* fs : g_registered) {
        if (StartsWithNoCase(name, fs->device)) return fs;
    }
    // A name with some other device gets no file system instead of falling back to the default.
    // The default may itself be null, which callers treat as a failure.
    if (StartsWithNoCase(name, "cdrom0:") || StartsWithNoCase(name, "cdrom:") || !std::strchr(name, ':')) return g_default;
    return nullptr;
}

// The name within its file system: without that system's device.
const char* WithinFileSystem(const RtFileSystem* fs, const char* name) {
    // With the device "dvd:", "dvd:A/B" becomes "A/B". A "cdrom0:" name that fell to the default
    // system keeps its device, which DiscResolve strips itself.
    return StartsWithNoCase(name, fs->device) ? name + fs->device.size() : name;
}

// The pointer stays good until its entry is erased, as a std::map does not move its elements.
// Callers hold g_mutex.
OpenFile* Find(RwFileHandle h) {
    auto it = g_files.find(h);
    return it == g_files.end() ? nullptr : &it->second;
}

}  // namespace

// A count of zero or less gives RTFS_MANAGER_DEFAULT_NUM_FS places. File systems already
// registered stay.
bool RtFSManagerOpen(int maxFileSystems) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_open = true;
    g_maxFileSystems = maxFileSystems > 0 ? maxFileSystems : RTFS_MANAGER_DEFAULT_NUM_FS;
    return true;
}

// Drops the pointers only: the file systems are not deleted and their open files stay open, which
// is the work of RtFSFileSystemDestroy.
void RtFSManagerClose() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_open = false;
    g_registered.clear();
    g_default = nullptr;
}

bool RtFSManagerRegister(RtFileSystem* fs) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_open || !fs || static_cast<int>(g_registered.size()) >= g_maxFileSystems) return false;
    g_registered.push_back(fs);
    return true;
}

void RtFSManagerUnregister(RtFileSystem* fs) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto it = g_registered.begin(); it != g_registered.end(); ++it) {
        if (*it == fs) {
            g_registered.erase(it);
            break;
        }
    }
    if (g_default == fs) g_default = nullptr;
}

// The file system is not looked up in the registry, so it serves names without a device whether or
// not it was registered.
void RtFSManagerSetDefaultFileSystem(RtFileSystem* fs) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_default = fs;
}

RtFileSystem* RtFSManagerGetDefaultFileSystem() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_default;
}

// The buffer goes unused, since stdio does the buffering. The caller owns the result, frees it
// with RtFSFileSystemDestroy and registers it separately.
RtFileSystem* RtFSDiscFileSystemCreate(int maxOpenFiles, void*, std::size_t, const char* deviceName, const char* fsName) {
    if (maxOpenFiles <= 0 || !deviceName || !fsName) return nullptr;
    auto* fs = new RtFileSystem;
    fs->device = deviceName;
    fs->name = fsName;
    fs->maxOpenFiles = maxOpenFiles;
    return fs;
}

// Files still open are closed first, because their entries point to fs. The registry and the
// default are not touched here, so unregister the file system before destroying it.
void RtFSFileSystemDestroy(RtFileSystem* fs) {
    if (!fs) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto it = g_files.begin(); it != g_files.end();) {
        if (it->second.fs == fs) {
            std::fclose(it->second.file);
            it = g_files.erase(it);
        } else {
            ++it;
        }
    }
    delete fs;
}

int RtFSOpenFileCount(const RtFileSystem* fs) { return fs ? fs->openFiles : 0; }

void RtFSManagerFillFileFunctions(RwFileFunctions* t) {
    t->rwfexist = RtFSManagerFExist;
    t->rwfopen = RtFSManagerFOpen;
    t->rwfclose = RtFSManagerFClose;
    t->rwfread = RtFSManagerFRead;
    t->rwfwrite = RtFSManagerFWrite;
    t->rwfgets = RtFSManagerFGets;
    t->rwfputs = RtFSManagerFPuts;
    t->rwfeof = RtFSManagerFEof;
    t->rwfseek = RtFSManagerFSeek;
    // Nothing is ever written, so there is nothing to flush and even an unknown handle succeeds.
    t->rwfflush = [](RwFileHandle) { return 0; };
    t->rwftell = RtFSManagerFTell;
}

// True for folders as well as files, since DiscResolve finds both.
bool RtFSManagerFExist(const char* name) {
    if (!name) return false;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    RtFileSystem* fs = FileSystemOf(name);
    if (!fs) return false;
    return DiscResolve(WithinFileSystem(fs, name)).has_value();
}

// Every failure gives 0, which is no valid handle as they start at kFirstHandle. A mode with "w",
// "a" or "+" is refused, so "r+" fails too.
RwFileHandle RtFSManagerFOpen(const char* name, const char* mode) {
    if (!name || !mode) return 0;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    RtFileSystem* fs = FileSystemOf(name);
    if (!fs) return 0;
    // The disc is read-only.
    if (std::strpbrk(mode, "wa+")) return 0;
    if (fs->openFiles >= fs->maxOpenFiles) {
        std::fprintf(stderr, "disc: no free file slot to open %s\n", name);
        return 0;
    }
    auto host = DiscResolve(WithinFileSystem(fs, name));
    if (!host) return 0;
    // Opened as binary whatever the mode says, so no line-end translation can change the bytes or
    // offsets.
    std::FILE* f = std::fopen(host->c_str(), "rb");
    if (!f) return 0;
    RwFileHandle h = g_nextHandle++;
    g_files[h] = OpenFile{fs, f, false};
    // The slot is taken only after the open has succeeded, so the failing returns above have
    // nothing to give back.
    ++fs->openFiles;
    return h;
}

int RtFSManagerFClose(RwFileHandle file) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    if (!f) return -1;
    std::fclose(f->file);
    // Must come before the erase, which destroys the entry f points to.
    --f->fs->openFiles;
    g_files.erase(file);
    return 0;
}

std::size_t RtFSManagerFRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle file) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    if (!f || !buffer || size == 0) return 0;
    std::size_t n = std::fread(buffer, size, count, f->file);
    // Only whole items count: with 10 bytes left, a read of four 4-byte items returns 2 and sets
    // eof. A read that takes exactly the last bytes leaves it clear until the next one.
    if (n < count) f->eof = true;
    return n;
}

std::size_t RtFSManagerFWrite(const void*, std::size_t, std::size_t, RwFileHandle) { return 0; }

char* RtFSManagerFGets(char* buffer, int maxLen, RwFileHandle file) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    if (!f || !buffer || maxLen <= 0) return nullptr;
    char* r = std::fgets(buffer, maxLen, f->file);
    if (!r) f->eof = true;
    return r;
}

int RtFSManagerFPuts(const char*, RwFileHandle) { return -1; }

int RtFSManagerFEof(RwFileHandle file) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    // An unknown handle counts as ended, so a loop that reads until the end stops.
    if (!f) return 1;
    // Set once a read has run into the end, as with stdio.
    return f->eof ? 1 : 0;
}

int RtFSManagerFSeek(RwFileHandle file, long offset, int origin) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    if (!f) return -1;
    int r = std::fseek(f->file, offset, origin);
    // A successful seek makes the file readable again, even after its end was met; a failed one
    // leaves the flag alone.
    if (r == 0) f->eof = false;
    return r;
}

long RtFSManagerFTell(RwFileHandle file) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    OpenFile* f = Find(file);
    if (!f) return -1;
    return std::ftell(f->file);
}
