/*
 * Checks how the launch argument's characters become player settings. Each test resets the shared
 * settings record with ProfileDefaults before decoding into it, so a field the argument leaves
 * alone shows its default. The first eight characters each carry one setting as the character's
 * value less 32, and the rest is the player name.
 */
#include "core/settings_record.h"
#include "game/launch_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Expect {
    std::uint32_t language, speaker, turn, controlSet, vibration, invert, aim, ffBlock;
    const char* name;
};

void Check(const SettingsRecord& r, const Expect& e, const std::string& what) {
    EXPECT_EQ(r.language, e.language) << what;
    EXPECT_EQ(r.speakerMode, e.speaker) << what;
    EXPECT_EQ(r.turnSpeed, e.turn) << what;
    EXPECT_EQ(r.controlSet, e.controlSet) << what;
    EXPECT_EQ(r.vibration, e.vibration) << what;
    EXPECT_EQ(r.invertLook, e.invert) << what;
    EXPECT_EQ(r.aimAssist, e.aim) << what;
    EXPECT_EQ(r.friendlyFireBlock, e.ffBlock) << what;
    EXPECT_STREQ(r.playerName, e.name) << what;
}

// Also what an out-of-range character falls back to, as for the speaker mode of 1 below.
constexpr Expect kDefaults{0, 1, 1, 0, 1, 0, 1, 1, "Player"};

}  // namespace

TEST(LaunchArgument, DefaultsWithoutAnArgument) {
    ProfileDefaults();
    Check(*GetSettingsRecord(), kDefaults, "no argument");
}

TEST(LaunchArgument, DecodingTable) {
    struct Case {
        const char* text;
        Expect want;
    } cases[] = {
        {"!!!! ! !Tom", {1, 1, 1, 1, 0, 1, 0, 1, "Tom"}},
        {"  ! XXXX", {0, 1, 1, 0, 1, 1, 1, 1, ""}},                   // exactly 8: empty name
        {"\"\"\" ", {2, 2, 2, 0, 1, 0, 1, 1, "Player"}},              // shorter: the rest keeps its defaults
        {"/#\"$    Ann", {0, 1, 2, 4, 0, 0, 0, 0, "Ann"}},            // language 15 out of range
        {"!%#%    Bob", {1, 1, 1, 0, 0, 0, 0, 0, "Bob"}},             // speaker 5, turn 3, set 5: defaults
        {"\x80\x80\x80\x80    Neg", {0, 1, 1, 0, 0, 0, 0, 0, "Neg"}}, // signed bytes below 32
    };
    // In the first case '!' is 33 and gives 1, while a space is 32 and gives 0. In the fourth, '#'
    // gives speaker 3, which is refused like language 15.
    for (const Case& c : cases) {
        ProfileDefaults();
        DecodeLaunchArgument(c.text, *GetSettingsRecord());
        Check(*GetSettingsRecord(), c.want, c.text);
    }
}

TEST(LaunchArgument, LongNameIsBoundedAndTerminated) {
    ProfileDefaults();
    // Eight spaces fill the settings, so the name starts at the first 'n'. The block flag reading
    // 0 below shows the eighth space was decoded.
    std::string text = "        " + std::string(100, 'n');
    DecodeLaunchArgument(text.c_str(), *GetSettingsRecord());
    EXPECT_EQ(std::string(GetSettingsRecord()->playerName), std::string(kPlayerNameCapacity - 1, 'n'));
    EXPECT_EQ(GetSettingsRecord()->friendlyFireBlock, 0u);
}
