#pragma once
// The campaign's constant tables: the 39 level folders, the level order,
// the end-level trigger destinations and the level-info records (may a
// level take the loadout of the level before, and its mission).

constexpr int kCampaignLevels = 39;      // indices 0 to 38
constexpr int kCampaignOver = 39;        // as a next level: the campaign is over
constexpr int kLevelOrderEntries = 20;
constexpr int kLevelInfoRecords = 40;

struct LevelInfoRecord {
    int level;
    int carryOver;  // 1: may start with the loadout carried from the level before
    int mission;
};

extern const char* const kCampaignLevelNames[kCampaignLevels];
extern const int kCampaignLevelOrder[kLevelOrderEntries];
extern const LevelInfoRecord kCampaignLevelInfo[kLevelInfoRecords];

// The level folder of an index, none outside 0..38.
const char* CampaignLevelName(int index);
// An end-level trigger's destination number 1..22 as a level index, else 0.
int CampaignDestinationLevel(int destination);
// The level the order table puts after `current`: the entry after the
// first equal one, none (-1) for a level not in it.
int CampaignNextInOrder(int current);
// The record of a level, none outside 0..39.
const LevelInfoRecord* CampaignLevelInfo(int level);
