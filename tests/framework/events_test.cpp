/*
 * Tests the event system: named records shared by CEvent handles, the prioritized links from a
 * record to its handlers, and the deletion events that destroy the handlers linked to them.
 * Recorder handlers append their names to the fixture's log, so the order of calls can be compared
 * directly, and some run a callback that links, unlinks or sends in the middle of a send. Live
 * link and record counts show when memory is really given back. The fixture registers the deletion
 * events before its own event and takes them down in reverse order.
 */
#include "framework/cevent.h"
#include "framework/delete_events.h"
#include "framework/send_event_command.h"
#include "support/framework_fixture.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using Log = std::vector<std::string>;

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDeleteEvents(0, 0);
        records = CEventLiveRecords();
        // Registered without a format, so tests can link to it whether or not they name one.
        event.Register("iMsgTest", nullptr);
    }
    void TearDown() override {
        event.Unregister();
        UnregisterDeleteEvents();
    }

    CEvent event;
    Log log;
    int records = 0;
};

// From 0, each step shifts the hash left by one bit and xors in the next byte. For "ab": 0x61
// shifted is 0xC2, and 0xC2 xor 0x62 is 0xA0. The byte 0xFF is sign-extended to -1 first, which
// sets all 32 bits.
TEST_F(EventsTest, NameHashShiftsAndXorsSignedBytes) {
    EXPECT_EQ(NameHashShiftXor("ab"), 0xA0u);
    EXPECT_EQ(NameHashShiftXor("RwUInt32"), 0x3804u);
    EXPECT_EQ(NameHashShiftXor(nullptr), 0u);
    EXPECT_EQ(NameHashShiftXor("\xff"), 0xFFFFFFFFu) << "bytes are signed";
}

TEST_F(EventsTest, HandlersRunByDescendingPriorityNewestFirst) {
    {
        // The inner block ends the life of these three, so they take no part in the second send.
        Recorder first("first", &log), second("second", &log), third("third", &log);
        first.LinkTo(event);
        second.LinkTo(event);
        third.LinkTo(event, 0xFFFF);
        EXPECT_EQ(event.Send(), 1);
        EXPECT_EQ(log, (Log{"third", "second", "first"}));
    }
    log.clear();
    Recorder a("a", &log), b("b", &log), c("c", &log), low("low", &log);
    // Linked first but with the lowest priority, so it runs last: age only decides between equal
    // priorities, and the default lies above 0x10.
    low.LinkTo(event, 0x10);
    a.LinkTo(event);
    b.LinkTo(event);
    c.LinkTo(event);
    event.Send();
    EXPECT_EQ(log, (Log{"c", "b", "a", "low"}));
}

// The second LinkTo reports success but only raises the count of the existing link, so one send
// still calls the handler once. Each UnlinkFrom lowers the count (2, 1, 0), and the link goes when
// it reaches 0.
TEST_F(EventsTest, LinkingTwiceMakesOneLinkWithCountTwo) {
    Recorder h("h", &log);
    int links = CEventLiveLinks();
    EXPECT_EQ(h.LinkTo(event), 1);
    EXPECT_EQ(h.LinkTo(event, 0x10), 1);
    EXPECT_EQ(CEventLiveLinks(), links + 1);
    event.Send();
    EXPECT_EQ(h.calls, 1);
    h.UnlinkFrom(event);
    EXPECT_TRUE(event.HasLinks()) << "one unlink leaves it linked";
    event.Send();
    EXPECT_EQ(h.calls, 2);
    h.UnlinkFrom(event);
    EXPECT_FALSE(event.HasLinks());
    EXPECT_EQ(event.Send(), 0);
}

// Newest first, the walk is other, self, first. The first of these unlinks a handler whose turn
// has not come, the second unlinks itself while it is being called. In the second send, other
// unlinks first again although no link is left, which must do no harm.
TEST_F(EventsTest, UnlinksDuringASendTakeEffectAtOnceAndFreeAfterIt) {
    Recorder first("first", &log);
    Recorder self("self", &log, [&](Recorder& me, const CEventMessage&) { me.UnlinkFrom(event); });
    Recorder other("other", &log, [&](Recorder&, const CEventMessage&) { first.UnlinkFrom(event); });
    first.LinkTo(event);
    self.LinkTo(event);
    other.LinkTo(event);
    // Taken with all three linked, so the two that unlink leave the count 2 lower.
    int links = CEventLiveLinks();
    event.Send();
    EXPECT_EQ(log, (Log{"other", "self"})) << "an unlinked handler is not called later in the same send";
    EXPECT_EQ(CEventLiveLinks(), links - 2) << "both links are freed when the send ends";
    log.clear();
    event.Send();
    EXPECT_EQ(log, (Log{"other"}));
}

