/*
 * Checks the bounding-box helpers, then the limb boxes built from a skeleton's bone matrices and
 * the segment and volume queries that run against them. The fixture turns bone descriptions into
 * hierarchies whose matrix positions are world positions, and the tests place lines and boxes at
 * coordinates worked out from those bones. BuildHitBoxes fills a shared list that GetHitBox reads
 * back by class number and index, while BuildHitBoxSet fills a set the caller owns. Queries on the
 * shared list take a hierarchy and must answer for that one, whichever skeleton the list was built
 * from before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rw/rp_hanim.h"
#include "rwwriter/skeleton_writer.h"
#include "support/rw_engine_fixture.h"
#include "world/collision/hit_boxes.h"

namespace {

// A hierarchy whose matrices hold the skeleton's bones where they stand.
class HitBoxTest : public RwEngineTest {
protected:
    // GetHitBox reads a list that is not tied to the fixture, so both class lists are rebuilt from
    // no skeleton. Otherwise a later test could find boxes made from a hierarchy destroyed here.
    // This happens while the engine is still up.
    void TearDown() override {
        for (RpHAnimHierarchy* h : m_hierarchies) RpHAnimHierarchyDestroy(h);
        BuildHitBoxes(nullptr, 1);
        BuildHitBoxes(nullptr, 2);
        RwEngineTest::TearDown();
    }

    // Places bone i in matrix i by adding up the positions of the bone and its ancestors, then
    // shifting the result by `at`. Positions are summed without rotation, so the descriptions must
    // hold plain offsets from the parent.
    RpHAnimHierarchy* Skeleton(const std::vector<rwwriter::BoneDesc>& bones, const RwV3d& at = {0, 0, 0}) {
        std::vector<RwInt32> ids;
        for (const auto& b : bones) ids.push_back(b.id);
        RpHAnimHierarchy* h =
            RpHAnimHierarchyCreate(static_cast<RwInt32>(bones.size()), nullptr, ids.data(), 0, 36);
        for (std::size_t i = 0; i < bones.size(); ++i) {
            RwV3d p = bones[i].position;
            // A negative parent ends the climb, so a root must have one. For a bone at {100, 100,
            // 0} under a root at the origin, the sum stays {100, 100, 0}.
            for (int k = bones[i].parent; k >= 0; k = bones[static_cast<std::size_t>(k)].parent) {
                p.x += bones[static_cast<std::size_t>(k)].position.x;
                p.y += bones[static_cast<std::size_t>(k)].position.y;
                p.z += bones[static_cast<std::size_t>(k)].position.z;
            }
            h->pMatrixArray[i].pos = RwV3d{p.x + at.x, p.y + at.y, p.z + at.z};
        }
        // Kept so that TearDown can destroy the hierarchy; callers must not do it themselves.
        m_hierarchies.push_back(h);
        return h;
    }

    static RwLine Line(const RwV3d& a, const RwV3d& b) { return RwLine{a, b}; }

private:
    std::vector<RpHAnimHierarchy*> m_hierarchies;
};

}  // namespace

TEST(AabbTest, OutcodesAndOverlaps) {
    // RwBBox takes the upper corner first and the lower corner second, here and in the other boxes
    // of these tests.
    const RwBBox box{{10, 20, 30}, {-10, -20, -30}};
    struct Case {
        RwV3d p;
        int code;
    };
    // Each side has its own bit: 1 and 2 for below and above in x, 4 and 8 in y, 16 and 32 in z.
    // Beyond all three upper faces gives 2 + 8 + 32 = 42, below all three lower ones 1 + 4 + 16 =
    // 21. A point exactly on a face, such as {10, 20, 30}, counts as inside.
    const Case cases[] = {{{0, 0, 0}, 0},    {{10, 20, 30}, 0},  {{-11, 0, 0}, 1},    {{11, 0, 0}, 2},
                          {{0, -21, 0}, 4},  {{0, 21, 0}, 8},    {{0, 0, -31}, 16},   {{0, 0, 31}, 32},
                          {{11, 21, 31}, 42}, {{-11, -21, -31}, 21}};
    for (const Case& c : cases) EXPECT_EQ(AabbOutcode(&c.p, &box), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
    // Its lower x of 10 equals the upper x of `box`, and a shared face counts as overlap. Starting
    // at 10.5 leaves a gap of 0.5 in x, which is enough to part them.
    const RwBBox touching{{20, 0, 0}, {10, -5, -5}};
    const RwBBox apart{{20, 0, 0}, {10.5f, -5, -5}};
    const RwBBox inside{{1, 1, 1}, {-1, -1, -1}};
    EXPECT_TRUE(AabbOverlap(&box, &touching));
    EXPECT_FALSE(AabbOverlap(&box, &apart));
    // Containment is asked both ways round, because a test that only looked for corners of the
    // second box inside the first would miss one of the two.
    EXPECT_TRUE(AabbOverlap(&box, &inside));
    EXPECT_TRUE(AabbOverlap(&inside, &box));
}

TEST_F(HitBoxTest, ACharactersBoxesRunAlongItsLimbs) {
    RpHAnimHierarchy* h = Skeleton(rwwriter::CharacterSkeleton());
    BuildHitBoxes(h, 1);
    // The head: from the head top (425, at y 180) down to the neck (200, at 160).
    const HitBox* head = GetHitBox(1, 0);
    ASSERT_TRUE(head->valid);
    EXPECT_FLOAT_EQ(head->length, 20.0f);
    EXPECT_FLOAT_EQ(head->origin.y, 180.0f);
    // The axis points from the origin at the head top towards the neck, hence straight down.
    EXPECT_FLOAT_EQ(head->axis.y, -1.0f);
    // Mode 1 widens the box by 1.1, so 9.0 becomes 9.9. The segment cases below rely on this
    // reach.
    EXPECT_FLOAT_EQ(head->a, 9.0f * 1.1f);
    EXPECT_FLOAT_EQ(head->bounds.sup.y, 180.0f);
    EXPECT_FLOAT_EQ(head->bounds.inf.y, 160.0f);
    EXPECT_EQ(head->zone, 0u);
    // Box index and zone are separate numbers: the box at index 3 reports zone 7.
    const HitBox* arm = GetHitBox(1, 3);  // right upper arm, zone 7
    ASSERT_TRUE(arm->valid);
    EXPECT_FLOAT_EQ(arm->length, 28.0f);
    EXPECT_EQ(arm->zone, 7u);
    // The two perpendicular axes are unit and square to the limb.
    for (int i = 0; i < kCharacterHitBoxes; ++i) {
        const HitBox* b = GetHitBox(1, i);
        ASSERT_TRUE(b->valid) << i;
        const RwV3d& x = b->axis;
        const RwV3d& y = b->side;
        const RwV3d& z = b->depth;
        EXPECT_NEAR(y.x * y.x + y.y * y.y + y.z * y.z, 1.0f, 1e-5f);
        EXPECT_NEAR(x.x * y.x + x.y * y.y + x.z * y.z, 0.0f, 1e-5f);
        EXPECT_NEAR(x.x * z.x + x.y * z.y + x.z * z.z, 0.0f, 1e-5f);
        EXPECT_NEAR(y.x * z.x + y.y * z.y + y.z * z.z, 0.0f, 1e-5f);
    }
}

TEST_F(HitBoxTest, SegmentsAgainstTheBoxesReportTheirZone) {
    // BuildHitBoxes is not called here; the query gets the hierarchy and has to bring the boxes up
    // to date itself.
    RpHAnimHierarchy* h = Skeleton(rwwriter::CharacterSkeleton());
    struct Case {
        const char* what;
        RwLine segment;
        int count;
        int mode;
        int zone;
        // The expected fraction along the segment, from 0 at its start to 1 at its end. A negative
        // value means the fraction is not compared.
        float t;
    };
    // The head reaches 9.9 to each side of z = 0, so a line from z -100 to 100 enters at (100 -
    // 9.9) / 200 = 0.4505. The torso boxes reach 16.5, which gives 0.4175. A segment that starts
    // inside a box reports 0. With a count of 1 only the head box is tried, so the chest line
    // misses. At x = 9.5 the line is within 9.9, but outside the 6.75 that a scale of 0.75 leaves.
    const Case cases[] = {
        {"through the head", Line({0, 170, -100}, {0, 170, 100}), 13, 1, 0, 0.5f - 9.9f / 200},
        {"one end inside the head, the other far away", Line({0, 170, 0}, {0, 170, 5000}), 13, 1, 0, 0.0f},
        {"both ends beyond the same face", Line({-100, 190, -100}, {100, 195, 100}), 13, 1, -1, 0},
        {"through the chest", Line({0, 140, -100}, {0, 140, 100}), 13, 1, 1, 0.5f - 16.5f / 200},
        {"the lower torso", Line({0, 115, -100}, {0, 115, 100}), 13, 1, 2, 0.5f - 16.5f / 200},
        {"the chest, testing the head only", Line({0, 140, -100}, {0, 140, 100}), 1, 1, -1, 0},
        {"past the head at 9.5: wide enough at 1.1", Line({9.5f, 170, -100}, {9.5f, 170, 100}), 13, 1, 0, -1},
        {"past the head at 9.5: not at 0.75", Line({9.5f, 170, -100}, {9.5f, 170, 100}), 1, 0, -1, 0},
        {"the right shin", Line({-10, 30, -50}, {-10, 30, 50}), 13, 1, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitBoxHit hit;
        EXPECT_EQ(HitBoxesIntersectSegment(c.count, h, &c.segment, c.mode, &hit), c.zone);
        // The hit record is written on a miss as well, with zone -1.
        EXPECT_EQ(hit.zone, c.zone);
        if (c.zone >= 0 && c.t >= 0) {
            EXPECT_NEAR(hit.t, c.t, 1e-3f);
        }
    }
}

TEST_F(HitBoxTest, TheBoxesAreThoseOfTheSkeletonAskedAbout) {
    RpHAnimHierarchy* here = Skeleton(rwwriter::CharacterSkeleton());
    RpHAnimHierarchy* there = Skeleton(rwwriter::CharacterSkeleton(), {500, 0, 0});
    const RwLine atHere = Line({0, 170, -100}, {0, 170, 100});
    BuildHitBoxes(here, 1);
    // The list has just been built for `here`, whose head lies on this line. The head of `there`
    // is 500 units away, so a hit would mean stale boxes were used.
    EXPECT_EQ(HitBoxesIntersectSegment(13, there, &atHere, 1, nullptr), -1);
    EXPECT_EQ(HitBoxesIntersectSegment(13, here, &atHere, 1, nullptr), 0);
    // A skeleton without the head's bones has no head box.
    auto bones = rwwriter::CharacterSkeleton();
    // Only the id changes and the bone keeps its place, so the box is lost because its bone can't
    // be found by id.
    for (auto& b : bones)
        if (b.id == 425) b.id = 999;
    RpHAnimHierarchy* headless = Skeleton(bones);
    EXPECT_EQ(HitBoxesIntersectSegment(13, headless, &atHere, 1, nullptr), -1);
    // The query above rebuilt the shared list for the headless skeleton, which is why the list
    // shows the missing box now.
    EXPECT_FALSE(GetHitBox(1, 0)->valid);
}

// A set kept apart answers as the list does, and its bound holds every box.
TEST_F(HitBoxTest, ASetKeptApartAnswersAsTheList) {
    RpHAnimHierarchy* h = Skeleton(rwwriter::CharacterSkeleton(), {40, 0, 0});
    HitBoxSet set;
    BuildHitBoxSet(&set, h, 1);
    ASSERT_TRUE(set.any);
    EXPECT_EQ(set.count, kCharacterHitBoxes);
    for (int i = 0; i < set.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(AabbOverlap(&set.bounds, &set.boxes[i].bounds));
        EXPECT_LE(set.bounds.inf.y, set.boxes[i].bounds.inf.y);
        EXPECT_GE(set.bounds.sup.y, set.boxes[i].bounds.sup.y);
    }
    // The skeleton stands at x = 40, so these lines go through the head, chest and right shin,
    // pass far to the left, stop above the head, and start inside the lower torso. Hits and misses
    // must both agree.
    const RwLine lines[] = {Line({40, 170, -100}, {40, 170, 100}), Line({40, 140, -100}, {40, 140, 100}),
                            Line({30, 30, -50}, {30, 30, 50}),     Line({-500, 100, 0}, {-400, 100, 0}),
                            Line({40, 400, 0}, {40, 300, 0}),      Line({40, 115, 0}, {40, 115, 5000})};
    for (const RwLine& line : lines) {
        HitBoxHit fromSet, fromList;
        EXPECT_EQ(HitBoxSetIntersectSegment(set, 13, &line, &fromSet), HitBoxesIntersectSegment(13, h, &line, 1, &fromList));
        EXPECT_EQ(fromSet.box, fromList.box);
        EXPECT_FLOAT_EQ(fromSet.t, fromList.t);
        // The box spanned by the segment's ends, which may be flat: the first line gives x 40 to
        // 40, y 170 to 170 and z -100 to 100.
        const RwBBox around{{std::max(line.start.x, line.end.x), std::max(line.start.y, line.end.y),
                             std::max(line.start.z, line.end.z)},
                            {std::min(line.start.x, line.end.x), std::min(line.start.y, line.end.y),
                             std::min(line.start.z, line.end.z)}};
        EXPECT_EQ(HitBoxSetIntersectVolume(set, 13, &around, nullptr),
                  HitBoxesIntersectVolume(13, h, &around, 1, nullptr));
    }
    // Without a skeleton a set has no boxes and meets nothing.
    BuildHitBoxSet(&set, nullptr, 1);
    EXPECT_FALSE(set.any);
    // The first line meets the head when there is a skeleton, so -1 here comes from the emptied
    // set.
    EXPECT_EQ(HitBoxSetIntersectSegment(set, 13, &lines[0], nullptr), -1);
}

TEST_F(HitBoxTest, DogsHaveTheirOwnBoxes) {
    RpHAnimHierarchy* dog = Skeleton(rwwriter::DogSkeleton());
    BuildHitBoxes(dog, 2);
    for (int i = 0; i < kDogHitBoxes; ++i) EXPECT_TRUE(GetHitBox(2, i)->valid) << i;
    // Across the head (408 to 411).
    const RwLine head = Line({-50, 55, 37}, {50, 55, 37});
    EXPECT_EQ(HitBoxesIntersectSegment(kDogHitBoxes, dog, &head, 2, nullptr), 0);
    const RwLine back = Line({-50, 45, -10}, {50, 45, -10});
    EXPECT_EQ(HitBoxesIntersectSegment(kDogHitBoxes, dog, &back, 2, nullptr), 1);
}

TEST_F(HitBoxTest, BoxQueriesTestTheBoxesFaces) {
    RpHAnimHierarchy* h = Skeleton(rwwriter::CharacterSkeleton());
    // A limb on the diagonal: the query's box overlaps its bounds but lies
    // beyond its side.
    std::vector<rwwriter::BoneDesc> diagonal = {{110, {0, 0, 0}}, {111, {100, 100, 0}, 0}};
    RpHAnimHierarchy* d = Skeleton(diagonal);
    struct Case {
        const char* what;
        RpHAnimHierarchy* h;
        RwBBox box;
        int zone;
    };
    // For the diagonal limb, the query's nearest corner is (70, 20), about (70 - 20) / 1.414 =
    // 35.4 from the line x = y, though well within the limb's 0 to 100 bounds. The box around (50,
    // 50) sits on the axis itself. Beside the head, x starts at 20, past its reach of 9.9.
    const Case cases[] = {
        {"around the head", h, {{5, 175, 5}, {-5, 165, -5}}, 0},
        {"over the chest", h, {{3, 145, 20}, {-3, 135, 5}}, 1},
        {"beside the head", h, {{40, 175, 5}, {20, 165, -5}}, -1},
        {"by the diagonal limb's bounds, beyond its side", d, {{90, 20, 5}, {70, 0, -5}}, -1},
        {"on the diagonal limb", d, {{55, 55, 5}, {45, 45, -5}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitBoxHit hit;
        EXPECT_EQ(HitBoxesIntersectVolume(13, c.h, &c.box, 1, &hit), c.zone);
    }
}
