#include "disctool/demo_texts.h"

#include "locwriter/loc_writer.h"

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kLanguageFolders[] = {"JA", "US", "FR", "SP", "DE", "IT", "NL", "PT", "KO"};

struct Text {
    const char* key;
    const char* text;
};

// The online front end's texts in our words. "LOGIN_NO_MEMCARD%s" is the
// key as it stands, its "%s" part of it.
constexpr Text kFrontEndTexts[] = {
    {"LOGIN_NO_MEMCARD%s", "No memory card in slot %1"},
    {"Sorting by %1", "Sorting by %1"},
    {"NO_NETWORK_CARD", "No network adapter was found."},
    {"NETWORK_CONNECTION_TIMEOUT", "The network connection took too long."},
    {"PEER_CONNECTION_FAILED", "A player of the session could not be reached."},
    {"SERVER_CONNECTION_FAILED", "The session could not be reached."},
    {"UNEXPECTED_CONNECTION_FAILURE", "The connection failed."},
    {"NETWORK_CONFIG_LAUNCH", "Network Configuration"},
    {"NETWORK_CONFIG_CONFIRM", "Leave the game to set up the network?"},
    {"MP_1", "Map 1"},
    {"MP_2", "Map 2"},
    {"MP_4", "Map 4"},
    {"MP_5", "Map 5"},
    {"MP_6", "Map 6"},
    {"MP_7", "Map 7"},
    {"MP_9", "Map 9"},
    {"MP_10", "Map 10"},
};

// The map hints of the in-game texts; "_SCORE%s" keys hold a literal "%s".
constexpr Text kIngameTexts[] = {
    {"HINT_DM", "Every kill scores."},
    {"HINT_DM_SCORE%s", "The first to %1 points wins."},
    {"HINT_TDM", "Your side scores with every kill."},
    {"HINT_TDM_SCORE%s", "The first side to %1 points wins."},
    {"HINT_CTF", "Bring the enemy flag home."},
    {"HINT_CTF_SCORE%s", "The first side to %1 captures wins."},
    {"HINT_SD_ATTACK", "Destroy the target."},
    {"HINT_SD_DEFEND", "Defend the target."},
    {"HINT_SUP", "Hold the positions."},
    {"HINT_SUP_SCORE%s", "The first side to %1 points wins."},
};

bool WriteTable(const std::filesystem::path& p, const LocWriter& w, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::vector<std::uint8_t> bytes = w.Build();
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + p.string();
        return false;
    }
    return true;
}

}  // namespace

bool WriteDemoTexts(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    for (const char* language : kLanguageFolders) {
        // The demo carries English texts in every folder.
        LocWriter w;
        w.Add("NO_NETWORK_CONNECTION", "The network connection has been lost.");
        w.Add("DEMO_TITLE", kDemoTitleText);  // DEMO.layout's title bar
        for (const Text& t : kFrontEndTexts) w.Add(t.key, t.text);
        if (!WriteTable(fs::path(root) / "LOC" / language / "GLOBAL.loc", w, error)) return false;
        LocWriter ingame;
        for (const Text& t : kIngameTexts) ingame.Add(t.key, t.text);
        if (!WriteTable(fs::path(root) / "LOC" / language / "INGAME.loc", ingame, error)) return false;
    }
    return true;
}