// The list is sorted by priority and the walk moves only forward. The handler added at 0x10 lands
// after the running one and is still reached; the one at 0xFFFF lands before it and has to wait
// for the next send.
TEST_F(EventsTest, AHandlerLinkedDuringASendIsReachedOnlyBehindTheCurrentLink) {
    Recorder behind("behind", &log), ahead("ahead", &log);
    Recorder linker("linker", &log, [&](Recorder&, const CEventMessage&) {
        behind.LinkTo(event, 0x10);
        ahead.LinkTo(event, 0xFFFF);
    });
    linker.LinkTo(event);
    event.Send();
    EXPECT_EQ(log, (Log{"linker", "behind"}));
}

TEST_F(EventsTest, NestedSendsOfOneEventPurgeOnlyWhenTheOutermostEnds) {
    int depth = 0;
    Recorder last("last", &log);
    Recorder leaver("leaver", &log, [&](Recorder& me, const CEventMessage&) { me.UnlinkFrom(event); });
    // The nester leaves, then sends again: the inner send must not free the
    // nester's link while the outer walk still stands on it.
    Recorder nester("nester", &log, [&](Recorder& me, const CEventMessage&) {
        // Guards against endless recursion should the inner send reach this handler again. In the
        // expected run it does not, because the handler has already unlinked itself.
        if (depth++ > 0) return;
        me.UnlinkFrom(event);
        event.Send();
    });
    last.LinkTo(event);
    leaver.LinkTo(event);
    nester.LinkTo(event);
    int links = CEventLiveLinks();
    event.Send();
    // The outer send calls nester; the inner one skips it and calls leaver and last. Back in the
    // outer walk, leaver is unlinked by now and is skipped, so last runs a second time.
    EXPECT_EQ(log, (Log{"nester", "leaver", "last", "last"}));
    EXPECT_EQ(CEventLiveLinks(), links - 2);
    log.clear();
    event.Send();
    EXPECT_EQ(log, (Log{"last"}));
}

// A record is freed once it has neither registrations nor links, whichever of the two goes last.
// Two handles registered under one name share it, so the first Unregister must leave it alone.
TEST_F(EventsTest, RecordsLiveWhileRegisteredOrLinked) {
    CEvent a, b;
    a.Register("iMsgFresh", nullptr);
    EXPECT_NE(CEventFindRecord("iMsgFresh"), nullptr);
    b.Register("iMsgFresh", nullptr);
    EXPECT_EQ(a.Record(), b.Record()) << "one record per name";
    a.Unregister();
    b.Unregister();
    EXPECT_EQ(CEventFindRecord("iMsgFresh"), nullptr) << "the last registration frees a record without links";
    EXPECT_FALSE(a.IsBound());

    Recorder h("h", &log);
    a.Register("iMsgLinked", nullptr);
    h.LinkTo(a);
    a.Unregister();
    ASSERT_NE(CEventFindRecord("iMsgLinked"), nullptr) << "a record with links stays";
    b.Register("iMsgLinked", nullptr);
    // No new LinkTo is made through b; the call arrives over the link that was made through a.
    b.Send();
    EXPECT_EQ(h.calls, 1) << "registering the name again finds the linked record";
    // The link has to go first, or the record would outlive the Unregister that follows.
    h.UnlinkAll(b);
    b.Unregister();
    EXPECT_EQ(CEventFindRecord("iMsgLinked"), nullptr);

    CEvent empty;
    empty.Register("", nullptr);
    EXPECT_FALSE(empty.IsBound());
    EXPECT_EQ(h.LinkTo(empty), 0) << "links through an unbound handle are refused";
}

