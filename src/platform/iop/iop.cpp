/*
 * Answers the SIF, IOP heap, disc and module calls from tables guarded by one mutex, and logs them
 * as text lines in call order. Loading a module checks that its path resolves on the disc and
 * records it under a fresh id, which stop and unload then take. A reboot empties the module table
 * but leaves the heap blocks, the residency settings and the id counter as they were. The Iop
 * functions at the end preset results and failures and read the tables back.
 */
#include "platform/iop/iop.h"

#include "platform/disc/disc_root.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

struct Module {
    std::string path;
    int residency;
    std::string args;
};

std::mutex g_mutex;
std::vector<std::string> g_log;
std::map<int, Module> g_modules;
// Keyed by FileNameUpper's form of the name, so a setting applies whatever folder, case or version
// suffix the load path has.
std::map<std::string, int> g_residency;
// Ids are not reused, even after a reboot, so an old id cannot come to mean a newer module.
int g_nextId = 1;
int g_failStops = 0;
int g_refuseHeapAllocs = 0;

// The heap's region of IOP memory; blocks are 256-byte aligned, first fit.
constexpr std::uint32_t kIopHeapStart = 0x000A0000;
constexpr std::uint32_t kIopHeapEnd = 0x001F0000;
constexpr std::uint32_t kIopHeapAlign = 256;
std::map<std::uint32_t, std::uint32_t> g_heapBlocks;  // address -> size
bool g_rebooting = false;

// The caller must hold g_mutex. Locking it again here would deadlock, as it is not recursive.
void Log(std::string line) { g_log.push_back(std::move(line)); }

// Cuts the device and folders, then the version suffix: "cdrom0:\TNETMODS\lgaud.irx;1" becomes
// "LGAUD.IRX".
std::string FileNameUpper(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::size_t semi = name.find(';');
    if (semi != std::string::npos) name.resize(semi);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

void sceSifInitRpc(int mode) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("sif init rpc " + std::to_string(mode));
}

void sceSifExitCmd() {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("sif exit cmd");
}

int sceSifInitIopHeap() {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("iop heap init");
    return 0;
}

std::uint32_t sceSifAllocIopHeap(std::uint32_t size) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("iop heap alloc " + std::to_string(size));
    // Checking the size against the whole region first also keeps the rounding below from
    // overflowing 32 bits.
    if (size == 0 || size > kIopHeapEnd - kIopHeapStart) return 0;
    if (g_refuseHeapAllocs > 0) {
        --g_refuseHeapAllocs;
        return 0;
    }
    // Rounds up to whole 256-byte units: 1 gives 256, 256 stays 256 and 257 gives 512. This keeps
    // every block address aligned too.
    const std::uint32_t rounded = (size + kIopHeapAlign - 1) / kIopHeapAlign * kIopHeapAlign;
    std::uint32_t at = kIopHeapStart;
    // The map is ordered by address, so this visits the gaps from low to high. Blocks do not
    // overlap, so address is never below at and the unsigned difference is the size of the gap
    // before the block.
    for (const auto& [address, blockSize] : g_heapBlocks) {
        if (address - at >= rounded) break;
        at = address + blockSize;
    }
    if (kIopHeapEnd - at < rounded) return 0;
    g_heapBlocks[at] = rounded;
    return at;
}

int sceSifFreeIopHeap(std::uint32_t address) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("iop heap free");
    // The key is a block's start address; an address inside a block, or one already freed, gives
    // -1.
    return g_heapBlocks.erase(address) ? 0 : -1;
}

int sceCdInit(int mode) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("cd init " + std::to_string(mode));
    return 1;
}

int sceCdMmode(int media) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("cd media " + std::to_string(media));
    return 1;
}

int sceSifRebootIop(const char* imagePath) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log(std::string("iop reboot ") + (imagePath ? imagePath : ""));
    if (!imagePath || !DiscResolve(imagePath)) return 0;
    // A reboot drops every module.
    g_modules.clear();
    g_rebooting = true;
    return 1;
}

