// The hit point, damage, movement, collision and trigger-volume natives.
#include "script/natives_fixture.h"
#include "world/entity/entity_list.h"

namespace {

class EntityNativesTest : public NativesTest {};

// These natives read only bit 0 of their argument, so the rows use 3 for on and 2 for off; a plain
// test for non-zero would take both as on.
TEST_F(EntityNativesTest, FlagRowsSetAndClearTheirBits) {
    NativeEntity* entity = NewEntity(0x100, -1);
    RecordingAIObject* ai = GiveAIObject(entity);
    const struct {
        const char* native;
        std::uint32_t bits;
    } rows[] = {
        {"SetGravity", eEntityGravity},
        {"SetNoFallThroughWorld", 0x100},
        {"SetEnvCollisionNotification", eEntityCollisionNotify},
        {"SetCollisionNotifyFlag", eEntityCollisionNotify},  // the same flag
        {"SetWallCollisionNotification", eEntityWallNotify},
        {"SetGroundCollisionNotification", eEntityGroundNotify},
        {"SetCollision", eEntityCollision | eEntityWorldCollision},
        {"SetEnvironmentCollision", eEntityWorldCollision},
        {"SetEntityCollision", eEntityCollision},
        {"SetNoRender", eEntityNoRender},
        {"SetTriggerCollision", eEntityTriggerCollision},
    };
    for (const auto& r : rows) {
        // Starting from no flags makes the equality check below also prove that no bit outside the
        // row was set. SetCollision, for one, must set both collision bits, while the two rows
        // after it set one each.
        entity->ClearState(0xFFFFFFFFu);
        EXPECT_EQ(Call(r.native, {I(3)}, ai), Cells{}) << r.native;
        EXPECT_EQ(entity->StateFlags(), r.bits) << r.native << " (3 has bit 0 set)";
        // The bits are set directly, so the clearing half does not depend on what the call with 3
        // did.
        entity->SetState(r.bits);
        Call(r.native, {I(2)}, ai);
        EXPECT_EQ(entity->StateFlags() & r.bits, 0u) << r.native << " (2 has bit 0 clear)";
    }
    // 5 has bit 0 set and is stored as 1. The named form below finds the entity through the name
    // {3, 3} and needs no calling AI object.
    EXPECT_EQ(Call("SetJiggleReactionOnEntity", {I(5)}, ai), Cells{});
    EXPECT_EQ(entity->m_jiggleReaction, 1);
    NameEntity({3, 3}, entity);
    EXPECT_EQ(Call("SetJiggleReactionOnNamedEntity", {I(0), 3, 3}), Cells{});
    EXPECT_EQ(entity->m_jiggleReaction, 0);
}

// The natives that take a handle act on the entity of the AI object it names, while the damage
// level and destruction id natives use the calling AI object.
TEST_F(EntityNativesTest, HitPointsDamageAndCollideWithMasksOfAnAIObjectsEntity) {
    NativeEntity* target = NewEntity();
    RecordingAIObject* targetAI = GiveAIObject(target);
    target->hitPoints = 50;
    target->destructionId = 9;
    EXPECT_EQ(Call("GetHitPoints", {targetAI->m_handle}), (Cells{I(50)}));
    // Setting replaces the 50 with 30, and the increment accepts a negative step: 30 - 5 = 25.
    Call("SetHitPoints", {targetAI->m_handle, I(30)});
    Call("IncrementHitPoints", {targetAI->m_handle, I(-5)});
    EXPECT_EQ(target->hitPoints, 25);
    EXPECT_EQ(Call("GetHitPoints", {0}), (Cells{I(0)}));
    // Adding 0x10000 keeps the low 16 bits of a live handle and changes only the part above them,
    // so the lookup has to compare the whole handle.
    EXPECT_EQ(Call("GetHitPoints", {targetAI->m_handle + 0x10000}), (Cells{I(0)})) << "a stale handle";

    EXPECT_EQ(Call("SetDamageLevel", {I(4)}, targetAI), Cells{});
    EXPECT_EQ(Call("GetDamageLevel", {}, targetAI), (Cells{I(4)}));
    EXPECT_EQ(Call("GetDestructionID", {}, targetAI), (Cells{I(9)}));

    // Set adds bits and clear removes them: 0x0F with 0x30 is 0x3F, and without 0x03 it is 0x3C.
    target->m_queryMask = 0x0F;
    Call("SetCollideWithFlags", {targetAI->m_handle, I(0x30)});
    Call("ClearCollideWithFlags", {targetAI->m_handle, I(0x03)});
    EXPECT_EQ(target->m_queryMask, 0x3Cu);
    // -1 has all bits set, so the mask would change if handle 0 reached this entity.
    Call("SetCollideWithFlags", {0, I(-1)});
    EXPECT_EQ(target->m_queryMask, 0x3Cu) << "handle 0 names nothing";
}

TEST_F(EntityNativesTest, GravityAndVelocity) {
    NativeEntity* entity = NewEntity();
    RecordingAIObject* ai = GiveAIObject(entity);
    entity->m_move.m_velocity = {1.0f, 2.0f, 3.0f};
    entity->m_move.m_acceleration = {0.0f, -9.0f, 0.0f};
    // Gravity is switched on first so that the next call really clears it; only the y parts are
    // lost, and x keeps its 1.
    Call("SetGravity", {I(1)}, ai);
    Call("SetGravity", {I(0)}, ai);
    EXPECT_EQ(entity->m_move.m_velocity.y, 0.0f) << "clearing gravity zeroes the vertical parts";
    EXPECT_EQ(entity->m_move.m_acceleration.y, 0.0f);
    Call("SetGravity", {I(1)}, ai);
    EXPECT_EQ(entity->m_move.m_acceleration.y, 0.0f) << "and setting it does not bring them back";
    EXPECT_EQ(entity->m_move.m_velocity.x, 1.0f);

    // The components 3, 0 and 4 give a length of exactly 5, so the float can be compared without a
    // tolerance.
    Call("SetVelocity", {F(3.0f), F(0.0f), F(4.0f)}, ai);
    EXPECT_EQ(Call("GetVelocityMagnitude", {}, ai), (Cells{F(5.0f)}));
    // The flag is cleared by hand so that finding it set afterwards shows that ScaleVelocity sets
    // it, even with a factor of 0.
    entity->ClearState(eEntityMoving);
    Call("ScaleVelocity", {F(0.0f)}, ai);
    EXPECT_EQ(Call("GetVelocityMagnitude", {}, ai), (Cells{F(0.0f)}));
    EXPECT_TRUE(entity->HasState(eEntityMoving)) << "a stopped entity stays flagged as moving";
}

// The box of 10 around the origin holds the entities at (1, 1, 1) and (2, 0, 0). The one at x = 50
// and the one without a position are in the same list but must not be counted.
TEST_F(EntityNativesTest, TriggerVolumesCountTheEntitiesOfAList) {
    FakeTrigger* trigger = NewTrigger(4, {0.0f, 0.0f, 0.0f});
    trigger->box[0] = trigger->box[1] = trigger->box[2] = 10.0f;
    NameTrigger({7, 1}, trigger);
    NativeEntity* inside = NewEntity(0x20, 9, true, {1.0f, 1.0f, 1.0f});
    NewEntity(0x20, 9, true, {2.0f, 0.0f, 0.0f});
    NewEntity(0x20, 9, true, {50.0f, 0.0f, 0.0f});
    NewEntity(0x20, 9, false);  // without position: outside
    RecordingAIObject* insideAI = GiveAIObject(inside);
    // Only the first row finds anything. No entity here is in list 10, 16 or -1, and the name {7,
    // 2} was never given to a trigger.
    const struct {
        std::int32_t list;
        GodID trigger;
        std::int32_t count;
    } counts[] = {{9, {7, 1}, 2}, {10, {7, 1}, 0}, {16, {7, 1}, 0}, {-1, {7, 1}, 0}, {9, {7, 2}, 0}};
    for (const auto& c : counts) {
        EXPECT_EQ(Call("GetNumberOfObjectsInTrigger", {I(c.list), c.trigger.first, c.trigger.second}),
                  (Cells{I(c.count)}))
            << "list " << c.list;
    }
    EXPECT_EQ(Call("IsNamedEntityInTrigger", {insideAI->m_handle, 7, 1}), (Cells{1}));
    EXPECT_EQ(Call("IsNamedEntityInTrigger", {0, 7, 1}), (Cells{0}));
    // The name still leads to the trigger, so the answer turns to 0 because of the alive flag
    // alone.
    trigger->alive = false;
    EXPECT_EQ(Call("IsNamedEntityInTrigger", {insideAI->m_handle, 7, 1}), (Cells{0})) << "the trigger is gone";

    FakeTrigger* own = NewTrigger(5);
    RecordingAIObject* ownAI = GiveAIObject(own);
    Call("SetTriggerProximityChecks", {I(0)}, ownAI);
    EXPECT_TRUE(own->checksOff);
    // 2 switches the checks back on, so this native tests for non-zero, unlike the flag natives
    // that read bit 0.
    Call("SetTriggerProximityChecks", {I(2)}, ownAI);
    EXPECT_FALSE(own->checksOff);
}

// Attackers are told in the list order 9, 10, 0, 1, whatever order they were made in. Each AI
// object is named after its list, so the delivery order reads as list numbers.
TEST_F(EntityNativesTest, SetDeadFlagTellsTheAttackersInListOrder) {
    NativeEntity* victim = NewEntity(0x20, 10);
    RecordingAIObject* victimAI = GiveAIObject(victim, "victim");
    // Attackers in lists 1, 0, 10 and 9 (made in that order), and one in list
    // 4 that does not count.
    const int lists[] = {1, 0, 10, 9, 4};
    for (int list : lists) {
        NativeEntity* attacker = NewEntity(0x20, list);
        attacker->hasController = true;
        attacker->targetHandle = victim->GetHandle();
        GiveAIObject(attacker, std::to_string(list));
    }
    // It shares list 9 with an attacker but has no target set, so its name would show up in the
    // order if targets were not compared.
    NativeEntity* bystander = NewEntity(0x20, 9);
    bystander->hasController = true;
    GiveAIObject(bystander, "bystander");

    // The flag is set directly first, so the call with 0 has something to clear.
    victim->SetState(eEntityDead);
    EXPECT_EQ(Call("SetDeadFlag", {I(0)}, victimAI), Cells{});
    EXPECT_FALSE(victim->HasState(eEntityDead));
    Drain();
    EXPECT_EQ(DeliveryOrder(), (std::vector<std::string>{"9", "10", "0", "1"}))
        << "SetDeadFlag(0) still sends TargetDestroyed";
    DeliveryOrder().clear();
    Call("SetDeadFlag", {I(1)}, victimAI);
    EXPECT_TRUE(victim->HasState(eEntityDead));
}

// Each of the four entities gets both calls, yet only three of the eight reach a service. The
// soldier and the gimp are sent flying but not swapped, the crate is swapped but not sent flying,
// and the plain entity gets neither.
TEST_F(EntityNativesTest, SendFlyingAndTheDestroyedVersionGoToTheirClasses) {
    NativeEntity* soldier = NewEntity(0x20);
    soldier->soldier = true;
    NativeEntity* gimp = NewEntity(0x200000);
    gimp->gimp = true;
    NativeEntity* crate = NewEntity(0x10000);
    crate->meshSwap = true;
    NativeEntity* plain = NewEntity();
    for (NativeEntity* e : {soldier, gimp, crate, plain}) {
        RecordingAIObject* ai = GiveAIObject(e);
        EXPECT_EQ(Call("SendFlying", {F(1.0f), F(0.0f), F(0.0f), F(20.0f)}, ai), Cells{});
        EXPECT_EQ(Call("SwapToDestroyedVersion", {}, ai), Cells{});
    }
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"soldierSendFlying 1 0 0 20", "gimpSendFlying 1 0 0 20",
                                                      "swapToDestroyedMesh"}));
}

}  // namespace
