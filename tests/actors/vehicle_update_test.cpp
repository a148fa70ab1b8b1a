// A vehicle's frame: wheel spin and tread scroll from its speed, the engine
// sound states, the look-ahead and travel direction, the warning of
// soldiers in its path, the blocked-path messages, the death of the seated
// player, regeneration and the weapon reload.

#include "vehicle_drive_fixture.h"

#include "actors/soldier_entity.h"
#include "ai/ai_entity_table.h"
#include "framework/run_state.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Puts a vehicle into a known state by writing its body fields directly, runs one step and reads
// back what that step left behind. Helpers place soldiers, give a velocity and tilt the frame, so
// a test reaches its state without driving there. Some tests call a single method such as
// UpdateWheelSpeeds, ScrollTread or UpdateEngineSound, while others go through Update or
// PostUpdate to see the rules work within a whole frame. Expected values are worked out by hand.
// Many tests run several frames on one vehicle, so state carries over and the order of their steps
// matters.
constexpr float kDegree = 0.0174533f;

class VehicleUpdateTest : public VehicleDriveTest {
protected:
    // A soldier of side 1 in the AI table with a frame at the point.
    SoldierEntity* Soldier(const RwV3d& at) {
        // The soldier is built by placement new in memory from GameEntity::Allocate, so it has to
        // end through the entity system and not through delete. A failed allocation gives null,
        // which the caller must check before reading the soldier.
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* s = new (memory) SoldierEntity();
        s->SetKindWord(0x21u);
        s->m_rootFrameRef.Set(TestFrameAt(at));
        s->m_ai.Attach(s);
        // Listed, so that the entity system's end takes it with its frame.
        GameEntity::AddToList(s, eListSoldiers);
        return s;
    }
    // Driving along +z at the speed (units per frame), with the throttle.
    static void Drive(VehicleEntity* v, float speed) {
        // The two velocities are written together so that code reading either one sees the same
        // speed. Throttle and steering stay as they were; a test that needs them sets them itself.
        v->m_body.velocity = RwV3d{0.0f, 0.0f, speed};
        v->m_body.measuredVelocity = v->m_body.velocity;
    }
    // The frame's first row tilted up by the angle.
    static void Tilt(VehicleEntity* v, float degrees) {
        // Right and up turn together about z, which keeps the rows at unit length and at right
        // angles, and the forward row is left alone. The y of the first row becomes the sine of
        // the angle. RwFrameUpdateObjects marks the frame as changed; without it the world matrix
        // could stay at the old pose.
        RwMatrix* m = RwFrameGetMatrix(v->GetRootFrame());
        const float a = degrees * kDegree;
        m->right = RwV3d{std::cos(a), std::sin(a), 0.0f};
        m->up = RwV3d{-std::sin(a), std::cos(a), 0.0f};
        RwFrameUpdateObjects(v->GetRootFrame());
    }
};

TEST_F(VehicleUpdateTest, WheelsSpinWithTheSpeedAndATankTurningOnTheSpotSpinsItsSidesApart) {
    struct Case {
        const char* what;
        int differential;
        float speed;
        float yaw;
        float side0, side1;
    };
    // A side's speed is the forward speed times one degree in radians times 2.8, so a speed of 10
    // gives 10 x 0.0174533 x 2.8 = 0.489.
    const float s = 10.0f * kDegree * 2.8f;
    const Case cases[] = {
        {"wheels forward", 1, 10.0f, 0.0f, s, s},
        {"wheels backward", 1, -10.0f, 0.0f, -s, -s},
        {"wheels ignore the yaw", 1, 10.0f, 2000.0f, s, s},
        // 2000 x (1 / 10000) x 0.8
        {"tracks turning left", 0, 0.0f, 2000.0f, 0.16f, -0.16f},
        {"tracks turning right", 0, 0.0f, -2000.0f, -0.16f, 0.16f},
        {"tracks forward and turning", 0, 10.0f, 2000.0f, s + 0.16f, s - 0.16f},
    };
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // One vehicle serves all the cases, so differential, inverse mass, velocity and yaw are each
    // written again before the call. The yaw share is added on side 0 and taken off side 1, and
    // only where differential is 0.
    for (const Case& c : cases) {
        v->m_body.differential = c.differential;
        v->m_body.inverseMass = 1.0f / 10000.0f;
        Drive(v, c.speed);
        v->m_body.angularVelocity = RwV3d{0.0f, c.yaw, 0.0f};
        v->UpdateWheelSpeeds();
        EXPECT_NEAR(v->m_sideSpeed[0], c.side0, 1e-5f) << c.what;
        EXPECT_NEAR(v->m_sideSpeed[1], c.side1, 1e-5f) << c.what;
    }
}

