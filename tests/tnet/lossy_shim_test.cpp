// The lossy shim's slow link: delay, jitter and the overtaking the jitter
// makes, between two loopback sockets on a clock the test moves.

#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/gt2.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/lossy_shim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Sets no port, so whoever sends here asks the opened socket's local() for the full address.
sUdpAddress LoopbackAny() {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = 1;
    return a;
}

// The order of a list of these is the order of receipt, which is what shows overtaking.
struct Arrival {
    std::uint32_t index;
    std::int32_t at;  // the shim's clock when it left
};

// A sender and a receiver on loopback: each datagram carries its index.
class SlowLink {
public:
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return a value-less return and
    // cannot be used in a constructor.
    explicit SlowLink(const sLossySettings& settings) {
        EXPECT_TRUE(m_from.open(LoopbackAny()));
        EXPECT_TRUE(m_to.open(LoopbackAny()));
        m_shim.configure(settings);
    }
    void send(std::uint32_t index, std::int32_t now) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &index, 4);
        m_shim.send(m_from, m_to.local(), bytes, 4, now);
    }
    // Lets the shim send what is due at now, then takes it from the receiving socket at once, so
    // that the arrival can be stamped with the same now.
    void flush(std::int32_t now) {
        m_shim.flush(m_from, now);
        collect(now);
    }
    // Sends all that still waits, due or not, as on closing.
    void drain(std::int32_t now) {
        m_shim.drain(m_from);
        collect(now);
    }
    cLossyShim& shim() { return m_shim; }
    const std::vector<Arrival>& got() const { return m_got; }

private:
    // Takes in what has left so far, so each arrival is put at the time it left.
    void collect(std::int32_t now) {
        // What must have arrived is all that was sent less what was lost or still waits. With 20
        // sent, 1 dropped, 4 delayed and 2 held back, 13 have left. Knowing the number lets the
        // loop wait for exactly those.
        const cLossyShim::Counters& c = m_shim.counters();
        const std::size_t left = c.sent - c.dropped - c.overflowed -
                                 static_cast<std::uint32_t>(m_shim.delaying() + m_shim.holding());
        // Real time, not the test's clock: the sockets are real and may hand a datagram over a
        // moment later. The limit keeps a lost one from hanging the test.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_got.size() < left && std::chrono::steady_clock::now() < give_up) {
            sUdpAddress from;
            std::uint8_t bytes[16];
            const int n = m_to.receiveFrom(from, bytes, sizeof bytes);
            // A negative result means nothing could be read yet, so the loop tries again after a
            // short sleep.
            if (n < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ASSERT_EQ(n, 4);
            Arrival a{0, now};
            std::memcpy(&a.index, bytes, 4);
            m_got.push_back(a);
        }
        ASSERT_EQ(m_got.size(), left) << "what left arrived";
    }

    cUdpSocket m_from;
    cUdpSocket m_to;
    cLossyShim m_shim;
    std::vector<Arrival> m_got;
};

// Sends count datagrams gap ms apart from t = 0, flushing every millisecond
// until all have arrived: the arrivals.
std::vector<Arrival> SendThrough(const sLossySettings& settings, int count, int gap) {
    // A fresh link for each run, so no waiting datagram, counter or random state carries over from
    // an earlier one.
    SlowLink link(settings);
    // The bound ends runs that lose datagrams and so never reach count: 300 sends 4 ms apart stop
    // after 6200 steps.
    for (std::int32_t t = 0; t < count * gap + 5000; ++t) {
        // Sending comes before the flush of the same millisecond, so a link without delay delivers
        // with a wait of 0. With a gap of 5, t = 10 sends index 2.
        if (t % gap == 0 && t / gap < count) link.send(static_cast<std::uint32_t>(t / gap), t);
        link.flush(t);
        if (link.got().size() == static_cast<std::size_t>(count)) break;
    }
    return link.got();
}

// Comparing neighbours is enough: a list with any pair out of order has a step down somewhere
// between the two.
bool Overtaken(const std::vector<Arrival>& got) {
    for (std::size_t i = 1; i < got.size(); ++i)
        if (got[i].index < got[i - 1].index) return true;
    return false;
}

}  // namespace

