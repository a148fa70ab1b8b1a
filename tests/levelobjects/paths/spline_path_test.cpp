// Spline paths: the point at a parameter, the parameter closest to a point,
// the measured length, and what a level with too many paths or odd curves
// gets.

#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_record_stream.h"
#include "framework/resource_registry.h"
#include "god/god_database.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "levelobjects/paths/spline_path.h"
#include "rwwriter/object_writers.h"
#include "support/framework_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CmdId16 ResId(std::uint32_t n) { return {9, 0, 0, n}; }

ResourceHeaderSpec SplineHeader(std::uint32_t n, const std::string& type = "rwID_SPLINE") {
    ResourceHeaderSpec h;
    h.name = "spline" + std::to_string(n);
    h.id = ResId(n);
    h.type = type;
    return h;
}

CmdBytes SplineBytes(const std::vector<RwV3d>& points) {
    rwwriter::SplineDesc spline;
    spline.name = "path";
    spline.points = points;
    return rwwriter::SplineResourceBytes(spline);
}

CmdBytes U32Bytes(std::initializer_list<std::uint32_t> words) {
    CmdBytes out;
    for (std::uint32_t w : words) CmdPut32(out, w);
    return out;
}

class SplinePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterLevelObjectClasses());
        FrameworkStart(512, 448, 32);
        LevelDataInit();
        PreallocateInstanceBlock(300 * 64);
    }
    void TearDown() override {
        InstanceRegistryClear();
        FreeInstanceBlocks();
        ReleaseAllResources();
        FrameworkStop();
        LevelDataInit();
    }
    // A path on the spline resource n (0: none given).
    SplinePath* Create(std::uint32_t instance, std::uint32_t resource, std::uint32_t endMode = 0) {
        AttributePacketWriter p;
        p.Section(SplinePath::kClassName).InstanceId({0, 0, 1, instance}).U32(1, endMode);
        if (resource) {
            const CmdId16 id = ResId(resource);
            p.Section("CSystemCommands").Attribute(0, U32Bytes({id[0], id[1], id[2], id[3]}));
        }
        Replay(CommandStreamWriter().CreateInstance(false, p.Bytes()));
        return dynamic_cast<SplinePath*>(InstanceRegistryFind(InstanceId{{0, 0, 1, instance}}));
    }
    void Load(std::uint32_t n, const std::vector<RwV3d>& points) {
        Replay(CommandStreamWriter().LoadResourceStreamed(SplineHeader(n), SplineBytes(points)));
    }
};

TEST_F(SplinePathTest, TwoControlPointsAreOneIntervalWalkedWhole) {
    Load(1, {{0, 0, 0}, {1000, 0, 0}});
    SplinePath* path = Create(1, 1, 6);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->EndModeOf(), 2u) << "the end mode is the value's low two bits";
    EXPECT_NEAR(path->Length(), 1000.0f, 1.0f);
    RwV3d end{};
    ASSERT_TRUE(path->GetPointAt(&end, nullptr, 1.0f));
    EXPECT_NEAR(end.x, 1000.0f, 1e-3f);
    // A point beside the middle of the curve maps to its own parameter,
    // within one step of 100 units.
    RwV3d mid{};
    path->GetPointAt(&mid, nullptr, 0.37f);
    const float t = path->FindClosestParameter(RwV3d{mid.x, mid.y + 50.0f, mid.z}, 100.0f, 1.0f);
    EXPECT_NEAR(t, 0.37f, 0.1f + 1e-3f);
    // Finer steps come closer.
    EXPECT_NEAR(path->FindClosestParameter(mid, 1.0f, 1.0f), 0.37f, 0.002f);
    EXPECT_EQ(path->FindClosestParameter(RwV3d{5000, 0, 0}, 100.0f, 1.0f), 1.0f) << "at most 1";
}

