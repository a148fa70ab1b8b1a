// A saved campaign's slot file as the boot program's load reads it
// (hostrecord load): any bytes are refused with a reason, or loaded into a
// record that names a level of the campaign at a difficulty of the game,
// with a carried loadout the game takes; a refusal leaves the record alone.

#include "core/profile_block.h"
#include "hostrecord/host_record_file.h"
#include "platform/memcard/mc_card_folder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string g_cards;

void RemoveCards() {
    std::error_code ec;
    std::filesystem::remove_all(g_cards, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_cards.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-campaign-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        g_cards = pattern;
        std::atexit(RemoveCards);
        std::string error;
        if (!McCardCreate(g_cards, 0, 0, McCardState{}, error)) std::abort();
        std::filesystem::create_directories(McCardRoot(g_cards, 0, 0) + "/BASLUS-99901");
    }
    {
        std::ofstream out(McCardRoot(g_cards, 0, 0) + "/BASLUS-99901/BASLUS-99901_0.chk",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SettingsRecord record;
    std::memset(&record, 0xA5, sizeof record);
    SettingsRecord untouched = record;
    std::string error;
    if (!LoadHostRecordFromCard(g_cards, 0, &record, &error)) {
        if (error.empty() || std::memcmp(&record, &untouched, sizeof record) != 0) std::abort();
        return 0;
    }
    if (size != kProfileBlockSize) std::abort();
    if (record.levelIndex < 1 || record.levelIndex > 38 || record.levelChosen != 1) std::abort();
    if (record.difficulty < 0 || record.difficulty > 2) std::abort();
    if (!ProfileValidateCarryOver(record.carriedState) || record.progressRecorded != 1) std::abort();
    if (!std::memchr(record.profileName, 0, sizeof record.profileName)) std::abort();
    if (!std::memchr(record.playerName, 0, sizeof record.playerName)) std::abort();
    return 0;
}
