/*
 * Turns a folder into one pack image in memory, and reads such an image back into a list of
 * entries. For building, the files from PackToolCollect go to PackToolBuild, whose bytes
 * PackToolWriteFile saves; for reading, the bytes from PackToolReadFile go to
 * PackToolReadDirectory, and PackToolFind searches the result. Both directions use little-endian
 * words and PackLookupKey; the pack stores no names, so an entry can be found only through its
 * key. No state is kept between calls.
 */
#include "packtool/pack_tool.h"

#include "core/name_hash.h"
#include "core/pack_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// Stores the lowest byte first, so 0x12345678 becomes 78 56 34 12. It overwrites in place: b must
// already reach at + 3.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

std::string Hex(std::uint64_t key) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(key));
    return s;
}

}  // namespace

std::string PackToolPathOf(const std::string& relativePath) {
    std::string p = relativePath;
    for (char& c : p) {
        if (c == '/') c = '\\';
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a signed char above 127 would give.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return p;
}

bool PackToolBuild(const std::vector<PackToolFile>& files, std::vector<std::uint8_t>& out, std::string& error) {
    std::map<std::uint64_t, std::string> keys;
    // File data starts right behind the directory: two files of 10 and 5 bytes give 128 + 2 * 16 =
    // 160, offsets 160 and 170, and a total of 175.
    std::uint64_t dataStart = kPackHeaderSize + kPackEntrySize * static_cast<std::uint64_t>(files.size());
    std::uint64_t total = dataStart;
    for (const PackToolFile& f : files) {
        std::uint64_t key = PackLookupKey(f.path.c_str());
        // When the key is taken, emplace leaves the map alone and returns the earlier holder, so
        // the message can name both paths.
        auto [it, fresh] = keys.emplace(key, f.path);
        if (!fresh) {
            error = "\"" + f.path + "\" and \"" + it->second + "\" have the same pack key " + Hex(key);
            return false;
        }
        total += f.bytes.size();
    }
    // Checked before out is touched; below this limit the count, sizes and offsets all fit the
    // 32-bit fields cast to later.
    if (total > 0xFFFFFFFFull) {
        error = "the pack would be larger than 4 GiB";
        return false;
    }
    out.assign(static_cast<std::size_t>(dataStart), 0);
    PutU32(out, kPackCountOffset, static_cast<std::uint32_t>(files.size()));
    std::size_t at = kPackHeaderSize;
    for (const PackToolFile& f : files) {
        // The current end of out is where this file's bytes land, so the offset must be taken
        // before the insert.
        auto offset = static_cast<std::uint32_t>(out.size());
        std::uint64_t key = PackLookupKey(f.path.c_str());
        PutU32(out, at, static_cast<std::uint32_t>(f.bytes.size()));
        PutU32(out, at + 4, offset);
        PutU32(out, at + 8, static_cast<std::uint32_t>(key));
        PutU32(out, at + 12, static_cast<std::uint32_t>(key >> 32));
        at += kPackEntrySize;
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    }
    return true;
}

bool PackToolCollect(const std::string& folder, std::vector<PackToolFile>& out, std::string& error,
                     const std::string& skip) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "\"" + folder + "\" is not a folder";
        return false;
    }
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::error_code same;
        // A skip file that doesn't exist yet makes equivalent fail; its own error code keeps that
        // from ending the walk through ec.
        if (!skip.empty() && fs::equivalent(it->path(), skip, same)) continue;
        paths.push_back(it->path());
    }
    if (ec) {
        error = "cannot walk \"" + folder + "\": " + ec.message();
        return false;
    }
    // Directory iteration order is unspecified; sorting makes the same files give the same pack.
    std::sort(paths.begin(), paths.end());
    out.clear();
    for (const fs::path& p : paths) {
        PackToolFile f;
        f.path = PackToolPathOf(fs::relative(p, folder, ec).generic_string());
        if (ec || !PackToolReadFile(p.string(), f.bytes, error)) {
            if (error.empty()) error = "cannot name \"" + p.string() + "\"";
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

bool PackToolReadDirectory(const std::vector<std::uint8_t>& pack, std::vector<PackToolEntry>& out, std::string& error) {
    out.clear();
    if (pack.size() < kPackHeaderSize) {
        error = "shorter than the 128-byte header";
        return false;
    }
    std::uint32_t count = GetU32(pack, kPackCountOffset);
    // Dividing the space left avoids overflow from a huge count: a 160-byte pack has room for (160
    // - 128) / 16 = 2 entries, so 3 is refused.
    if (count > (pack.size() - kPackHeaderSize) / kPackEntrySize) {
        error = "its entry count " + std::to_string(count) + " does not fit the file";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = kPackHeaderSize + i * kPackEntrySize;
        PackToolEntry e{GetU32(pack, at), GetU32(pack, at + 4),
                        GetU32(pack, at + 8) | static_cast<std::uint64_t>(GetU32(pack, at + 12)) << 32};
        // The sum is 64-bit because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
        if (static_cast<std::uint64_t>(e.offset) + e.size > pack.size()) {
            error = "entry " + std::to_string(i) + " (key " + Hex(e.key) + ") lies outside the pack";
            return false;
        }
        out.push_back(e);
    }
    return true;
}

// The result points into entries, so it is valid only while that vector lives unchanged.
const PackToolEntry* PackToolFind(const std::vector<PackToolEntry>& entries, const std::string& name) {
    std::uint64_t key = PackLookupKey(name.c_str());
    for (const PackToolEntry& e : entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

bool PackToolReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

bool PackToolWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also catches writes that fail late.
    out.close();
    if (!out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}
