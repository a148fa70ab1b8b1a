#pragma once
// Building and reading pack files (ZEB.PAK) on the host: a 128-byte header
// whose word at 124 is the entry count, 16-byte directory entries {size,
// offset, key} and the files' bytes, keyed by the pack key of their path.

#include <cstdint>
#include <string>
#include <vector>

struct PackToolFile {
    std::string path;  // as the game names it, e.g. "LOC\US\GLOBAL.loc"
    std::vector<std::uint8_t> bytes;
};

struct PackToolEntry {
    std::uint32_t size;
    std::uint32_t offset;
    std::uint64_t key;
};

// The path a file under a folder gets: relative, upper case, '\' separators.
std::string PackToolPathOf(const std::string& relativePath);

// The pack's bytes. False with a message when two files share a key or the
// pack would exceed 4 GiB.
bool PackToolBuild(const std::vector<PackToolFile>& files, std::vector<std::uint8_t>& out, std::string& error);
// Every regular file below the folder, in sorted path order, except the
// host file `skip` (the pack being written, when it lies in the folder).
bool PackToolCollect(const std::string& folder, std::vector<PackToolFile>& out, std::string& error,
                     const std::string& skip = "");

// Reads the directory; false with a message when the pack is malformed.
bool PackToolReadDirectory(const std::vector<std::uint8_t>& pack, std::vector<PackToolEntry>& out, std::string& error);
// The entry the game would find for the name (the first with its key).
const PackToolEntry* PackToolFind(const std::vector<PackToolEntry>& entries, const std::string& name);

bool PackToolReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);
bool PackToolWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