TEST_F(VehicleUpdateTest, TheDrivingLayerSpinsTheWheelsSteersAndTurnsTheSteeringWheel) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // Root, two wheels (left and right), a steered wheel on the left, the
    // steering wheel.
    const RwInt32 ids[5] = {1, 700, 701, 650, 155};
    // The calls below name bones by their index in this hierarchy, 0 to 4, and not by the ids in
    // the array.
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(5, nullptr, ids, 0, 36);
    ASSERT_NE(h, nullptr);
    AnimPlaySlot slots[4];
    auto* anim = new AnimObject(0, 4, slots);
    anim->AttachHierarchy(h);
    anim->SetOwner(v);
    v->m_rootBone = 0;
    v->m_wheelBoneCount = 2;
    v->m_wheelBones[0] = 1;
    v->m_wheelBones[1] = 2;
    // Side 1 takes its spin from m_sideSpeed[0] and side 2 from m_sideSpeed[1]. The two speeds
    // differ so that a wheel reading the wrong side would show.
    v->m_wheelBoneSide[0] = 1;
    v->m_wheelBoneSide[1] = 2;
    v->m_steerBoneCount = 1;
    v->m_steerBones[0] = 3;
    v->m_steerBoneSide[0] = 1;
    v->m_steeringWheelBone = 4;
    v->m_sideSpeed[0] = 0.1f;
    v->m_sideSpeed[1] = 0.2f;
    v->m_body.steering = 0.5f;
    v->m_steeringWheelAngle = 30.0f;
    AnimInterpolator* ip = AnimInterpolatorCreate(true, 0);
    ASSERT_NE(ip, nullptr);
    // A quaternion holds the sine and cosine of half the turn, so each expected component is taken
    // from half the angle in degrees.
    auto half = [](float degrees) { return degrees * kDegree * 0.5f; };
    // The call with 1 must not advance the wheels: after both calls the angle is one step, 0.1
    // radians or 5.73 degrees on the left, and the later call with 0 brings it to two. If both
    // passes added spin, the wheels would turn twice as fast.
    EXPECT_EQ(VehicleEntity::DrivePoseCallback(anim, ip, 1), 1);
    EXPECT_EQ(VehicleEntity::DrivePoseCallback(anim, ip, 0), 1);
    const AnimPose& pose = *ip->pose;
    const float left = 0.1f * 57.2958f, right = 0.2f * 57.2958f;
    EXPECT_NEAR(v->m_wheelAngle[0], left, 1e-3f);
    EXPECT_NEAR(v->m_wheelAngle[1], right, 1e-3f);
    EXPECT_NEAR(pose.Rotation(1).x, std::sin(half(left)), 1e-4f) << "the left wheel about x";
    EXPECT_NEAR(pose.Rotation(2).x, std::sin(half(right)), 1e-4f) << "the right wheel by its own side";
    // Steered by 0.5 x 45 about y, then spun: both turns, at right angles.
    EXPECT_NEAR(pose.Rotation(3).w, std::cos(half(22.5f)) * std::cos(half(left)), 1e-4f);
    // Half of 22.5 degrees has a sine of 0.195, and the small spin hardly lowers it, so 0.15
    // proves that the steering turn survived being combined with the spin.
    EXPECT_GT(std::fabs(pose.Rotation(3).y), 0.15f);
    EXPECT_NEAR(pose.Rotation(4).y, std::sin(half(30.0f)), 1e-4f) << "the steering wheel about y";
    EXPECT_NEAR(pose.Rotation(0).w, 1.0f, 1e-5f) << "the root keeps its rest";
    // Steering beyond full lock turns the steered wheel by one degree, as the
    // data has it.
    v->m_body.steering = 1.5f;
    // This is the second pass that advances the wheels, hence the spin of 2 x left in the expected
    // value. The wheel bones must not be read against the earlier angles from here on.
    VehicleEntity::DrivePoseCallback(anim, ip, 0);
    EXPECT_NEAR(pose.Rotation(3).w, std::cos(half(1.0f)) * std::cos(half(2.0f * left)), 1e-4f);
    // The animation object goes before the hierarchy attached to it, so it never holds a hierarchy
    // that has already been destroyed.
    AnimInterpolatorFree(ip);
    delete anim;
    RpHAnimHierarchyDestroy(h);
}

