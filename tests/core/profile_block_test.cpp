/*
 * Pins down the layout, checksum and range checks of the saved profile block by filling one from
 * the settings record and altering single fields. The fixture resets the record to its defaults
 * and fills the block, so a test begins from a block that passes ProfileValidate. Tests then
 * change the record and fill again, or patch the block directly, and ask the validators about the
 * result. Record, current level, highest level and difficulty are program-wide, so a change must
 * be undone before the next test.
 */
#include "core/profile_block.h"
#include "core/settings_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Each test starts from the program's defaults and leaves no record behind.
class ProfileBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileDefaults();
        MC_FillSaveBlock(block);
    }
    void TearDown() override {
        ProfileDefaults();
        SetSettingsRecord(nullptr);
        SetGameDifficulty(-1);
    }
    void Reseal() {
        std::uint16_t sum = ProfileChecksum(block);
        block[ProfileBlock::kChecksum] = static_cast<std::uint8_t>(sum);
        block[ProfileBlock::kChecksum + 1] = static_cast<std::uint8_t>(sum >> 8);
    }
    std::uint16_t Stored() const {
        // Low byte first: the default block's 0x7E and 0x03 read back as 0x037E, which is 894.
        return static_cast<std::uint16_t>(block[ProfileBlock::kChecksum] | (block[ProfileBlock::kChecksum + 1] << 8));
    }
    std::uint8_t block[kProfileBlockSize];
};

TEST_F(ProfileBlockTest, ChecksumsOfKnownBlocks) {
    // The sum is taken again over a block that already holds its own checksum and still gives 894,
    // so the two stored bytes do not disturb it.
    EXPECT_EQ(ProfileChecksum(block), 894);
    EXPECT_EQ(Stored(), 0x037E);
    EXPECT_TRUE(ProfileValidate(block, false));

    // Bytes the writer leaves alone are still summed, a 0xFF as -1.
    block[6] = 0xFF;
    EXPECT_EQ(ProfileChecksum(block), 893);
    // The stored sum is still 894 while the block now adds up to 893. ProfileValidate passes all
    // the same: it judges the fields, not the checksum.
    EXPECT_TRUE(ProfileValidate(block, false)) << "readers ignore byte 6";

    std::strcpy(GetSettingsRecord()->profileName, "Alice");
    MC_FillSaveBlock(block);
    // The letters of Alice add 65 + 108 + 105 + 99 + 101 = 478 to the earlier 894.
    EXPECT_EQ(ProfileChecksum(block), 1372);
    EXPECT_EQ(Stored(), 1372);

    std::memcpy(block, kProfileBlankTag, 4);
    // A block that starts with the blank tag sums to 0 although the rest still holds Alice's data.
    // The second argument of ProfileValidate decides whether such a block counts as valid.
    EXPECT_EQ(ProfileChecksum(block), 0);
    EXPECT_FALSE(ProfileValidate(block, false));
    EXPECT_TRUE(ProfileValidate(block, true));
}

TEST_F(ProfileBlockTest, HeaderChecks) {
    struct Case {
        const char* what;
        void (*change)(std::uint8_t*);
        bool valid;
    };
    // The name field is 12 bytes, 11 characters and the NUL. A space passes, as in the 11-letter
    // case, while digits and punctuation fail. The cases run with the blank-block flag set, so the
    // flag excuses a blank tag but not a bad header field.
    const Case cases[] = {
        {"level 0", [](std::uint8_t* b) { b[ProfileBlock::kLevel] = 0; }, false},
        {"level 9", [](std::uint8_t* b) { b[ProfileBlock::kLevel] = 9; }, false},
        {"level 8", [](std::uint8_t* b) { b[ProfileBlock::kLevel] = 8; }, true},
        {"12 letters, no NUL", [](std::uint8_t* b) { std::memcpy(b + ProfileBlock::kProfileName, "ABCDEFGHIJKL", 12); },
         false},
        {"11 letters", [](std::uint8_t* b) { std::memcpy(b + ProfileBlock::kProfileName, "Abc Efghijk", 12); }, true},
        {"a digit", [](std::uint8_t* b) { std::memcpy(b + ProfileBlock::kProfileName, "Tom2", 5); }, false},
        {"punctuation", [](std::uint8_t* b) { std::memcpy(b + ProfileBlock::kProfileName, "Tom!", 5); }, false},
        {"version 256", [](std::uint8_t* b) { b[ProfileBlock::kVersion] = 0; }, false},
        {"size 217", [](std::uint8_t* b) { b[ProfileBlock::kSize] = 217; }, false},
        {"bytes 6, 30, 114", [](std::uint8_t* b) { b[6] = b[30] = b[114] = 0x55; }, true},
    };
    for (const Case& c : cases) {
        MC_FillSaveBlock(block);
        c.change(block);
        EXPECT_EQ(ProfileValidate(block, true), c.valid) << c.what;
    }
}

