// Reads every source under src/ and refuses an include of a header that lies
// in a higher layer than the including file's own folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// The area an include line names ("core" of #include "core/x.h"), or "".
std::string IncludedArea(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t slash = line.find('/', i + 1);
    const std::size_t quote = line.find('"', i + 1);
    if (slash == std::string::npos || quote == std::string::npos || slash > quote) return "";
    return line.substr(i + 1, slash - i - 1);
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

}  // namespace
