#pragma once
// A folder of memory cards for a test: a fresh temporary folder that the
// card stand-in uses, with a formatted card in port 0, slot 0, and a disc
// that holds the save icon. Every stand-in control is reset at the end and
// the settings record put back.

#include "cardtool/card_folder_tool.h"
#include "cardtool/save_icon_file.h"
#include "core/settings_record.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"
#include "shell/save_manager.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Memory when there is some: every card write is fsync'd.
        std::error_code ec;
        const bool shm = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
        std::string pattern = ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
                               "cards-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_cards = pattern;
        m_savedFolder = McStandInFolder();
        McStandInSetFolder(m_cards.c_str());
        McStandInReset();
        std::string error;
        ASSERT_TRUE(CardToolNew(m_cards, 0, 0, 8000, error)) << error;
        m_disc.Write("SHELL/FEND/INSTANCE/SKY/zeb.ico", SaveIconBytes());
        m_savedRecord = GetSettingsRecord();
        ProfileDefaults();
        m_record = *GetSettingsRecord();
        std::memcpy(m_record.profileName, "Tom", 4);
        SetSettingsRecord(&m_record);
        ASSERT_TRUE(MC_Start(&m_card, 0, 0));
    }
    void TearDown() override {
        MC_Stop(&m_card);
        McStandInReset();
        McStandInSetFolder(m_savedFolder.c_str());
        MC_SetAccessBlocked(false);
        MC_LendIconBuffer(nullptr, 0);
        SetSettingsRecord(m_savedRecord);
        std::error_code ec;
        std::filesystem::remove_all(m_cards, ec);
    }

    std::string Root() const { return McCardRoot(m_cards, 0, 0); }
    std::string SaveFile(const std::string& name) const { return Root() + "/BASLUS-99901/" + name; }
    std::string SlotFile(int slot) const { return SaveFile("BASLUS-99901_" + std::to_string(slot) + ".chk"); }
    std::vector<std::uint8_t> ReadHost(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteHost(const std::string& path, const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
    // Free clusters of the card as it reports them.
    int FreeClusters() {
        EXPECT_EQ(MC_CheckCard(&m_card), 0);
        return m_card.freeBytes / 1024;
    }
    // Sets the card's capacity so that `free` clusters are free.
    void LeaveFree(int free) {
        McCardState state;
        std::string error;
        ASSERT_TRUE(McCardReadState(m_cards, 0, 0, state, error)) << error;
        const int used = state.clusters - FreeClusters();
        McStandInSetCapacity(0, 0, used + free);
        ASSERT_EQ(FreeClusters(), free);
    }

    std::string m_cards;
    std::string m_savedFolder;
    TempDisc m_disc;
    SettingsRecord* m_savedRecord = nullptr;
    SettingsRecord m_record{};
    SaveCard m_card;
};
