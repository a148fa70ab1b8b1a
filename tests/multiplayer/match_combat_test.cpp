// Deaths, kill texts and drops, and the pickup slots the consoles share.

#include "session_fixture.h"

#include "core/language_mapping.h"
#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "locwriter/loc_writer.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "support/temp_disc.h"
#include "tnet/net_game_session_management.h"

#include <cstdio>
#include <string>

namespace {

using Combat = SessionTest;

cNetPickupManager& Pickups() { return GetNetPickupManager(); }

// The kill texts as a table says them.
class KillTexts {
public:
    // The order matters: the table must be on the disc and the language chosen before the group is
    // loaded. The result is kept in loaded, because a constructor cannot return it and the test
    // has to assert it.
    KillTexts() {
        LocWriter w;
        w.Add("MW_GEN_SUICIDE", "%1 killed himself");
        // %1 is the killer and %2 the victim.
        w.Add("MW_GEN_KILLS_GUN", "%1 shot %2");
        w.Add("MW_GEN_KILLS_GREN", "%1 blew up %2");
        w.Add("MW_GEN_KILLS_YOUGUN", "%1 shot you");
        m_disc.Write("LOC/US/GLOBAL.loc", w.Build());
        LocSetLanguage(MapProfileLanguage(0).textLanguage);
        loaded = LocLoadGroup(eLocGroupGlobal);
    }
    // The body of a destructor runs before its members are destroyed, so the group is unloaded
    // while the temporary disc still exists.
    ~KillTexts() { LocUnloadGroup(eLocGroupGlobal); }
    bool loaded = false;

private:
    TempDisc m_disc;
};

// A network game whose players have names of their own: each player set
// takes the name the local one has at that moment.
class NamedGame final : public cPlaceholderNetGame {
public:
    void name(int player, const char* text) {
        // The name must be in place before setLocalIndex, which records it for that player. Longer
        // names are cut to the buffer.
        std::snprintf(m_localName, sizeof m_localName, "%s", text);
        if (session()) session()->setLocalIndex(player);
    }
};

void Puppet(int player, float x) {
    GetNetGameSession().requestPuppet(player, 2);
    // The cast gives null when there is no avatar or it is of another class, and the position is
    // then left alone.
    auto* p = dynamic_cast<cNetRecordingPuppet*>(GetNetGameSession().getPlayerAvatar(player, false));
    if (p) p->position = RwV3d{x, 0, 0};
}

}  // namespace

TEST_F(Combat, KillTextsAndAGrenadeSuicide) {
    KillTexts texts;
    ASSERT_TRUE(texts.loaded);
    NamedGame named;
    named.startHosting("Anna");
    named.name(2, "Bert");
    // Ending on player 0 makes the host the local player again after Bert has been entered.
    named.name(0, "Anna");
    session().useNetGame(&named, true);
    flow().setState(NET_GAME_STATE_GAME);
    // The arguments begin with the victim, the killer and whether it was a grenade, so the victim
    // comes first here but second in the text.
    session().onRemoteDeath(2, 0, false, 2);
    EXPECT_EQ(RecordingShell().log.back(), "message 0 Anna shot Bert") << "killer first, then victim";
    session().onRemoteDeath(2, 2, true, 2);
    EXPECT_EQ(RecordingShell().log.back(), "message 0 Bert killed himself") << "an own grenade is a suicide";
    session().onRemoteDeath(2, 0, true, 2);
    EXPECT_EQ(RecordingShell().log.back(), "message 0 Anna blew up Bert");
    // named is destroyed at the end of this test, so the session has to let go of it first.
    session().useNetGame(nullptr);
}

