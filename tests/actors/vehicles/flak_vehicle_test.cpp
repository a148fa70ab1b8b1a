// The anti-aircraft gun's crew: which roles its trigger asks for, when the
// crew lets the gun act, what clearing a role does and whom it tells, the
// script's role codes, and the arc, cone and driving the gun's own set-up
// gives it.

#include "actors/vehicle_drive_fixture.h"

#include "actors/vehicles/flak_vehicle_entity.h"
#include "actors/vehicles/flak_vehicle_natives.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

namespace {

// Checks the rule that a flak gun may act only while the crew its trigger asks for is in place. A
// test sets the fields of the shared trigger, makes a gun from it, seats soldiers and gives them a
// status, then runs a frame, in which PreUpdate works out m_attackAllowed again. Messages to the
// crew are read from the posted log. The fixture owns the guns, soldiers and trigger, and takes
// them down in that dependent order: soldiers, then guns, then the trigger the guns are bound to.
class FlakVehicleTest : public VehicleDriveTest {
protected:
    // The base fixture has to be up first. The log is emptied last, so that messages posted during
    // the set-up do not enter a test's counts.
    void SetUp() override {
        VehicleDriveTest::SetUp();
        ftrigger = new (std::nothrow) FlakTrigger();
        Posted().clear();
    }
    // Each gun's frame is taken out of its reference before the gun is destroyed and is then
    // destroyed by hand, so the gun's own end has no frame left to deal with. The base fixture
    // goes down last, after everything built on top of it.
    void TearDown() override {
        for (GameEntity* e : m_crew) GameEntity::DestroyNow(e);
        m_crew.clear();
        for (FlakVehicleEntity* f : m_guns) {
            f->m_aiObject = 0;
            RwFrame* frame = f->GetRootFrame();
            f->m_rootFrameRef.Set(nullptr);
            GameEntity::DestroyNow(f);
            if (frame) RwFrameDestroy(frame);
        }
        m_guns.clear();
        delete ftrigger;
        ftrigger = nullptr;
        Posted().clear();
        VehicleDriveTest::TearDown();
    }

    // A gun without a model on the trigger as it stands, set up as the flak
    // trigger's gun is.
    FlakVehicleEntity* MakeGun() {
        // The flak gun is constructed in a block asked for with VehicleEntity's size, so the
        // derived class has to fit in it. Trigger fields that SetUpGun reads, such as the arc,
        // must be set before this helper is called.
        void* memory = GameEntity::Allocate(VehicleEntity::kConsoleSize, 0, VehicleTrigger::kType);
        if (!memory) return nullptr;
        auto* f = new (memory) FlakVehicleEntity();
        f->BindToTrigger(ftrigger);
        f->m_rootFrameRef.Set(TestFrameAt(RwV3d{0.0f, 0.0f, 0.0f}));
        RwMatrixSetIdentity(&f->m_body.matrix);
        // The plain kind is written before SetUpGun because the finished gun must carry the flak
        // class bit on top of 130; writing the bare number afterwards would wipe that bit out.
        f->SetKindWord(130u);
        f->m_ai.Attach(f);
        f->SetUpGun(*ftrigger);
        f->m_engineOn = 1;
        m_guns.push_back(f);
        return f;
    }
    TestEntity* MakeSoldier() {
        TestEntity::Options o;
        o.kind = 0x82;
        o.list = eListSoldiers;
        TestEntity* e = TestEntity::Create(o);
        // The fixture keeps the soldier for TearDown, and a failed creation is not listed, so the
        // list holds no null entries.
        if (e) m_crew.push_back(e);
        return e;
    }
    void Kill(TestEntity* e) {
        // The soldier leaves the list before he is destroyed, otherwise TearDown would destroy him
        // a second time.
        std::erase(m_crew, e);
        GameEntity::DestroyNow(e);
    }
    static int PostsTo(const std::string& name, TestEntity* e) {
        int n = 0;
        // Matching the target as well as the name shows who was told, which a count by name alone
        // cannot.
        for (const PostedMessage& m : Posted())
            if (m.name == name && m.target == e->GetAIObject()) ++n;
        return n;
    }
    // A frame of the gun: the crew rule then the carriage's own step.
    static void Frame(FlakVehicleEntity* f) { f->PreUpdate(1.0f); }

    // Shared by all the guns of a test. Changing a field affects the guns already bound to it
    // wherever they read the trigger again.
    FlakTrigger* ftrigger = nullptr;

private:
    std::vector<FlakVehicleEntity*> m_guns;
    std::vector<GameEntity*> m_crew;
};

}  // namespace

