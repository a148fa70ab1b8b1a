/*
 * Works on memory cards kept as folders on the host: makes a new one, lists what one holds and
 * writes a network configuration list onto one. The card's folder comes from McCardRoot, and each
 * public function returns false with a reason in error when it cannot go on. Listing opens the
 * folder, reads the card's state, counts the clusters, walks the entries and then opens the four
 * profile saves by path to check them. The folder's descriptor passes from step to step and is
 * given up to the walk, so that order matters.
 */
#include "cardtool/card_folder_tool.h"

#include "core/profile_block.h"
#include "platform/memcard/mc_card_folder.h"
#include "platform/netstack/ez_net_cnf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The card's root is depth 0. Folders met at depth 8 still get their line but are not entered,
// which bounds the recursion and the number of open descriptors.
constexpr int kDepthMax = 8;

// Takes over fd: closedir closes it at the end, or close does when fdopendir fails, so the caller
// must not use it afterwards.
void ListFolder(int fd, const std::string& prefix, int depth, std::string& out) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    rewinddir(dir);  // another walk may have read the same folder
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (McIsShadowName(e->d_name) || !McNameValid(e->d_name)) continue;
        names.push_back(e->d_name);
    }
    // readdir gives names in no set order; sorting by bytes makes the listing repeatable, with
    // capitals ahead of small letters.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        // Looks the name up in the open folder and does not follow links, so a symbolic link is
        // neither a folder nor a regular file below and gets no line. An entry that cannot be
        // examined is skipped.
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        char line[256];
        if (S_ISDIR(st.st_mode)) {
            std::snprintf(line, sizeof line, "  %-40s folder\n", (prefix + name + "/").c_str());
            out += line;
            int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0 && depth < kDepthMax) {
                ListFolder(sub, prefix + name + "/", depth + 1, out);
            } else if (sub >= 0) {
                // Too deep to walk, so the descriptor is not handed on and has to be closed here.
                close(sub);
            }
        } else if (S_ISREG(st.st_mode)) {
            std::snprintf(line, sizeof line, "  %-40s %lld bytes\n", (prefix + name).c_str(),
                          static_cast<long long>(st.st_size));
            out += line;
        }
    }
    closedir(dir);
}

