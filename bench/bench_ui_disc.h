#pragma once
// The disc and camera of the benchmarks that draw the toolkit's pages: the
// game's UI fonts, the atlas and a level's layout files in a folder of the
// run's own that the disc reads, and a screen-sized camera.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disctool/demo_level.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "ui/named_layout_page.h"
#include "ui/top_layout_page.h"

// Starts the engine with its log silenced; false when it cannot.
inline bool StartUiBenchEngine() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    const RwEngineOpenParams params{0};
    return RwEngineOpen(&params) && RwEngineStart();
}

// Writes the fonts, the atlas and FILES into a new temporary folder whose
// name starts with PREFIX and makes it the disc the file functions read.
// Returns the folder, or empty when it cannot be made.
inline std::string WriteUiBenchDisc(const char* prefix, const std::vector<DemoLevelFile>& files) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(fs::path(pattern) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (const auto& [name, bytes] : fonttool::GameUiFonts().files) write(name, bytes);
    const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
    write("uiatlas.txd", atlas.txd);
    write("uiatlas.index", atlas.index);
    for (const DemoLevelFile& f : files) write(f.path, f.bytes);
    DiscSetRoot(pattern);
    RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
    RtFileSystem* disc = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
    RtFSManagerRegister(disc);
    RtFSManagerSetDefaultFileSystem(disc);
    RtFSManagerFillFileFunctions(RwOsGetFileInterface());
    return pattern;
}

// A 512x448 camera with its depth raster; null when either cannot be made.
inline RwCamera* MakeUiBenchCamera() {
    RwCamera* camera = RwCameraCreate();
    if (!camera) return nullptr;
    RwCameraSetFrame(camera, RwFrameCreate());
    RwCameraSetRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPEZBUFFER));
    return RwCameraGetRaster(camera) ? camera : nullptr;
}

// The folder WriteUiBenchDisc made, removed with its owner.
struct UiBenchFolder {
    std::string root;
    ~UiBenchFolder() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

// Builds PAGE's layout now; false, naming LAYOUT, when it does not build.
inline bool BuildUiBenchPage(cTopLayoutPage* page, const char* layout) {
    BuildPageNow(page);
    if (page->getLoadState() == kLoadBuilt) return true;
    std::fprintf(stderr, "bench: %s does not build\n", layout);
    return false;
}
