// The save manager over the card stand-in: a first save, the save files'
// bytes, the temporary slot file and space, listing and the damage scan.

#include "card_fixture.h"
#include "core/profile_block.h"
#include "shell/icon_sys.h"

#include <cstring>

namespace {

using SaveManagerTest = CardTest;

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

TEST_F(SaveManagerTest, AFirstSaveWritesTheWholeSaveDirectory) {
    m_record.saveSlot = 1;
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    const int freeBefore = m_card.freeBytes;
    ASSERT_EQ(MC_SaveProfile(&m_card, 1), 0);
    EXPECT_EQ(ReadHost(SaveFile("zeb.ico")), SaveIconBytes());
    EXPECT_EQ(ReadHost(SaveFile("icon.sys")).size(), 964u);
    EXPECT_EQ(ReadHost(SaveFile("BASLUS-99901")).size(), 32u);
    for (int s = 0; s < 4; ++s) {
        const std::vector<std::uint8_t> slot = ReadHost(SlotFile(s));
        ASSERT_EQ(slot.size(), 216u) << s;
        if (s == 1) {
            EXPECT_EQ(std::memcmp(slot.data(), "1BEZ", 4), 0);
            EXPECT_EQ(U16(slot, 28), ProfileChecksum(slot.data()));
            EXPECT_STREQ(reinterpret_cast<const char*>(slot.data() + 16), "Tom");
        } else {
            EXPECT_EQ(std::memcmp(slot.data(), "KNLB", 4), 0) << s;
            EXPECT_EQ(U16(slot, 28), 0u);
        }
    }
    EXPECT_FALSE(Exists(SlotFile(4)));
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    EXPECT_EQ((freeBefore - m_card.freeBytes) / 1024, 61);
    EXPECT_EQ(MC_SaveSize(&m_card), 62464);
    EXPECT_EQ(MC_SpaceUsed(&m_card), 62464);
    const int one[] = {216};
    const int two[] = {50824, 964};
    EXPECT_EQ(MC_ClustersNeeded(one, 1), 2048);
    EXPECT_EQ(MC_ClustersNeeded(two, 2), 53248);
    // The save's time is the slot file's, with the card's free bytes after
    // the save: the same card read again matches the record's.
    const SaveTime t = MC_ReadSaveTime(&m_card);
    EXPECT_EQ(t, m_record.saveTime);
    EXPECT_EQ(t.value, m_card.freeBytes);
    EXPECT_EQ(t.dateTime[6] | (t.dateTime[7] << 8), 2004);
    EXPECT_EQ(t.dateTime[5], 1);
    EXPECT_EQ(t.dateTime[4], 1);
}

TEST_F(SaveManagerTest, IconSysAndTheMarkerHoldTheirFields) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    const std::vector<std::uint8_t> sys = ReadHost(SaveFile("icon.sys"));
    ASSERT_EQ(sys.size(), 964u);
    EXPECT_EQ(std::memcmp(sys.data(), "PS2D", 4), 0);
    EXPECT_EQ(U16(sys, 6), 26u);
    // "Tale Of Iron:..." in full-width Shift-JIS: 'T' 8273, ':' at the 13th character.
    EXPECT_EQ(sys[192], 0x82);
    EXPECT_EQ(sys[193], 0x73);
    EXPECT_EQ(sys[192 + 24], 0x81);
    EXPECT_EQ(sys[192 + 25], 0x46);
    for (std::size_t at : {260u, 324u, 388u}) EXPECT_STREQ(reinterpret_cast<const char*>(sys.data() + at), "zeb.ico");
    float ambient[4];
    std::memcpy(ambient, sys.data() + 176, sizeof ambient);
    EXPECT_EQ(ambient[0], 0.5f);
    EXPECT_EQ(ambient[3], 0.0f);
    const std::vector<std::uint8_t> marker = ReadHost(SaveFile("BASLUS-99901"));
    ASSERT_EQ(marker.size(), 32u);
    EXPECT_EQ(std::memcmp(marker.data(), "1BEZ", 4), 0);
    EXPECT_EQ(U16(marker, 4), 257u);
    EXPECT_EQ(U16(marker, 12), 1u);
    EXPECT_EQ(U16(marker, 14), 1u);

