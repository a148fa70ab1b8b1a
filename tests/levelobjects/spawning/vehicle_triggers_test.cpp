// The vehicle triggers: a vehicle trigger's settings from level data and
// their conversions, its creation messages and the trigger that makes
// nothing without its record; the enter-exit volume that a group message
// opens and a restart closes again.

#include "levelobjects/level_object_fixture.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "levelobjects/spawning/vehicle_enter_exit_trigger.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "script/messaging/message_registration.h"
#include "script/vm/script_cell.h"
#include "script/messaging/tavimessman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds vehicle triggers, flak guns and enter-exit volumes from attribute data written in memory,
// then checks the fields and behaviour that come out. The helpers return a writer, the tests add
// numbered attributes to it, and CreateAs turns it into a live object; a later change goes in
// through HandleAttributes instead. Creation is watched through stub services that add to this
// shared counter, which SetUp puts back to zero before each test. Messages are read through
// Delivered, which gives only what has come in since its last call.
int g_madeVehicleTriggers = 0;

class VehicleTriggersTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        g_madeVehicleTriggers = 0;
        VehicleTriggerServices services;
        // The stub returns null, so a null result from CreateEntity does not show by itself that
        // no maker was asked; the counter does. The tank maker shares it, so a call to either one
        // is counted.
        services.createVehicle = [](VehicleTrigger*) -> GameEntity* {
            ++g_madeVehicleTriggers;
            return nullptr;
        };
        services.createTank = services.createVehicle;
        SetVehicleTriggerServices(services);
    }
    void TearDown() override {
        // Empty services replace the stubs, so they do not stay installed once the test is over.
        SetVehicleTriggerServices(VehicleTriggerServices{});
        LevelObjectTest::TearDown();
    }
    static LevelObjectWriter Vehicle(std::uint32_t n) { return AtOrigin("VehicleTrigger", n); }
    static LevelObjectWriter EnterExit(std::uint32_t n) { return AtOrigin("VehicleEnterExitTrigger", n); }
};

}  // namespace

