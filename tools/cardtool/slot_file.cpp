/*
 * Builds slot files in memory from the default profile block: a named one with a matching
 * checksum, and a blank one whose tag is replaced and whose size and checksum are zero.
 */
#include "cardtool/slot_file.h"

#include "core/profile_block.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the low 16 bits of the value, low byte first, so 0x1234 becomes 34 12 whatever the host's
// byte order.
void Put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::vector<std::uint8_t> SlotFileBytes(const std::string& profileName) {
    std::vector<std::uint8_t> block(kProfileBlockSize);
    ProfileDefaultBlock(block.data());
    // Clearing all 12 bytes and copying at most 11 keeps a terminating zero; longer names are cut.
    std::memset(block.data() + ProfileBlock::kProfileName, 0, 12);
    std::memcpy(block.data() + ProfileBlock::kProfileName, profileName.data(), std::min<std::size_t>(11, profileName.size()));
    // Must come after the name, since the checksum is taken from the finished block.
    Put16(block.data() + ProfileBlock::kChecksum, ProfileChecksum(block.data()));
    return block;
}

std::vector<std::uint8_t> BlankSlotFileBytes() {
    std::vector<std::uint8_t> block(kProfileBlockSize);
    ProfileDefaultBlock(block.data());
    std::memcpy(block.data() + ProfileBlock::kTag, kProfileBlankTag, 4);
    std::memset(block.data() + ProfileBlock::kSize, 0, 4);
    Put16(block.data() + ProfileBlock::kChecksum, 0);
    return block;
}
