/*
 * Keeps memory cards as host folders with a small text state file beside each. A path goes through
 * McSplitPath, which checks its names, and then McOpenFolder, which walks them down from the
 * root's descriptor. The recursive walkers close the descriptor they are given, so the functions
 * outside the namespace hand them a dup and the caller's stays open. Files with the shadow prefix
 * stand beside the file they shadow: McNameValid refuses their names, the cluster count takes
 * their size instead of the shadowed file's, and McRemoveShadows deletes them.
 */
#include "platform/memcard/mc_card_folder.h"

#include "platform/memcard/libmc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr const char kShadowPrefix[] = ".~mc.";
constexpr std::size_t kPathMax = 1023;
// The root is depth 0 and the walkers descend while depth is below 16, so they reach depth 16, the
// deepest folder that a path of 16 names can give.
constexpr int kFolderDepthMax = 16;

// Loops because write may take fewer bytes than asked or be interrupted by a signal. A write that
// moves nothing counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads a decimal value that must lie in [lo, hi].
bool ParseValue(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow through errno and leaves it alone on success, so an old value must
    // be cleared first.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // The end checks refuse text with no digits and text with a tail, such as 12x. On failure out
    // keeps its value.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Walks one folder: its visible names and the clusters of its files.
int FolderClusters(int fd, bool isRoot, int depth) {
    // From here the stream owns fd and closedir closes it; when fdopendir fails, fd is still ours
    // to close.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    rewinddir(dir);  // a dup shares its position with the caller's descriptor
    std::set<std::string> names;
    std::vector<std::string> subfolders;
    long long clusters = 0;
    // A shadow's size stands in for its name's.
    std::vector<std::pair<std::string, long long>> files;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string name = e->d_name;
        if (McIsShadowName(e->d_name)) {
            if (!S_ISREG(st.st_mode)) continue;
            name = name.substr(sizeof kShadowPrefix - 1);
            // The set holds a shadow and its visible file as one name, so the pair takes a single
            // folder entry in the count below.
            names.insert(name);
            // The \x01 byte marks a shadow's size. McNameValid refuses control characters, so no
            // visible name can start with it.
            files.emplace_back("\x01" + name, st.st_size);
            continue;
        }
        if (!McNameValid(name)) continue;
        if (S_ISDIR(st.st_mode)) {
            names.insert(name);
            subfolders.push_back(name);
        } else if (S_ISREG(st.st_mode)) {
            names.insert(name);
            files.emplace_back(name, st.st_size);
        }
    }
    // readdir gives no useful order, so a file may be listed before its shadow. The shadowed names
    // are gathered first and the sizes added in a second pass.
    std::set<std::string> shadowed;
    for (const auto& f : files) {
        if (f.first[0] == '\x01') shadowed.insert(f.first.substr(1));
    }
    for (const auto& f : files) {
        if (f.first[0] != '\x01' && shadowed.count(f.first)) continue;
        // Rounds up to whole clusters: 0 bytes take 0, 1 to 1024 take 1, and 1025 take 2.
        clusters += (f.second + kMcClusterBytes - 1) / kMcClusterBytes;
    }
    // A folder's entries go two to a cluster, with two entries added to its own names and the sum
    // rounded up: no names give 3 / 2 = 1 cluster, three names give 6 / 2 = 3. The root is not
    // charged for its entries.
    if (!isRoot) clusters += (static_cast<long long>(names.size()) + 2 + 1) / 2;
    if (depth < kFolderDepthMax) {
        for (const std::string& sub : subfolders) {
            int subFd = openat(dirfd(dir), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd >= 0) clusters += FolderClusters(subFd, false, depth + 1);
        }
    }
    closedir(dir);
    // The sum is kept in long long and capped here so that it fits the int result.
    return clusters > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<int>(clusters);
}