TEST_F(VehicleTriggersTest, DefaultsAndConvertedSettings) {
    auto* plain = CreateAs<VehicleTrigger>(Vehicle(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 7);
    EXPECT_EQ(plain->vehicleClass, -1);
    EXPECT_EQ(plain->mass, 10000);
    EXPECT_EQ(plain->power, 7500);
    EXPECT_FLOAT_EQ(plain->topSpeed, 60.0f);
    // 0.5 is the cosine of 60 degrees, half of a 120 degree view: the field holds the cosine of
    // the half angle.
    EXPECT_FLOAT_EQ(plain->hfovCos, 0.5f);
    EXPECT_FLOAT_EQ(plain->visionDistance, 7000.0f);
    EXPECT_FLOAT_EQ(plain->aiRangeFar, 2500.0f);
    EXPECT_FLOAT_EQ(plain->aiRangeNear, 500.0f);
    EXPECT_EQ(plain->hitPoints, 200);
    EXPECT_EQ(plain->armour, 500);
    EXPECT_FLOAT_EQ(plain->turretArc, 360.0f);
    // Addresses are compared here: the model id handed out is the trigger's own member, not a copy
    // of it.
    EXPECT_EQ(plain->GetModelId(), &plain->namedObjectId);

    LevelObjectWriter w = Vehicle(2);
    // Each call takes the attribute number, then the raw level value. View angles are halved
    // before the cosine is taken, so 60 in attribute 19 gives cos(30). Distances are multiplied by
    // 100, so 30 in attribute 20 becomes 3000 and 40 in attribute 23 becomes 4000.
    w.OwnFloat(18, 120.0f)
        .OwnFloat(19, 60.0f)
        .OwnFloat(20, 30.0f)
        .OwnFloat(23, 40.0f)
        .OwnFloat(37, 6.0f)
        .OwnFloat(62, -1.0f)
        .OwnFloat(63, 60.0f)
        .OwnU32(27, 90)
        .OwnU32(30, 45)
        .OwnU32(29, 2)
        .OwnU32(28, 7)
        .OwnFloat(39, 1.5f)
        .OwnFloat(42, 3.0f)
        .OwnVec3(43, 10.0f, 120.0f, -30.0f)
        .OwnU32(50, 1)
        .OwnU32(51, 0)
        .OwnU32(57, 5);
    auto* t = CreateAs<VehicleTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->hfovCos, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(t->hfovDegrees, 120.0f);
    EXPECT_NEAR(t->vfovCos, std::cos(30.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_FLOAT_EQ(t->visionDistance, 3000.0f);
    EXPECT_FLOAT_EQ(t->aiRangeFar, 4000.0f);
    EXPECT_FLOAT_EQ(t->spreadYaw, 3.0f);
    EXPECT_FLOAT_EQ(t->mountedPitchLimit, -1.0f) << "-1 keeps the weapon's own limit";
    // The limits are halved as well, 60 to 30, but -1 has to pass through untouched: halved to
    // -0.5 it would no longer be the special value.
    EXPECT_FLOAT_EQ(t->mountedYawLimit, 30.0f);
    // Weapon values lie side by side per weapon: 27, 28 and 29 are damage, spare word and rate of
    // weapon 0, and 30 is the damage of weapon 1.
    EXPECT_EQ(t->weaponDamage[0], 90);
    EXPECT_EQ(t->weaponDamage[1], 45);
    EXPECT_EQ(t->weaponRate[0], 2);
    EXPECT_EQ(t->weaponSpare[0], 7);
    EXPECT_FLOAT_EQ(t->damageScale[0], 1.5f);
    EXPECT_FLOAT_EQ(t->damageScale[3], 3.0f);
    EXPECT_FLOAT_EQ(t->seatOffset.y, 120.0f);
    EXPECT_TRUE(t->HasFlag(VehicleTrigger::kFlagMayEvict));
    EXPECT_TRUE(t->HasFlag(VehicleTrigger::kFlagEvictable));
    EXPECT_EQ(t->PlayerMayUseWeapon(), 1);
    EXPECT_EQ(t->Side1MayUseWeapon(), 0);
    EXPECT_EQ(t->OthersMayUseWeapon(), 1);
}

TEST_F(VehicleTriggersTest, SpareWordsAndTheFlakGunsOwnSection) {
    // Attribute 28 sets the first spare word and clears the other three.
    auto* t = CreateAs<VehicleTrigger>(Vehicle(3).OwnU32(28, 4));
    ASSERT_NE(t, nullptr);
    // The nines are planted so that the zeros checked below must come from the second packet and
    // not from the state after creation.
    t->weaponSpare[1] = t->weaponSpare[2] = t->weaponSpare[3] = 9;
    // The bytes stay in a named local because the packet is built from a bare pointer and a size,
    // so the buffer must outlive the call.
    const CmdBytes again = Vehicle(3).OwnU32(28, 5).Bytes();
    t->HandleAttributes(AttributePacket{again.data(), static_cast<std::uint32_t>(again.size())});
    EXPECT_EQ(t->weaponSpare[0], 5);
    EXPECT_EQ(t->weaponSpare[1], 0);
    EXPECT_EQ(t->weaponSpare[3], 0);

    // Without its values a flak gun needs a gunner only and turns all round.
    LevelObjectWriter plainFlak("FlakTrigger", Id(4));
    plainFlak.At(0, 0, 0).Volume(0, 100, 0, 0);
    auto* f = CreateAs<FlakTrigger>(plainFlak);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTriggerType(), 7);
    // The arc is kept as a half angle to each side: 180 covers the full circle, and the 90 written
    // for the second gun below becomes 45.
    EXPECT_FLOAT_EQ(f->gunArc, 180.0f);
    EXPECT_EQ(f->gunnerRequired, 1);
    EXPECT_EQ(f->loaderRequired, 0);
    LevelObjectWriter flak("FlakTrigger", Id(5));
    flak.At(0, 0, 0).Volume(0, 100, 0, 0).OwnFloat(0, 90.0f).OwnU32(2, 1);
    auto* g = CreateAs<FlakTrigger>(flak);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->gunArc, 45.0f);
    EXPECT_EQ(g->loaderRequired, 1);
}

TEST_F(VehicleTriggersTest, NothingIsMadeWithoutTheVehicleRecord) {
    // The last value is the unsigned form of -1, the default class. The remainder keeps the
    // instance ids apart: 10, 11 and 17.
    for (std::uint32_t vehicleClass : {0u, 1u, 0xFFFFFFFFu}) {
        auto* t = CreateAs<VehicleTrigger>(Vehicle(10 + vehicleClass % 8).OwnId(2, {0x99, 0x1}).OwnU32(6, vehicleClass));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->CreateEntity(), nullptr);
    }
    EXPECT_EQ(g_madeVehicleTriggers, 0) << "no record, no maker asked";
}

