/*
 * Exercises a pointer queue, a job that tests triangles against a sphere in batches, and the
 * geometry programs, with small inputs whose answers can be worked out by hand. In the job tests
 * Begin sets the sphere and batch size, QueueFloor adds triangles, and Flush brings in what is
 * outstanding before results are read. The resident program and upload count come from free
 * functions, so upload checks compare with a count taken during the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/collision/collision_fifo.h"
#include "world/collision/collision_job.h"
#include "world/collision/collision_programs.h"
#include "world/collision/collision_stats.h"

namespace {

// The elements serve only as distinct addresses to queue; their values are never read.
std::vector<int> Words(int n) { return std::vector<int>(static_cast<std::size_t>(n)); }

}  // namespace

TEST(CollisionFifoTest, HandsBackWhatWasPushedInOrderAndNoneWhenEmpty) {
    CollisionFifo fifo;
    EXPECT_EQ(fifo.Pop(), nullptr);
    EXPECT_EQ(fifo.Count(), 0);
    std::vector<int> w = Words(3);
    for (int& x : w) fifo.Push(&x);
    EXPECT_EQ(fifo.Count(), 3);
    for (int& x : w) EXPECT_EQ(fifo.Pop(), &x);
    EXPECT_EQ(fifo.Pop(), nullptr);
    EXPECT_EQ(fifo.Count(), 0);
    fifo.Push(&w[0]);
    fifo.Reset();
    EXPECT_EQ(fifo.Count(), 0);
    EXPECT_EQ(fifo.Pop(), nullptr);
}

TEST(CollisionFifoTest, KeepsEveryCandidateBeyondItsFirst256) {
    // A straight run, and one that has wrapped round before it fills.
    for (int before : {0, 150}) {
        SCOPED_TRACE(before);
        CollisionFifo fifo;
        std::vector<int> w = Words(600);
        // Pushing and popping 150 leaves the queue empty but further along its storage; one
        // repeated pointer will do, as these are not checked.
        for (int i = 0; i < before; ++i) fifo.Push(&w[0]);
        for (int i = 0; i < before; ++i) fifo.Pop();
        for (int& x : w) fifo.Push(&x);
        EXPECT_EQ(fifo.Count(), 600);
        EXPECT_GE(fifo.Capacity(), 601);
        EXPECT_GT(fifo.Growths(), 0);
        for (int& x : w) ASSERT_EQ(fifo.Pop(), &x);
        EXPECT_EQ(fifo.Count(), 0);
    }
}

TEST(CollisionFifoTest, PairsPushedBackAfterReadingStayInOrder) {
    CollisionFifo fifo;
    std::vector<int> w = Words(400);
    // Each round below takes two and returns two, so after 200 rounds every pointer has gone round
    // once and the first order is back.
    for (int& x : w) fifo.Push(&x);
    // As the two passes over the candidates do: read a pair, push it back.
    for (int p = 0; p < 200; ++p) {
        void* a = fifo.Pop();
        void* b = fifo.Pop();
        fifo.Push(a);
        fifo.Push(b);
    }
    for (int& x : w) ASSERT_EQ(fifo.Pop(), &x);
}

class CollisionJobTest : public ::testing::Test {
protected:
    CollisionJob job;
    float sphere[4] = {0.0f, 0.0f, 0.0f, 100.0f};
    // A triangle under the sphere's centre, at the height.
    void QueueFloor(float y) {
        // The edge from v0 to v2 passes through x = z = 0, so the point closest to the sphere's
        // centre is exactly (0, y, 0).
        const RwV3d v0{-10, y, -10}, v1{-10, y, 10}, v2{10, y, 10}, n{0, 1, 0};
        job.Queue(&v0, &v1, &v2, &n);
    }
};

TEST_F(CollisionJobTest, BeginMakesItsProgramResidentOnlyWhenAnotherOneIs) {
    job.Begin(sphere, 16);
    EXPECT_EQ(ResidentCollisionProgram(), eCollisionProgramClosestPoints);
    const int uploads = CollisionProgramUploads();
    job.Begin(sphere, 16);
    EXPECT_EQ(CollisionProgramUploads(), uploads);  // resident already
    job.Begin(sphere, 16, CollisionJob::SegmentCallback);
    EXPECT_EQ(ResidentCollisionProgram(), eCollisionProgramSegment);
    job.Begin(sphere, 16);
    EXPECT_EQ(ResidentCollisionProgram(), eCollisionProgramClosestPoints);
    EXPECT_EQ(CollisionProgramUploads(), uploads + 2);
    // The entity update's box hook takes the unit for its own program.
    CollisionBoundsHook(nullptr, nullptr);
    EXPECT_EQ(ResidentCollisionProgram(), eCollisionProgramNone);
    job.Begin(sphere, 16);
    // Two uploads for the switch to the segment program and back, and one here; the hook itself
    // adds none.
    EXPECT_EQ(CollisionProgramUploads(), uploads + 3);
}

TEST_F(CollisionJobTest, AFullBufferIsSubmittedAndCollectedByTheNextOrByFlush) {
    job.Begin(sphere, 16);
    job.Flush();  // nothing queued, nothing in flight
    EXPECT_EQ(job.Transfers(), 0);
    EXPECT_EQ(job.ResultCount(), 0);
    for (int i = 0; i < 15; ++i) QueueFloor(-static_cast<float>(i));
    EXPECT_EQ(job.Transfers(), 0);
    QueueFloor(-15.0f);  // the 16th submits
    EXPECT_EQ(job.Transfers(), 1);
    EXPECT_TRUE(job.InFlight());
    EXPECT_EQ(job.CurrentBuffer(), 1);
    EXPECT_EQ(job.ResultCount(), 0);  // still with the program
    job.Flush();  // only collects
    EXPECT_EQ(job.Transfers(), 1);
    EXPECT_FALSE(job.InFlight());
    ASSERT_EQ(job.ResultCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(job.Result(i).closest[1], -static_cast<float>(i));
        EXPECT_EQ(job.Result(i).closest[0], 0.0f);
        EXPECT_EQ(job.Result(i).normal[1], 1.0f);
    }
}

TEST_F(CollisionJobTest, EveryResultIsKeptPastTheOld127AndFarTrianglesGiveNone) {
    job.Begin(sphere, 16);
    // Heights run from 0 to -89, inside the radius of 100. With the far one, 301 triangles make 18
    // full buffers of 16 and 13 left over, which Flush has to submit as well as collect.
    for (int i = 0; i < 300; ++i) QueueFloor(-static_cast<float>(i % 90));
    QueueFloor(-150.0f);  // out of the sphere's reach
    job.Flush();
    EXPECT_EQ(job.Queued(), 301);
    ASSERT_EQ(job.ResultCount(), 300);
    EXPECT_EQ(job.Result(299).closest[1], -static_cast<float>(299 % 90));
    EXPECT_EQ(job.Result(127).closest[1], -static_cast<float>(127 % 90));
}

TEST(CollisionProgramsTest, TheSegmentProgramMeetsTrianglesFromEitherSide) {
    const RwV3d v0{-10, 0, -10}, v1{-10, 0, 10}, v2{10, 0, 10};
    struct Case {
        const char* what;
        float start[4];
        float direction[4];
        bool hit;
        float t;
    };
    // The triangle covers the half of its square where z is at least x, so z = 5 is over it and z
    // = -5 is not. The direction is the whole displacement and t the fraction of it: from 10 down
    // by 20 meets y = 0 at 0.5, while down by 5 stops short.
    const Case cases[] = {
        {"down through it", {0, 10, 5, 1}, {0, -20, 0, 1}, true, 0.5f},
        {"up through it", {0, -10, 5, 1}, {0, 20, 0, 1}, true, 0.5f},
        {"beside it", {0, 10, -5, 1}, {0, -20, 0, 1}, false, 0.0f},
        {"short of it", {0, 10, 5, 1}, {0, -5, 0, 1}, false, 0.0f},
        {"along its plane", {-20, 0, 5, 1}, {40, 0, 0, 1}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float t = -1.0f;
        EXPECT_EQ(SegmentTriangleProgram(c.start, c.direction, &v0, &v1, &v2, &t), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

TEST(CollisionProgramsTest, TheZonePlaneProgramCountsThePlanesAPointIsInside) {
    // Each plane is a normal and a distance, and a point is inside when its dot product with the
    // normal is at most the distance. At y = 5 only the third plane fails, 5 against 0; x = 10
    // lies on the first, 10 against 10, and still counts.
    const float planes[] = {1, 0, 0, 10, -1, 0, 0, 10, 0, 1, 0, 0};
    const float inside[4] = {0, -5, 0, 1};
    const float onePlaneOut[4] = {0, 5, 0, 1};
    const float onFace[4] = {10, -1, 0, 1};
    EXPECT_EQ(ZonePlanesProgram(inside, planes, 3), 3);
    EXPECT_EQ(ZonePlanesProgram(onePlaneOut, planes, 3), 2);
    EXPECT_EQ(ZonePlanesProgram(onFace, planes, 3), 3);
}