TEST_F(VehicleUpdateTest, TreadOffsetsScrollByThreeQuartersOfTheSpeedAndWrap) {
    struct Case {
        float from, speed, to;
    };
    const Case cases[] = {
        {0.9f, 0.4f, 0.2f},             // 0.9 + 0.3 = 1.2
        {0.9f, -0.4f, 0.6f},            // 0.9 + (1 - 0.3)
        {0.0f, 2.0f, 0.5f},             // whole turns drop out
        {0.25f, -4.0f / 3.0f, 0.25f},   // one whole turn back
        {0.5f, 0.0f, 0.5f},
    };
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // The offset moves by 0.75 x speed and is brought back into the half-open range from 0 up to
    // but not including 1. Going backward, -0.4 scrolls by -0.3, which is added as 0.7: 0.9 + 0.7
    // = 1.6, leaving 0.6.
    for (const Case& c : cases) {
        VehicleTread tread;
        tread.uvOffset = c.from;
        v->ScrollTread(&tread, c.speed);
        EXPECT_NEAR(tread.uvOffset, c.to, 1e-5f) << c.from << " by " << c.speed;
        EXPECT_GE(tread.uvOffset, 0.0f);
        EXPECT_LT(tread.uvOffset, 1.0f);
    }
    // A NaN let into the offset would stay there, since each later sum with it is NaN too. The old
    // offset has to survive such a speed.
    VehicleTread tread;
    tread.uvOffset = 0.3f;
    v->ScrollTread(&tread, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(tread.uvOffset, 0.3f) << "a speed that is no number scrolls nothing";
}

TEST_F(VehicleUpdateTest, EngineSoundsFollowTheThrottleSteeringAndSlope) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // Sounds logged while the vehicle was being made would spoil the counts, so the log is emptied
    // here and again before each later step that counts plays.
    ClearSounds();
    v->m_body.throttle = 0.00005f;
    v->UpdateEngineSound();
    EXPECT_TRUE(SoundLog().empty()) << "a throttle inside the dead zone counts as none";
    EXPECT_EQ(v->m_moving, 0);

    v->m_body.throttle = 0.5f;
    // The log was empty before this call, so the counts cover the single frame in which the
    // vehicle goes from standing to moving.
    v->UpdateEngineSound();
    EXPECT_EQ(v->m_moving, 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eStartMoving), 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eGearChange), 2) << "the start and the level loop each change gear";
    EXPECT_EQ(LastIndex(VehicleSoundSet::eDriving), 1) << "level ground plays the middle loop";
    EXPECT_NE(v->m_engineVoice, 0u);

    // Nose up 20 degrees: the first row's y is 0.34.
    Tilt(v, 20.0f);
    // The vehicle is already moving, so this frame changes the slope level alone: one gear change
    // and a new loop, with no second start sound.
    ClearSounds();
    v->UpdateEngineSound();
    EXPECT_EQ(v->m_slopeState, 2);
    EXPECT_EQ(LastIndex(VehicleSoundSet::eDriving), 2);
    EXPECT_EQ(Plays(VehicleSoundSet::eGearChange), 1);
    ClearSounds();
    v->UpdateEngineSound();
    EXPECT_TRUE(SoundLog().empty()) << "staying tilted plays nothing more";

    // Stopping: the stop sound, a gear change and the idle loop.
    v->m_body.throttle = 0.0f;
    ClearSounds();
    v->UpdateEngineSound();
    EXPECT_EQ(v->m_moving, 0);
    EXPECT_EQ(Plays(VehicleSoundSet::eStopMoving), 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eGearChange), 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eEngineIdle), 1);
    // Stopping also drops the remembered slope level to -1, which is neither of the levels seen
    // while driving.
    EXPECT_EQ(v->m_slopeState, -1);

    // Turning at rest, then straightening up again.
    v->m_body.steering = 0.5f;
    ClearSounds();
    // The throttle is still zero, so the steering alone starts the driving loop. The frame also
    // keeps its 20 degree tilt from above.
    v->UpdateEngineSound();
    EXPECT_EQ(v->m_turning, 1);
    EXPECT_EQ(LastIndex(VehicleSoundSet::eDriving), 2);
    v->m_body.steering = 0.0f;
    ClearSounds();
    v->UpdateEngineSound();
    EXPECT_EQ(v->m_turning, 0);
    EXPECT_EQ(Plays(VehicleSoundSet::eEngineIdle), 1);
}

