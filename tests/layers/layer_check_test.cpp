// Reads every source under src/ and refuses an include of a header that lies
// in a higher layer than the including file's own folder; in src/actors it
// also refuses an include of another room's private header and reports the
// circles of its units.

#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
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

const fs::path kSource = fs::path(GameSourceDir()) / "src";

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

// --- The rooms of src/actors ---

const fs::path kActors = kSource / "actors";

// A header is private to its folder, and the folders below it, when a line
// of its opening comment starts with this mark: what only its room's own
// units may use (the classes a factory builds, a room's own helpers).
constexpr const char* kPrivateMark = "// Private to its room";

bool IsPrivateHeader(const fs::path& header) {
    std::ifstream in(header);
    std::string line;
    for (int n = 0; n < 20 && std::getline(in, line); ++n) {
        if (line.rfind(kPrivateMark, 0) == 0) return true;
        if (!line.empty() && line.rfind("//", 0) != 0 && line.rfind("#pragma", 0) != 0) break;
    }
    return false;
}

// Whether a file (a path below src/) may include a private header: only
// from the header's own folder or one below it.
bool MayIncludePrivate(const std::string& includer, const std::string& header) {
    const std::string room = fs::path(header).parent_path().string() + "/";
    return includer.rfind(room, 0) == 0;
}

// The unit of a source below src/: its path without the extension, so that
// a header and its source are one.
std::string UnitOf(const std::string& path) { return fs::path(path).replace_extension().string(); }

// Every include from one file of src/actors of another of src/actors, as
// (includer, header) below src/.
std::vector<std::pair<std::string, std::string>> ActorIncludes() {
    std::vector<std::pair<std::string, std::string>> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kActors)) {
        if (!e.is_regular_file() || !IsSource(e.path())) continue;
        const std::string own = fs::relative(e.path(), kSource).string();
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string path = IncludedPath(line, e.path());
            if (path.rfind("actors/", 0) == 0) found.emplace_back(own, path);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Layers, NoUnitOfTheActorsIncludesAnotherRoomsPrivateHeader) {
    int privateHeaders = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kActors))
        if (e.is_regular_file() && e.path().extension() == ".h" && IsPrivateHeader(e.path())) ++privateHeaders;
    EXPECT_GE(privateHeaders, 5) << "the private headers of src/actors were not found (mark: " << kPrivateMark << ")";
    std::string report;
    int refused = 0;
    for (const auto& [includer, header] : ActorIncludes()) {
        if (!IsPrivateHeader(kSource / header) || MayIncludePrivate(includer, header)) continue;
        report += "  src/" + includer + " includes src/" + header + "\n";
        ++refused;
    }
    EXPECT_EQ(refused, 0) << refused << " includes reach another room's private header; use what the room's "
                          << "public headers offer (an interface, a factory):\n"
                          << report;
}

// The rule on a room's own files, a sub-room's, a sibling's and another
// area's; and the mark read from real headers.
TEST(Layers, APrivateHeaderIsRefusedOutsideItsRoom) {
    struct Case {
        const char* includer;
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"actors/player/weapons/player_weapon_factory.cpp", "actors/player/weapons/player_rocket_weapon.h", true},
        {"actors/player/weapons/player_weapon_handling.cpp", "actors/player/player_hits.h", true},
        {"actors/player/player_entity.cpp", "actors/player/weapons/player_rocket_weapon.h", false},
        {"actors/vehicles/tank_entity.cpp", "actors/player/weapons/player_vehicle_gun.h", false},
        {"actors/projectiles/generators/projectile_generators.cpp", "actors/projectiles/projectile_kinds.h", true},
        {"actors/player_extra/x.cpp", "actors/player/player_hits.h", false},
        {"game/player_wiring.cpp", "actors/player/player_hits.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MayIncludePrivate(c.includer, c.header), c.allowed) << c.includer;
    EXPECT_TRUE(IsPrivateHeader(kActors / "player" / "weapons" / "player_rocket_weapon.h"));
    EXPECT_FALSE(IsPrivateHeader(kActors / "player" / "weapons" / "player_weapon.h"));
    EXPECT_FALSE(IsPrivateHeader(kActors / "player" / "weapon_owner.h"));
}

// The circles of the units of src/actors: the strongly connected components
// of more than one unit in the graph of their includes.
std::vector<std::vector<std::string>> ActorCircles() {
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [includer, header] : ActorIncludes()) {
        const std::string from = UnitOf(includer), to = UnitOf(header);
        if (from != to) edges[from].insert(to);
        edges[to];
    }
    // Tarjan's walk.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            circles.push_back(component);
        }
    };
    for (const auto& [unit, _] : edges)
        if (!index.count(unit)) visit(unit);
    std::sort(circles.begin(), circles.end());
    return circles;
}

// The circles that stay, each with its reason (README "Layout"): the
// projectile manager's pools and the kinds in them ask each other, and a
// vehicle and its physics body step each other. A new circle fails, and so
// does one that grows past the largest (units joining one that stays); one
// that goes lowers the count.
constexpr int kActorCircles = 2;
constexpr int kLargestActorCircle = 7;

TEST(Layers, TheCirclesOfTheActorsUnitsDoNotGrow) {
    const std::vector<std::vector<std::string>> circles = ActorCircles();
    std::string report;
    std::size_t largest = 0;
    for (const std::vector<std::string>& c : circles) {
        largest = std::max(largest, c.size());
        report += "  " + std::to_string(c.size()) + " units:";
        for (const std::string& unit : c) report += " " + unit;
        report += "\n";
    }
    std::cout << "src/actors: " << circles.size() << " circles of units\n" << report;
    EXPECT_LE(static_cast<int>(circles.size()), kActorCircles)
        << "the units of src/actors include each other in a new circle; let one reach the other through a small "
        << "interface:\n"
        << report;
    EXPECT_LE(static_cast<int>(largest), kLargestActorCircle)
        << "more units of src/actors joined a circle:\n"
        << report;
    EXPECT_GE(static_cast<int>(ActorIncludes().size()), 100) << "the sources of src/actors were not found";
}

}  // namespace