void RemoveShadowsIn(int fd, int depth) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    rewinddir(dir);
    std::vector<std::string> subfolders;
    bool removed = false;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (McIsShadowName(e->d_name)) {
            if (!S_ISDIR(st.st_mode) && unlinkat(dirfd(dir), e->d_name, 0) == 0) removed = true;
        } else if (S_ISDIR(st.st_mode)) {
            subfolders.push_back(e->d_name);
        }
    }
    // The folder is synced once after all its removals, and not at all when nothing was removed.
    if (removed) McSyncFolder(dirfd(dir));
    if (depth < kFolderDepthMax) {
        for (const std::string& sub : subfolders) {
            int subFd = openat(dirfd(dir), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd >= 0) RemoveShadowsIn(subFd, depth + 1);
        }
    }
    closedir(dir);
}

// Deletes everything in the folder, whatever its name, but leaves the folder itself. A failure is
// remembered and the remaining entries are still tried, so false can mean partly emptied.
bool EmptyIn(int fd, int depth) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    rewinddir(dir);
    bool ok = true;
    // Names are collected before anything is deleted, so the folder does not change while readdir
    // walks it.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.push_back(e->d_name);
    }
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            int subFd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd < 0 || depth >= kFolderDepthMax || !EmptyIn(subFd, depth + 1)) {
                ok = false;
                continue;
            }
            // A folder can be removed only once it is empty, hence the recursion first.
            if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    McSyncFolder(dirfd(dir));
    closedir(dir);
    return ok;
}

}  // namespace

std::string McCardRoot(const std::string& cards, int port, int slot) {
    return cards + "/port" + std::to_string(port) + "-slot" + std::to_string(slot);
}

std::string McCardStatePath(const std::string& cards, int port, int slot) {
    return McCardRoot(cards, port, slot) + ".card";
}

bool McCardReadState(const std::string& cards, int port, int slot, McCardState& state, std::string& error) {
    // Starts from the defaults, so a key absent from the file keeps its default value.
    state = McCardState{};
    const std::string path = McCardStatePath(cards, port, slot);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A missing state file is no error: the caller gets the default state and true.
        if (errno == ENOENT) return true;
        error = path + ": " + std::strerror(errno);
        return false;
    }
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    // A full buffer cannot be told from a longer file cut short, so 1023 bytes are already
    // refused.
    if (n < 0 || n == static_cast<ssize_t>(sizeof text - 1)) {
        error = path + ": unreadable or longer than 1 KiB";
        return false;
    }
    text[n] = '\0';
    bool sawHeader = false;
    int lineNo = 0;
    // The test sees a blank line's newline before it is overwritten, so blank lines do not end the
    // loop. It stops after the last line, with or without a final newline.
    for (char* line = text; line && *line;) {
        char* next = std::strchr(line, '\n');
        if (next) *next++ = '\0';
        ++lineNo;
        if (*line == '#' || *line == '\0') {
            line = next;
            continue;
        }
        char key[32];
        char value[64];
        if (std::sscanf(line, "%31s %63s", key, value) != 2) {
            error = path + ": line " + std::to_string(lineNo) + " is not 'key value'";
            return false;
        }
        long long v = 0;
        bool ok = true;
        if (std::strcmp(key, "mcard") == 0) {
            ok = ParseValue(value, 1, 1, v);
            // The header may stand on any line; its presence is checked after the loop.
            sawHeader = ok;
        } else if (std::strcmp(key, "type") == 0) {
            ok = ParseValue(value, 0, 255, v);
            state.type = static_cast<int>(v);
        } else if (std::strcmp(key, "formatted") == 0) {
            ok = ParseValue(value, 0, 1, v);
            state.formatted = static_cast<int>(v);
        } else if (std::strcmp(key, "clusters") == 0) {
            ok = ParseValue(value, 0, 1 << 24, v);
            state.clusters = static_cast<int>(v);
        } else if (std::strcmp(key, "serial") == 0) {
            ok = ParseValue(value, 0, 0xFFFFFFFFll, v);
            state.serial = static_cast<std::uint32_t>(v);
        } else {
            // An unknown key makes the whole file malformed, so a new key must be added to this
            // chain before it is written.
            ok = false;
        }
        if (!ok) {
            error = path + ": line " + std::to_string(lineNo) + ": bad " + key;
            return false;
        }
        line = next;
    }
    if (!sawHeader) {
        error = path + ": no 'mcard 1' line";
        return false;
    }
    return true;
}