TEST_F(VehicleUpdateTest, TheLookAheadFollowsTheTravelDirectionAndSurvivesNoFrameTime) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // The velocity is written again before each PostUpdate, so no result depends on what the frame
    // before did to the body.
    Drive(v, 10.0f);
    v->PostUpdate(1.0f);
    // radius 200 + 300 + 150 / 1
    EXPECT_NEAR(v->m_lookAhead.z, 650.0f, 1e-3f);
    EXPECT_NEAR(v->m_lookAhead.x, 0.0f, 1e-3f);
    Drive(v, 10.0f);
    v->PostUpdate(0.0f);
    EXPECT_NEAR(v->m_lookAhead.z, 500.0f, 1e-3f) << "without a frame time the term of the frame time drops";
    Drive(v, 10.0f);
    // A negative frame time is only required to give a finite point; no particular distance is
    // promised.
    v->PostUpdate(-2.0f);
    EXPECT_TRUE(std::isfinite(v->m_lookAhead.z));
    Drive(v, 0.0f);
    v->PostUpdate(1.0f);
    EXPECT_NEAR(v->m_lookAhead.z, 0.0f, 1e-3f) << "a vehicle at rest looks at itself";
    EXPECT_EQ(v->m_body.throttle, 0.0f) << "the inputs last one frame";
}

TEST_F(VehicleUpdateTest, TravelDirectionTestsTheSignedForwardSpeed) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    RwV3d direction, heading;
    v->m_body.velocity = RwV3d{0.0f, 0.0f, -10.0f};
    v->GetTravelDirection(&direction, &heading);
    // Kept as the data expects: straight back along -z is no travel.
    EXPECT_FLOAT_EQ(direction.z, 0.0f);
    EXPECT_FLOAT_EQ(heading.z, 1.0f);
    // The height is dropped before the direction is brought to unit length: (3, -4) has length 5,
    // which gives 0.6 and -0.8. Were the 5 in y counted, both would come out smaller.
    v->m_body.velocity = RwV3d{3.0f, 5.0f, -4.0f};
    v->GetTravelDirection(&direction, &heading);
    EXPECT_NEAR(direction.x, 0.6f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.z, -0.8f, 1e-5f);
    // Without velocity the direction is the zero vector and not NaN from dividing by a length of
    // zero, while the heading still comes from the frame.
    v->m_body.velocity = RwV3d{0.0f, 0.0f, 0.0f};
    v->GetTravelDirection(&direction, &heading);
    EXPECT_FLOAT_EQ(direction.x, 0.0f);
    EXPECT_FLOAT_EQ(heading.z, 1.0f);
}

