// The network game base class: errors, the cookie, reset and close, and
// the memory it lives in.

#include "net_test_game.h"

#include "core/allocator.h"
#include "core/private_heap.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_pools.h"
#include "tnet/packet_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Codes 0 to 7 have texts of their own; 8 and -1, just outside on either side, both get the last
// one.
TEST(NetGame, ErrorTexts) {
    const char* texts[] = {"eErrorNone- there is no error!",
                           "eErrorCouldNotCreateSocket",
                           "eErrorCouldNotConnectToSocket",
                           "eErrorCouldNotConnectToGame",
                           "eErrorCouldNotRegisterGame",
                           "eErrorFailureDuringGetGameList",
                           "eErrorRunOutOfRam",
                           "eErrorUnexpectedTermination",
                           "Error condition missing from errorToString()"};
    for (int e = 0; e <= 8; ++e) EXPECT_STREQ(cNetGame::errorToString(e), texts[e]) << e;
    EXPECT_STREQ(cNetGame::errorToString(-1), texts[8]);
}

TEST(NetGame, TheConstructorStartsWithoutErrorOrGameInformation) {
    // A block that held another game's bytes, so nothing is zero by chance.
    alignas(TestNetGame) unsigned char storage[sizeof(TestNetGame)];
    std::memset(storage, 0xA5, sizeof storage);
    // Built in place over the filled bytes, so a field the constructor left alone would read as
    // 0xA5. Nothing deletes such an object, hence the destructor call at the end.
    auto* g = new (storage) TestNetGame();
    EXPECT_EQ(g->error(), 0);
    EXPECT_EQ(g->reason(), 0);
    EXPECT_EQ(g->gameInfo().size, 0u);
    EXPECT_EQ(g->gameInfo().sessionName[0], '\0');
    EXPECT_EQ(g->gameInfo().port, 0);
    EXPECT_EQ(g->state(), eNetStateIdle);
    EXPECT_TRUE(g->hasParts());
    g->~TestNetGame();
}

TEST(NetGame, TheCookieComesFromTheAddressTextAndTheClock) {
    TestNetGame g;
    g.reset();
    std::uint32_t now = static_cast<std::uint32_t>(NowMs());
    std::uint32_t cookie = g.getLocalCookie();
    // The text is read as four words, low byte first: 0x33323130, 0x37363534, 0x42413938 and
    // 0x30303030. The first two xor to 0x04040404, the third makes that 0x46453D3C and the last
    // 0x76750D0C. The clock in milliseconds is then added.
    EXPECT_EQ(cookie, now + 0x76750D0Cu) << "\"0123456789AB0000\": its four words xor to 0x76750D0C";
    AdvanceMs(500);
    EXPECT_EQ(g.getLocalCookie(), cookie) << "kept until reset";
    g.reset();
    EXPECT_NE(g.getLocalCookie(), cookie);

    // A text whose words cancel the clock gives 666, never 0.
    g.reset();
    // The xor that, added to the present time, wraps to 0. The virtual clock must not move between
    // here and the call that computes the cookie.
    std::uint32_t target = 0u - static_cast<std::uint32_t>(NowMs());
    std::uint32_t words[4] = {0, 0x61616161, 0x62626262, 0x41414141};
    // Solved for the first word, so that all four xor to target.
    words[0] = target ^ words[1] ^ words[2] ^ words[3];
    // The address is a C string, so a zero byte in the first word would cut it short. Raising each
    // byte of words[1] by one and solving again keeps the xor and changes every byte of words[0];
    // a given byte is zero for just one of the 256 values, so a few rounds are enough.
    for (int tries = 0; tries < 1000; ++tries) {
        bool zeroByte = false;
        for (int i = 0; i < 4; ++i) zeroByte |= ((words[0] >> (8 * i)) & 0xFF) == 0;
        if (!zeroByte) break;
        words[1] += 0x01010101;
        words[0] = target ^ words[1] ^ words[2] ^ words[3];
    }
    char text[17] = {};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i) text[w * 4 + i] = static_cast<char>(words[w] >> (8 * i));
    // Takes effect because the cookie has not been asked for since the last reset; an earlier call
    // would have fixed the old value.
    g.addressText = text;
    EXPECT_EQ(g.getLocalCookie(), 666u);
}

TEST(NetGame, AnErrorStopsEveryUpdate) {
    TestNetGame g;
    g.reset();
    std::uint8_t data[1] = {0x80};
    // Queued before the error is set, so that the step has something to send and an empty sent
    // list proves that the error held it back.
    g.sendGuaranteedInOrder(0b10, data, 8);
    g.setError(eErrorCouldNotConnectToGame, 4);
    AdvanceMs(100);
    EXPECT_EQ(g.step(), eErrorCouldNotConnectToGame);
    EXPECT_TRUE(g.sent.empty()) << "nothing sent";
    g.reset();
    EXPECT_EQ(g.error(), 0) << "reset clears it";
    EXPECT_EQ(g.sendGuaranteedInOrder(0, data, 8), 0u) << "an empty mask queues nothing";
    EXPECT_EQ(g.packetEngine()->queueLength(1), 0u);
}

