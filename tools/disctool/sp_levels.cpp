#include "disctool/sp_levels.h"

#include "disctool/demo_card_files.h"
#include "disctool/demo_level.h"
#include "movietool/movie_writer.h"

#include <filesystem>

namespace {

constexpr const char* kDemoFolder = "LEVELS/MP_1/";

}  // namespace

bool WriteSinglePlayerLevels(const std::string& root, std::string& error) {
    if (!WriteDemoFiles(root, error, [] {
            const std::vector<DemoLevelFile> demo = BuildDemoLevel();
            std::vector<DemoLevelFile> files;
            for (const char* folder : kSpLevelFolders) {
                for (const DemoLevelFile& f : demo) {
                    if (f.path.rfind(kDemoFolder, 0) != 0) continue;
                    files.push_back({std::string("LEVELS/") + folder + "/" + f.path.substr(std::string(kDemoFolder).size()),
                                     f.bytes});
                }
            }
            AddDemoCardFiles(files);
            return files;
        }))
        return false;
    // A short outro with its tone, and a credits roll of 320 x 240 that the
    // screen shows centred.
    MovieSpec outro{256, 224, 60, 660.0};
    MovieSpec credits{320, 240, 90, 330.0};
    credits.repeatEvery = 3;
    for (const auto& [path, spec] : {std::pair{kSpOutroMovie, outro}, std::pair{kSpCreditsMovie, credits}}) {
        const std::filesystem::path p = std::filesystem::path(root) / path;
        std::filesystem::create_directories(p.parent_path());
        if (!WriteMovieFile(p.string(), spec, &error)) return false;
    }
    return true;
}