    std::uint8_t title[64];
    AsciiToSjis(title, "A0:");
    const std::uint8_t expected[] = {0x82, 0x60, 0x82, 0x4F, 0x81, 0x46, 0, 0};
    EXPECT_EQ(std::memcmp(title, expected, sizeof expected), 0);
    // 31 characters at most, and a byte outside the printable range is a space.
    AsciiToSjis(title, "\x01~\x7f" "0123456789012345678901234567890123");
    EXPECT_EQ(title[0], 0x81);
    EXPECT_EQ(title[1], 0x40);
    EXPECT_EQ(title[2], 0x81);
    EXPECT_EQ(title[3], 0x50);
    EXPECT_EQ(title[4], 0x81);
    EXPECT_EQ(title[5], 0x40);
    EXPECT_NE(title[61], 0);
    EXPECT_EQ(title[62], 0);
    EXPECT_EQ(title[63], 0);
}

TEST_F(SaveManagerTest, TheTemporarySlotFileIsUsedOnlyWhenThereIsRoomForIt) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    const std::vector<std::uint8_t> old = ReadHost(SlotFile(0));
    // A rename that fails shows the temporary route: the save reports it,
    // the slot keeps its old block and no temporary file stays.
    std::memcpy(m_record.profileName, "Ann", 4);
    LeaveFree(5);
    McStandInInject(McRole::Rename, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 2);
    EXPECT_EQ(ReadHost(SlotFile(0)), old);
    EXPECT_FALSE(Exists(SlotFile(4)));
    // With 4 clusters free the slot is written in place.
    LeaveFree(4);
    McStandInInject(McRole::Rename, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(ReadHost(SlotFile(0)).data() + 16), "Ann");
}

TEST_F(SaveManagerTest, ALeftoverTemporaryFileIsReusedOrDeletedBySize) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    std::memcpy(m_record.profileName, "Ann", 4);
    // 216 bytes: the target even without room for it.
    WriteHost(SlotFile(4), std::vector<std::uint8_t>(216, 0xEE));
    LeaveFree(0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_FALSE(Exists(SlotFile(4)));
    EXPECT_STREQ(reinterpret_cast<const char*>(ReadHost(SlotFile(0)).data() + 16), "Ann");
    // 100 bytes: deleted, and the slot written in place.
    std::memcpy(m_record.profileName, "Bob", 4);
    WriteHost(SlotFile(4), std::vector<std::uint8_t>(100, 0xEE));
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_FALSE(Exists(SlotFile(4)));
    EXPECT_STREQ(reinterpret_cast<const char*>(ReadHost(SlotFile(0)).data() + 16), "Bob");
}

TEST_F(SaveManagerTest, ASaveReplacesLongerFilesWholeSoTheCardCheckFindsItsSave) {
    // Files the save writes in place, left longer by another program: the
    // save's own bytes replace each whole, and no old tail stays behind.
    const struct {
        const char* name;
        int slot;  // for a slot file: the slot saved into with no room for the temporary file
    } cases[] = {{"zeb.ico", -1}, {"icon.sys", -1}, {"BASLUS-99901", -1}, {"BASLUS-99901_1.chk", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int slot = c.slot >= 0 ? c.slot : 0;
        McStandInSetCapacity(0, 0, 8000);
        ASSERT_EQ(MC_CheckCard(&m_card), 0);
        ASSERT_EQ(MC_SaveProfile(&m_card, slot), 0);
        const std::vector<std::uint8_t> ours = ReadHost(SaveFile(c.name));
        std::vector<std::uint8_t> longer = ours;
        longer.insert(longer.end(), 100, 0xEE);
        WriteHost(SaveFile(c.name), longer);
        if (c.slot < 0) {
            EXPECT_EQ(MC_ScanSlots(&m_card), 3) << "a save file of another size is damage";
        }
        if (c.slot >= 0) LeaveFree(4);
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(MC_SaveProfile(&m_card, slot), 0) << again;
            EXPECT_EQ(ReadHost(SaveFile(c.name)), ours) << again;
            EXPECT_EQ(MC_ScanSlots(&m_card), 0) << "the card check finds the save: " << again;
        }
        std::filesystem::remove_all(Root() + "/BASLUS-99901");
    }
}

TEST_F(SaveManagerTest, RoomCountsTheSaveThatAResaveOverwrites) {
    LeaveFree(60);
    EXPECT_FALSE(MC_HasRoom(&m_card));
    LeaveFree(61);
    EXPECT_TRUE(MC_HasRoom(&m_card));
    ASSERT_EQ(MC_SaveProfile(&m_card, 2), 0);
    LeaveFree(0);
    EXPECT_TRUE(MC_HasRoom(&m_card));
    // A write that does not fit is short, and the save says so.
    McStandInSetCapacity(0, 0, 8000);
    ASSERT_EQ(MC_FormatCard(&m_card), true);
    LeaveFree(30);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 2);
    EXPECT_FALSE(Exists(SaveFile("zeb.ico")));
}

