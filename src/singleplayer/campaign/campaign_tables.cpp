/*
 * Holds the campaign's fixed level data and the lookups that the level-end flow uses to choose
 * what follows. Levels are plain numbers that index the name and info tables directly, so a
 * level's position in those tables must not change. The lookups check their argument and answer
 * null, 0 or -1 when there is no entry.
 */
#include "singleplayer/campaign/campaign_tables.h"

const char* const kCampaignLevelNames[kCampaignLevels] = {
    "L_NULL",  "L_1_1",   "L_1_1_B", "L_1_1_C", "L_1_2",   "L_1_2_B", "L_1_2_C", "L_1_3_A", "L_1_3_B", "L_1_3_C",
    "L_1_4",   "L_1_5",   "L_1_5_B", "L_1_5_C", "L_2_1",   "L_2_1_B", "L_2_1_C", "L_2_2",   "L_2_2_B", "L_2_2_C",
    "L_2_3",   "L_2_4",   "L_2_5",   "L_2_6",   "L_3_1",   "L_3_1_B", "L_3_1_C", "L_3_2",   "L_3_2_B", "L_3_2_C",
    "L_3_3",   "L_3_3_B", "L_3_3_C", "L_3_4",   "L_3_4_B", "L_3_4_C", "L_3_5",   "L_3_5_B", "L_3_5_C",
};

// Each entry is followed by the level played next, so 5 leads to 7 and 38 to the closing 39, which
// is kCampaignOver. Levels left out, such as 3, have no successor here.
const int kCampaignLevelOrder[kLevelOrderEntries] = {1,  2,  4,  5,  7,  8,  11, 12, 14, 15,
                                                     17, 18, 24, 25, 26, 30, 36, 37, 38, 39};

namespace {

// Indexed by destination minus one: destination 1 is level 2 and 22 is level 38.
constexpr int kDestinations[22] = {2, 3, 5, 6, 8, 9, 12, 13, 15, 16, 18, 19, 25, 26, 28, 29, 31, 32, 34, 35, 37, 38};

constexpr int CarryOver(int level) {
    switch (level) {
        case 2: case 3: case 5: case 6: case 8: case 9: case 13: case 15: case 16: case 18: case 19:
        case 25: case 26: case 28: case 29: case 31: case 32: case 34: case 35: case 37: case 38:
            return 1;
        default:
            return 0;
    }
}

// Groups of three share a number through integer division: level 5 gives 4 / 3 + 1 = 2 and level
// 38 gives 14 / 3 + 12 = 16. Levels 10 and 20 to 23 have one each; 0 and 39 get 0.
constexpr int Mission(int level) {
    if (level >= 1 && level <= 9) return (level - 1) / 3 + 1;
    if (level == 10) return 4;
    if (level >= 11 && level <= 19) return (level - 11) / 3 + 5;
    if (level >= 20 && level <= 23) return level - 12;
    if (level >= 24 && level <= 38) return (level - 24) / 3 + 12;
    return 0;
}

constexpr LevelInfoRecord Info(int level) { return {level, CarryOver(level), Mission(level)}; }

}  // namespace

const LevelInfoRecord kCampaignLevelInfo[kLevelInfoRecords] = {
    Info(0),  Info(1),  Info(2),  Info(3),  Info(4),  Info(5),  Info(6),  Info(7),  Info(8),  Info(9),
    Info(10), Info(11), Info(12), Info(13), Info(14), Info(15), Info(16), Info(17), Info(18), Info(19),
    Info(20), Info(21), Info(22), Info(23), Info(24), Info(25), Info(26), Info(27), Info(28), Info(29),
    Info(30), Info(31), Info(32), Info(33), Info(34), Info(35), Info(36), Info(37), Info(38), Info(39),
};

const char* CampaignLevelName(int index) {
    return index >= 0 && index < kCampaignLevels ? kCampaignLevelNames[index] : nullptr;
}

// EndLevelAtTrigger takes the 0 for an unknown destination as a plain quit.
int CampaignDestinationLevel(int destination) {
    return destination >= 1 && destination <= 22 ? kDestinations[destination - 1] : 0;
}

// Can return kCampaignOver itself, after level 38. The -1 for a level outside the order makes
// RunPendingEndAction do nothing.
int CampaignNextInOrder(int current) {
    if (kCampaignLevelOrder[0] == kCampaignOver) return -1;
    for (int i = 0; i + 1 < kLevelOrderEntries; ++i) {
        if (kCampaignLevelOrder[i] == current) return kCampaignLevelOrder[i + 1];
        if (kCampaignLevelOrder[i + 1] == kCampaignOver) break;
    }
    return -1;
}

const LevelInfoRecord* CampaignLevelInfo(int level) {
    return level >= 0 && level < kLevelInfoRecords ? &kCampaignLevelInfo[level] : nullptr;
}