TEST_F(EventsTest, FormatsMustAgreeWhenBothAreGiven) {
    CEvent typed;
    typed.Register("iMsgTyped", "RwUInt32");
    Recorder h("h", &log);
    EXPECT_EQ(h.LinkTo(typed, kEventPriorityDefault, "RwCamera*"), 0);
    EXPECT_FALSE(typed.HasLinks());
    EXPECT_EQ(typed.LinkCount(), 0) << "a refused link is not counted";
    EXPECT_EQ(h.LinkTo(typed, kEventPriorityDefault, "RwUInt32"), 1);
    h.UnlinkAll(typed);
    EXPECT_EQ(h.LinkTo(typed), 1) << "no format is accepted whatever the event's";
    h.UnlinkAll(typed);

    CEvent late;
    event.Unregister();
    late.Register("iMsgTest", "RwFrame*");
    EXPECT_STREQ(late.Record()->format, "RwFrame*") << "a record without a format takes the first one given";
    late.Unregister();
    // The fixture's handle is registered again because TearDown unregisters it.
    event.Register("iMsgTest", nullptr);
    typed.Unregister();
}

// A heap handler that counts its destructions.
class Dying : public CEventHandler {
public:
    explicit Dying(int* deaths) : m_deaths(deaths) {}
    ~Dying() override { ++*m_deaths; }
    void HandleEvents(const CEventMessage&) override {}

private:
    int* m_deaths;
};

// Destroying a handler sends the OnDeleteEntity event while its links still exist, so listeners
// can still find it. The listener checks this from inside the event by comparing the first link of
// the deletion event with the pointer it was sent.
TEST_F(EventsTest, DestroyingAHandlerTellsTheListenersBeforeItLeavesTheDeletionEvents) {
    int deaths = 0;
    auto* dying = new (std::nothrow) Dying(&deaths);
    ASSERT_NE(dying, nullptr);
    ASSERT_EQ(dying->Link(DeleteEventHandlerEvent()), 1);
    bool stillLinked = false;
    Recorder listener("listener", &log, [&](Recorder&, const CEventMessage& m) {
        CEventLink* first = DeleteEventHandlerEvent().Record()->FirstLink();
        stillLinked = first && first->handler == m.Pointer<CEventHandler>();
    });
    listener.LinkTo(OnDeleteEntityEvent());
    DeleteEventHandlerEvent().DestroyLinkedHandlers();
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(listener.data.size(), 1u);
    // The listener reads the data as a CEventHandler pointer, so the expected address is converted
    // to that base first.
    EXPECT_EQ(listener.data[0], reinterpret_cast<std::uintptr_t>(static_cast<CEventHandler*>(dying)));
    EXPECT_TRUE(stillLinked);
    EXPECT_FALSE(DeleteEventHandlerEvent().HasLinks());
}

// Handler a holds one link with count two, and its destruction must remove that link whatever the
// count. Handler b is linked to two deletion events and must leave both, or the second would keep
// a pointer to a destroyed object.
TEST_F(EventsTest, AHandlerLinkedTwiceToADeletionEventIsDestroyedOnce) {
    int deaths = 0;
    auto* a = new (std::nothrow) Dying(&deaths);
    auto* b = new (std::nothrow) Dying(&deaths);
    ASSERT_TRUE(a && b);
    a->Link(DeleteEntityEvent());
    a->Link(DeleteEntityEvent());
    b->Link(DeleteEntityEvent());
    b->Link(DeleteEventHandlerEvent());
    DeleteEntityEvent().DestroyLinkedHandlers();
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(DeleteEntityEvent().HasLinks());
    EXPECT_FALSE(DeleteEventHandlerEvent().HasLinks()) << "b left the other deletion event too";
}

// Three chunks are replayed: a name nobody registered, a linked name and a malformed name. Only
// the middle one reaches the handler, with 0 as its data.
TEST_F(EventsTest, SendEventCommandReachesOnlyLinkedNames) {
    RegisterSendEventCommand();
    Recorder h("h", &log);
    h.LinkTo(event);
    int before = CEventLiveRecords();
    {
        LogCapture capture;
        // Without a zero byte the name has no end inside its payload. It is sent as a raw chunk to
        // control the exact bytes.
        CmdBytes unterminated = {'i', 'M', 's', 'g'};
        Replay(CommandStreamWriter().SendEvent("iMsgNobody").SendEvent("iMsgTest").Chunk(1810, unterminated));
        EXPECT_TRUE(capture.Contains("not terminated"));
    }
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(h.data, (std::vector<std::uintptr_t>{0}));
    EXPECT_EQ(CEventLiveRecords(), before) << "an unknown name leaves no record behind";
    EXPECT_EQ(CEventFindRecord("iMsgNobody"), nullptr);
    UnregisterSendEventCommand();
}

}  // namespace
