// Reads every source under src/ and refuses an include of a header that lies
// in a higher layer than the including file's own folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The header an include line names, as a path below src/ ("core/x.h"), or
// "" for one outside the sources (a system or library header). Quoted and
// angle-bracket forms are both read; a quoted path is looked for beside the
// including file first, as the compiler does, and normalised. A path that
// leaves src/ by ".." is "../" followed by where it goes.
std::string IncludedPath(const std::string& line, const fs::path& includer = {}) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return "";
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return "";
    const std::string named = line.substr(i + 1, end - i - 1);
    const auto below = [](const fs::path& p) -> std::string {
        const fs::path rel = p.lexically_normal().lexically_relative(kSource);
        if (rel.empty()) return "";
        return rel.string();
    };
    if (close == '"' && !includer.empty()) {
        const fs::path beside = includer.parent_path() / named;
        if (fs::exists(beside)) return below(beside);
        if (named.rfind("..", 0) == 0) return below(beside);
    }
    if (fs::exists(kSource / named)) return below(kSource / named);
    return "";
}

// The area an include line names ("core" of #include "core/x.h"), or "".
std::string IncludedArea(const std::string& line, const fs::path& includer = {}) {
    const std::string path = IncludedPath(line, includer);
    const std::size_t slash = path.find('/');
    return slash == std::string::npos || path.rfind("..", 0) == 0 ? "" : path.substr(0, slash);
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
            const std::string at = "src/" + rel.string() + ":" + std::to_string(n) + ": ";
            const std::string path = IncludedPath(line, e.path());
            if (path.rfind("..", 0) == 0) {
                upward.push_back(at + own->first + " includes " + path.substr(3) +
                                 " by a path that leaves src/");
                continue;
            }
            const std::string area = IncludedArea(line, e.path());
            if (area.empty()) continue;
            const auto theirs = layers.find(area);
            if (theirs != layers.end() && theirs->second > own->second) {
                upward.push_back(at + own->first + " (layer " + std::to_string(own->second) + ") includes " + path +
                                 " of " + theirs->first + " (layer " + std::to_string(theirs->second) +
                                 "), a higher layer");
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

// The libraries each library's sources include.
std::map<std::string, std::set<std::string>> IncludedLibraries() {
    std::map<std::string, std::set<std::string>> used;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource)) {
        if (!e.is_regular_file() || !IsSource(e.path())) continue;
        const std::string own = LibraryOf(fs::relative(e.path(), kSource).string());
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string path = IncludedPath(line, e.path());
            if (path.find('/') == std::string::npos || path.rfind("..", 0) == 0) continue;
            const std::string theirs = LibraryOf(path);
            if (theirs != own) used[own].insert(theirs);
        }
    }
    return used;
}

TEST(Layers, EveryAreaLinksExactlyTheAreasItsSourcesInclude) {
    std::map<std::string, std::set<std::string>> used = IncludedLibraries();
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

// Areas of one row may use each other, but not both ways round: a circle
// of libraries links only by luck of order and is broken where one side
// needs no more than an interface.
TEST(Layers, NoLibrariesIncludeEachOtherInACircle) {
    const std::map<std::string, std::set<std::string>> used = IncludedLibraries();
    std::map<std::string, int> state;  // 1 on the walk, 2 done
    std::vector<std::string> walk;
    std::set<std::string> circles;
    std::function<void(const std::string&)> visit = [&](const std::string& library) {
        state[library] = 1;
        walk.push_back(library);
        if (const auto it = used.find(library); it != used.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    std::string circle;
                    for (auto at = std::find(walk.begin(), walk.end(), next); at != walk.end(); ++at)
                        circle += *at + " -> ";
                    circles.insert(circle + next);
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        }
        walk.pop_back();
        state[library] = 2;
    };
    for (const auto& [library, _] : used)
        if (state[library] == 0) visit(library);
    std::string report;
    for (const std::string& c : circles) report += "  " + c + "\n";
    EXPECT_TRUE(circles.empty()) << "libraries include each other in a circle:\n" << report;
}

// Every form an include can take is read: quoted or angle-bracketed, by
// path from src/ or relative to the including file.
TEST(Layers, IncludesAreReadInEveryForm) {
    const fs::path core = kSource / "core" / "some_file.cpp";
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"#include \"framework/level_camera.h\"", "framework/level_camera.h"},
        {"#include <framework/level_camera.h>", "framework/level_camera.h"},
        {"  #  include \"../framework/level_camera.h\"", "framework/level_camera.h"},
        {"#include \"../../tools/somewhere.h\"", "../tools/somewhere.h"},
        {"#include <vector>", ""},
        {"#include <gtest/gtest.h>", ""},
        {"// #include \"framework/level_camera.h\"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IncludedPath(c.line, core), c.path) << c.line;
    EXPECT_EQ(IncludedArea("#include <framework/level_camera.h>", core), "framework");
    EXPECT_EQ(IncludedArea("#include \"../../tools/somewhere.h\"", core), "");
}

}  // namespace
