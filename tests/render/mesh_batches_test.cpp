/*
 * Checks how instances added to a mesh batch are culled, sorted into pipelines and packed, by
 * looking at the packets and pipeline runs that BatchRecorder collects. A test begins a batch on
 * one atomic, adds matrices and flushes; a full block already goes out during the add, the rest at
 * the flush. Instances are dropped, drawn singly by the clip pipeline or gathered into blocks of
 * up to 46, while lit batches keep inside and crossing instances together. The last test draws
 * real pixels through the software path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/mesh_batch.h"
#include "render/world_render_fixture.h"
#include "rwwriter/visibility_writer.h"

namespace {

using rwwriter::InstanceMatrix;

class MeshBatchTest : public WorldRenderTest {};

// Makes n instances at depth z, with x running from -5 to 4 and then starting over, so instance 10
// lands on instance 0.
std::vector<RwMatrix> Row(int n, float z) {
    std::vector<RwMatrix> m;
    for (int i = 0; i < n; ++i) m.push_back(InstanceMatrix({static_cast<float>(i % 10) - 5.0f, 0.0f, z}));
    return m;
}

// Records start after four quadwords (64 bytes) of tags and header, and each takes five quadwords
// (80 bytes). Word 14 of record 7 is at 64 + 560 + 56 = 680. Words 12 to 15 are the position row
// and 16 to 19 the tint or the local light direction.
float RecordFloat(const KickedChain& block, int record, int word) {
    float f;
    std::memcpy(&f, block.bytes.data() + 64 + 80 * record + 4 * word, 4);
    return f;
}

// Same addressing as RecordFloat, but returns the raw bits. The class in word 15 is stored as an
// integer and would read as a tiny float otherwise.
std::uint32_t RecordWord(const KickedChain& block, int record, int word) {
    std::uint32_t v;
    std::memcpy(&v, block.bytes.data() + 64 + 80 * record + 4 * word, 4);
    return v;
}

}  // namespace

TEST_F(MeshBatchTest, HundredInsideInstancesRunTheBatchPipelineFortySixFortySixAndEight) {
    RpAtomic* atomic = UnitClone(1);
    ASSERT_NE(atomic, nullptr);
    const std::vector<RwMatrix> matrices = Row(100, 100.0f);
    MeshBatchBegin(atomic, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
    MeshBatchAdd(matrices.data(), 100);
    MeshBatchFlush();
    ASSERT_EQ(BatchRecorder::runs.size(), 3u);
    const int expected[3] = {46, 46, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(BatchRecorder::runs[i].pipeline, eMeshBatchPipeInside);
        EXPECT_EQ(BatchRecorder::runs[i].instances, expected[i]);
        EXPECT_EQ(BatchRecorder::runs[i].atomic, atomic);
    }
    // The last block, byte for byte at its tags: 5n + 5 quadwords.
    const KickedChain& block = BatchRecorder::kicks.back();
    ASSERT_EQ(block.Quadwords(), 45);
    EXPECT_EQ(block.Word(0, 0), 0x10000001u);
    EXPECT_EQ(block.Word(1, 0), 0x11000000u);
    EXPECT_EQ(block.Word(1, 1), 0u);
    // The count 41 is one header quadword plus 8 records of 5. It appears both in the tag and in
    // the unpack, which writes to address 0x2ff; the closing tag follows in quadword 44.
    EXPECT_EQ(block.Word(2, 0), 0x10000000u | 41u);
    EXPECT_EQ(block.Word(2, 2), 0x01000404u);
    EXPECT_EQ(block.Word(2, 3), 0x6c000000u | (41u << 16) | 0x2ffu);
    EXPECT_EQ(block.Word(3, 0), 8u);
    EXPECT_EQ(block.Word(3, 2), 0u);  // the set-up flag starts clear
    EXPECT_EQ(block.Word(44, 0), 0x70000000u);
    // Records: class word 2 (inside) in position w, then the default tint.
    EXPECT_EQ(RecordWord(block, 7, 15), 2u);
    EXPECT_FLOAT_EQ(RecordFloat(block, 7, 14), 100.0f);
    for (int k = 16; k < 20; ++k) EXPECT_FLOAT_EQ(RecordFloat(block, 7, k), 1.0f);
}

// Of the seven instances one is dropped, two cross the near or far plane and run singly, and four
// remain for the batch. The one at x = 100 crosses a side plane but still counts as inside,
// because the guard band is wider than the view.
TEST_F(MeshBatchTest, InstancesCrossingTheGuardBandAreDrawnOneByOneBeforeTheBatch) {
    RpAtomic* atomic = UnitClone(1);
    const float tint[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    std::vector<RwMatrix> matrices = Row(3, 100.0f);
    matrices.push_back(InstanceMatrix({0, 0, 1.5f}));    // crosses the near plane
    matrices.push_back(InstanceMatrix({0, 0, 999.5f}));  // crosses the far plane
    matrices.push_back(InstanceMatrix({250, 0, 100}));   // wholly outside a side plane: dropped
    matrices.push_back(InstanceMatrix({100, 0, 100}));   // on a side plane, well inside the guard band
    MeshBatchBegin(atomic, eMeshBatchTinted, tint, nullptr, nullptr, nullptr);
    MeshBatchAdd(matrices.data(), static_cast<int>(matrices.size()));
    MeshBatchFlush();
    ASSERT_EQ(BatchRecorder::runs.size(), 3u);
    EXPECT_EQ(BatchRecorder::runs[0].pipeline, eMeshBatchPipeClip);
    EXPECT_EQ(BatchRecorder::runs[1].pipeline, eMeshBatchPipeClip);
    EXPECT_EQ(BatchRecorder::runs[2].pipeline, eMeshBatchPipeInside);
    // The three from Row plus the one on the side plane.
    EXPECT_EQ(BatchRecorder::runs[2].instances, 4);
    const KickedChain& single = BatchRecorder::kicks[0];
    // With one record the block is 5 * 1 + 5 = 10 quadwords. Its unpack carries 6 of them to
    // 0x3ea, not to the batch address, and the record has class 1 where batched ones have 2.
    ASSERT_EQ(single.Quadwords(), 10);
    EXPECT_EQ(single.Word(2, 3), 0x6c000000u | (6u << 16) | 0x3eau);
    EXPECT_EQ(RecordWord(single, 0, 15), 1u);
    EXPECT_FLOAT_EQ(RecordFloat(single, 0, 17), 0.25f);
}

// One instance lies behind the near plane, one past the far plane and one beyond a side plane. The
// flush then finds empty lists and must send nothing, not even an empty block.
TEST_F(MeshBatchTest, AnInstanceWhollyBehindOnePlaneBuildsNoPacket) {
    RpAtomic* atomic = UnitClone(1);
    const std::vector<RwMatrix> matrices = {InstanceMatrix({0, 0, -5}), InstanceMatrix({0, 0, 1002}),
                                            InstanceMatrix({0, 200, 100})};
    MeshBatchBegin(atomic, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
    MeshBatchAdd(matrices.data(), 3);
    MeshBatchFlush();
    EXPECT_TRUE(BatchRecorder::kicks.empty());
    EXPECT_TRUE(BatchRecorder::runs.empty());
}

TEST_F(MeshBatchTest, TheLargestAxisLengthScalesTheCullingRadiusUnlessTheMatrixIsOrthonormal) {
    RpAtomic* atomic = UnitClone(1);
    // The centre stands 2.5 behind the near plane: radius 1 is outside, 3 crosses.
    const RwMatrix plain = InstanceMatrix({0, 0, -1.5f});
    const RwMatrix scaled = InstanceMatrix({0, 0, -1.5f}, {1, 2, 3});
    // Same axes as scaled, differing just in the flag. The flag is believed without measuring the
    // axes, so the radius stays 1 and the instance is culled, although its longest axis is 3.
    const RwMatrix claimed = [&] {
        RwMatrix m = scaled;
        m.flags = rwMATRIXTYPEORTHONORMAL;
        return m;
    }();
    for (const RwMatrix* m : {&plain, &claimed, &scaled}) {
        // The recorder collects across batches, so it is emptied before each matrix.
        BatchRecorder::Clear();
        MeshBatchBegin(atomic, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
        MeshBatchAdd(m, 1);
        MeshBatchFlush();
        if (m == &scaled) {
            ASSERT_EQ(BatchRecorder::runs.size(), 1u);
            EXPECT_EQ(BatchRecorder::runs[0].pipeline, eMeshBatchPipeClip);
        } else {
            EXPECT_TRUE(BatchRecorder::runs.empty());
        }
    }
}

TEST_F(MeshBatchTest, ALitBatchWritesItsHeaderAndLocalLightDirections) {
    RpAtomic* atomic = UnitClone(1);
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float colour[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    const float direction[3] = {0.0f, -2.0f, 0.0f};
    RwMatrix turned = InstanceMatrix({0, 0, 100});
    turned.up = {0, 0, 1};  // the instance's up looks along world z
    turned.at = {0, -1, 0};
    // The axes were edited by hand, so the flags are cleared and the matrix makes no claim about
    // its type.
    turned.flags = 0;
    const std::vector<RwMatrix> matrices = {turned, InstanceMatrix({0, 0, 1.5f})};
    MeshBatchBegin(atomic, eMeshBatchLit, nullptr, ambient, colour, direction);
    // The light header is written when the batch begins and is still in the open packet here,
    // ahead of the instances. It has one tag quadword, then ambient, colour and direction, with
    // the direction stored as given, at length 2.
    ASSERT_EQ(BatchRecorder::openPackets.size(), 1u);
    const KickedChain& header = BatchRecorder::openPackets[0];
    ASSERT_EQ(header.Quadwords(), 4);
    EXPECT_EQ(header.Word(0, 0), 0x10000003u);
    EXPECT_EQ(header.Word(0, 2), 0x01000404u);
    EXPECT_EQ(header.Word(0, 3), 0x6c0302fdu);
    float f;
    std::memcpy(&f, header.bytes.data() + 16 + 8, 4);
    EXPECT_FLOAT_EQ(f, 0.3f);
    std::memcpy(&f, header.bytes.data() + 32, 4);
    EXPECT_FLOAT_EQ(f, 0.9f);
    std::memcpy(&f, header.bytes.data() + 48 + 4, 4);
    EXPECT_FLOAT_EQ(f, -2.0f);
    MeshBatchAdd(matrices.data(), 2);
    MeshBatchFlush();
    ASSERT_EQ(BatchRecorder::runs.size(), 1u);
    EXPECT_EQ(BatchRecorder::runs[0].pipeline, eMeshBatchPipeLit);
    EXPECT_EQ(BatchRecorder::runs[0].instances, 2);
    const KickedChain& block = BatchRecorder::kicks.back();
    // Inside: class 0; crossing: class 1 (one list in lit mode).
    EXPECT_EQ(RecordWord(block, 0, 15), 0u);
    EXPECT_EQ(RecordWord(block, 1, 15), 1u);
    // (right . L, up . L, at . L) normalised.
    EXPECT_FLOAT_EQ(RecordFloat(block, 0, 16), 0.0f);
    EXPECT_FLOAT_EQ(RecordFloat(block, 0, 17), 0.0f);
    EXPECT_FLOAT_EQ(RecordFloat(block, 0, 18), 1.0f);
    EXPECT_FLOAT_EQ(RecordFloat(block, 1, 17), -1.0f);
}

// Dividing by a length of zero would put NaN into the records, so a zero direction has to pass
// through unchanged.
TEST_F(MeshBatchTest, AZeroLightDirectionGivesZeroLocalDirectionsLeftUnnormalised) {
    RpAtomic* atomic = UnitClone(1);
    const float zero[3] = {0, 0, 0};
    const float ambient[4] = {0, 0, 0, 1};
    const float colour[4] = {1, 1, 1, 1};
    const std::vector<RwMatrix> matrices = Row(2, 50.0f);
    MeshBatchBegin(atomic, eMeshBatchLit, nullptr, ambient, colour, zero);
    MeshBatchAdd(matrices.data(), 2);
    MeshBatchFlush();
    ASSERT_EQ(BatchRecorder::kicks.size(), 1u);
    for (int r = 0; r < 2; ++r) {
        for (int k = 16; k < 19; ++k) {
            const float v = RecordFloat(BatchRecorder::kicks[0], r, k);
            EXPECT_FALSE(std::isnan(v));
            EXPECT_EQ(v, 0.0f);
        }
    }
}

TEST_F(MeshBatchTest, ALitBatchOfFortySevenFlushesFortySixBeforeTheLast) {
    RpAtomic* atomic = UnitClone(1);
    const std::vector<RwMatrix> matrices = Row(47, 100.0f);
    MeshBatchBegin(atomic, eMeshBatchLit, nullptr, nullptr, nullptr, nullptr);
    // No lights given and none installed: black ambient and light.
    float f = 1.0f;
    std::memcpy(&f, BatchRecorder::openPackets.at(0).bytes.data() + 16, 4);
    EXPECT_EQ(f, 0.0f);
    // Adding 47 instances already sends a full block of 46 before any flush; the one left over
    // waits for MeshBatchFlush.
    MeshBatchAdd(matrices.data(), 47);
    ASSERT_EQ(BatchRecorder::runs.size(), 1u);
    EXPECT_EQ(BatchRecorder::runs[0].instances, 46);
    MeshBatchFlush();
    ASSERT_EQ(BatchRecorder::runs.size(), 2u);
    EXPECT_EQ(BatchRecorder::runs[1].instances, 1);
}

TEST_F(MeshBatchTest, TheSoftwarePathDrawsEachInstanceWhereItsMatrixPutsIt) {
    RpAtomic* atomic = UnitClone(1);
    // Lets the recorder's runs produce pixels as well, which the other tests here do without.
    BatchRecorder::draw = true;
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(std::uintptr_t{rwCULLMODECULLNONE}));
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    // Left and right of the view's centre, five units away.
    const std::vector<RwMatrix> matrices = {InstanceMatrix({2.5f, 0, 5}), InstanceMatrix({-2.5f, 0, 5})};
    MeshBatchBegin(atomic, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
    MeshBatchAdd(matrices.data(), 2);
    MeshBatchFlush();
    RwCameraEndUpdate(camera);
    // The frame's right vector points to the screen's left.
    EXPECT_GT(Pixel(12, 24)[0], 0);
    EXPECT_GT(Pixel(51, 24)[0], 0);
    // The gap between the two instances and the area above them stay black, so neither was drawn
    // at the atomic's own place or stretched across the view.
    EXPECT_EQ(Pixel(32, 24)[0], 0);
    EXPECT_EQ(Pixel(32, 2)[0], 0);
    // The atomic keeps its own frame.
    EXPECT_NE(RpAtomicGetFrame(atomic), nullptr);
}
