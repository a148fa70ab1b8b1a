// The projectile generator trigger's attributes: its side rule, the model
// rule, the conversions into frames, distances and cosines, the explosion
// block's order, the pause range's 16-bit frames and the defaults.

#include "level_object_fixture.h"

#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "god/god_id.h"

#include <cmath>
#include <limits>

namespace {

// Builds generator triggers from numbered attributes and checks the fields they end up with. A
// test starts from Writer, which supplies the class name, an id and a volume, appends attributes
// in the order they are to be read, and passes the writer to Make, which creates the object. SetUp
// runs the base fixture first and then registers the generator classes, which has to happen before
// an object is made. Tests that build several objects raise the id for each.
class ProjectileGeneratorTriggerTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        ASSERT_TRUE(RegisterProjectileGeneratorClasses());
    }
    ProjectileGeneratorTrigger* Make(const LevelObjectWriter& w) { return CreateAs<ProjectileGeneratorTrigger>(w); }
    static LevelObjectWriter Writer(std::uint32_t id = 1) {
        LevelObjectWriter w(ProjectileGeneratorTrigger::kClassName, Id(id));
        w.At(0, 0, 0).Volume(0, 50, 0, 0);
        return w;
    }
};

TEST_F(ProjectileGeneratorTriggerTest, TheSideIsZeroWithoutTheAttributeAndTwoForAZero) {
    struct Case {
        bool given;
        std::uint32_t value;
        std::int32_t side;
    };
    // A written 0 is not the same as no attribute: absent leaves 0, while a written 0 becomes side
    // 2, like a written 2. Code that reads the side can therefore take 0 to mean that the level
    // gave none.
    const Case cases[] = {{false, 0, 0}, {true, 0, 2}, {true, 1, 1}, {true, 2, 2}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        LevelObjectWriter w = Writer(id++);
        if (c.given) w.OwnU32(0, c.value);
        ProjectileGeneratorTrigger* t = Make(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_side, c.side) << c.given << " " << c.value;
        EXPECT_EQ(t->GetTriggerType(), 19);
    }
}

TEST_F(ProjectileGeneratorTriggerTest, TheModelRuleStoresTypeAndMeshAndIgnoresOtherValues) {
    struct Case {
        std::uint32_t value;
        std::int32_t type;
        const char* mesh;
    };
    // Values 1 and 2 both store type 1 and differ in the mesh alone, so the type does not tell
    // which model was chosen.
    const Case cases[] = {{1, 1, ProjectileGeneratorTrigger::kTankShellModel},
                          {2, 1, ProjectileGeneratorTrigger::kAntiTankModel},
                          {3, 3, ProjectileGeneratorTrigger::kArtilleryModel}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        LevelObjectWriter w = Writer(id++);
        w.OwnU32(22, c.value);
        ProjectileGeneratorTrigger* t = Make(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_modelType, c.type) << c.value;
        EXPECT_EQ(t->m_modelAsset, GodNameToId(c.mesh)) << c.value;
    }
    // 4 changes nothing: the earlier model stays; 0 clears it.
    LevelObjectWriter w = Writer(id++);
    // Attributes take effect in the order written, so the 4 is read when type 3 and its mesh are
    // already stored. Swapping the two calls would no longer show that 4 leaves an earlier choice
    // in place.
    w.OwnU32(22, 3).OwnU32(22, 4);
    ProjectileGeneratorTrigger* kept = Make(w);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_modelType, 3);
    EXPECT_EQ(kept->m_modelAsset, GodNameToId(ProjectileGeneratorTrigger::kArtilleryModel));
    LevelObjectWriter cleared = Writer(id++);
    cleared.OwnU32(22, 1).OwnU32(22, 0);
    EXPECT_EQ(Make(cleared)->m_modelType, 0);
    // With no earlier model to keep, an ignored 4 leaves the initial 0.
    EXPECT_EQ(Make(Writer(id++).OwnU32(22, 4))->m_modelType, 0);
}

