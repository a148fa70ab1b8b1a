// Profile slot files from a card: listing and the damage scan read any
// bytes in slots 0 and 1 (the input, and its first half) without reading
// past them; names come back terminated, statuses within 0..2.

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

namespace {

std::string g_cards;
SaveCard g_card;

void WriteSlot(int slot, const std::uint8_t* data, std::size_t size) {
    const std::string path = McCardRoot(g_cards, 0, 0) + "/BASLUS-99901/BASLUS-99901_" + std::to_string(slot) + ".chk";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void RemoveCards() {
    std::error_code ec;
    std::filesystem::remove_all(g_cards, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_cards.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-cards-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        g_cards = pattern;
        std::atexit(RemoveCards);
        McStandInSetFolder(g_cards.c_str());
        std::string error;
        if (!McCardCreate(g_cards, 0, 0, McCardState{}, error)) std::abort();
        std::filesystem::create_directories(McCardRoot(g_cards, 0, 0) + "/BASLUS-99901");
        if (!MC_Start(&g_card, 0, 0)) std::abort();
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
    return 0;
}