TEST_F(FlakVehicleTest, TheCrewTheTriggerAsksForDecidesReadinessEachFrame) {
    // {gunner, loader, reserve} asked for; who stands at the gun, with
    // which status; ready?
    struct Case {
        const char* what;
        int required[3];
        bool present[3];
        int status[3];
        bool ready;
    };
    const Case cases[] = {
        {"nobody asked for", {0, 0, 0}, {false, false, false}, {-1, -1, -1}, true},
        {"no gunner", {1, 0, 0}, {false, false, false}, {-1, -1, -1}, false},
        {"a gunner whatever his status", {1, 0, 0}, {true, false, false}, {0, -1, -1}, true},
        {"the gunner's status is not asked", {1, 0, 0}, {true, false, false}, {7, -1, -1}, true},
        {"a loader not yet at the gun", {1, 1, 0}, {true, true, false}, {0, 0, -1}, false},
        {"the loader at the gun", {1, 1, 0}, {true, true, false}, {0, 1, -1}, true},
        {"a loader given another status", {1, 1, 0}, {true, true, false}, {0, 2, -1}, false},
        {"the reserve missing", {1, 1, 1}, {true, true, false}, {0, 1, -1}, false},
        {"the whole crew at the gun", {1, 1, 1}, {true, true, true}, {0, 1, 1}, true},
        {"a loader only, at the gun", {0, 1, 0}, {false, true, false}, {-1, 1, -1}, true},
    };
    // Each case changes the trigger and then makes a fresh gun, so no crew or status is left over
    // from the case before. The earlier guns stay listed until TearDown.
    for (const Case& c : cases) {
        ftrigger->gunnerRequired = c.required[0];
        ftrigger->loaderRequired = c.required[1];
        ftrigger->reserveRequired = c.required[2];
        FlakVehicleEntity* gun = MakeGun();
        ASSERT_NE(gun, nullptr);
        for (int role = 0; role < 3; ++role) {
            if (!c.present[role]) continue;
            // Seating a soldier resets the status of his role to assigned, so the status has to be
            // given afterwards. In the opposite order a loader marked as at the gun would fall
            // back to 0 and the gun would not be ready.
            gun->SetCrewMember(role, MakeSoldier());
            EXPECT_EQ(gun->m_crewStatus[role], FlakVehicleEntity::kStatusAssigned) << c.what;
            gun->SetCrewMemberStatus(role, c.status[role]);
        }
        Frame(gun);
        // The gunner counts by being there, whatever his status, while the loader must have
        // exactly 1: with 0 or 2 the gun stays off. Roles that were not asked for are left out, so
        // a trigger asking for nobody gives a gun that is ready without a crew.
        EXPECT_EQ(gun->m_attackAllowed, c.ready ? 1 : 0) << c.what;
    }
}

TEST_F(FlakVehicleTest, TheLoaderAtTheGunReadiesItOnTheNextFrameAndADeadMemberCountsAbsent) {
    // The gunner needs no line here, since a new trigger already asks for one.
    ftrigger->loaderRequired = 1;
    FlakVehicleEntity* gun = MakeGun();
    TestEntity* gunner = MakeSoldier();
    TestEntity* loader = MakeSoldier();
    gun->SetCrewMember(FlakVehicleEntity::eGunner, gunner);
    gun->SetCrewMember(FlakVehicleEntity::eLoader, loader);
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0) << "the loader's status is still 0";
    gun->SetCrewMemberStatus(FlakVehicleEntity::eLoader, FlakVehicleEntity::kStatusAtGun);
    EXPECT_EQ(gun->m_attackAllowed, 0) << "not before the next frame";
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 1);
    // Both inputs are made non-zero while the gun may act, so that the zeros expected later prove
    // they were cleared.
    gun->TurnTurret(1.0f, 1);
    gun->TiltGun(-0.5f);
    Kill(gunner);
    // Nobody cleared the role: the lookup itself gives 0 once the soldier no longer exists, so a
    // destroyed member needs no separate report to the gun.
    EXPECT_EQ(gun->GetCrewMember(FlakVehicleEntity::eGunner), 0u);
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0) << "the gunner is gone";
    // Nor does it go on turning or tilting on what it was last told.
    EXPECT_EQ(gun->m_turretInput, 0.0f);
    EXPECT_EQ(gun->m_gunInput, 0.0f);
    // While the gun may not act a new turn order is refused as well; clearing the old input alone
    // would let the turret start again at once.
    gun->TurnTurret(1.0f, 1);
    EXPECT_EQ(gun->m_turretInput, 0.0f);
    // A script that lets the gun attack does not outlast the crew rule.
    gun->m_attackAllowed = 1;
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0);
}