TEST_F(ProjectileGeneratorTriggerTest, ValuesAreConvertedAsTheGeneratorReadsThem) {
    LevelObjectWriter w = Writer();
    w.OwnFloat(85, 9.8f)
        .OwnFloat(56, 90.0f)
        .OwnFloat(57, 180.0f)
        .OwnFloat(51, 2.0f)
        .OwnFloat(52, 3.0f)
        .OwnFloat(53, 20.0f)
        .OwnFloat(54, 4.0f)
        .OwnFloat(55, 6.0f)
        .OwnFloat(59, 1.5f)
        .OwnFloat(60, 0.5f)
        .OwnFloat(72, 1.0f)
        .OwnU32(73, 2)
        .OwnU32(74, 4)
        .OwnFloat(78, 0.25f)
        .OwnU32(83, 2)
        .OwnFloat(90, 5.0f)
        .OwnFloat(38, 0.5f)
        .OwnU32(41, 1)
        .OwnU32(46, 0x46495245u)
        .OwnU32(91, 0x11223344u)
        .OwnFloat(93, 2.75f)
        .OwnFloat(97, -3.5f);
    // Each attribute carries its own number as its value, so a slot of the block reveals which
    // attribute filled it: 6200 in slot 0 is attribute 62 times 100.
    for (std::uint32_t a = 61; a <= 71; ++a) w.OwnFloat(a, static_cast<float>(a));
    ProjectileGeneratorTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->m_gravity, -9.8f);
    // The attribute is the full opening angle and the field is the cosine of half of it: 90
    // degrees gives cos 45 = 0.7071, and 180 gives cos 90 = 0.
    EXPECT_NEAR(t->m_coneHorizontal, 0.7071f, 1e-4f);
    EXPECT_NEAR(t->m_coneVertical, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(t->m_walkStepMin, 200.0f);
    EXPECT_FLOAT_EQ(t->m_walkStepMax, 300.0f);
    // Turn and spread are halved too but stay angles: 20 becomes 10, 4 becomes 2 and 6 becomes 3.
    EXPECT_FLOAT_EQ(t->m_walkTurn, 10.0f);
    EXPECT_FLOAT_EQ(t->m_spreadYaw, 2.0f);
    EXPECT_FLOAT_EQ(t->m_spreadPitch, 3.0f);
    EXPECT_FLOAT_EQ(t->m_blastRadius, 150.0f);
    // Seconds become frames at 60 a second, so 0.5 is 30; distances are multiplied by 100, so the
    // 1.5 above is 150.
    EXPECT_FLOAT_EQ(t->m_fuseTime, 30.0f);
    EXPECT_FLOAT_EQ(t->m_stageRadius[0], 100.0f);
    EXPECT_EQ(t->m_stageShotsMin[0], 2);
    EXPECT_EQ(t->m_stageShotsMax[0], 4);
    EXPECT_FLOAT_EQ(t->m_stageRadius[2], 25.0f);
    EXPECT_FLOAT_EQ(t->m_turretSettleTime, 120.0f);
    EXPECT_FLOAT_EQ(t->m_whistleDistance, 500.0f);
    EXPECT_FLOAT_EQ(t->m_trails[0].delay, 30.0f);
    EXPECT_EQ(t->m_trails[1].enabled, 1u);
    EXPECT_EQ(t->m_trails[1].attach, 0x46495245u);
    EXPECT_EQ(t->m_tracerStyle.colour, 0x11223344u);
    // These two drop their fraction towards zero: 2.75 gives 2, and -3.5 gives -3 where rounding
    // down would give -4.
    EXPECT_FLOAT_EQ(t->m_tracerStyle.widthScale, 2.0f);
    EXPECT_FLOAT_EQ(t->m_tracerStyle.fadeDistance, -3.0f);
    // The block takes 62, 64, 63, 65, 61, 66 ... 71; five of them x 100.
    const float block[11] = {6200, 6400, 63, 65, 6100, 6600, 67, 68, 69, 7000, 71};
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(t->m_explosionValues[i], block[i]) << i;
}

TEST_F(ProjectileGeneratorTriggerTest, DefaultsHoldWithoutTheirAttributesAndEmptyAssetsLeaveFields) {
    LevelObjectWriter w = Writer();
    // The empty id comes after a real one for the same attribute, to show that it is skipped and
    // does not clear the field.
    w.OwnId(4, {7, 8}).OwnId(4, {0, 0}).OwnId(13, {0, 0});
    ProjectileGeneratorTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_turretAsset, (GodID{7, 8}));
    EXPECT_TRUE(t->m_pathAsset.IsNone());
    EXPECT_EQ(t->m_targetMode, 1);
    EXPECT_EQ(t->m_useTurretFrame, 1);
    EXPECT_EQ(t->m_shotMarking, 100);
    EXPECT_EQ(t->m_highArc, 1);
    EXPECT_FLOAT_EQ(t->m_gravity, 1.0f) << "kept as stored: shots without the attribute go straight up";
    EXPECT_FLOAT_EQ(t->m_turnRate, 0.15f);
    // This default is already in frames: 300 is what a written 5 would give.
    EXPECT_FLOAT_EQ(t->m_turretSettleTime, 300.0f);
    EXPECT_FLOAT_EQ(t->m_lifetime, 15.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->m_effectFollow[i], 1);
    EXPECT_EQ(t->m_tracerStyle.colour, DefaultTracerStyle().colour);
    EXPECT_FLOAT_EQ(t->m_tracerStyle.lengthMin, DefaultTracerStyle().lengthMin);
    EXPECT_EQ(t->m_generator, nullptr);
}

TEST_F(ProjectileGeneratorTriggerTest, ThePauseRangeKeepsFramesWithinSixteenBits) {
    struct Case {
        float minSeconds, maxSeconds;
        int minFrames, maxFrames;
    };
    // The ends are converted separately and not put in order, so a minimum of 120 may stand above
    // a maximum of 30. 5000 seconds would be 300000 frames and stops at 0xFFFF; a negative time
    // and NaN give 0. The limits must be applied before the conversion to an integer, because
    // converting a NaN or an out-of-range float is undefined in C++.
    const Case cases[] = {{0.5f, 2.0f, 30, 120},
                          {2.0f, 0.5f, 120, 30},
                          {5000.0f, -1.0f, 0xFFFF, 0},
                          {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0, 0xFFFF}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        LevelObjectWriter w = Writer(id++);
        w.OwnFloat(8, c.minSeconds).OwnFloat(9, c.maxSeconds);
        ProjectileGeneratorTrigger* t = Make(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->HitPauseMin(), c.minFrames) << c.minSeconds;
        EXPECT_EQ(t->HitPauseMax(), c.maxFrames) << c.maxSeconds;
    }
}

}  // namespace