TEST(LossyShimSlowLink, EachDatagramLeavesAfterItsDelayGiveOrTakeTheJitterWhichAloneReorders) {
    // The bounds are delay minus jitter, not below 0, and delay plus jitter: 100 and 20 give 80 to
    // 120, 10 and 50 give 0 to 60. Overtaking needs a gap below twice the jitter. With a gap of
    // 50, one datagram leaves by 120 and the next at 50 + 80 = 130 at the earliest.
    const struct Case {
        const char* what;
        int delay, jitter, gap;
        int earliest, latest;  // ms after its send
        bool overtakes;
    } kCases[] = {
        {"no slow link: out at once", 0, 0, 5, 0, 0, false},
        {"a delay alone keeps the order", 100, 0, 5, 100, 100, false},
        {"jitter wider than the gap reorders", 100, 20, 5, 80, 120, true},
        {"jitter narrower than the gap does not", 100, 20, 50, 80, 120, false},
        {"jitter past the delay never leaves before the send", 10, 50, 3, 0, 60, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        sLossySettings s;
        s.seed = 5;
        s.delayMs = c.delay;
        s.jitterMs = c.jitter;
        constexpr int kCount = 200;
        const std::vector<Arrival> got = SendThrough(s, kCount, c.gap);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
        // Counted per index, so a datagram that came twice shows as well as one that is missing.
        std::vector<int> seen(kCount, 0);
        int earliest = 1 << 30, latest = -1;
        for (const Arrival& a : got) {
            ASSERT_LT(a.index, static_cast<std::uint32_t>(kCount));
            ++seen[a.index];
            // The index times the gap is the time of sending: index 3 with a gap of 5 left the
            // sender at 15, so an arrival at 112 waited 97 ms.
            const int waited = a.at - static_cast<int>(a.index) * c.gap;
            earliest = std::min(earliest, waited);
            latest = std::max(latest, waited);
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kCount) << "each once";
        EXPECT_GE(earliest, c.earliest);
        EXPECT_LE(latest, c.latest);
        if (c.jitter > 0) {
            // The spread is used, not just its middle.
            EXPECT_LE(earliest, c.earliest + c.jitter / 2);
            // For waits of 80 to 120 the two checks ask for one of at most 90 and one of at least
            // 110.
            EXPECT_GE(latest, c.latest - c.jitter / 2);
        }
        EXPECT_EQ(Overtaken(got), c.overtakes);
    }
}

TEST(LossyShimSlowLink, TheSeedDecidesTheOrderSoARunReplays) {
    sLossySettings s;
    s.delayMs = 100;
    s.jitterMs = 20;
    s.dropPercent = 5;
    s.reorderPercent = 5;
    s.seed = 9;
    // Loss, reordering and jitter are all on, so each of them has to follow from the seed for the
    // two runs to match.
    const std::vector<Arrival> first = SendThrough(s, 300, 4);
    const std::vector<Arrival> again = SendThrough(s, 300, 4);
    s.seed = 10;
    const std::vector<Arrival> other = SendThrough(s, 300, 4);
    // Index and time must both match, so a run with the same order but other delays counts as
    // different.
    auto same = [](const std::vector<Arrival>& a, const std::vector<Arrival>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].index != b[i].index || a[i].at != b[i].at) return false;
        return true;
    };
    EXPECT_TRUE(same(first, again));
    EXPECT_FALSE(same(first, other));
    EXPECT_LT(first.size(), 300u) << "some were lost";
    // Five percent of 300 is about 15 lost. The wide bound leaves room for another seed while
    // still catching a link that loses far more.
    EXPECT_GT(first.size(), 250u);
}

TEST(LossyShimSlowLink, AFullLinkLosesTheRestAndClosingSendsWhatWaitsAtOnce) {
    sLossySettings s;
    s.delayMs = 1000;
    {
        // One a millisecond for a second fills the slots; what comes past
        // them is lost, the rest leave in their time.
        SlowLink link(s);
        constexpr int kMore = 40;
        // Nothing is flushed in this loop, so no slot comes free and exactly the last kMore sends
        // find the line full.
        for (int i = 0; i < cDelayLine::kSlots + kMore; ++i) link.send(static_cast<std::uint32_t>(i), i);
        EXPECT_EQ(link.shim().counters().overflowed, static_cast<std::uint32_t>(kMore));
        EXPECT_EQ(link.shim().delaying(), cDelayLine::kSlots);
        // Starts one millisecond before datagram 0 is due, so one that left early would be stamped
        // 999 and fail below. The last step is the time the last slot falls due.
        for (std::int32_t t = 999; t < 1000 + cDelayLine::kSlots; ++t) link.flush(t);
        ASSERT_EQ(link.got().size(), static_cast<std::size_t>(cDelayLine::kSlots));
        for (int i = 0; i < cDelayLine::kSlots; ++i) {
            EXPECT_EQ(link.got()[i].index, static_cast<std::uint32_t>(i));
            EXPECT_EQ(link.got()[i].at, 1000 + i);
        }
        // Room again.
        link.send(7, 2000);
        // Sent at 2000 with a delay of 1000, so it is due at exactly this time.
        link.flush(3000);
        ASSERT_EQ(link.got().size(), static_cast<std::size_t>(cDelayLine::kSlots + 1));
        EXPECT_EQ(link.got().back().index, 7u);
    }
    // The socket closing: what waits (on the slow link or held back) goes
    // at once, in the order sent.
    s.reorderPercent = 30;
    SlowLink link(s);
    // The sends run from 0 to 190 ms and none is due before 1000, so at 200 they can only arrive
    // through the drain.
    for (int i = 0; i < 20; ++i) link.send(static_cast<std::uint32_t>(i), 10 * i);
    EXPECT_GT(link.shim().holding(), 0);
    link.drain(200);
    ASSERT_EQ(link.got().size(), 20u);
    EXPECT_EQ(link.shim().delaying() + link.shim().holding(), 0);
}