TEST_F(Combat, TheHostScoresADeathAndDropsTwoPickups) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    // The drops need an avatar to take their position from; without this puppet the death would
    // score but leave no pickups.
    Puppet(1, 500);
    sNetDeathByBullet death;
    death.killerIndex = 2;
    death.dropType = 16;
    Deliver(death, 1);
    EXPECT_EQ(session().roundScores().getPlayerScore(2), 1);
    ASSERT_EQ(Pickups().count(), 2);
    EXPECT_EQ(Pickups().slot(0).type, 16);
    EXPECT_EQ(Pickups().slot(0).ammo, 9);
    // The two pickups lie 20 units to either side of the body at x 500, hence 520 here and 480 for
    // the second.
    EXPECT_EQ(Pickups().slot(0).position.x, 520.0f);
    EXPECT_EQ(Pickups().slot(1).type, 75);
    EXPECT_EQ(Pickups().slot(1).ammo, 50);
    EXPECT_EQ(Pickups().slot(1).position.x, 480.0f);
    EXPECT_EQ(session().getPlayerAvatar(1, false), nullptr) << "the corpse is a dead avatar now";
    EXPECT_NE(session().getPlayerAvatar(1, true), nullptr);
}

TEST_F(Combat, DropAmountsByKind) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    struct Case {
        int kind, amount;
    } const cases[] = {{16, 9}, {17, 9}, {5, 100}};
    for (const Case& c : cases) {
        // Emptied for each case so that the weapon dropped lands in slot 0 again.
        Pickups().clearAll();
        session().dropPickupsOnDeath(c.kind, 1, RwV3d{}, RwV3d{1, 0, 0});
        EXPECT_EQ(Pickups().slot(0).ammo, c.amount) << c.kind;
    }
}

TEST_F(Combat, ADeathWithoutAnAvatarScoresButDropsNothing) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    sNetDeathByGrenade death;
    // No puppet was requested for player 1, so the death is counted while the drop, which has no
    // position, is left out.
    death.killerIndex = 2;
    death.dropType = 5;
    Deliver(death, 1);
    EXPECT_EQ(session().roundScores().getPlayerDeaths(1), 1);
    EXPECT_EQ(Pickups().count(), 0);
}

TEST_F(Combat, ThirtyTwoTakenSlotsSendNothing) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    for (int i = 0; i < kNetPickupSlots; ++i) ASSERT_TRUE(Pickups().createAtSlot(i, 2, 10, RwV3d{}));
    // Taken after the slots are filled, so an unchanged count shows that the drop announced
    // nothing to the other console.
    const std::uint32_t before = queued();
    session().dropPickupsOnDeath(5, 1, RwV3d{}, RwV3d{1, 0, 0});
    EXPECT_EQ(queued(), before);
    EXPECT_EQ(Pickups().addPickup(2, 1, RwV3d{}, nullptr), -1);
}

TEST_F(Combat, PickupMessagesOnAClient) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    sNetPickupDropped drop;
    drop.slot = 4;
    drop.type = 17;
    drop.ammo = 9;
    drop.x = 3;
    Deliver(drop, 0);
    EXPECT_TRUE(Pickups().slot(4).used);
    // The second drop names slot 4 again with another type, so a message that overwrote the slot
    // would show.
    drop.type = 5;
    Deliver(drop, 0);
    EXPECT_EQ(Pickups().slot(4).type, 17) << "17 on a taken slot changes nothing";
    sNetPickupAmmo swap;
    // The swap is given a slot, a type and an amount but no position, so the slot has to keep the
    // one it had.
    swap.slot = 4;
    swap.type = 8;
    swap.ammo = 40;
    Deliver(swap, 1);
    EXPECT_EQ(Pickups().slot(4).type, 8);
    EXPECT_EQ(Pickups().slot(4).position.x, 3.0f) << "the swapped weapon lies where the taken one lay";
    sNetPickupTaken taken;
    taken.slot = 4;
    Deliver(taken, 1);
    EXPECT_FALSE(Pickups().slot(4).used);
    EXPECT_EQ(Pickups().count(), 0);
}