TEST_F(SaveManagerTest, ASlotOutsideTheFourIsRefused) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    EXPECT_EQ(MC_SaveProfile(&m_card, 4), 1);
    EXPECT_EQ(MC_SaveProfile(&m_card, -1), 1);
    EXPECT_FALSE(Exists(Root() + "/BASLUS-99901"));
}

TEST_F(SaveManagerTest, AFailingStepEndsTheSaveWithItsResult) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    McStandInInject(McRole::Mkdir, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 1);
    McStandInInject(McRole::Open, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 1);
    McStandInInject(McRole::Write, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 2);
    EXPECT_FALSE(Exists(SaveFile("zeb.ico")));
    // A close that fails has not put the file on the card: not a success.
    McStandInInject(McRole::Close, McInject::Fail);
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 2);
    EXPECT_FALSE(Exists(SaveFile("zeb.ico")));
    // Without the icon on the disc nothing is written past the directory.
    std::filesystem::remove(m_disc.HostPath("SHELL/FEND/INSTANCE/SKY/zeb.ico"));
    EXPECT_EQ(MC_SaveProfile(&m_card, 0), 1);
    EXPECT_FALSE(Exists(SlotFile(0)));
}

TEST_F(SaveManagerTest, TheIconIsReadIntoTheLentBlockOnlyWhenItFits) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    std::vector<std::uint8_t> lent(51200, 0);
    MC_LendIconBuffer(lent.data(), static_cast<int>(lent.size()));
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_EQ(std::memcmp(lent.data(), SaveIconBytes().data(), kSaveIconBytes), 0);
    std::vector<std::uint8_t> small(1000, 0);
    MC_LendIconBuffer(small.data(), static_cast<int>(small.size()));
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_EQ(small, std::vector<std::uint8_t>(1000, 0));
    EXPECT_EQ(ReadHost(SaveFile("zeb.ico")), SaveIconBytes());
}

TEST_F(SaveManagerTest, ListingTellsValidMissingAndDamagedSlots) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    int status[4];
    char names[4][12];
    // Slot 1 stays blank; 2 goes; 3 becomes each kind of damage in turn.
    std::filesystem::remove(SlotFile(2));
    std::vector<std::uint8_t> good = ReadHost(SlotFile(0));
    std::vector<std::uint8_t> offByOne = good;
    offByOne[28] ^= 1;
    const std::vector<std::vector<std::uint8_t>> damaged = {
        std::vector<std::uint8_t>(100, 0), std::vector<std::uint8_t>(300, 0), offByOne,
        [&] {
            std::vector<std::uint8_t> longer = good;
            longer.push_back(0);
            return longer;
        }()};
    for (const auto& bytes : damaged) {
        WriteHost(SlotFile(3), bytes);
        EXPECT_TRUE(MC_LoadProfiles(&m_card, status, names));
        EXPECT_EQ(status[0], eMcSlotValid);
        EXPECT_STREQ(names[0], "Tom");
        EXPECT_EQ(status[1], eMcSlotDamaged);  // blank
        EXPECT_STREQ(names[1], "");
        EXPECT_EQ(status[2], eMcSlotMissing);
        EXPECT_EQ(status[3], eMcSlotDamaged) << bytes.size();
        EXPECT_EQ(MC_ScanSlots(&m_card), 2);
    }
    // The pages' access block stops a listing.
    MC_SetAccessBlocked(true);
    EXPECT_FALSE(MC_LoadProfiles(&m_card, status, names));
}

TEST_F(SaveManagerTest, TheScanTellsNoSaveAMissingFileAndAGoodSave) {
    EXPECT_EQ(MC_ScanSlots(&m_card), 0);  // no folder
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    EXPECT_EQ(MC_ScanSlots(&m_card), 0);
    WriteHost(SaveFile("BASLUS-99901"), std::vector<std::uint8_t>(31, 0));
    EXPECT_EQ(MC_ScanSlots(&m_card), 3);
    std::filesystem::remove(SaveFile("BASLUS-99901"));
    EXPECT_EQ(MC_ScanSlots(&m_card), 3);
    // A save folder without slot files holds no profile: no save.
    for (int s = 0; s < 4; ++s) std::filesystem::remove(SlotFile(s));
    EXPECT_EQ(MC_ScanSlots(&m_card), 0);
}

}  // namespace