TEST_F(FlakVehicleTest, WithItsTriggerGoneTheGunNeedsAGunnerOnly) {
    // The trigger asks for the exact opposite of what holds without it, so a requirement
    // remembered from the trigger would show in any of the three roles.
    ftrigger->gunnerRequired = 0;
    ftrigger->loaderRequired = 1;
    ftrigger->reserveRequired = 1;
    FlakVehicleEntity* gun = MakeGun();
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0);
    // Requirements are looked up through this reference each time. With it empty they fall back to
    // a gunner and nobody else, the same as a new trigger's values.
    gun->m_triggerRef.Set(nullptr);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eGunner), 1);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eLoader), 0);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eReserve), 0);
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0) << "no gunner yet";
    gun->SetCrewMember(FlakVehicleEntity::eGunner, MakeSoldier());
    // An odd status is chosen on purpose: the gunner's presence is enough even without a trigger.
    gun->SetCrewMemberStatus(FlakVehicleEntity::eGunner, -5);
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 1);
}

TEST_F(FlakVehicleTest, ClearingARequiredRoleDisablesTheGunAtOnceAndTellsTheRestOfTheCrew) {
    ftrigger->loaderRequired = 1;
    ftrigger->reserveRequired = 0;
    FlakVehicleEntity* gun = MakeGun();
    TestEntity* gunner = MakeSoldier();
    TestEntity* loader = MakeSoldier();
    TestEntity* reserve = MakeSoldier();
    gun->SetCrewMember(FlakVehicleEntity::eGunner, gunner);
    gun->SetCrewMember(FlakVehicleEntity::eLoader, loader);
    gun->SetCrewMember(FlakVehicleEntity::eReserve, reserve);
    // The loader needs status 1 for the gun to become ready. The reserve gets it too, but the
    // trigger does not ask for him, so it has no part in the result.
    gun->SetCrewMemberStatus(FlakVehicleEntity::eLoader, 1);
    gun->SetCrewMemberStatus(FlakVehicleEntity::eReserve, 1);
    Frame(gun);
    ASSERT_EQ(gun->m_attackAllowed, 1);

    // The reserve is not asked for: clearing it only empties the role.
    gun->ClearCrewMember(FlakVehicleEntity::eReserve, 1);
    EXPECT_EQ(gun->m_crew[FlakVehicleEntity::eReserve], 0u);
    EXPECT_EQ(gun->m_crewStatus[FlakVehicleEntity::eReserve], FlakVehicleEntity::kStatusEmpty);
    EXPECT_EQ(gun->m_attackAllowed, 1);
    EXPECT_EQ(CountPosted("FlakGunDisabled"), 0);

    // Roles outside 0..2 change nothing.
    gun->ClearCrewMember(5, 1);
    gun->ClearCrewMember(-1, 1);
    EXPECT_NE(gun->m_crew[FlakVehicleEntity::eLoader], 0u);
    EXPECT_EQ(gun->m_attackAllowed, 1);
    EXPECT_EQ(CountPosted("FlakGunDisabled"), 0);

    // The reserve is seated again and his status falls back to assigned. He is still told below,
    // so the message goes to whoever holds a role, required or not and whatever his status.
    gun->SetCrewMember(FlakVehicleEntity::eReserve, reserve);
    gun->ClearCrewMember(FlakVehicleEntity::eLoader, 1);
    EXPECT_EQ(gun->m_attackAllowed, 0) << "at once";
    EXPECT_EQ(gun->m_crew[FlakVehicleEntity::eLoader], 0u);
    EXPECT_EQ(PostsTo("FlakGunDisabled", gunner), 1);
    EXPECT_EQ(PostsTo("FlakGunDisabled", reserve), 1);
    EXPECT_EQ(PostsTo("FlakGunDisabled", loader), 0) << "the one cleared is not told";
    // Reading the last message needs a log that is not empty, so the test stops here if nothing
    // was posted.
    ASSERT_FALSE(Posted().empty());
    EXPECT_EQ(Posted().back().args, std::vector<std::uint32_t>{1u});

    // Without the flag nobody is told, and the gun stands until the next
    // frame finds its crew short.
    Posted().clear();
    gun->SetCrewMember(FlakVehicleEntity::eLoader, loader);
    gun->SetCrewMemberStatus(FlakVehicleEntity::eLoader, 1);
    Frame(gun);
    ASSERT_EQ(gun->m_attackAllowed, 1);
    // With the flag at 0 only the role is emptied. Readiness is left as it was until PreUpdate
    // next counts the crew, so the gun can still act for the rest of this frame.
    gun->ClearCrewMember(FlakVehicleEntity::eLoader, 0);
    EXPECT_EQ(gun->m_attackAllowed, 1);
    EXPECT_EQ(CountPosted("FlakGunDisabled"), 0);
    Frame(gun);
    EXPECT_EQ(gun->m_attackAllowed, 0);
}