// The match's transport, the matchmaking kit's sockets, sends through the
// link the host options set: made with the socket, off by default.
TEST(LossyShimSlowLink, TheMatchKitsSocketsSendThroughTheLinkSetForThem) {
    const struct Case {
        const char* what;
        int drop, delay;
        bool allAtOnce, someLost;
    } kCases[] = {
        {"no spoiling", 0, 0, true, false},
        {"half dropped", 50, 0, false, true},
        {"100 ms late", 0, 100, false, false},
    };
    // The kit gets its memory through these hooks, so they are set before the first socket is
    // made. The destructor clears them even when an ASSERT leaves the test early.
    struct Memory {
        Memory() { MmSetMemoryHooks([](std::size_t bytes) { return std::malloc(bytes); }, [](void* b) { std::free(b); }); }
        ~Memory() { MmSetMemoryHooks(nullptr, nullptr); }
    } memory;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        sLossySettings s;
        s.seed = 3;
        s.dropPercent = c.drop;
        s.delayMs = c.delay;
        // The settings are taken when the socket is made, so they are set just before that and put
        // back right after, ahead of the ASSERT that could return. The socket keeps its link for
        // the rest of the round.
        SetNetLinkSpoiling(s);
        GT2Socket socket = nullptr;
        // Port 0 lets the system choose a free one.
        const GT2Result made = gt2CreateSocket(&socket, "127.0.0.1:0", 0, 0, nullptr);
        SetNetLinkSpoiling({});
        ASSERT_EQ(made, GT2Success);
        cUdpSocket to;
        ASSERT_TRUE(to.open(LoopbackAny()));
        constexpr int kCount = 20;
        for (std::uint8_t i = 0; i < kCount; ++i) ASSERT_TRUE(gt2SendRaw(socket, to.local(), &i, 1));
        // What arrives within a second; loopback delivers at once.
        auto take = [&] {
            int got = 0;
            std::uint8_t byte;
            sUdpAddress from;
            // Where all are expected the loop stops at the last one, so a long limit costs
            // nothing. In the other cases it may have to run to its end, so it gets 100 ms.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.allAtOnce ? 1000 : 100);
            while (std::chrono::steady_clock::now() < until) {
                if (to.receiveFrom(from, &byte, 1) != 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else if (++got == kCount) {
                    break;
                }
            }
            return got;
        };
        // The game's clock has not moved yet, so a delayed datagram cannot have left.
        const int atOnce = take();
        // The socket's think sends what is due; its clock is the game's.
        for (int step = 0; step < 12; ++step) {
            // Twelve steps of a hundredth of a second make 120 ms, enough to pass the 100 ms
            // delay.
            ClockSourceAdvance(kBusClockHz / 100);
            gt2Think(socket);
        }
        // Counts from 0 again, so it holds just what came after the clock moved.
        const int later = take();
        gt2CloseSocket(socket);
        if (c.allAtOnce) {
            EXPECT_EQ(atOnce, kCount);
        }
        if (c.delay > 0) {
            EXPECT_EQ(atOnce, 0) << "none before its time";
            EXPECT_EQ(later, kCount);
        }
        if (c.someLost) {
            // Which ones are dropped depends on the seed, so only the two extremes are ruled out.
            EXPECT_GT(atOnce, 0);
            EXPECT_LT(atOnce, kCount);
        }
    }
}
