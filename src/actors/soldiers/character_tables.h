#pragma once
// Private to its room: the characters' own tables.
// Our read-only character tables, shared by soldiers and puppets: the
// characters that always animate at one body speed, and the hats that sit
// on a head attach point of their own ('HT01' to 'HT35'). Both name their
// records by the database keys the data tools write them under.

#include "god/god_id.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

namespace CharacterTables {

constexpr int kFixedSpeedRows = 22;
constexpr int kHatTagRows = 35;
// 'HAT' with a zero fourth byte: where a hat not in the table sits.
constexpr std::uint32_t kDefaultHatTag = 0x48415400u;

// The key of fixed-speed row i (0..21) and of hat row i (0..34); none
// outside.
const char* FixedSpeedKey(int row);
float FixedSpeedOfRow(int row);
const char* HatKey(int row);
// The tag of hat row i: 'HT01' for row 0.
std::uint32_t HatTagOfRow(int row);

// The heads' reference skeleton, in the order of a head hierarchy's
// bones (neck 900, head 902, jaw 903): each bone's rest position and its
// parent's index (-1 for the root; parents come before their children).
struct HeadReferenceBone {
    RwV3d position;
    int parent;
};
constexpr int kHeadReferenceBones = 3;
const HeadReferenceBone& HeadReference(int bone);  // bone 0..2

// The listed body speed of a character definition; false for one not in
// the table.
bool FixedSpeed(GodID characterDef, float* speed);
// The head tag of a hat model: its row's tag, else kDefaultHatTag.
std::uint32_t HatTag(GodID hatModel);

}  // namespace CharacterTables