TEST_F(SplinePathTest, PointsAtParametersAreClampedAndTransformed) {
    Load(1, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    SplinePath* path = Create(1, 1);
    ASSERT_NE(path, nullptr);
    RwV3d start{}, p{};
    path->GetPointAt(&start, nullptr, 0.0f);
    for (float t : {-2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ASSERT_TRUE(path->GetPointAt(&p, nullptr, t));
        EXPECT_FLOAT_EQ(p.x, start.x) << "t " << t << " reads as 0";
        EXPECT_FLOAT_EQ(p.z, start.z);
    }
    path->GetPointAt(&p, nullptr, 7.0f);
    EXPECT_NEAR(p.z, 100.0f, 1e-3f) << "t above 1 reads as 1";
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = RwV3d{10, 20, 30};
    path->GetPointAt(&p, &m, 1.0f);
    EXPECT_NEAR(p.x, 110.0f, 1e-3f);
    EXPECT_NEAR(p.y, 20.0f, 1e-3f);
    EXPECT_NEAR(p.z, 130.0f, 1e-3f);
    EXPECT_FALSE(path->GetPointAt(nullptr, nullptr, 0.5f));
}

TEST_F(SplinePathTest, TheClosestControlPointDecidesWhereToRefine) {
    // A point as far from control point 1 as from point 3: the lower wins.
    Load(1, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {100, 0, 0}, {0, 0, 0}});
    SplinePath* path = Create(1, 1);
    ASSERT_NE(path, nullptr);
    const float t = path->FindClosestParameter(RwV3d{100, 0, 0}, 1000.0f, 1.0f);
    EXPECT_NEAR(t, 0.25f, 1e-4f);
    // With yScale 0 the height does not count.
    Load(2, {{0, 0, 0}, {1000, 0, 0}});
    SplinePath* flat = Create(2, 2);
    ASSERT_NE(flat, nullptr);
    EXPECT_NEAR(flat->FindClosestParameter(RwV3d{500, 100000, 0}, 1.0f, 0.0f), 0.5f, 0.002f);
    // Steps that would never advance are not walked (the coarse answer stands).
    for (float step : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(flat->FindClosestParameter(RwV3d{400, 0, 0}, step, 1.0f), 0.0f) << "step " << step;
    // An interval of no length is not refined either.
    Load(3, {{5, 5, 5}, {5, 5, 5}});
    SplinePath* dot = Create(3, 3);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->Length(), 0.0f);
    EXPECT_EQ(dot->FindClosestParameter(RwV3d{0, 0, 0}, 100.0f, 1.0f), 0.0f);
}

TEST_F(SplinePathTest, CurvesThatAreMissingOrOfAnotherKindGiveNoAnswers) {
    SplinePath* none = Create(1, 0);
    ASSERT_NE(none, nullptr);
    RwV3d p{};
    EXPECT_FALSE(none->GetPointAt(&p, nullptr, 0.5f));
    EXPECT_EQ(none->FindClosestParameter(RwV3d{1, 2, 3}, 100.0f, 1.0f), 0.0f);
    // A placeholder resource (no data) leaves the path without a curve; a
    // resource of another type changes nothing.
    Replay(CommandStreamWriter().LoadResourceStreamed(SplineHeader(2), {}));
    EXPECT_EQ(Create(2, 2)->Spline(), nullptr);
    EXPECT_EQ(Create(3, 77)->Spline(), nullptr) << "an id nobody loaded";
    EXPECT_EQ(none->Length(), 0.0f);
}

TEST_F(SplinePathTest, APathPastTheTableIsNotRegistered) {
    for (int i = 0; i < kLevelSplineCount; ++i) ASSERT_NE(Create(100 + i, 0), nullptr);
    EXPECT_EQ(SplinePath::AtIndex(255)->Index(), 255);
    LogCapture log;
    SplinePath* extra = Create(1, 0);
    ASSERT_NE(extra, nullptr) << "the path exists; it only has no place in the table";
    EXPECT_EQ(extra->Index(), -1);
    EXPECT_TRUE(log.Contains("not registered"));
    EXPECT_EQ(SplinePath::AtIndex(256), nullptr);
    EXPECT_EQ(SplinePath::AtIndex(-1), nullptr);
}

}  // namespace
