// Profile slot files from a card: listing and the damage scan read any
// bytes in slots 0 and 1 (the input, and its first half) without reading
// past them; names come back terminated, statuses within 0..2. Then a save
// onto a card whose marker, icon.sys and icon hold other bytes (the input,
// and the icon with the input after it): a save that reports success
// leaves a card that the damage scan finds good.

#include "cardtool/save_icon_file.h"
#include "core/settings_record.h"
#include "fuzz_disc.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"
#include "input_balance.h"
#include "shell/save_manager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_cards;
SaveCard g_card;

std::string SaveFile(const std::string& name) { return McCardRoot(g_cards, 0, 0) + "/BASLUS-99901/" + name; }

void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(SaveFile(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteSlot(int slot, const std::uint8_t* data, std::size_t size) {
    WriteFile("BASLUS-99901_" + std::to_string(slot) + ".chk", data, size);
}

// The save over the input's files, its slot files gone first so that the
// scan judges only what the save wrote.
void SaveOverForeignFiles(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (int s = 0; s <= kProfileSlots; ++s)
        std::filesystem::remove(SaveFile("BASLUS-99901_" + std::to_string(s) + ".chk"), ec);
    WriteFile("BASLUS-99901", data, size);
    WriteFile("icon.sys", data, size);
    std::vector<std::uint8_t> icon = SaveIconBytes();
    icon.insert(icon.end(), data, data + size);
    WriteFile("zeb.ico", icon.data(), icon.size());
    if (MC_CheckCard(&g_card) != 0) std::abort();
    if (MC_SaveProfile(&g_card, 2) != 0) return;
    if (MC_ScanSlots(&g_card) != 0) std::abort();
}

void RemoveCards() {
    std::error_code ec;
    std::filesystem::remove_all(g_cards, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_cards.empty()) {
        // Memory when there is some: every card write is synced.
        std::error_code ec;
        const bool shm = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
        std::string pattern =
            ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "fuzz-cards-XXXXXX")
                .string();
        if (!mkdtemp(pattern.data())) std::abort();
        g_cards = pattern;
        std::atexit(RemoveCards);
        McStandInSetFolder(g_cards.c_str());
        std::string error;
        if (!McCardCreate(g_cards, 0, 0, McCardState{}, error)) std::abort();
        std::filesystem::create_directories(McCardRoot(g_cards, 0, 0) + "/BASLUS-99901");
        if (!MC_Start(&g_card, 0, 0)) std::abort();
        const std::vector<std::uint8_t> icon = SaveIconBytes();
        FuzzDiscWrite("SHELL/FEND/INSTANCE/SKY/zeb.ico", icon.data(), icon.size());
        ProfileDefaults();
    }
    const InputBalance balance;
    WriteSlot(0, data, size);
    WriteSlot(1, data, size / 2);
    int status[kProfileSlots];
    char names[kProfileSlots][kProfileNameBytes];
    MC_LoadProfiles(&g_card, status, names);
    for (int s = 0; s < kProfileSlots; ++s) {
        if (status[s] < 0 || status[s] > 2) std::abort();
        if (!std::memchr(names[s], 0, kProfileNameBytes)) std::abort();
        if (status[s] != eMcSlotValid && names[s][0] != '\0') std::abort();
    }
    const int scan = MC_ScanSlots(&g_card);
    if (scan != 0 && scan != 2 && scan != 3) std::abort();
    SaveOverForeignFiles(data, size);
    return 0;
}