TEST_F(VehicleUpdateTest, ASoldierInsideTheThreatConeIsWarnedEveryFrameOneOutsideNever) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // The angles lie just either side of the edge of the cone, and both soldiers stand at 500,
    // within the look-ahead of 650. Only the angle can therefore tell them apart, while the third
    // soldier, straight ahead at 700, fails by distance alone.
    const float a20 = 20.0f * kDegree, a22 = 22.0f * kDegree;
    SoldierEntity* inside = Soldier(RwV3d{500.0f * std::sin(a20), 0.0f, 500.0f * std::cos(a20)});
    SoldierEntity* outside = Soldier(RwV3d{-500.0f * std::sin(a22), 0.0f, 500.0f * std::cos(a22)});
    SoldierEntity* far = Soldier(RwV3d{0.0f, 0.0f, 700.0f});
    ASSERT_TRUE(inside && outside && far);
    for (int frame = 1; frame <= 2; ++frame) {
        Drive(v, 10.0f);
        v->PostUpdate(1.0f);
        // The count grows by exactly one a frame, which shows both that the warning repeats and
        // that neither of the other two soldiers causes a message.
        EXPECT_EQ(CountPosted("TankAlert"), frame);
    }
    EXPECT_EQ(inside->m_threateningTank, v->GetHandle());
    EXPECT_EQ(outside->m_threateningTank, 0u);
    EXPECT_EQ(far->m_threateningTank, 0u) << "beyond the look-ahead point";
    // Reading the last message of an empty log would be undefined, so the test stops here if
    // nothing was posted. The argument is a float carried as raw bits, hence the memcpy instead of
    // a conversion.
    ASSERT_FALSE(Posted().empty());
    float sent = 0.0f;
    std::memcpy(&sent, Posted().back().args.data(), sizeof sent);
    EXPECT_NEAR(sent, 650.0f * 650.0f, 1.0f) << "the argument is the tested squared distance";
}

TEST_F(VehicleUpdateTest, BlockingPostsOnceEachWayAndReachesFurtherWhileBlocked) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    GiveScriptToken(v);
    TestEntity* other = Mover(RwV3d{0.0f, 0.0f, 450.0f}, 0x80);
    other->m_radius = 100.0f;
    ASSERT_GE(AIEntityTable::AllocSlot(other), 0);
    auto place = [&](float z) {
        RwMatrix* m = RwFrameGetMatrix(other->GetRootFrame());
        // Writing the position alone is not enough: RwFrameUpdateObjects has to follow, or the
        // next frame could still work from the old place.
        m->pos.z = z;
        RwFrameUpdateObjects(other->GetRootFrame());
    };
    // The range is 2 x 200 + 100 = 500.
    struct Step {
        float z;
        int blocked, blockedPosts, unblockedPosts;
    };
    const Step steps[] = {
        {450.0f, 1, 1, 0},
        {460.0f, 1, 1, 0},  // still blocked: no new message
        {700.0f, 1, 1, 0},  // 250 further while blocked
        {800.0f, 0, 1, 1},
        {800.0f, 0, 1, 1},
        {600.0f, 0, 1, 1},  // the normal range again
    };
    // The message counts are totals since the start, so an unchanged number means that nothing new
    // was posted. At 700 the vehicle stays blocked because the range has grown to 500 + 250 = 750;
    // 800 clears it; and 600, which would have kept it blocked, is beyond the plain 500. The gap
    // stops an entity near the edge from setting off messages every frame.
    for (const Step& s : steps) {
        place(s.z);
        Drive(v, 10.0f);
        v->PostUpdate(1.0f);
        EXPECT_EQ(v->m_ai.m_pathBlocked, s.blocked) << s.z;
        EXPECT_EQ(CountPosted("Vehicle_PathBlocked"), s.blockedPosts) << s.z;
        EXPECT_EQ(CountPosted("Vehicle_PathUnBlocked"), s.unblockedPosts) << s.z;
    }
}

