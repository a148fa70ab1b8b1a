/*
 * Checks the packets that carry lights, instance records, bone matrices and prebuilt data to VU1
 * memory. A packet is checked by comparing its tag words, by kicking it and reading VU1 memory
 * back, or in both ways. Data written to the open packet reach VU1 memory only when Vu1PacketKick
 * walks the chain, so the reads come after the kick. Addresses count quadwords, and the second
 * argument of a read picks one of the four words. The packet and the memory are shared state,
 * which the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "render/entity_pipeline.h"
#include "render/vu1_uploads.h"

namespace {

RwMatrix Translation(float x, float y, float z) {
    RwMatrix m{};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {x, y, z};
    return m;
}

// Copies the quadword out with memcpy, which avoids reading it through an unrelated type. Word 0
// is the low half of lo.
std::uint32_t Word(const GsQword& q, int i) {
    std::uint32_t w[4];
    std::memcpy(w, &q, sizeof w);
    return w[i];
}

class Vu1UploadsTest : public ::testing::Test {
protected:
    void SetUp() override { Vu1Reset(); }
};

}  // namespace

TEST_F(Vu1UploadsTest, EntityLightPacketUnpacksNineQuadwordsTo0x3e3) {
    const RwRGBAReal ambient{0.1f, 0.2f, 0.3f, 1.0f};
    const RwRGBAReal colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    const RwV3d directions[4] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    ASSERT_TRUE(UploadEntityLights(ambient, colours, directions));
    // A second copy, written to a local array so that its tags can be examined; the packet that
    // gets kicked is the one from UploadEntityLights.
    GsQword packet[kEntityLightPacketQwords];
    WriteEntityLightPacket(packet, ambient, colours, directions);
    EXPECT_EQ(packet[0].lo, 0x10000009u);
    // The upper half carries the count 09 and the address 3e3. The nine quadwords are the ambient
    // colour, four colours from 0x3e4 and four directions from 0x3e8.
    EXPECT_EQ(packet[0].hi, 0x6c0903e301000404u);
    EXPECT_EQ(Vu1PacketKick().status, DmaWalkStatus::ended);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(0x3e3, 2), 0.3f);  // ambient
    EXPECT_FLOAT_EQ(Vu1ReadFloat(0x3e4, 0), 1.0f);  // slot 0 colour
    EXPECT_FLOAT_EQ(Vu1ReadFloat(0x3e6, 2), 1.0f);  // slot 2 colour
    EXPECT_FLOAT_EQ(Vu1ReadFloat(0x3e8, 1), -1.0f); // slot 0 direction
    // A direction has three components, so the fourth word is written as 0.
    EXPECT_EQ(Vu1ReadWord(0x3e8, 3), 0u);
    EXPECT_FLOAT_EQ(Vu1ReadFloat(0x3ea, 2), 1.0f);  // slot 2 direction
}

TEST_F(Vu1UploadsTest, InstanceBlocksAndTheLitHeaderCarryTheirTags) {
    // 46 is the largest count that WriteInstanceBlock accepts; 47 is refused below.
    for (const int n : {1, 5, 46}) {
        for (const std::uint32_t address : {kVu1BatchHeader, kVu1SingleHeader}) {
            std::vector<InstanceRecord> records(static_cast<std::size_t>(n));
            const float tint[4] = {1, 0.5f, 0.25f, 1};
            for (int i = 0; i < n; ++i) {
                records[static_cast<std::size_t>(i)] =
                    MakeInstanceRecord(Translation(static_cast<float>(i), 0, 0), 2, tint);
            }
            std::vector<GsQword> block(InstanceBlockQwords(n));
            // Four quadwords come before the records (a tag, its one quadword, the second tag, the
            // instance header), then five for each record and one closing tag. For n = 46 that
            // makes 235.
            ASSERT_EQ(WriteInstanceBlock(block.data(), records.data(), n, address), 5u * n + 5);
            // What the second tag transfers: the header and the records, without the tags. For n =
            // 5 it is 26.
            const auto count = static_cast<std::uint64_t>(5 * n + 1);
            EXPECT_EQ(block[0].lo, 0x10000001u);
            EXPECT_EQ(Word(block[1], 0), 0x11000000u);
            EXPECT_EQ(Word(block[1], 1) | Word(block[1], 2) | Word(block[1], 3), 0u);  // three NOPs
            EXPECT_EQ(block[2].lo, 0x10000000u | count);
            EXPECT_EQ(block[2].hi, ((0x6c000000u | (count << 16) | address) << 32) | 0x01000404u);
            EXPECT_EQ(Word(block[3], 0), static_cast<std::uint32_t>(n));
            EXPECT_EQ(Word(block[3], 2), 0u);
            EXPECT_EQ(block.back().lo, 0x70000000u);
            // Record i: position x = i, class word 2 in the position's w, the tint after.
            const GsQword* last = &block[4 + 5 * (n - 1)];
            // The position is the fourth quadword of a record and the tint the fifth. With n = 5
            // the last record starts at block[24], and its x is 4.
            float x = 0;
            std::memcpy(&x, &last[3], 4);
            EXPECT_EQ(x, static_cast<float>(n - 1));
            EXPECT_EQ(Word(last[3], 3), 2u);
            float g = 0;
            std::memcpy(&g, reinterpret_cast<const char*>(&last[4]) + 4, 4);
            EXPECT_EQ(g, 0.5f);
        }
    }
    InstanceRecord none{};
    GsQword tooMany[InstanceBlockQwords(47)];
    // One record stands behind the pointer, so the refusal has to come before any record is read.
    EXPECT_EQ(WriteInstanceBlock(tooMany, &none, 47, kVu1BatchHeader), 0u);
    EXPECT_EQ(WriteInstanceBlock(tooMany, &none, 0, kVu1BatchHeader), 0u);

    GsQword header[kLitHeaderQwords];
    WriteLitHeader(header, RwRGBAReal{0.2f, 0.2f, 0.2f, 1}, RwRGBAReal{1, 1, 1, 1}, RwV3d{0, -1, 0});
    EXPECT_EQ(header[0].lo, 0x10000003u);
    EXPECT_EQ(header[0].hi, 0x6c0302fd01000404u);
}

TEST_F(Vu1UploadsTest, SkinUploadsOf64BonesFitThePaletteInOneUnpack) {
    std::vector<RwMatrix> palette(64);
    for (int b = 0; b < 64; ++b) palette[static_cast<std::size_t>(b)] = Translation(static_cast<float>(b), 0, 0);
    const RwMatrix ltm = Translation(0, 0, 10);
    const std::uint32_t words[4] = {64, 0, 0, 0};
    // The skin words take 2 with their tag, the palette 1 for its tag and 4 for each of 64 bones,
    // and the matrix 4 and its tag.
    ASSERT_EQ(SkinUploadQwords(64, true), 2u + 1 + 256 + 5);
    GsQword* out = Vu1PacketReserve(SkinUploadQwords(64, true));
    ASSERT_NE(out, nullptr);
    WriteSkinUpload(out, words, 64, true, palette.data(), &ltm);
    EXPECT_EQ(out[0].lo, 0x10000001u);
    EXPECT_EQ(out[0].hi, 0x6c0102d401000404u);
    EXPECT_EQ(out[2].lo, 0x10000100u);  // 256 quadwords
    EXPECT_EQ(out[2].hi, 0x6c0002d501000101u);  // the unpack's count field holds 0
    // The matrix's tag follows the palette: 2 + 1 + 256 = 259.
    EXPECT_EQ(out[259].hi, 0x6c0403df01000404u);
    EXPECT_EQ(Vu1PacketKick().status, DmaWalkStatus::ended);
    EXPECT_EQ(Vu1ReadWord(kVu1SkinWords, 0), 64u);
    // Each bone takes four quadwords with the position last, so bone 63 ends at 4 * 63 + 3 = 255,
    // the last quadword of the palette.
    EXPECT_EQ(Vu1ReadFloat(kVu1BonePalette + 4 * 63 + 3, 0), 63.0f);
    // Translation sets no fourth word, so this 1.0 was put there by WriteSkinUpload.
    EXPECT_EQ(Vu1ReadFloat(kVu1BonePalette + 4 * 63 + 3, 3), 1.0f);
    EXPECT_EQ(Vu1ReadWord(0x3d5, 0), 0u);  // nothing past the palette
    EXPECT_EQ(Vu1ReadFloat(kVu1AtomicLtm + 3, 2), 10.0f);
    // The count field has eight bits, so 256 is stored as 0, and the unpack must take that 0 as
    // 256 and not as nothing.
    EXPECT_EQ(Vu1Vif().Unpack(1).count, 256u);

    // Clean bones: the skin words alone; no bones: no palette transfer.
    EXPECT_EQ(SkinUploadQwords(64, false), 2u);
    // 2 for the skin words and 5 for the matrix; the palette's tag is left out together with its
    // data.
    EXPECT_EQ(SkinUploadQwords(0, true), 7u);
}

TEST_F(Vu1UploadsTest, PrebuiltDataGoesByReferenceOnlyWhenItFitsBlockAndMemory) {
    // An item as level data holds it: 32 bytes of its own, then the VU1 data
    // (an instance header and one record).
    alignas(16) std::uint32_t item[8 + 24] = {};
    item[8] = 1;
    item[12] = 0x3f800000;  // the record's right.x = 1.0
    item[8 + 23] = 7;       // the record's last word
    // Counts of 0 and 257 are refused. Six quadwords from byte 32 end at 32 + 96 = 128, exactly
    // the size of the item, while seven would end at 144.
    EXPECT_FALSE(UploadByReference(item, sizeof item, 32, 0, kVu1BatchHeader));
    EXPECT_FALSE(UploadByReference(item, sizeof item, 32, 257, kVu1BatchHeader));
    EXPECT_FALSE(UploadByReference(item, sizeof item, 32, 7, kVu1BatchHeader));    // past the block
    EXPECT_FALSE(UploadByReference(item, sizeof item, 36, 6, kVu1BatchHeader));    // misaligned
    EXPECT_FALSE(UploadByReference(item, sizeof item, 32, 6, kVu1DataQwords - 5)); // past VU1 memory
    // A refused upload must leave no partial tag behind in the packet.
    EXPECT_EQ(Vu1PacketUsed(), 0u);
    ASSERT_TRUE(UploadByReference(item, sizeof item, 32, 6, kVu1BatchHeader));
    EXPECT_EQ(Vu1PacketKick().status, DmaWalkStatus::ended);
    EXPECT_EQ(Vu1ReadWord(kVu1BatchHeader, 0), 1u);
    EXPECT_EQ(Vu1ReadFloat(kVu1BatchRecords, 0), 1.0f);
    EXPECT_EQ(Vu1ReadWord(kVu1BatchRecords + 4, 3), 7u);
    // A block at any host address: the offset counts from its start.
    alignas(16) std::uint8_t shifted[8 + 128] = {};
    // The block starts at shifted + 8, so the data lie 24 bytes into the array, off a 16-byte
    // boundary. The upload is still accepted, because alignment is judged by the offset of 16.
    std::memcpy(shifted + 8 + 16, item + 8, 96);
    ASSERT_TRUE(UploadByReference(shifted + 8, 128, 16, 6, 0x100));
    EXPECT_EQ(Vu1PacketKick().status, DmaWalkStatus::ended);
    // Six quadwords from 0x100 end at 0x105, which holds the record's last word.
    EXPECT_EQ(Vu1ReadWord(0x105, 3), 7u);
}