// The level check takes the program's range: the campaign's saves reach 39.
TEST_F(ProfileBlockTest, TheLevelCheckTakesTheProgramsRange) {
    const struct {
        int highest, level;
        bool valid;
    } cases[] = {{8, 8, true}, {8, 9, false}, {39, 9, true}, {39, 38, true}, {39, 39, true}, {39, 40, false},
                 {39, 0, false}};
    for (const auto& c : cases) {
        SetProfileHighestLevel(c.highest);
        MC_FillSaveBlock(block);
        block[ProfileBlock::kLevel] = static_cast<std::uint8_t>(c.level);
        EXPECT_EQ(ProfileValidate(block, false), c.valid) << "range 1.." << c.highest << ", level " << c.level;
    }
    // The range outlives the test, and HeaderChecks needs 8 as the top to accept level 8 and
    // refuse 9.
    SetProfileHighestLevel(8);
}

TEST_F(ProfileBlockTest, OptionChecks) {
    struct Case {
        int offset;
        std::uint8_t value;
        bool valid;
    };
    // speaker 32, turn 36, control 40, difficulty 68
    const Case cases[] = {{32, 4, true}, {32, 5, false}, {36, 2, true}, {36, 3, false},
                          {40, 4, true}, {40, 5, false}, {68, 2, true}, {68, 3, false}};
    for (const Case& c : cases) {
        MC_FillSaveBlock(block);
        block[c.offset] = c.value;
        EXPECT_EQ(ProfileValidateOptions(block + ProfileBlock::kOptions), c.valid) << c.offset << " = " << int(c.value);
    }
    MC_FillSaveBlock(block);
    // Setting the top byte of the little-endian word at 32 makes it at least 0x80000000. A signed
    // comparison with the upper bound 4 would see a negative number and let it through.
    block[32 + 3] = 0x80;  // unsigned: a negative word is large
    EXPECT_FALSE(ProfileValidateOptions(block + ProfileBlock::kOptions));

    GetSettingsRecord()->speakerMode = 4;  // Dolby
    MC_FillSaveBlock(block);
    EXPECT_TRUE(ProfileValidate(block, false));
    EXPECT_TRUE(ProfileValidateOptions(block + ProfileBlock::kOptions));
}

TEST_F(ProfileBlockTest, CarriedStateChecks) {
    CarryOverState base = GetSettingsRecord()->carriedState;
    EXPECT_TRUE(ProfileValidateCarryOver(base));
    struct Case {
        const char* what;
        void (*change)(CarryOverState&);
        bool valid;
    };
    // Weapon type 38 is the highest accepted, while slot 2 and 13 entries are already too high.
    // NaN compares false with every number, so the fraction check has to ask whether the value
    // lies in range; asking whether it is below 0 or above 1 would accept it.
    const Case cases[] = {
        {"weapon 38", [](CarryOverState& s) { s.currentWeaponType = 38; }, true},
        {"weapon 39", [](CarryOverState& s) { s.currentWeaponType = 39; }, false},
        {"weapon -2", [](CarryOverState& s) { s.carriedWeaponTypes[1] = -2; }, false},
        {"slot 2", [](CarryOverState& s) { s.currentWeaponSlot = 2; }, false},
        {"13 entries", [](CarryOverState& s) { s.inventoryEntries = 13; }, false},
        {"a negative count", [](CarryOverState& s) { s.inventoryCounts[12] = -1; }, false},
        {"negative health", [](CarryOverState& s) { s.maxHealth = -1; }, false},
        {"fraction 1.5", [](CarryOverState& s) { s.healthFraction = 1.5f; }, false},
        {"fraction NaN", [](CarryOverState& s) { s.healthFraction = __builtin_nanf(""); }, false},
    };
    for (const Case& c : cases) {
        CarryOverState s = base;
        c.change(s);
        EXPECT_EQ(ProfileValidateCarryOver(s), c.valid) << c.what;
    }
}

