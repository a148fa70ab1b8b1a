#include "disctool/demo_texts.h"

#include "locwriter/loc_writer.h"

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kLanguageFolders[] = {"JA", "US", "FR", "SP", "DE", "IT", "NL", "PT", "KO"};

}  // namespace

bool WriteDemoTexts(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    for (const char* language : kLanguageFolders) {
        // The demo carries English texts in every folder.
        LocWriter w;
        w.Add("NO_NETWORK_CONNECTION", "The network connection has been lost.");
        w.Add("DEMO_TITLE", kDemoTitleText);  // DEMO.layout's title bar
        fs::path p = fs::path(root) / "LOC" / language / "GLOBAL.loc";
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::vector<std::uint8_t> bytes = w.Build();
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}
