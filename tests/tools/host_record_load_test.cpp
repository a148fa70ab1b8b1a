// hostrecord load: a saved campaign on the card becomes the next run's
// record, as the boot program loads it; a missing or damaged save is
// refused with its reason and no record is written.

#include "cardtool/card_folder_tool.h"
#include "core/profile_block.h"
#include "hostrecord/host_record_file.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stores the low byte first and drops anything above 16 bits. The offset is not checked, so the
// block must already have its full size.
void Put16(std::vector<std::uint8_t>& b, int at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A save of level 38 at difficulty 2 with progress 0x1000, "Ann", the rifle
// in hand with 90 rounds, two grenades and three quarters of his health.
CarryOverState SavedLoadout() {
    CarryOverState s{};
    s.currentWeaponType = 2;
    s.currentWeaponSlot = 0;
    s.carriedWeaponTypes[0] = 2;
    s.carriedWeaponTypes[1] = -1;
    s.carriedWeaponAmmo[0] = 90;
    s.inventoryEntries = 1;
    s.inventoryCounts[10] = 2;
    s.maxHealth = 100;
    s.healthFraction = 0.75f;
    // One below the level 38 that SavedBlock puts in the header.
    s.recordedLevel = 37;
    return s;
}

// Starts from the default block and overwrites only what the tests look for. The checksum is left
// stale, so a caller must Seal the block before a load can accept it.
std::vector<std::uint8_t> SavedBlock() {
    std::vector<std::uint8_t> b(kProfileBlockSize);
    ProfileDefaultBlock(b.data());
    Put16(b, ProfileBlock::kLevel, 38);
    Put16(b, ProfileBlock::kProgressLevel, 38);
    // Four bytes, so that the terminating zero is copied with the name.
    std::memcpy(b.data() + ProfileBlock::kProfileName, "Ann", 4);
    Put32(b, ProfileBlock::kOptions + 36, 2);
    Put32(b, ProfileBlock::kReserved, 0x1000);
    ProfileCopyProgress(b.data() + ProfileBlock::kCarried, SavedLoadout());
    return b;
}

// Has to come after every other change to the block. It may be run again on a sealed block, as the
// damage cases do. The checksum function gets no length, so the block must be whole.
void Seal(std::vector<std::uint8_t>& b) { Put16(b, ProfileBlock::kChecksum, ProfileChecksum(b.data())); }

// Gives each test a folder of its own with a new card in port 0, slot 0, and an empty save folder
// on it. The program is run from that folder, so "rec" and "cards" in the arguments are names
// inside it.
class HostRecordLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() /
                ("hostrecord_load_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "cards");
        std::string error;
        // A fatal failure here skips the test body, but TearDown still removes the folder.
        ASSERT_TRUE(CardToolNew((m_dir / "cards").string(), 0, 0, 8000, error)) << error;
        fs::create_directories(SaveFolder());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path SaveFolder() const { return m_dir / "cards/port0-slot0/BASLUS-99901"; }
    // Writes the bytes as given, whatever their length, so that truncated and overlong saves can
    // be made.
    void WriteSlot(int slot, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(SaveFolder() / ("BASLUS-99901_" + std::to_string(slot) + ".chk"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CommandResult Load(const std::string& args) const { return RunBuiltProgram("hostrecord", args, m_dir.string()); }
    fs::path m_dir;
};

TEST_F(HostRecordLoadTest, ASavedCampaignBecomesTheNextRunsRecordWithItsLoadout) {
    std::vector<std::uint8_t> block = SavedBlock();
    Seal(block);
    WriteSlot(2, block);
    const CommandResult r = Load("load rec cards --slot 2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("loaded slot 2: level 38, difficulty 2, progress 0x1000"), std::string::npos) << r.out;
    SettingsRecord rec;
    std::string error;
    ASSERT_TRUE(ReadHostRecord((m_dir / "rec").string(), &rec, &error)) << error;
    EXPECT_EQ(HostRecordNext(rec), 0) << "a level to play";
    EXPECT_EQ(rec.levelIndex, 38);
    EXPECT_EQ(rec.difficulty, 2);
    EXPECT_EQ(rec.reserved56, 0x1000u) << "the progress flags";
    EXPECT_EQ(rec.progressLevel, 38);
    EXPECT_EQ(rec.progressRecorded, 1) << "the carried loadout is valid";
    const CarryOverState want = SavedLoadout();
    // Compares the whole structure, so fields that SavedLoadout leaves at zero must come back as
    // zero too.
    EXPECT_EQ(std::memcmp(&rec.carriedState, &want, sizeof want), 0);
    EXPECT_STREQ(rec.profileName, "Ann");
    EXPECT_EQ(rec.saveSlot, 2);
    // The record keeps the block exactly as it was on the card, checksum included.
    EXPECT_EQ(std::memcmp(rec.lastProfileBlock, block.data(), kProfileBlockSize), 0);
    // The save time names the save in use: a date on the card, and the
    // card's free bytes.
    EXPECT_GE(rec.saveTime.dateTime[6] | rec.saveTime.dateTime[7] << 8, 2000);
    // Free space is counted in whole kilobytes, hence the remainder of 0 asked for next.
    EXPECT_GT(rec.saveTime.value, 0);
    EXPECT_EQ(rec.saveTime.value % 1024, 0);
}

// Each damage is refused with its reason, and no record is written.
TEST_F(HostRecordLoadTest, AMissingOrDamagedSaveIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;  // none: no file at all
        // Without a fitting checksum the load would stop at the checksum and never reach the range
        // check the case is about. The cases that change the block's length leave this false.
        bool seal;  // the checksum made to fit the damage
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, false, "slot 0 holds no save"},
        {"blank", [](auto& b) { std::memcpy(b.data(), kProfileBlankTag, 4); }, false, "holds no save (a blank block)"},
        {"truncated", [](auto& b) { b.resize(100); }, false, "is damaged: it holds 100 bytes, not 216"},
        {"too long", [](auto& b) { b.push_back(0); }, false, "is damaged: it holds 217 bytes, not 216"},
        {"flipped", [](auto& b) { b[120] ^= 0x10; }, false, "is damaged: its checksum is"},
        {"level out of range", [](auto& b) { Put16(b, ProfileBlock::kLevel, 39); }, true, "its header is not a profile's"},
        {"difficulty 3", [](auto& b) { Put32(b, ProfileBlock::kOptions + 36, 3); }, true, "its options are out of range"},
        {"health past whole",
         [](auto& b) {
             CarryOverState s = SavedLoadout();
             s.healthFraction = 1.5f;
             ProfileCopyProgress(b.data() + ProfileBlock::kCarried, s);
         },
         true, "its carried loadout is out of range"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that "missing" really has no file and an old
        // record cannot be mistaken for a new one. Removing a file that is not there is no error.
        fs::remove(SaveFolder() / "BASLUS-99901_0.chk");
        fs::remove(m_dir / "rec");
        if (c.damage) {
            std::vector<std::uint8_t> block = SavedBlock();
            // Sealed before the damage, so that the flipped bit is caught by a checksum that was
            // right until then.
            Seal(block);
            c.damage(block);
            if (c.seal) Seal(block);
            WriteSlot(0, block);
        }
        // No slot is named, and the load then reads slot 0, where the damaged file was put.
        const CommandResult r = Load("load rec cards");
        // Status 1 means a save was refused; status 3, checked after the loop, means the arguments
        // were wrong, as with slot 4 or no card folder.
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.name << ": " << r.out;
        EXPECT_FALSE(fs::exists(m_dir / "rec")) << c.name;
    }
    EXPECT_EQ(Load("load rec cards --slot 4").status, 3);
    EXPECT_EQ(Load("load rec").status, 3);
}

}  // namespace