TEST_F(VehicleTriggersTest, AtMostFiveCreationMessagesGoToTheVehicle) {
    std::vector<CmdMessageEntry> seven;
    // The parameters run from 10 to 16, so the expected log shows that the first five go out in
    // list order and that 15 and 16 are dropped.
    for (int i = 0; i < 7; ++i) seven.push_back({kMsgOther, 10 + i});
    auto* t = CreateAs<VehicleTrigger>(Vehicle(20).Own(16, MessageListPayload(seven)));
    ASSERT_NE(t, nullptr);
    LoggingAIObject vehicleAI("vehicle");
    t->SendCreationMessages(&vehicleAI);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Other(10)->vehicle", "Other(11)->vehicle", "Other(12)->vehicle",
                                                      "Other(13)->vehicle", "Other(14)->vehicle"}));
    // A second list replaces the first.
    const CmdBytes second = Vehicle(20).Own(16, MessageListPayload({{kMsgEnded, 3}})).Bytes();
    t->HandleAttributes(AttributePacket{second.data(), static_cast<std::uint32_t>(second.size())});
    t->SendCreationMessages(&vehicleAI);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Ended(3)->vehicle"}));
    t->SendCreationMessages(nullptr);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(VehicleTriggersTest, AnEnterMessageOpensTheWayInUntilTheNextRestart) {
    auto* open = CreateAs<VehicleEnterExitTrigger>(EnterExit(30));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetTriggerType(), 26);
    // With no message list there is nothing to wait for, so both ways are open from the start and
    // the message index stays at -1.
    EXPECT_EQ(open->enterReady, 1);
    EXPECT_EQ(open->exitReady, 1);
    EXPECT_EQ(open->enterMessage, -1);

    auto* t = CreateAs<VehicleEnterExitTrigger>(EnterExit(31).Own(0, MessageListPayload({{kMsgUse, 0}})));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->enterMessage, 6);
    EXPECT_EQ(t->enterReady, 0);
    EXPECT_EQ(t->exitReady, 1);
    EXPECT_FALSE(t->HasFlag(Trigger::eFlagPlaced)) << "the volume test is off until the message";
    // It waits on the group message: index 6, the shared-group filter.
    ASSERT_NE(t->enterRegistration, 0);
    // The field holds the registration's number plus one, which leaves 0 free to mean that nothing
    // is registered. Take one off before any lookup.
    const MessageRegistration* r = tavimessman::GetRegistration(t->enterRegistration - 1);
    ASSERT_NE(r, nullptr);
    // The number is saved now because the callback sets the field to 0, and the test still needs
    // it to unregister.
    const int registration = t->enterRegistration - 1;
    EXPECT_EQ(r->messageIndex, 6);
    EXPECT_EQ(r->filterMode, 34);
    EXPECT_EQ(r->context, t);
    // Its delivery opens the way in and ends the registration.
    EXPECT_EQ(r->callback(r->context, nullptr), 0);
    EXPECT_EQ(t->enterReady, 1);
    EXPECT_TRUE(t->HasFlag(Trigger::eFlagPlaced));
    EXPECT_EQ(t->enterRegistration, 0);
    tavimessman::Unregister(registration);  // what the delivery does with a 0

    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(t->enterReady, 0) << "closed again after a restart";
    EXPECT_FALSE(t->HasFlag(Trigger::eFlagPlaced));
    // The restart makes a new registration, so its number and pointer are fetched afresh instead
    // of reusing the ones from before.
    ASSERT_NE(t->enterRegistration, 0);
    const MessageRegistration* again = tavimessman::GetRegistration(t->enterRegistration - 1);
    ASSERT_NE(again, nullptr);
    const int second = t->enterRegistration - 1;
    again->callback(again->context, nullptr);
    tavimessman::Unregister(second);
    EXPECT_EQ(t->enterReady, 1);
    EXPECT_EQ(t->exitReady, 1) << "the way out never waited";
}

TEST_F(VehicleTriggersTest, OnlyAPlayerMayUseTheVolume) {
    auto* t = CreateAs<VehicleEnterExitTrigger>(EnterExit(40).OwnU32(4, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->autoUse, 1);
    EXPECT_EQ(t->CanUse(nullptr), 0);
    EXPECT_EQ(t->CanUse(KindEntity::Create(0x22)), 0) << "a soldier";
    // Entering with nothing loaded hands out nothing.
    t->OnEnter(KindEntity::Create(0x11));
    EXPECT_TRUE(Delivered().empty());
}
