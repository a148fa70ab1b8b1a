// The memory-card device over the card stand-in: result mapping, the file
// slot ring, card kinds, directory queries and their dates, and the
// library's user count.

#include "card_fixture.h"
#include "shell/memory_card.h"

namespace {

int Wait(MemoryCard& card) {
    int out = 0;
    while (!card.Sync(&out)) {
    }
    return out;
}

using MemoryCardTest = CardTest;

TEST(MemoryCardMapping, LibraryResultsBecomeTheGamesCodes) {
    const int cases[][2] = {{0, 0}, {-1, -2}, {-2, -4}, {-4, -5}, {-5, -3}, {-10, -10}, {-11, -1}, {-3, -3}, {5, 5}};
    for (const auto& c : cases) EXPECT_EQ(MemoryCard::MapResult(c[0]), c[1]) << c[0];
}

TEST_F(MemoryCardTest, EachCardStateReachesTheCallerMapped) {
    CardInfo info;
    // No card: -10 as it is.
    McStandInRemove(0, 0);
    ASSERT_TRUE(m_card.GetInfo(&info));
    EXPECT_EQ(Wait(m_card), -10);
    McStandInInsert(0, 0);
    ASSERT_TRUE(m_card.GetInfo(&info));
    EXPECT_EQ(Wait(m_card), 0);
    EXPECT_EQ(m_card.FreeBytes(&info), 8000 * 1024);
    // Another card in the slot: -1 from the library, -2 for the game, for
    // the next info and for any other call before it.
    McStandInSwap(0, 0);
    ASSERT_TRUE(m_card.MakeDir("/A"));
    EXPECT_EQ(Wait(m_card), -2);
    ASSERT_TRUE(m_card.GetInfo(&info));
    EXPECT_EQ(Wait(m_card), -2);
    // A name that is there: -4 from the library, -5 for the game.
    ASSERT_TRUE(m_card.MakeDir("/A"));
    EXPECT_EQ(Wait(m_card), 0);
    ASSERT_TRUE(m_card.MakeDir("/A"));
    EXPECT_EQ(Wait(m_card), -5);
    // No such name: -5, -3.
    EXPECT_EQ(m_card.OpenRead("/A/none"), 0);
    EXPECT_EQ(Wait(m_card), -3);
    // A failing call: -11, -1; a failing sync -6; a refused call starts nothing.
    McStandInInject(McRole::Mkdir, McInject::Fail);
    ASSERT_TRUE(m_card.MakeDir("/B"));
    EXPECT_EQ(Wait(m_card), -1);
    McStandInInject(McRole::Mkdir, McInject::FailSync);
    ASSERT_TRUE(m_card.MakeDir("/B"));
    EXPECT_EQ(Wait(m_card), -6);
    McStandInInject(McRole::Mkdir, McInject::Refuse);
    EXPECT_FALSE(m_card.MakeDir("/B"));
    EXPECT_EQ(m_card.Pending(), eMcOpNone);
    EXPECT_FALSE(Exists(Root() + "/B"));
    // Unformatted: -2, -4, and no free bytes.
    McStandInSetFormatted(0, 0, false);
    ASSERT_TRUE(m_card.GetInfo(&info));
    EXPECT_EQ(Wait(m_card), -4);
    EXPECT_EQ(m_card.FreeBytes(&info), -1);
}

TEST_F(MemoryCardTest, ACallFinishesAtTheNthPoll) {
    McStandInSetPollsToFinish(3);
    CardInfo info;
    ASSERT_TRUE(m_card.GetInfo(&info));
    int out = 99;
    EXPECT_FALSE(m_card.Sync(&out));
    EXPECT_FALSE(m_card.Sync(&out));
    EXPECT_TRUE(m_card.Sync(&out));
    EXPECT_EQ(out, 0);
    // One call at a time on a card.
    ASSERT_TRUE(m_card.MakeDir("/A"));
    MemoryCard other;
    other.SetPort(0);
    EXPECT_FALSE(other.MakeDir("/B"));
    EXPECT_EQ(Wait(m_card), 0);
}

TEST_F(MemoryCardTest, TheSeventeenthOpenReusesFileSlotZero) {
    ASSERT_TRUE(m_card.MakeDir("/D"));
    ASSERT_EQ(Wait(m_card), 0);
    for (int i = 0; i < 17; ++i) {
        const std::string name = "/D/f" + std::to_string(i);
        EXPECT_EQ(m_card.OpenWrite(name.c_str()), i % kMcFileSlots) << i;
        ASSERT_EQ(Wait(m_card), 0);
    }
    // Slot 0 now holds the 17th file: a write through it lands there.
    ASSERT_TRUE(m_card.Write(0, "x", 1));
    EXPECT_EQ(Wait(m_card), 0);
    EXPECT_EQ(m_card.TransferResult(), 1);
    ASSERT_TRUE(m_card.Close(0));
    EXPECT_EQ(Wait(m_card), 0);
    EXPECT_EQ(ReadHost(Root() + "/D/f16").size(), 1u);
    EXPECT_FALSE(m_card.Close(0));  // freed when the close started
}

TEST_F(MemoryCardTest, ACardOfAnotherKindGivesMinusThreeAndNoFreeBytes) {
    McStandInSetType(0, 0, 1);
    CardInfo info;
    ASSERT_TRUE(m_card.GetInfo(&info));
    EXPECT_EQ(Wait(m_card), -3);
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(m_card.FreeBytes(&info), -1);
}

TEST_F(MemoryCardTest, DirectoryQueriesGiveKindSizeAndTheCardsYear) {
    CardFileInfo info;
    info.kind = 7;
    ASSERT_TRUE(m_card.GetDir("/missing", &info));
    EXPECT_EQ(Wait(m_card), -6);
    EXPECT_EQ(info.kind, -1);

    const int years[][2] = {{2004, 2004}, {1999, 2255}, {2300, 2044}};
    for (const auto& y : years) {
        const sceMcStDateTime when{0, 5, 4, 3, 2, 1, static_cast<std::uint16_t>(y[0])};
        McStandInSetClock(&when);
        const std::string dir = "/Y" + std::to_string(y[0]);
        ASSERT_TRUE(m_card.MakeDir(dir.c_str()));
        ASSERT_EQ(Wait(m_card), 0);
        const std::string file = dir + "/f";
        const int slot = m_card.OpenWrite(file.c_str());
        ASSERT_EQ(Wait(m_card), 0);
        ASSERT_TRUE(m_card.Write(slot, "abc", 3));
        ASSERT_EQ(Wait(m_card), 0);
        ASSERT_TRUE(m_card.Close(slot));
        ASSERT_EQ(Wait(m_card), 0);
        for (const std::string& path : {dir, file}) {
            ASSERT_TRUE(m_card.GetDir(path.c_str(), &info));
            ASSERT_EQ(Wait(m_card), 0) << path;
            EXPECT_EQ(info.kind, path == dir ? 1 : 2);
            EXPECT_EQ(info.size, path == dir ? 0 : 3);
            EXPECT_EQ(info.dateTime[1], 5);  // second
            EXPECT_EQ(info.dateTime[3], 3);  // hour
            EXPECT_EQ(info.dateTime[5], 1);  // month
            EXPECT_EQ(info.dateTime[6] | (info.dateTime[7] << 8), y[1]) << path;
        }
    }
    McStandInSetClock(nullptr);
}

TEST_F(MemoryCardTest, TheLibraryEndsAtTheLastStop) {
    // The fixture's card is one user.
    EXPECT_EQ(MemoryCard::UserCount(), 1);
    MemoryCard second;
    EXPECT_TRUE(second.Start(0, 0));
    EXPECT_EQ(MemoryCard::UserCount(), 2);
    EXPECT_EQ(second.Stop(), 1);
    EXPECT_EQ(MemoryCard::UserCount(), 1);
    CardInfo info;
    ASSERT_TRUE(m_card.GetInfo(&info));  // the library still runs
    EXPECT_EQ(Wait(m_card), 0);
    EXPECT_EQ(m_card.Stop(), 0);
    EXPECT_EQ(MemoryCard::UserCount(), 0);
    EXPECT_FALSE(m_card.GetInfo(&info));  // ended
    EXPECT_TRUE(m_card.Start(0, 0));
}

TEST_F(MemoryCardTest, TheCreateAndWriteSequenceRunsThroughSync) {
    ASSERT_TRUE(m_card.MakeDir("/S"));
    ASSERT_EQ(Wait(m_card), 0);
    int out = 99;
    ASSERT_TRUE(m_card.IconSequence("/S/data", "hello", 5, &out));
    EXPECT_EQ(Wait(m_card), 0);
    EXPECT_EQ(ReadHost(Root() + "/S/data").size(), 5u);
    // A failing write still closes the file and reports the write.
    McStandInInject(McRole::Write, McInject::Fail);
    ASSERT_TRUE(m_card.IconSequence("/S/other", "hello", 5, &out));
    EXPECT_EQ(Wait(m_card), -1);
    EXPECT_EQ(out, -1);
    ASSERT_TRUE(m_card.IconSequence("/none/x", "hello", 5, &out));
    EXPECT_EQ(Wait(m_card), -3);
}

TEST_F(MemoryCardTest, TheIconWritersWriteTheirFilesStepByStep) {
    ASSERT_TRUE(m_card.MakeDir("/BASLUS-99901"));
    ASSERT_EQ(Wait(m_card), 0);
    int r = 1;
    int steps = 0;
    while ((r = m_card.WriteIconSysStep()) == 1 && steps < 20) ++steps;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ReadHost(SaveFile("icon.sys")).size(), 964u);
    const std::vector<std::uint8_t> icon(100, 7);
    EXPECT_EQ(m_card.WriteSaveIconStep(icon.data(), 100), 1);  // idle
    m_card.BeginSaveIconWrite();
    steps = 0;
    while ((r = m_card.WriteSaveIconStep(icon.data(), 100)) == 1 && steps < 20) ++steps;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ReadHost(SaveFile("zeb.ico")), icon);
}

}  // namespace