TEST_F(FlakVehicleTest, RolesOutsideTheCrewAreNeverTouched) {
    FlakVehicleEntity* gun = MakeGun();
    TestEntity* soldier = MakeSoldier();
    // The values are one below the first role, one past the last and a script code passed without
    // translation. None may write outside the three-entry crew arrays, and reading such a role
    // gives 0.
    for (int role : {-1, 3, 50}) {
        gun->SetCrewMember(role, soldier);
        gun->SetCrewMemberStatus(role, 1);
        EXPECT_EQ(gun->GetCrewMember(role), 0u) << role;
    }
    for (int role = 0; role < FlakVehicleEntity::kRoles; ++role) {
        EXPECT_EQ(gun->m_crew[role], 0u);
        EXPECT_EQ(gun->m_crewStatus[role], FlakVehicleEntity::kStatusEmpty);
    }
    // Scripts name roles 0..2 by the codes 50..52.
    const int codes[][2] = {{50, 0}, {51, 1}, {52, 2}, {49, -1}, {53, -1}, {0, -1}, {2, -1}};
    // Unknown codes become -1, which the crew methods above ignore. Plain role numbers such as 0
    // and 2 are not codes either, so a script cannot pass them directly.
    for (const auto& c : codes) EXPECT_EQ(FlakNatives::RoleOfCode(c[0]), c[1]) << c[0];
}

TEST_F(FlakVehicleTest, TheArcGivesTheTurretLimitsAndTheTargetConeAndTheGunIsNotDriven) {
    // The trigger stores half the arc, and the cone value is the cosine of that half: 45 gives
    // 0.70711, 10 gives 0.98481, and 180 gives -1, which no direction falls below.
    struct Case {
        float halfArc;  // as the trigger stores it
        float coneCos;
    };
    // Without values the trigger turns all round; 90 degrees: +-45.
    const Case cases[] = {{FlakTrigger().gunArc, -1.0f}, {45.0f, 0.70711f}, {10.0f, 0.98481f}};
    for (const Case& c : cases) {
        // Set before the gun is made, because the turret limits and the cone are expected to
        // follow the value for each new gun.
        ftrigger->gunArc = c.halfArc;
        FlakVehicleEntity* gun = MakeGun();
        EXPECT_EQ(gun->IsStaticGun(), 1);
        EXPECT_EQ(gun->HasTurretLimits(), 1);
        EXPECT_FLOAT_EQ(gun->GetTurretYawMin(), -c.halfArc);
        EXPECT_FLOAT_EQ(gun->GetTurretYawMax(), c.halfArc);
        EXPECT_NEAR(gun->GetTargetConeCos(), c.coneCos, 1e-4f) << c.halfArc;
        // Compared as a whole word, so the flak bit must have been added without disturbing the
        // 130.
        EXPECT_EQ(gun->KindWord(), 130u | FlakVehicleEntity::kFlakClassBit);
        EXPECT_EQ(gun->m_weapons.weapons[0].firePoint, VehicleTag("RIFA"));
        // The gun is fixed in place: both orders are accepted without effect, and throttle and
        // steering read zero afterwards.
        gun->SetThrottle(1.0f);
        gun->SetSteering(0.5f);
        EXPECT_EQ(gun->GetThrottle(), 0.0f);
        EXPECT_EQ(gun->m_body.steering, 0.0f);
    }
    // These are the values of a trigger that was given none: a full turn to each side and a gunner
    // as the only crew. The other tests rely on them wherever they leave a field alone.
    EXPECT_FLOAT_EQ(FlakTrigger().gunArc, 180.0f);
    EXPECT_EQ(FlakTrigger().gunnerRequired, 1);
    EXPECT_EQ(FlakTrigger().loaderRequired, 0);
    EXPECT_EQ(FlakTrigger().reserveRequired, 0);
    // Without a model no target is in reach; without a target any is.
    FlakVehicleEntity* gun = MakeGun();
    EXPECT_EQ(gun->CanTarget(nullptr), 1);
    EXPECT_EQ(gun->CanTarget(MakeSoldier()), 0);
}
