#pragma once
// The 216-byte profile block that goes to the memory card: building it from
// the settings record, its checks and its checksum. Little-endian bytes.

#include "core/settings_record.h"

#include <cstdint>

constexpr std::uint16_t kProfileVersion = 257;
// The tags in file order: a profile and a blank block.
constexpr char kProfileTag[4] = {'1', 'B', 'E', 'Z'};
constexpr char kProfileBlankTag[4] = {'K', 'N', 'L', 'B'};

// Offsets inside the block.
namespace ProfileBlock {
constexpr int kTag = 0;
constexpr int kVersion = 4;
constexpr int kSize = 8;
constexpr int kLevel = 12;
constexpr int kProgressLevel = 14;
constexpr int kProfileName = 16;
constexpr int kChecksum = 28;
constexpr int kOptions = 32;  // speaker, turn, control, subtitles, invert, vibration, hints, ff, aim, difficulty
constexpr int kReserved = 72;
constexpr int kExtraFlags = 76;
constexpr int kPlayerName = 80;
constexpr int kCarried = 116;
constexpr int kCarriedArea = 100;  // the carried state and 8 zero bytes
}  // namespace ProfileBlock

// Signed-byte sum of the block without its two checksum bytes; 0 for a
// blank block.
std::uint16_t ProfileChecksum(const std::uint8_t* block);
// Header check: tag (the blank tag too when allowBlank), version, size,
// level 1 to the program's highest and a profile name of letters and
// spaces ending in 12 bytes.
bool ProfileValidate(const std::uint8_t* block, bool allowBlank);
// The highest level a block may hold: the program's level range (8 unless
// the program sets its own).
void SetProfileHighestLevel(int level);
int ProfileHighestLevel();
// The option words from offset 32 of a block.
bool ProfileValidateOptions(const std::uint8_t* options);
// A carried state as the card scan accepts it.
bool ProfileValidateCarryOver(const CarryOverState& state);
// Copies a carried state into a block's 100-byte carried area.
void ProfileCopyProgress(std::uint8_t* dst, const CarryOverState& src);
// The defaults of a block (level 1, default options, "Player", the default
// carried state), without a checksum.
void ProfileDefaultBlock(std::uint8_t* block);
// Builds a block from the current record (a default block without one).
void MC_FillSaveBlock(std::uint8_t* block);

// The game's difficulty: -1 until the first level takes the record's.
int GameDifficulty();
void SetGameDifficulty(int difficulty);