bool McCardWriteState(const std::string& cards, int port, int slot, const McCardState& state) {
    const std::string path = McCardStatePath(cards, port, slot);
    // The text is written to a second file, synced and then renamed over the old one. A stop at
    // any point leaves the old state or the new one under the real name, not half of one.
    const std::string temp = path + ".new";
    char text[256];
    int n = std::snprintf(text, sizeof text, "mcard 1\ntype %d\nformatted %d\nclusters %d\nserial %u\n", state.type,
                          state.formatted, state.clusters, state.serial);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text, static_cast<std::size_t>(n)) && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // Syncing the cards folder makes the rename itself durable. It does not affect the result, as
    // the new state is already in place.
    int dirFd = open(cards.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        McSyncFolder(dirFd);
        close(dirFd);
    }
    return true;
}

bool McCardCreate(const std::string& cards, int port, int slot, const McCardState& state, std::string& error) {
    const std::string root = McCardRoot(cards, port, slot);
    // An existing folder is accepted with its files kept; the state file is replaced either way.
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        error = root + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder is refused here.
    if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = root + ": not a folder";
        return false;
    }
    if (!McCardWriteState(cards, port, slot, state)) {
        error = McCardStatePath(cards, port, slot) + ": cannot be written";
        return false;
    }
    return true;
}

bool McNameValid(const std::string& name) {
    // Two dots are refused anywhere in a name, so a..b fails as well as the parent folder. The
    // size is counted in bytes.
    if (name.empty() || name.size() > 31 || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') return false;
    }
    return !McIsShadowName(name.c_str());
}

// Resolves path against current unless it starts with a slash: /SAVE and a//./b give SAVE, a, b.
// An empty path gives the current folder. Parent steps are refused, not resolved, and names may be
// partly filled when the result is false.
bool McSplitPath(const std::string& current, const char* path, std::vector<std::string>& names) {
    names.clear();
    if (!path || std::strlen(path) > kPathMax) return false;
    std::string full = path[0] == '/' ? std::string(path) : current + "/" + path;
    std::size_t at = 0;
    while (at < full.size()) {
        std::size_t end = full.find('/', at);
        if (end == std::string::npos) end = full.size();
        std::string name = full.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (!McNameValid(name)) return false;
        names.push_back(name);
    }
    return names.size() <= kFolderDepthMax;
}

// A count of 0 gives an empty string, which McSplitPath takes as the root when it is passed as
// current.
std::string McJoinPath(const std::vector<std::string>& names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < names.size(); ++i) out += "/" + names[i];
    return out;
}

// Opens one level at a time because O_NOFOLLOW guards just the last part of a path; a single open
// of the joined path would follow links in the middle. The caller must keep count within
// names.size() and close the result. With a count of 0 it is a dup of the root.
int McOpenFolder(int rootFd, const std::vector<std::string>& names, std::size_t count) {
    int fd = dup(rootFd);
    if (fd < 0) return -1;
    for (std::size_t i = 0; i < count; ++i) {
        int next = openat(fd, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        if (next < 0) return -1;
        fd = next;
    }
    return fd;
}

std::string McShadowName(const std::string& name) { return kShadowPrefix + name; }

bool McIsShadowName(const char* hostName) {
    // The minus 1 leaves out the terminating zero, so the test matches a prefix and not a whole
    // name.
    return std::strncmp(hostName, kShadowPrefix, sizeof kShadowPrefix - 1) == 0;
}

void McRemoveShadows(int rootFd) {
    int fd = dup(rootFd);
    if (fd >= 0) RemoveShadowsIn(fd, 0);
}

bool McEmptyFolder(int folderFd) {
    int fd = dup(folderFd);
    return fd >= 0 && EmptyIn(fd, 0);
}

int McUsedClusters(int rootFd) {
    int fd = dup(rootFd);
    return fd >= 0 ? FolderClusters(fd, true, 0) : 0;
}

bool McSyncFolder(int folderFd) { return fsync(folderFd) == 0; }