TEST_F(Combat, LevelPickupsComeBackInTheSameSlots) {
    // The ints are never read or set; their addresses serve as three distinct triggers.
    int triggers[3];
    Pickups().addPickup(2, 10000, RwV3d{1, 0, 0}, &triggers[0]);
    Pickups().addPickup(15, 10000, RwV3d{2, 0, 0}, &triggers[1]);
    Pickups().addPickup(104, 10000, RwV3d{3, 0, 0}, &triggers[2]);
    Pickups().removeSlot(1);
    // Slot 1 is emptied and filled with something else, so restoring must replace what is there
    // and not just fill empty slots. The extra pickup in slot 5 has to go.
    Pickups().createAtSlot(1, 75, 50, RwV3d{9, 9, 9});
    Pickups().createAtSlot(5, 16, 9, RwV3d{});
    Pickups().restoreLevelPickups();
    EXPECT_EQ(Pickups().count(), 3);
    EXPECT_EQ(Pickups().levelPickupCount(), 3);
    EXPECT_EQ(Pickups().slot(1).type, 15);
    EXPECT_EQ(Pickups().slot(2).type, 104);
    EXPECT_FALSE(Pickups().slot(5).used);
}

TEST_F(Combat, ALateJoinerGetsTheSlotLayoutWhole) {
    Pickups().createAtSlot(0, 2, 10000, RwV3d{1, 2, 3});
    Pickups().createAtSlot(7, 16, 9, RwV3d{4, 5, 6});
    std::uint8_t bytes[200] = {};
    cBitStream w(bytes, sizeof bytes);
    Pickups().packAll(w);
    Pickups().clearAll();
    // Something the sender does not have. Applying the layout must remove it, not merely add the
    // slots that were sent.
    Pickups().createAtSlot(3, 5, 1, RwV3d{});
    cNetPickupManager::Slot in[kNetPickupSlots];
    cBitStream r(bytes, sizeof bytes);
    // Unpacking goes into a plain array and leaves the manager alone until applyUnpacked, so a
    // layout refused halfway changes no slot.
    ASSERT_TRUE(cNetPickupManager::unpackAll(r, in));
    Pickups().applyUnpacked(in);
    EXPECT_TRUE(Pickups().slot(7).used);
    EXPECT_EQ(Pickups().slot(7).position.z, 6.0f);
    EXPECT_FALSE(Pickups().slot(3).used);
    EXPECT_EQ(Pickups().count(), 2);
    // A count above 32 or a doubled slot drops the whole layout.
    std::uint8_t bad[8] = {};
    cBitStream b(bad, sizeof bad);
    // The count needs six bits to express 32 taken slots, and six bits also hold 33, so the reader
    // has to check the value itself.
    b.WriteBits(33, 6);
    cBitStream rb(bad, sizeof bad);
    EXPECT_FALSE(cNetPickupManager::unpackAll(rb, in));
}

// A pickup maker that cannot make some types.
class PickyMaker final : public cNetPickupMaker {
public:
    bool makeFromTrigger(void*, int) override { return true; }
    // Refusing one type lets a test follow the path where a slot has been chosen but its pickup
    // cannot be made.
    bool make(int, int type, int, const RwV3d&) override { return type != 13; }
    void destroy(int) override { ++destroyed; }
    int destroyed = 0;
};

TEST_F(Combat, APickupThatCannotBeMadeHoldsNoSlot) {
    PickyMaker maker;
    Pickups().setMaker(&maker);
    EXPECT_FALSE(Pickups().createAtSlot(0, 13, 1, RwV3d{}));
    EXPECT_FALSE(Pickups().slot(0).used);
    EXPECT_TRUE(Pickups().createAtSlot(0, 12, 1, RwV3d{}));
    Pickups().removeSlot(0);
    // One call, for type 12 alone: the pickup of type 13 was never made, so it must not be
    // destroyed either.
    EXPECT_EQ(maker.destroyed, 1);
    // The maker lives on this test's stack, so the shared manager must not keep its address.
    Pickups().setMaker(nullptr);
}
