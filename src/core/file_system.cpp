/*
 * Brings up the file layers in order and takes them down in reverse. The manager comes first, then
 * the disc system registered with it, then the function table, and last the pack file. Closing
 * frees the disc system only after unregistering it.
 */
#include "core/file_system.h"

#include "core/pack_file.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_file_functions.h"

namespace {

constexpr int kOpenFileSlots = 2;
constexpr std::size_t kSectorBufferBytes = 64 * 1024;

// The program's one disc file system and its buffers, open from start-up to exit.
alignas(64) unsigned char g_sectorBuffers[kSectorBufferBytes];
RtFileSystem* g_discFs = nullptr;

}  // namespace

bool FileSystemOpen() {
    if (!RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS)) return false;
    g_discFs = RtFSDiscFileSystemCreate(kOpenFileSlots, g_sectorBuffers, sizeof g_sectorBuffers, "dvd:", "dvd");
    bool registered = g_discFs && RtFSManagerRegister(g_discFs);
    if (registered) RtFSManagerSetDefaultFileSystem(g_discFs);

    // Runs even when the disc system was not registered; only the return value reports that.
    RtFSManagerFillFileFunctions(RwOsGetFileInterface());

    PackOpen();
    return registered;
}

void FileSystemClose() {
    PackClose();
    if (g_discFs) {
        RtFSManagerUnregister(g_discFs);
        RtFSFileSystemDestroy(g_discFs);
        g_discFs = nullptr;
    }
    RtFSManagerClose();
}

bool FileSystemStart() { return FileSystemOpen(); }

int FileSystemStop() {
    FileSystemClose();
    return 1;
}