// Gives one line in every case: "missing" when the file does not open, "damaged" with its size
// when it is not exactly one block, and otherwise the decoded fields.
std::string SlotLine(const std::string& root, int slot) {
    char path[64];
    std::snprintf(path, sizeof path, "/BASLUS-99901/BASLUS-99901_%d.chk", slot);
    char line[160];
    int fd = open((root + path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(line, sizeof line, "slot %d: missing\n", slot);
        return line;
    }
    std::uint8_t block[kProfileBlockSize] = {};
    struct stat st;
    // A size of -1 stands for a failed fstat. It cannot equal the block size, so the read is not
    // tried and the line reports -1 bytes.
    const long long size = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    const bool read = size == static_cast<long long>(kProfileBlockSize) &&
                      ::read(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block);
    close(fd);
    if (!read) {
        std::snprintf(line, sizeof line, "slot %d: damaged (%lld bytes, not %zu)\n", slot, size, kProfileBlockSize);
        return line;
    }
    char tag[5] = {};
    // Bytes outside printable ASCII become '?', so a damaged save cannot send control codes to the
    // terminal. The fifth byte stays zero and ends the string.
    for (int i = 0; i < 4; ++i) tag[i] = (block[i] >= 0x20 && block[i] < 0x7F) ? static_cast<char>(block[i]) : '?';
    // Stored low byte first: the bytes 34 12 read as 0x1234.
    const unsigned stored = block[ProfileBlock::kChecksum] | (block[ProfileBlock::kChecksum + 1] << 8);
    const unsigned sum = ProfileChecksum(block);
    char name[13] = {};
    // Stops at a zero byte or after 12 characters, as a full-length name may have no terminator;
    // the 13th byte of name supplies it.
    for (int i = 0; i < 12 && block[ProfileBlock::kProfileName + i]; ++i) {
        const std::uint8_t c = block[ProfileBlock::kProfileName + i];
        name[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    CarryOverState carried;
    // Copied out because the byte block promises no alignment for the struct.
    std::memcpy(&carried, block + ProfileBlock::kCarried, sizeof carried);
    const bool valid = ProfileValidate(block, false) && ProfileValidateOptions(block + ProfileBlock::kOptions) &&
                       ProfileValidateCarryOver(carried) && stored == sum;
    // Looked at only when the save is not valid: a failing block with this tag is reported as
    // "blank" instead of "damaged".
    const bool blank = std::memcmp(tag, "KNLB", 4) == 0;
    // The word after the options: the progress flags the save carries.
    std::uint32_t progress = 0;
    std::memcpy(&progress, block + ProfileBlock::kReserved, sizeof progress);
    std::snprintf(line, sizeof line, "slot %d: %s tag %s checksum %04x (%s) name \"%s\" progress 0x%X\n", slot,
                  valid ? "valid" : blank ? "blank" : "damaged", tag, stored, stored == sum ? "matches" : "differs",
                  name, static_cast<unsigned>(progress));
    return line;
}

}  // namespace

bool CardToolNew(const std::string& cards, int port, int slot, int clusters, std::string& error) {
    struct stat st;
    if (stat(cards.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = cards + ": not a folder";
        return false;
    }
    const std::string root = McCardRoot(cards, port, slot);
    // lstat sees the path itself, so a plain file or a dangling link there also counts as taken.
    if (lstat(root.c_str(), &st) == 0) {
        error = root + ": a card is already there";
        return false;
    }
    McCardState state;
    state.clusters = clusters;
    return McCardCreate(cards, port, slot, state, error);
}

// Appends to out without clearing it, and adds nothing when it fails, since both failing checks
// come before the first line.
bool CardToolList(const std::string& cards, int port, int slot, std::string& out, std::string& error) {
    const std::string root = McCardRoot(cards, port, slot);
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = root + ": no card (no such folder)";
        return false;
    }
    McCardState state;
    if (!McCardReadState(cards, port, slot, state, error)) {
        close(fd);
        return false;
    }
    // Has to run before ListFolder, which closes fd.
    const int used = McUsedClusters(fd);
    char line[160];
    std::snprintf(line, sizeof line, "card port %d slot %d: type %d, %s, %d of %d clusters used\n", port, slot,
                  state.type, state.formatted ? "formatted" : "not formatted", used, state.clusters);
    out += line;
    ListFolder(fd, "", 0, out);
    for (int s = 0; s < 4; ++s) out += SlotLine(root, s);
    return true;
}

// The names and options are checked while the text is built in memory, so bad input returns before
// the card is touched.
bool CardToolNetConfig(const std::string& cards, int port, const std::vector<std::string>& names,
                       const CardToolNetConfigOptions& options, std::string& error) {
    const std::string root = McCardRoot(cards, port, 0);
    struct stat st;
    if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = root + ": no card (make one with cardtool new)";
        return false;
    }
    if (names.empty() || names.size() > static_cast<std::size_t>(kEzNetCnfMaxCombinations)) {
        error = "give 1 to " + std::to_string(kEzNetCnfMaxCombinations) + " configuration names, not " +
                std::to_string(names.size());
        return false;
    }
    if (options.invalid < 0 || options.invalid > static_cast<int>(names.size())) {
        error = "--invalid " + std::to_string(options.invalid) + ": no such configuration (1 to " +
                std::to_string(names.size()) + ")";
        return false;
    }
    std::string text = options.badMagic ? "NETCNF 0\n" : "NETCNF 1\n";
    std::size_t lastNameEnd = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // The strict limit leaves one byte for a terminator, which is why the message below says
        // one less. A ';' is refused because it separates the fields of a line.
        bool fits = !name.empty() && name.size() < static_cast<std::size_t>(kEzNetCnfNameBytes) && name[0] != '#';
        // Read as unsigned char so that bytes from 0x80 up pass; as signed values they could be
        // negative and fail the 0x20 test.
        for (unsigned char c : name) fits = fits && c >= 0x20 && c != 0x7F && c != ';';
        if (!fits) {
            error = "\"" + name + "\": a configuration name is 1 to " + std::to_string(kEzNetCnfNameBytes - 1) +
                    " characters, no ';', control bytes or leading '#'";
            return false;
        }
        text += name;
        lastNameEnd = text.size();
        // The option counts from 1 and i from 0, so --invalid 2 marks the entry at i = 1. Zero
        // matches no entry.
        text += static_cast<int>(i) + 1 == options.invalid ? ";-1;127.0.0.1\n" : ";3;127.0.0.1\n";
    }
    // Cuts straight after the last name: for "home" and "work" the text ends in "work", with no
    // fields and no newline.
    if (options.truncate) text.resize(lastNameEnd);
    // Written beside and renamed over, so a failed write leaves the old list.
    const std::string path = root + "/NETCNF.TXT";
    const std::string temp = root + "/NETCNF.TXT.new";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose writes out what is still buffered, so its failure counts too. It stands first in the
    // expression so that the file is closed even after a short write.
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = path + ": cannot write";
        return false;
    }
    return true;
}