TEST_F(VehicleUpdateTest, TheSeatedPlayerDiesWithTheVehicleOnceAndTheLevelRestartsAfterTheFade) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(MakePlayer(), nullptr);
    v->AttachDriver(player);
    ASSERT_EQ(player->GetVehicle(), v);
    v->m_hitPoints = 0;
    v->Update(1.0f);
    EXPECT_EQ(player->m_dead, 2);
    EXPECT_TRUE(FadeRunning());
    EXPECT_EQ(GetFadeState().kind, 1);
    // The fade is moved on before the second Update so that its elapsed time is no longer zero. A
    // fade started anew would then show as a changed value.
    UpdateFade(30.0f);
    const float elapsed = GetFadeState().elapsed;
    v->Update(1.0f);
    EXPECT_FLOAT_EQ(GetFadeState().elapsed, elapsed) << "the fade starts once";
    EXPECT_EQ(RunState & eRunLevelRestart, 0u);
    // With the 30 already run this makes 160 in all, by which time the restart must have been
    // asked for. The check before the loop shows that it does not come with the death itself.
    for (int frame = 0; frame < 130; ++frame) UpdateFade(1.0f);
    EXPECT_NE(RunState & eRunLevelRestart, 0u);
}

TEST_F(VehicleUpdateTest, HitPointsRegenerateUpToTheMaximumButNotFromNothing) {
    struct Case {
        int from;
        float regeneration;
        int to;
    };
    const Case cases[] = {
        {150, 10.7f, 160}, {195, 10.0f, 200}, {0, 10.0f, 0}, {200, 10.0f, 200},
        {150, std::numeric_limits<float>::quiet_NaN(), 150}, {150, 1e30f, 200},
    };
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // The sum is cut to a whole number, 150 + 10.7 = 160, and held at the maximum of 200. The 1e30
    // case needs the limit applied before the conversion, since a float too large for an int has
    // no defined result. A NaN leaves the hit points alone, and zero stays zero so that a
    // destroyed vehicle does not come back.
    for (const Case& c : cases) {
        v->m_hitPoints = c.from;
        v->m_regeneration = c.regeneration;
        v->Update(1.0f);
        EXPECT_EQ(v->m_hitPoints, c.to) << c.from << " + " << c.regeneration;
    }
}

TEST_F(VehicleUpdateTest, AWeaponRefillsItsClipOnceItsReloadTimeHasPassed) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    VehicleWeapon& w = v->m_weapons.weapons[0];
    w.reloadTime = 60.0f;
    w.clipSize = 5;
    w.rounds = 1;
    // The timer adds up frame times across calls: 30 is short of the reload time of 60, so the
    // single round stays, and 30 + 31 = 61 passes it and fills the clip to 5.
    v->Update(30.0f);
    EXPECT_EQ(w.rounds, 1);
    EXPECT_FLOAT_EQ(w.fireTimer, 30.0f);
    v->Update(31.0f);
    EXPECT_EQ(w.rounds, 5);
}

}  // namespace

namespace {

TEST_F(VehicleUpdateTest, AnEntityStandingOnTheVehiclesOwnPlaceNeitherBlocksNorIsThreatened) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    TestEntity* other = Mover(RwV3d{0.0f, 0.0f, 0.0f}, 0x80);
    const RwV3d ahead{0.0f, 0.0f, 1.0f};
    // The range is a plain distance, while the reach is compared with a squared one: 1e6 is 1000 x
    // 1000, so both tests look equally far.
    const float range = 1000.0f, reach = 1e6f;
    EXPECT_EQ(v->IsBlockedBy(other, 0, &ahead, &range), 0) << "no direction to it";
    EXPECT_EQ(v->IsThreatening(other, &ahead, &reach), 0);
    const RwV3d none{0.0f, 0.0f, 0.0f};
    // This entity is in front and well within range, so the missing direction is the only reason
    // left for no threat. The last check confirms that it does block once a direction is given.
    TestEntity* front = Mover(RwV3d{0.0f, 0.0f, 100.0f}, 0x80);
    EXPECT_EQ(v->IsThreatening(front, &none, &reach), 0) << "a vehicle going nowhere threatens nobody";
    EXPECT_EQ(v->IsBlockedBy(front, 0, &ahead, &range), 1);
}

}  // namespace
