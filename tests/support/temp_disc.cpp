#include "support/temp_disc.h"

#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

RtFileSystem* g_fs = nullptr;

// An engine shutdown closes the file system manager and forgets what was
// registered, so the test's file system is registered again whenever it is
// no longer the default.
void PointTableAtDisc() {
    if (!g_fs) g_fs = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
    if (RtFSManagerGetDefaultFileSystem() != g_fs) {
        RtFSManagerUnregister(g_fs);
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        RtFSManagerRegister(g_fs);
        RtFSManagerSetDefaultFileSystem(g_fs);
    }
    RtFSManagerFillFileFunctions(RwOsGetFileInterface());
}

}  // namespace

TempDisc::TempDisc() {
    std::string pattern = (std::filesystem::temp_directory_path() / "disc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary disc folder");
    m_root = pattern;
    DiscSetRoot(m_root);
    PointTableAtDisc();
}

TempDisc::~TempDisc() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    DiscSetRoot(".");
}

void TempDisc::Write(const std::string& relPath, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(m_root) / relPath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The disc folder's lookups are cached; a test writes before it reads.
    DiscSetRoot(m_root);
}

void TempDisc::Write(const std::string& relPath, const std::vector<unsigned char>& bytes) const {
    Write(relPath, std::string(bytes.begin(), bytes.end()));
}