TEST_F(ProfileBlockTest, BlockFromTheRecord) {
    SettingsRecord* r = GetSettingsRecord();
    r->carriedState.maxHealth = 150;
    r->friendlyFireBlock = 7;
    r->difficulty = 2;
    std::strcpy(r->playerName, "Tom");
    MC_FillSaveBlock(block);
    CarryOverState carried;
    std::memcpy(&carried, block + ProfileBlock::kCarried, sizeof carried);
    EXPECT_EQ(carried.maxHealth, 150);
    EXPECT_EQ(block[60], 1) << "friendly-fire block as 0 or 1";
    EXPECT_EQ(block[68], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + ProfileBlock::kPlayerName), "Tom");
    for (int i = 208; i < 216; ++i) EXPECT_EQ(block[i], 0);

    // Away from the progress level the last saved block's level and state stay.
    std::memcpy(r->lastProfileBlock, block, kProfileBlockSize);
    r->carriedState.maxHealth = 10;
    // Current level 3 against progress level 5 makes the fill take level and carried state from
    // lastProfileBlock: health comes out as 150, not 10, and the level as 1, not 3. The progress
    // level still comes from the record.
    SetCurrentLevel(3);
    r->progressLevel = 5;
    MC_FillSaveBlock(block);
    std::memcpy(&carried, block + ProfileBlock::kCarried, sizeof carried);
    EXPECT_EQ(carried.maxHealth, 150);
    EXPECT_EQ(block[ProfileBlock::kLevel], 1);
    EXPECT_EQ(block[ProfileBlock::kProgressLevel], 5);
    EXPECT_TRUE(ProfileValidate(block, false));
}

// A host's record may fill its name fields to the last byte: each name is
// read within its field (the record on the heap alone, so a read past its
// end is caught), cut to leave the block's terminator.
TEST_F(ProfileBlockTest, NamesWithoutATerminatorAreReadWithinTheirFields) {
    auto host = std::make_unique<SettingsRecord>(*GetSettingsRecord());
    std::memset(host->profileName, 'P', sizeof host->profileName);
    std::memset(host->playerName, 'N', sizeof host->playerName);
    SetSettingsRecord(host.get());
    MC_FillSaveBlock(block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + ProfileBlock::kProfileName)), std::string(11, 'P'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + ProfileBlock::kPlayerName)), std::string(31, 'N'));
    EXPECT_TRUE(ProfileValidate(block, false));
    // The host record is freed when the body ends, before TearDown runs, so the program must let
    // go of it here.
    SetSettingsRecord(nullptr);
}

TEST_F(ProfileBlockTest, AccessorsAndSaveTime) {
    SettingsRecord* r = GetSettingsRecord();
    SetCurrentLevel(4);
    SetCurrentLevel(-1);
    EXPECT_EQ(GetCurrentLevel(), 4);
    EXPECT_EQ(r->levelIndex, 4);
    EXPECT_EQ(r->levelChosen, 0);
    EXPECT_STREQ(GetLevelName(8), "MP_10");
    EXPECT_EQ(GetLevelName(9), nullptr);

    EXPECT_TRUE(r->saveTime == SaveTime::Cleared());
    SaveTime t = SaveTime::Cleared();
    t.dateTime[3] = 12;
    EXPECT_FALSE(t == SaveTime::Cleared());

    // Without a record the getters answer fixed fallbacks instead of reading through null: -1, 0
    // and no name.
    SetSettingsRecord(nullptr);
    EXPECT_EQ(GetSettingsDifficulty(), -1);
    EXPECT_EQ(GetLanguage(), 0);
    EXPECT_EQ(GetLevelName(1), nullptr);
    MC_FillSaveBlock(block);
    EXPECT_TRUE(ProfileValidate(block, false)) << "without a record the block holds the defaults";
}

}  // namespace
