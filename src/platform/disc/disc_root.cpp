/*
 * Turns a console disc path into the path of an existing host file. The path is split into
 * components, and DiscResolve matches these one at a time against the folders below the root,
 * keeping each success in a cache keyed by the upper-cased components. DiscNormalise stops after
 * the split, so it never looks at the host's files. Setting a new root empties the cache, since
 * the paths in it begin with the old root.
 */
#include "platform/disc/disc_root.h"

#include <cctype>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

std::mutex g_mutex;
std::string g_root = ".";
// Upper-cased disc-relative path to host path; the disc never changes.
std::unordered_map<std::string, std::string> g_cache;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// For "cdrom0:\A\B.IRX;1" the device is accepted and cut off, then ";1", which leaves "A" and
// "B.IRX". An empty path succeeds with no components and so means the root. On false, out may
// already hold the components before the refused one.
bool SplitComponents(const std::string& discPath, std::vector<std::string>& out) {
    std::string path = discPath;
    std::size_t colon = path.find(':');
    if (colon != std::string::npos) {
        std::string device = Upper(path.substr(0, colon));
        if (device != "CDROM0" && device != "CDROM" && device != "DVD") return false;
        path = path.substr(colon + 1);
    }
    std::size_t semi = path.rfind(';');
    if (semi != std::string::npos) {
        // At least one digit and nothing else must follow the semicolon: "A;12" becomes "A", while
        // "A;" and "A;x" are refused.
        bool digits = semi + 1 < path.size();
        for (std::size_t i = semi + 1; i < path.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(path[i]));
        if (!digits) return false;
        path.resize(semi);
    }
    std::string part;
    auto flush = [&]() -> bool {
        // Leading, doubled and trailing separators give empty parts, which are dropped.
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == "..") return false;
        out.push_back(part);
        part.clear();
        return true;
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else if (c == '\0') {
            // The host calls take C strings, which would end at this byte and so name another file
            // than the one checked here.
            return false;
        } else {
            part += c;
        }
    }
    // The last component has no separator after it, so it is still waiting in part.
    return flush();
}

// The entry of `folder` whose name matches `name` without regard to case.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
    std::string exact = folder;
    exact += '/';
    exact += name;
    struct stat st;
    // The exact spelling wins without a folder scan. This also settles which entry is meant when a
    // case-sensitive host holds two names that differ only in case.
    if (stat(exact.c_str(), &st) == 0) return exact;
    DIR* d = opendir(folder.c_str());
    if (!d) return std::nullopt;
    std::string want = Upper(name);
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        if (Upper(e->d_name) == want) {
            found = folder;
            *found += '/';
            *found += e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

void DiscSetRoot(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = hostFolder.empty() ? "." : hostFolder;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    g_cache.clear();
}

const std::string& DiscRoot() { return g_root; }

std::optional<std::string> DiscNormalise(const std::string& discPath) {
    std::vector<std::string> parts;
    if (!SplitComponents(discPath, parts)) return std::nullopt;
    std::string rel;
    for (const auto& p : parts) {
        if (!rel.empty()) rel += '/';
        rel += p;
    }
    return rel;
}

std::optional<std::string> DiscResolve(const std::string& discPath) {
    std::vector<std::string> parts;
    if (!SplitComponents(discPath, parts)) return std::nullopt;
    std::string key;
    for (const auto& p : parts) {
        key += '/';
        key += Upper(p);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto it = g_cache.find(key); it != g_cache.end()) return it->second;
    std::string host = g_root;
    for (const auto& p : parts) {
        auto next = FindEntry(host, p);
        // A miss is not cached, so a later call looks at the host folder again.
        if (!next) return std::nullopt;
        host = *next;
    }
    g_cache[key] = host;
    return host;
}