TEST(NetGame, HostJoinAndClose) {
    TestNetGame g;
    g.reset();
    sNetGameSettings s;
    s.playerName = "A name that is longer than twenty-three characters";
    s.sessionName = "Session";
    s.port = 2000;
    s.mapIndex = 3;
    s.maxPlayers = 8;
    g.host(s);
    EXPECT_EQ(g.state(), eNetStateHostRequested);
    EXPECT_TRUE(g.isHost());
    // The name is cut to 23 characters, not refused.
    EXPECT_EQ(std::strlen(g.localName()), 23u);
    EXPECT_EQ(g.gameInfo().size, 48u);
    EXPECT_EQ(g.gameInfo().mapIndex, 3);
    EXPECT_STREQ(g.gameInfo().sessionName, "Session");
    EXPECT_TRUE(g.isLocalGame());
    g.close();
    EXPECT_EQ(g.state(), eNetStateClosed);
    EXPECT_FALSE(g.packetEngine()->isStarted());
    g.reset();

    ServerRecord server;
    std::strcpy(server.hostName, "Their game");
    server.publicQueryPort = 2001;
    server.gameType = 4;
    g.join(s, server);
    EXPECT_EQ(g.state(), eNetStateJoinRequested);
    EXPECT_FALSE(g.isHost());
    // The joining game takes its port from the record's query port, not from the settings, which
    // still say 2000.
    EXPECT_EQ(g.gameInfo().port, 2001);
    EXPECT_EQ(g.gameInfo().gameType, 4);
    // Joined, close runs no last update: nothing goes out.
    g.sendGuaranteedInOrder(0b10, s.address, 8);
    AdvanceMs(100);
    g.close();
    EXPECT_TRUE(g.sent.empty());
    g.closeAndReset();
    // Ends in the idle state, where close alone leaves the game closed.
    EXPECT_EQ(g.state(), eNetStateIdle);
}

TEST(NetPools, SizesAndExhaustion) {
    const std::size_t console[kNetPoolCount] = {65536, 49152, 65536, 102400, 32768};
    for (int i = 0; i < kNetPoolCount; ++i) {
        // The console sizes are scaled by one factor for this platform, so the proportions between
        // the pools stay the same.
        EXPECT_EQ(NetPoolBytes(i), console[i] * kNetPoolHostFactor);
        EXPECT_NE(GetNetPool(i), nullptr);
    }
    // Valid indexes are 0 to 4; one past the last gives null.
    EXPECT_EQ(GetNetPool(5), nullptr);
    cAllocator* pool = GetNetPool4();
    // Compared with the count at the end instead of with zero, because the pool is shared and
    // others may hold blocks in it.
    std::uint32_t live = pool->LiveBlocks();
    EXPECT_EQ(pool->Alloc(NetPoolBytes(4) + 1), nullptr) << "more than the pool holds";
    void* small = pool->Alloc(64);
    EXPECT_NE(small, nullptr) << "and it still serves smaller requests";
    pool->Free(small);
    EXPECT_EQ(pool->LiveBlocks(), live);
}

TEST(NetPools, AGameThatDoesNotFitStaysInError6) {
    cAllocator* pool = GetNetPool0();
    // Large blocks first, then small ones to use up the gaps, until not even 64 bytes can be had.
    // The game's constructor then finds no room for its parts.
    std::vector<void*> taken;
    for (void* p; (p = pool->Alloc(4096));) taken.push_back(p);
    for (void* p; (p = pool->Alloc(64));) taken.push_back(p);
    {
        TestNetGame g;
        EXPECT_FALSE(g.hasParts());
        // An ordinary error is cleared by reset, but without its parts the game reports error 6
        // again, and step and send must cope with the missing engine.
        g.reset();
        EXPECT_EQ(g.error(), eErrorRunOutOfRam);
        EXPECT_EQ(g.reason(), 10);
        EXPECT_EQ(g.step(), eErrorRunOutOfRam);
        EXPECT_EQ(g.sendGuaranteedInOrder(2, "x", 8), 0u);
    }
    // Freed after the inner block has ended, so the game lives its whole life with the pool full,
    // and later tests find the pool usable again.
    for (void* p : taken) pool->Free(p);
}

TEST(NetKitMemory, EveryHookWorksInTheKitsArena) {
    ASSERT_TRUE(NetKitHeapCreate());
    ASSERT_TRUE(NetKitHeapCreate()) << "a second create gives the first block back";
    alignas(16) static unsigned char other[64 * 1024];
    // A second arena, current from its creation, stands in for one that other code is using when
    // the kit asks for memory.
    HeapArena* mine = HeapArenaCreate(other, sizeof other);
    ASSERT_NE(mine, nullptr);
    std::size_t mineInUse = HeapArenaBytesInUse();
    void* p = NetKitAlloc(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(HeapArenaBytesInUse(), 1000u) << "the kit's arena is current now";
    // Makes the wrong arena current on purpose: the realloc and free that follow must switch back
    // to the kit's arena themselves, since p belongs there.
    HeapSelectArena(mine);
    EXPECT_EQ(HeapArenaBytesInUse(), mineInUse) << "not in the other arena";
    p = NetKitRealloc(p, 5000);
    ASSERT_NE(p, nullptr);
    NetKitFree(p);
    EXPECT_EQ(NetKitAlloc(kNetKitHeapHostBytes), nullptr) << "no more than the block";
    // One release is enough although create was called twice: creation is not counted.
    NetKitHeapRelease();
    EXPECT_FALSE(NetKitHeapExists());
    EXPECT_EQ(*HeapCurrentArena(), nullptr) << "the heap does not go on in a freed block";
    EXPECT_EQ(NetKitAlloc(16), nullptr);
    // Releasing again with no heap must do nothing.
    NetKitHeapRelease();
}
