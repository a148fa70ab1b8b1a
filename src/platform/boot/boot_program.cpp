/*
 * Plays the part of a host program that started the game: it loads the host's settings record from
 * a file, publishes its address in a scratchpad word and leaves a thread asleep. When that thread
 * is woken it writes the record, as it then stands in memory, back to the file and ends the
 * process. The record, path and thread are shared by all functions here, so there is one host at a
 * time.
 */
#include "platform/boot/boot_program.h"

#include "platform/gs/scratchpad.h"
#include "platform/kernel/kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kScratchpadAddress = 0x70000000;
constexpr int kBootThreadPriority = 2;  // below the game's, so it runs only when the game sleeps
constexpr int kKilledStatus = 9;

// File scope: the boot program is one per console; it owns the memory below the load address.
alignas(16) std::uint8_t g_record[kHostRecordSize];
bool g_placed = false;
std::string g_path;
int g_thread = 0;
int g_killAfter = 0;

// Turns the word's console address into an offset within the memory that stands for the
// scratchpad.
std::uint32_t* HostWord() {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(ScratchpadBase()) +
                                            (kHostRecordWordAddress - kScratchpadAddress));
}

// Ends the process right after the given write step, so each stage of an interrupted write can be
// reproduced. Output is flushed by hand because _exit does not do it.
void KillIfAsked(int step) {
    if (g_killAfter == step) {
        std::fflush(stdout);
        _exit(kKilledStatus);
    }
}

// A write may take only part of the data, so it is repeated from where it stopped; an interrupted
// call is retried, and a write of zero bytes counts as failure.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The old file stays whole until the new one has reached the disc.
bool WriteBack() {
    const std::string temp = g_path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, g_record, kHostRecordSize);
    KillIfAsked(1);
    // The data must be on the disc before the rename, or a power loss could leave the final name
    // on an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the test so that the descriptor is released even after an earlier
    // failure.
    ok = close(fd) == 0 && ok;
    KillIfAsked(2);
    if (!ok || std::rename(temp.c_str(), g_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    KillIfAsked(3);
    return true;
}

void BootThread(void*) {
    // The thread rests here from its start until it is woken; waking it is the request to write
    // back and exit.
    SleepThread();
    if (!WriteBack()) {
        std::fprintf(stderr, "boot: the host record could not be written back to %s: %s\n", g_path.c_str(),
                     std::strerror(errno));
        std::fflush(stdout);
        _exit(1);
    }
    std::printf("handback: %s\n", g_path.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

int BootStartHost(const std::string& path, std::string* error) {
    // The word is cleared first, so a start that fails below announces no host.
    BootStartWithoutHost();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot read the host record " + path + ": " + std::strerror(errno);
        return kBootUnreadable;
    }
    // One byte more than a record is read, so a file that is too long is told apart from one of
    // the exact size.
    std::uint8_t bytes[kHostRecordSize + 1];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (n != kHostRecordSize) {
        if (error)
            *error = "the host record " + path + " is not a settings record (" + std::to_string(kHostRecordSize) +
                     " bytes)";
        return kBootNotARecord;
    }
    std::memcpy(g_record, bytes, kHostRecordSize);
    g_path = path;
    g_placed = true;
    ThreadParam param{};
    param.entry = BootThread;
    param.initPriority = kBootThreadPriority;
    g_thread = CreateThread(&param);
    StartThread(g_thread, nullptr);
    const std::int32_t id = g_thread;
    // The thread's id replaces the first four bytes of the record in memory, and only then is the
    // address published, so whoever follows the word finds the id in place.
    std::memcpy(g_record, &id, sizeof id);
    *HostWord() = kHostRecordAddress;
    return kBootHosting;
}

void BootStartWithoutHost() { *HostWord() = 0; }

std::uint32_t BootReadHostWord() { return *HostWord(); }

void* BootResolveAddress(std::uint32_t consoleAddress, std::size_t size) {
    if (!g_placed || consoleAddress < kHostRecordAddress) return nullptr;
    const std::size_t offset = consoleAddress - kHostRecordAddress;
    // The size is compared with the room left rather than added to the offset, which could wrap
    // for a huge size. An offset at the very end passes only with size 0.
    if (offset > kHostRecordSize || size > kHostRecordSize - offset) return nullptr;
    return g_record + offset;
}

int BootThreadId() { return g_placed ? g_thread : 0; }

void BootKillAfterWriteStep(int step) { g_killAfter = step; }

void BootReset() {
    // The thread goes before the path and the record are cleared, since it would write both if it
    // woke later.
    if (g_thread > 0) {
        TerminateThread(g_thread);
        DeleteThread(g_thread);
    }
    g_thread = 0;
    g_placed = false;
    g_path.clear();
    g_killAfter = 0;
    std::memset(g_record, 0, sizeof g_record);
    *HostWord() = 0;
}
