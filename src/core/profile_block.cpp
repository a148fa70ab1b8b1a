/*
 * Builds the 216-byte profile block from the current settings record and checks the parts of such
 * a block. A build lays down defaults first, replaces them from the record when there is one, and
 * computes the checksum last because it covers the other bytes. The header, the option words and
 * the carried state each have a separate check, and the header's level test depends on a highest
 * level kept here as shared state.
 */
#include "core/profile_block.h"

#include <cstring>

namespace {

// The game's difficulty: the profile block's, read by areas that hold no profile.
int g_gameDifficulty = -1;
// File scope: the program's level range, set once by its main.
constexpr int kDefaultHighestLevel = 8;
int g_highestLevel = kDefaultHighestLevel;

// Stores the low 16 bits only, low byte first: 300 becomes 44, 1.
void Put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (static_cast<std::uint32_t>(at[1]) << 8); }
std::uint32_t Get32(const std::uint8_t* at) {
    // The casts come before the shifts because a byte promotes to signed int, where a top byte of
    // 128 or more shifted by 24 would reach the sign bit.
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

CarryOverState DefaultCarryOver() {
    CarryOverState s{};
    s.carriedWeaponTypes[0] = -1;
    s.carriedWeaponTypes[1] = -1;
    s.maxHealth = 100;
    s.healthFraction = 1.0f;
    return s;
}

// The options words in block order.
struct Options {
    // Initializers of this struct are positional, so a word moved here must move in them and in
    // PutOptions too.
    std::uint32_t speaker, turn, control, subtitles, invert, vibration, hints, friendlyFire, aimAssist, difficulty,
        reserved, extra;
};

void PutOptions(std::uint8_t* block, const Options& o) {
    const std::uint32_t words[] = {o.speaker,      o.turn,      o.control,    o.subtitles, o.invert,   o.vibration,
                                   o.hints,        o.friendlyFire, o.aimAssist, o.difficulty, o.reserved, o.extra};
    // The last two words land on the reserved and extra fields: 32 + 4 * 10 = 72 and 32 + 4 * 11 =
    // 76.
    for (int i = 0; i < 12; ++i) Put32(block + ProfileBlock::kOptions + 4 * i, words[i]);
}

// Keeps at most capacity - 1 characters, so the field ends in a NUL; a 15-letter name in 12 bytes
// keeps 11. Clearing the whole field first leaves no old bytes behind the name to alter the
// checksum. The capacity must be at least 1.
void PutName(std::uint8_t* at, const char* name, std::size_t capacity) {
    std::size_t n = strnlen(name, capacity - 1);
    std::memset(at, 0, capacity);
    std::memcpy(at, name, n);
}

}  // namespace

std::uint16_t ProfileChecksum(const std::uint8_t* block) {
    if (std::memcmp(block + ProfileBlock::kTag, kProfileBlankTag, 4) == 0) return 0;
    std::uint16_t sum = 0;
    // Bytes count as signed and the sum wraps at 16 bits: a byte of 255 adds -1, taking a sum of 0
    // to 65535.
    for (std::size_t i = 0; i < kProfileBlockSize; ++i) sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(block[i]));
    // Taking the stored checksum back out gives the same result whether its field is still zero or
    // already filled.
    sum = static_cast<std::uint16_t>(sum - static_cast<std::int8_t>(block[ProfileBlock::kChecksum]));
    sum = static_cast<std::uint16_t>(sum - static_cast<std::int8_t>(block[ProfileBlock::kChecksum + 1]));
    return sum;
}

bool ProfileValidate(const std::uint8_t* block, bool allowBlank) {
    bool tag = std::memcmp(block + ProfileBlock::kTag, kProfileTag, 4) == 0 ||
               (allowBlank && std::memcmp(block + ProfileBlock::kTag, kProfileBlankTag, 4) == 0);
    if (!tag || Get16(block + ProfileBlock::kVersion) != kProfileVersion ||
        Get32(block + ProfileBlock::kSize) != kProfileBlockSize) {
        return false;
    }
    std::uint32_t level = Get16(block + ProfileBlock::kLevel);
    // Level 0 fails here, and the upper bound follows SetProfileHighestLevel.
    if (level < 1 || level > static_cast<std::uint32_t>(g_highestLevel)) return false;
    for (int i = 0; i < 12; ++i) {
        char c = static_cast<char>(block[ProfileBlock::kProfileName + i]);
        // The first NUL settles the check, so an empty name passes and the bytes behind it are not
        // examined.
        if (c == '\0') return true;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')) return false;
    }
    return false;  // no NUL within the 12 bytes
}

// Reads up to byte 39 of the words passed in; they are unsigned, so a stored -1 fails its upper
// bound.
bool ProfileValidateOptions(const std::uint8_t* options) {
    // speaker, turn, control at 0, 4, 8; difficulty at 36 (block offset 68).
    return Get32(options) <= 4 && Get32(options + 4) <= 2 && Get32(options + 8) <= 4 && Get32(options + 36) <= 2;
}

