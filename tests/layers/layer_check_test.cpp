// Reads every source under src/ and refuses an include of a header that lies
// in a higher layer than the including file's own folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "platform,core,...,script|ai|...,game,programs": layers from the bottom,
// the areas of one layer joined by '|'.
std::map<std::string, int> LayerOfArea() {
    std::map<std::string, int> layers;
    std::stringstream order(GAME_LAYER_ORDER);
    std::string layer;
    for (int n = 0; std::getline(order, layer, ','); ++n) {
        std::stringstream areas(layer);
        std::string area;
        while (std::getline(areas, area, '|')) layers[area] = n;
    }
    return layers;
}

const fs::path kSource = fs::path(GAME_SOURCE_DIR) / "src";

// The library of a source path below src/: its top folder, or for the
// platform stand-ins and the program folders "platform_x" and "programs_x".
std::string LibraryOf(const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    if ((top == "platform" || top == "programs") && slash != std::string::npos) {
        const std::size_t next = path.find('/', slash + 1);
        if (next != std::string::npos) return top + "_" + path.substr(slash + 1, next - slash - 1);
    }
    return top;
}

// The path an include line names (core/x.h of #include "core/x.h"), or "".
std::string IncludedPath(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t quote = line.find('"', i + 1);
    if (quote == std::string::npos) return "";
    return line.substr(i + 1, quote - i - 1);
}

// The area an include line names ("core" of #include "core/x.h"), or "".
std::string IncludedArea(const std::string& line) {
    const std::string path = IncludedPath(line);
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool IsSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".cpp" || e == ".hpp" || e == ".inl";
}

TEST(Layers, EveryFolderOfTheSourcesHasALayer) {
    const auto layers = LayerOfArea();
    for (const fs::directory_entry& e : fs::directory_iterator(kSource)) {
        if (!e.is_directory()) continue;
        EXPECT_TRUE(layers.count(e.path().filename().string()))
            << "src/" << e.path().filename().string() << " is in no layer of the build's layer order";
    }
}

TEST(Layers, NoSourceIncludesAHeaderOfAHigherLayer) {
    const auto layers = LayerOfArea();
    std::vector<std::string> upward;
    int files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource)) {
        if (!e.is_regular_file() || !IsSource(e.path())) continue;
        const fs::path rel = fs::relative(e.path(), kSource);
        const auto own = layers.find(rel.begin()->string());
        if (own == layers.end()) continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string area = IncludedArea(line);
            if (area.empty()) continue;
            const auto theirs = layers.find(area);
            if (theirs != layers.end() && theirs->second > own->second) {
                upward.push_back("src/" + rel.string() + ":" + std::to_string(n) + ": " + own->first +
                                 " includes " + line.substr(line.find('"')) + " of the higher layer " +
                                 theirs->first);
            }
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found under " << kSource;
    std::sort(upward.begin(), upward.end());
    std::string report;
    for (const std::string& u : upward) report += u + "\n";
    EXPECT_TRUE(upward.empty()) << upward.size() << " includes reach a higher layer; move the code down or "
                                << "give the lower layer a hook that the higher one installs:\n"
                                << report;
}

// What an area's CMakeLists names after DEPENDS, up to LIBS or the end.
std::set<std::string> DeclaredDependencies(const fs::path& cmakeLists, std::string* name) {
    std::ifstream in(cmakeLists);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::string word;
    const std::size_t call = text.find("game_area(");
    std::set<std::string> declared;
    if (call == std::string::npos) return declared;
    std::stringstream body(text.substr(call + 10, text.find(')', call) - call - 10));
    body >> *name;
    bool listing = false;
    while (body >> word) {
        if (word == "DEPENDS") listing = true;
        else if (word == "LIBS" || word == "SELF_REGISTERING") listing = false;
        else if (listing) declared.insert(word);
    }
    return declared;
}

TEST(Layers, EveryAreaLinksExactlyTheAreasItsSourcesInclude) {
    std::map<std::string, std::set<std::string>> used;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource)) {
        if (!e.is_regular_file() || !IsSource(e.path())) continue;
        const std::string own = LibraryOf(fs::relative(e.path(), kSource).string());
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string path = IncludedPath(line);
            if (path.find('/') == std::string::npos) continue;
            const std::string theirs = LibraryOf(path);
            if (theirs != own) used[own].insert(theirs);
        }
    }
    int areas = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource)) {
        if (!e.is_regular_file() || e.path().filename() != "CMakeLists.txt") continue;
        std::string name;
        const std::set<std::string> declared = DeclaredDependencies(e.path(), &name);
        if (name.empty()) continue;
        ++areas;
        const std::set<std::string>& uses = used[name];
        for (const std::string& d : uses)
            EXPECT_TRUE(declared.count(d)) << name << " includes " << d << " but its CMakeLists does not name it";
        for (const std::string& d : declared)
            EXPECT_TRUE(uses.count(d)) << name << " names " << d << " in its CMakeLists but includes nothing of it";
    }
    EXPECT_GT(areas, 10) << "no area CMakeLists found under " << kSource;
}

}  // namespace