int sceSifSyncIop() {
    std::lock_guard<std::mutex> l(g_mutex);
    g_rebooting = false;
    return 1;
}

void sceFsReset() {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("fs reset");
}

int sceSifLoadStartModule(const char* path, int argLength, const char* args, int* result) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::string p = path ? path : "";
    std::string line = "load " + p;
    if (argLength > 0 && args) line += " args " + std::to_string(argLength);
    Log(line);
    if (p.empty() || !DiscResolve(p)) return -203;  // file not found
    std::string name = FileNameUpper(p);
    auto it = g_residency.find(name);
    int residency = it == g_residency.end() ? REMOVABLE_RESIDENT_END : it->second;
    int id = g_nextId++;
    // The argument block is copied by length, not up to a terminator, so it may hold several
    // strings separated by zero bytes.
    g_modules[id] = Module{p, residency, argLength > 0 && args ? std::string(args, static_cast<std::size_t>(argLength)) : ""};
    if (result) *result = residency;
    return id;
}

int sceSifStopModule(int moduleId, int, const char*, int* result) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("stop " + std::to_string(moduleId));
    // A requested failure is used up before the id is looked at, so a stop with an unknown id
    // consumes one as well.
    if (g_failStops > 0) {
        --g_failStops;
        return -1;
    }
    if (!g_modules.count(moduleId)) return -202;
    if (result) *result = 1;
    // The module stays in the table after a stop and still counts as loaded until it is unloaded
    // or the IOP reboots.
    return moduleId;
}

int sceSifUnloadModule(int moduleId) {
    std::lock_guard<std::mutex> l(g_mutex);
    Log("unload " + std::to_string(moduleId));
    if (!g_modules.erase(moduleId)) return -202;
    return moduleId;
}

const std::vector<std::string>& IopCallLog() { return g_log; }

void IopClearCallLog() {
    std::lock_guard<std::mutex> l(g_mutex);
    g_log.clear();
}

void IopSetModuleResidency(const std::string& fileName, int residency) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::string n = FileNameUpper(fileName);
    g_residency[n] = residency;
}

void IopFailNextStops(int n) {
    std::lock_guard<std::mutex> l(g_mutex);
    g_failStops = n;
}

int IopLoadedModuleCount() {
    std::lock_guard<std::mutex> l(g_mutex);
    return static_cast<int>(g_modules.size());
}

bool IopModuleLoaded(const std::string& suffix, std::string* args) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::string want = suffix;
    for (char& c : want) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [id, m] : g_modules) {
        std::string path = m.path;
        std::size_t semi = path.find(';');
        if (semi != std::string::npos) path.resize(semi);
        for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Both sides are upper case with backslashes by now, and just the tail is compared, so the
        // device and leading folders of the load path do not matter.
        if (path.size() >= want.size() && path.compare(path.size() - want.size(), want.size(), want) == 0) {
            if (args) *args = m.args;
            return true;
        }
    }
    return false;
}

void IopRefuseNextHeapAllocs(int n) {
    std::lock_guard<std::mutex> l(g_mutex);
    g_refuseHeapAllocs = n;
}

int IopHeapBlocksInUse() {
    std::lock_guard<std::mutex> l(g_mutex);
    return static_cast<int>(g_heapBlocks.size());
}

std::uint32_t IopHeapBytesInUse() {
    std::lock_guard<std::mutex> l(g_mutex);
    std::uint32_t total = 0;
    // Sums the rounded sizes: a single 1-byte allocation counts as 256.
    for (const auto& [address, size] : g_heapBlocks) total += size;
    return total;
}

void IopHeapReset() {
    std::lock_guard<std::mutex> l(g_mutex);
    g_heapBlocks.clear();
    g_refuseHeapAllocs = 0;
}
