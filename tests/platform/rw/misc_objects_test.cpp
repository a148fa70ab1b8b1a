/*
 * Writes splines, UV animation dictionaries and matrices to bytes in memory and reads them back
 * through the library's stream functions. Bytes runs a writer and hands over its output; ReadChunk
 * is given those bytes, the chunk id and a lambda that calls the reader. Besides the values read,
 * the tests cover rejected input, which must give null, and the sharing of entries between
 * dictionaries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rw/rp_spline.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rw_matrix_stream.h"
#include "rwwriter/object_writers.h"
#include "support/rw_engine_fixture.h"

namespace {

class ObjectsTest : public RwEngineTest {};

// Takes any callable that writes to a ChunkWriter, so one helper serves the different object
// writers; Take then yields the finished bytes.
template <typename Write>
std::vector<std::uint8_t> Bytes(Write write) {
    rwwriter::ChunkWriter out;
    write(out);
    return out.Take();
}

}  // namespace

TEST_F(ObjectsTest, SplinesPassThroughTheirPointsSmoothly) {
    rwwriter::SplineDesc desc{"path", 1, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {20, 0, 10}}};
    RpSpline* spline = ReadChunk(Bytes([&](auto& out) { rwwriter::WriteSpline(out, desc); }), rwID_SPLINE,
                                 [](RwStream* s, RwUInt32 length) { return RpSplineStreamRead(s, length); });
    ASSERT_NE(spline, nullptr);
    EXPECT_STREQ(spline->name, "path");
    RwV3d p{};
    RwV3d d{};
    RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 0.0f, &p, &d);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    // Four points make three segments, so a third of the way along is exactly the second point,
    // (10, 0, 0).
    RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 1.0f / 3.0f, &p, &d);
    EXPECT_NEAR(p.x, 10, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    // The direction comes back with unit length, so callers can use it without normalising.
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
    RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 1.0f, &p, &d);
    EXPECT_NEAR(p.x, 20, 1e-4f);
    EXPECT_NEAR(p.z, 10, 1e-4f);
    // The end of the path must still have a direction, here forward along x.
    EXPECT_GT(d.x, 0.0f);
    // The direction pointer may be null when only the position is wanted.
    RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 7.0f, &p, nullptr);  // clamped
    EXPECT_NEAR(p.x, 20, 1e-4f);
    RpSplineDestroy(spline);

    // The lambda below captures desc by reference, so it writes the shortened path. A single point
    // must be refused with a log entry, not read as a spline.
    desc.points.resize(1);
    EXPECT_EQ(ReadChunk(Bytes([&](auto& out) { rwwriter::WriteSpline(out, desc); }), rwID_SPLINE,
                        [](RwStream* s, RwUInt32 length) { return RpSplineStreamRead(s, length); }),
              nullptr);
    EXPECT_TRUE(LogContains("control point count"));
}

TEST_F(ObjectsTest, UvAnimationDictionariesReadAndMerge) {
    RtDictSchema* schema = RpUVAnimGetDictSchema();
    const std::vector<rwwriter::UvAnimDesc> anims = {{"Water", 2.0f, {{0, 1, 1, 0, 0, 0}, {2, 1, 1, 0, 1, 0}}},
                                                     {"Lava", 1.0f, {{0, 1, 1, 0, 0, 0}}}};
    RtDict* read = ReadChunk(Bytes([&](auto& out) { rwwriter::WriteUvAnimDictionary(out, anims); }), rwID_UVANIMDICT,
                             [schema](RwStream* s, RwUInt32 length) {
                                 return RtDictSchemaStreamReadDict(schema, s, length);
                             });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RtDictGetNumEntries(read), 2);
    // Stored as "Water" and found as "water", so the lookup ignores case.
    auto* water = static_cast<RpUVAnim*>(RtDictFindNamedEntry(read, "water"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->numFrames, 2);
    EXPECT_FLOAT_EQ(water->frames[1].offsetU, 1.0f);

    // Merging into the level's dictionary: entries are shared, then the read one goes.
    RtDict* level = RtDictSchemaCreateDict(schema);
    RtDictSchemaSetCurrentDict(schema, level);
    // The lambda captures nothing, as it has to convert to a plain function pointer, so the target
    // dictionary travels through data.
    RtDictForAllEntries(
        read, [](void* entry, void* data) { return RtDictAddEntry(static_cast<RtDict*>(data), entry); }, level);
    // Adding the entries to level gave each a second reference. Destroying read drops one, so
    // water stays valid with a count of 1; without the merge it would be gone here.
    RtDictDestroy(read);
    EXPECT_EQ(RtDictGetNumEntries(level), 2);
    EXPECT_EQ(water->refCount, 1);
    EXPECT_EQ(RtDictSchemaGetCurrentDict(schema), level);
    // This releases the last reference, so water must not be used afterwards. The schema must also
    // forget its current dictionary instead of keeping a pointer to a destroyed one.
    RtDictDestroy(level);
    EXPECT_EQ(RtDictSchemaGetCurrentDict(schema), nullptr);
}

TEST_F(ObjectsTest, MatricesReadByteForByte) {
    RwMatrix m{};
    RwMatrixSetIdentity(&m);
    // Set directly on the fields, so flags stays as RwMatrixSetIdentity left it; the check below
    // shows the flags come back as they were written.
    m.pos = RwV3d{1, 2, 3};
    m.at = RwV3d{0, 0, -1};
    RwMatrix read{};
    ASSERT_NE(ReadChunk(Bytes([&](auto& out) { rwwriter::WriteMatrix(out, m); }), rwID_MATRIX,
                        [&read](RwStream* s, RwUInt32 length) { return RwMatrixStreamRead(s, &read, length); }),
              nullptr);
    EXPECT_EQ(read.pos.y, 2.0f);
    EXPECT_EQ(read.at.z, -1.0f);
    EXPECT_EQ(read.flags, m.flags);
    // One NaN component is enough for the reader to refuse the whole matrix and return null.
    m.up.y = NAN;
    EXPECT_EQ(ReadChunk(Bytes([&](auto& out) { rwwriter::WriteMatrix(out, m); }), rwID_MATRIX,
                        [&read](RwStream* s, RwUInt32 length) { return RwMatrixStreamRead(s, &read, length); }),
              nullptr);
}