bool ProfileValidateCarryOver(const CarryOverState& s) {
    auto weapon = [](std::int32_t type) { return type == -1 || (type >= 0 && type <= 38); };
    // As unsigned, a negative slot becomes a huge number, so one comparison leaves just 0 and 1;
    // the entry count below uses the same trick for 0 to 12.
    if (!weapon(s.currentWeaponType) || static_cast<std::uint32_t>(s.currentWeaponSlot) > 1) return false;
    if (!weapon(s.carriedWeaponTypes[0]) || !weapon(s.carriedWeaponTypes[1])) return false;
    if (static_cast<std::uint32_t>(s.inventoryEntries) >= 13) return false;
    for (std::int32_t count : s.inventoryCounts) {
        if (count < 0) return false;
    }
    if (s.maxHealth < 0) return false;
    return s.healthFraction >= 0.0f && s.healthFraction <= 1.0f;  // NaN fails
}

// Fills the whole 100-byte area, 92 bytes of state and 8 zeros, so the destination needs room for
// all of it.
void ProfileCopyProgress(std::uint8_t* dst, const CarryOverState& src) {
    std::memcpy(dst, &src, sizeof src);
    std::memset(dst + sizeof src, 0, ProfileBlock::kCarriedArea - sizeof src);
}

void ProfileDefaultBlock(std::uint8_t* block) {
    // The clearing also leaves the profile name empty and the checksum at 0.
    std::memset(block, 0, kProfileBlockSize);
    std::memcpy(block + ProfileBlock::kTag, kProfileTag, 4);
    Put16(block + ProfileBlock::kVersion, kProfileVersion);
    Put32(block + ProfileBlock::kSize, kProfileBlockSize);
    Put16(block + ProfileBlock::kLevel, 1);
    Put16(block + ProfileBlock::kProgressLevel, 1);
    PutOptions(block, Options{1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0});
    PutName(block + ProfileBlock::kPlayerName, "Player", kPlayerNameCapacity);
    ProfileCopyProgress(block + ProfileBlock::kCarried, DefaultCarryOver());
}

void MC_FillSaveBlock(std::uint8_t* block) {
    // 1. The defaults.
    ProfileDefaultBlock(block);

    const SettingsRecord* r = GetSettingsRecord();
    if (r) {
        // 2. The carried state of the progress level, else the one last saved or loaded.
        if (GetCurrentLevel() == r->progressLevel) {
            // Level and carried state are written as a pair: both from the present here, both from
            // the last block in the other branch.
            Put16(block + ProfileBlock::kLevel, static_cast<std::uint32_t>(GetCurrentLevel()));
            ProfileCopyProgress(block + ProfileBlock::kCarried, r->carriedState);
        } else {
            std::memcpy(block + ProfileBlock::kLevel, r->lastProfileBlock + ProfileBlock::kLevel, 2);
            std::memcpy(block + ProfileBlock::kCarried, r->lastProfileBlock + ProfileBlock::kCarried,
                        ProfileBlock::kCarriedArea);
        }
        // 3. The record's fields.
        Put16(block + ProfileBlock::kProgressLevel, static_cast<std::uint32_t>(r->progressLevel));
        char name[12];
        std::memcpy(name, r->profileName, sizeof name);
        // The copy is cut at 11 characters, so a record field without a NUL still gives a
        // terminated string.
        name[11] = '\0';
        PutName(block + ProfileBlock::kProfileName, name, sizeof name);
        // The two flags are reduced to 0 or 1, while the other words go in as the record holds
        // them.
        PutOptions(block, Options{r->speakerMode, r->turnSpeed, r->controlSet, r->subtitles, r->invertLook,
                                  r->vibration, r->hintMessages, r->friendlyFireBlock != 0 ? 1u : 0u,
                                  r->aimAssist != 0 ? 1u : 0u, static_cast<std::uint32_t>(r->difficulty),
                                  r->reserved56, r->extraFlags});
        char player[kPlayerNameCapacity];
        std::memcpy(player, r->playerName, sizeof player);
        player[sizeof player - 1] = '\0';
        PutName(block + ProfileBlock::kPlayerName, player, sizeof player);
    }
    // 4. The checksum last.
    Put16(block + ProfileBlock::kChecksum, ProfileChecksum(block));
}

// Zero or a negative level brings back the default of 8.
void SetProfileHighestLevel(int level) { g_highestLevel = level > 0 ? level : kDefaultHighestLevel; }
int ProfileHighestLevel() { return g_highestLevel; }

int GameDifficulty() { return g_gameDifficulty; }
void SetGameDifficulty(int difficulty) { g_gameDifficulty = difficulty; }
