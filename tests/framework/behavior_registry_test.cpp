/*
 * Runs the lifecycle of level objects through replayed command streams: classes are registered by
 * name with a storage size, commands create, update and delete instances by id, and the instances
 * live in a pre-allocated block or on the heap. LoggedObject writes its construction, destruction
 * and received attributes to a shared log, which the tests compare with the expected sequence.
 * Packets are built by a writer and read by the class through an iterator. The registry, the
 * blocks and the class table are program-wide, so the fixture starts the framework before a test
 * and clears up after it.
 */
#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/framework_commands.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "support/framework_fixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_log;

std::string IdText(const InstanceId& id) { return std::to_string(id.words[3]); }

// A level-object class that logs its life and every attribute of its own
// section as "number=value".
class LoggedObject : public CBehavior, public CEventHandler {
public:
    LoggedObject() { g_log.push_back("create"); }
    // The id is read from the object itself, so it must have been assigned after construction and
    // still be intact here.
    ~LoggedObject() override { g_log.push_back("destroy " + IdText(m_instanceId)); }
    void HandleAttributes(const AttributePacket& packet) override {
        // The iterator yields records from sections named LoggedObject and passes over the others,
        // even when the class's own records are split over two sections.
        for (AttributeIterator it(packet, "LoggedObject"); !it.AtEnd(); it.Next())
            g_log.push_back(std::to_string(it.Id()) + "=" + std::to_string(it.ReadU32()));
    }
    void HandleEvents(const CEventMessage&) override {}
    char room[200];  // a host object larger than its console size
};

// Registered during static initialisation, before the tests run, and kept between them; the result
// is stored so that a test can check it.
const bool kLoggedRegistered = RegisterBehaviorClassOf<LoggedObject>("LoggedObject", 100);

CmdId16 Id(std::uint32_t n) { return {0, 0, 0, n}; }
InstanceId IdOf(std::uint32_t n) { return InstanceId{{0, 0, 0, n}}; }

AttributePacketWriter Packet(const std::string& cls, std::uint32_t n) {
    AttributePacketWriter p;
    // The class name has to come before the id; a create packet in the other order is refused.
    p.Section(cls).InstanceId(Id(n));
    return p;
}

class BehaviorRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameworkStart(512, 448, 32);
        g_log.clear();
    }
    void TearDown() override {
        InstanceRegistryClear();
        FrameworkStop();
        // The classes a test registers go with it; LoggedObject is the program's own.
        for (const char* name : {"SizedA", "SizedB", "Unsized"}) UnregisterBehaviorClass(name);
    }
};

TEST_F(BehaviorRegistryTest, ClassesRegisterOnceWithTheirSizeRoundedTo64) {
    EXPECT_TRUE(kLoggedRegistered);
    // The console size given was 100, but room alone takes 200 bytes, so the larger sizeof
    // decides.
    EXPECT_EQ(BehaviorClassSize("LoggedObject"), RoundUpTo64(sizeof(LoggedObject)))
        << "the storage holds the host object even where the console size was smaller";
    EXPECT_FALSE(RegisterBehaviorClassOf<LoggedObject>("LoggedObject", 4096)) << "the first registration stays";
    EXPECT_EQ(BehaviorClassSize("LoggedObject"), RoundUpTo64(sizeof(LoggedObject)));
    // Sizes round up to multiples of 64: 100 becomes 128, 128 stays, 200 becomes 256. With false
    // as the last argument the class is registered but reports size 0.
    EXPECT_TRUE(RegisterBehaviorClass("SizedA", &CreateBehaviorInstance<LoggedObject>, 100, true));
    EXPECT_TRUE(RegisterBehaviorClass("SizedB", &CreateBehaviorInstance<LoggedObject>, 128, true));
    EXPECT_TRUE(RegisterBehaviorClass("Unsized", &CreateBehaviorInstance<LoggedObject>, 100, false));
    EXPECT_EQ(BehaviorClassSize("SizedA"), 128u);
    EXPECT_EQ(BehaviorClassSize("SizedB"), 128u);
    EXPECT_EQ(BehaviorClassSize("Unsized"), 0u);
    EXPECT_EQ(BehaviorClassSize("loggedobject"), 0u) << "names compare case-sensitively";
    EXPECT_EQ(BehaviorClassSize("Nobody"), 0u);
    UnregisterBehaviorClass("SizedA");
    EXPECT_EQ(FindBehaviorClass("SizedA"), nullptr);
    EXPECT_EQ(BehaviorClassSize("SizedB"), 128u) << "its neighbours stay";
    EXPECT_TRUE(RegisterBehaviorClass("SizedA", &CreateBehaviorInstance<LoggedObject>, 200, true));
    EXPECT_EQ(BehaviorClassSize("SizedA"), 256u);
}

TEST_F(BehaviorRegistryTest, CreateHandsTheClassItsOwnSectionsInPacketOrder) {
    AttributePacketWriter p = Packet("LoggedObject", 1);
    // The class's records are spread over two sections, with a foreign one and skipped records
    // between them. Number 1 occurs in both classes, so the 99 would appear in the log if sections
    // were mixed up.
    p.U32(1, 10).Section("Other").U32(1, 99).Skipped({1, 2, 3, 4}).Section("LoggedObject").U32(2, 20);
    p.Skipped({5, 6, 7, 8}).U32(3, 30);
    Replay(CommandStreamWriter().Preallocate({{"LoggedObject", 1}}).CreateInstance(false, p.Bytes()));
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "1=10", "2=20", "3=30"}));
    CBehavior* made = InstanceRegistryFind(IdOf(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_instanceId, IdOf(1));
    EXPECT_TRUE(InstanceBlockContains(made)) << "level objects live in the pre-allocated block";
    EXPECT_FALSE(made->IsPersistent());

    g_log.clear();
    // These packets start with the id and not the class name; unlike a create, an attribute
    // command finds its target by id.
    Replay(CommandStreamWriter()
               .SetAttributes(AttributePacketWriter().InstanceId(Id(1)).Section("LoggedObject").U32(7, 70).Bytes())
               .SetAttributes(AttributePacketWriter().InstanceId(Id(2)).Section("LoggedObject").U32(8, 80).Bytes()));
    EXPECT_EQ(g_log, (std::vector<std::string>{"7=70"})) << "attributes for an unknown id do nothing";
}

TEST_F(BehaviorRegistryTest, ACreateForAKnownIdReplacesTheOldInstance) {
    Replay(CommandStreamWriter()
               .Preallocate({{"LoggedObject", 4}})
               .CreateInstance(false, Packet("LoggedObject", 5).Bytes())
               .CreateInstanceB(false, Packet("LoggedObject", 5).U32(1, 2).Bytes()));
    // The old instance is destroyed before its replacement is constructed, so id 5 does not belong
    // to two objects at once.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "destroy 5", "create", "1=2"}));
    EXPECT_EQ(InstanceRegistryCount(), 1);

    g_log.clear();
    Replay(CommandStreamWriter()
               .CreateInstance(false, Packet("PathNode", 5).Bytes())
               .CreateInstance(false, Packet("LoggedObject", 6).Bytes())
               .CreateInstance(false, Packet("NoSuchClass", 6).Bytes()));
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 5", "create", "destroy 6"}))
        << "a path node or an unknown class creates nothing, but the id's old instance still goes";
    EXPECT_EQ(InstanceRegistryCount(), 0);
}

TEST_F(BehaviorRegistryTest, PersistentInstancesSurviveDeleteAllButNotClearLevel) {
    // The first argument of CreateInstance is the persistent flag, set here for id 1. Deleting id
    // 3 leaves two of the three instances, and the unknown id 9 changes nothing.
    Replay(CommandStreamWriter()
               .Preallocate({{"LoggedObject", 3}})
               .CreateInstance(true, Packet("LoggedObject", 1).Bytes())
               .CreateInstance(false, Packet("LoggedObject", 2).Bytes())
               .CreateInstance(false, Packet("LoggedObject", 3).Bytes())
               .DeleteInstance(Id(3))
               .DeleteInstance(Id(9)));
    EXPECT_EQ(InstanceRegistryCount(), 2);
    ASSERT_NE(InstanceRegistryFind(IdOf(1)), nullptr);
    EXPECT_TRUE(InstanceRegistryFind(IdOf(1))->IsPersistent());
    Replay(CommandStreamWriter().DeleteAllInstances());
    EXPECT_EQ(InstanceRegistryCount(), 1);
    EXPECT_NE(InstanceRegistryFind(IdOf(1)), nullptr);
    Replay(CommandStreamWriter().ClearLevel());
    EXPECT_EQ(InstanceRegistryCount(), 0);
    EXPECT_EQ(g_log.back(), "destroy 1");
}

TEST_F(BehaviorRegistryTest, FreeingTheBlocksTakesTheInstancesStillInThemAlong) {
    // The block has room for one object, so id 1 gets it and id 2 falls back to the heap.
    Replay(CommandStreamWriter()
               .Preallocate({{"LoggedObject", 1}})
               .CreateInstance(true, Packet("LoggedObject", 1).Bytes())
               .CreateInstance(true, Packet("LoggedObject", 2).Bytes()));
    ASSERT_EQ(InstanceRegistryCount(), 2);
    EXPECT_FALSE(InstanceBlockContains(InstanceRegistryFind(IdOf(2)))) << "the second one came from the heap";
    g_log.clear();
    FreeInstanceBlocks();
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 1"})) << "a persistent instance cannot outlive its block";
    // Freeing the block also took id 1 out of the registry, which would otherwise point at
    // released memory. Id 2 stays until TearDown clears it.
    EXPECT_EQ(InstanceRegistryCount(), 1);
    EXPECT_EQ(InstanceBlockCount(), 0);
}

TEST_F(BehaviorRegistryTest, PreallocationSumsEveryEntryAndTheBlockThenOverflowsToTheHeap) {
    const std::uint32_t size = BehaviorClassSize("LoggedObject");
    // Entries of one class add up and an unregistered class adds nothing, so the block is 1 + 1 =
    // 2 sizes long, not 52.
    Replay(CommandStreamWriter().Preallocate({{"LoggedObject", 1}, {"NotRegistered", 50}, {"LoggedObject", 1}}));
    const InstanceBlock* block = CurrentInstanceBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(block->end - block->start), 2 * size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->start) % 64, 0u);
    EXPECT_EQ(AllocateInstanceMemory(100), nullptr) << "sizes must be multiples of 64";

    LogCapture capture;
    Replay(CommandStreamWriter()
               .CreateInstance(false, Packet("LoggedObject", 1).Bytes())
               .CreateInstance(false, Packet("LoggedObject", 2).Bytes())
               .CreateInstance(false, Packet("LoggedObject", 3).Bytes()));
    EXPECT_EQ(block->handedOut, 2);
    EXPECT_TRUE(InstanceBlockContains(InstanceRegistryFind(IdOf(2))));
    ASSERT_NE(InstanceRegistryFind(IdOf(3)), nullptr) << "a level that reserved too little still gets its object";
    EXPECT_FALSE(InstanceBlockContains(InstanceRegistryFind(IdOf(3))));
    EXPECT_TRUE(capture.Contains("no pre-allocated room for a LoggedObject"));
}

TEST_F(BehaviorRegistryTest, MalformedPacketsSkipTheirCommandAndTheStreamGoesOn) {
    // The bad packets use id 1 or no id, the good one id 2, so the registry shows afterwards which
    // of the two commands took effect.
    const CmdBytes good = Packet("LoggedObject", 2).Bytes();
    // The first number given to Raw is the record's claimed size, its 8-byte header included. So 4
    // is too small, 10 breaks the 4-byte step, 64 claims more than the packet holds, and 16 leaves
    // 8 bytes of payload: a name without room for its NUL, or half an id. Records() leaves off the
    // closing record that Bytes() adds.
    const struct {
        const char* what;
        CmdBytes packet;
        const char* logged;
    } cases[] = {
        {"a record smaller than its header", AttributePacketWriter().Section("LoggedObject").Raw(4, 7, {}).Bytes(),
         "smaller than its 8-byte header"},
        {"a size that is not a multiple of 4",
         AttributePacketWriter().Section("LoggedObject").Raw(10, 7, {1, 2}).Bytes(), "not a multiple of 4"},
        {"a record past the end", AttributePacketWriter().Section("LoggedObject").Raw(64, 7, {1, 2, 3, 4}).Records(),
         "runs past the end"},
        {"an unterminated class name",
         AttributePacketWriter().Raw(16, 0x80000000u, {'L', 'o', 'g', 'g', 'e', 'd', 'O', 'b'}).Bytes(),
         "not terminated"},
        {"a short id",
         AttributePacketWriter().Section("LoggedObject").Raw(16, 0x40000000u, {1, 0, 0, 0, 2, 0, 0, 0}).Bytes(),
         "fewer than 16 bytes"},
        {"no terminating record", Packet("LoggedObject", 1).Records(), "ends before its last record"},
        {"no id", AttributePacketWriter().Section("LoggedObject").U32(1, 1).Bytes(), "no instance id"},
        {"no class name first", AttributePacketWriter().InstanceId(Id(1)).Section("LoggedObject").Bytes(),
         "does not begin with its class name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_log.clear();
        // Without this, id 2 from the previous case would still be found and hide a command that
        // did not run.
        InstanceRegistryClear();
        LogCapture capture;
        Replay(CommandStreamWriter().CreateInstance(false, c.packet).CreateInstance(false, good));
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        EXPECT_EQ(InstanceRegistryFind(IdOf(1)), nullptr);
        EXPECT_NE(InstanceRegistryFind(IdOf(2)), nullptr) << "the next command still runs";
    }
    LogCapture capture;
    Replay(CommandStreamWriter().Chunk(1796, {1, 0}));
    EXPECT_TRUE(capture.Contains("no room for its persistent flag"));
}

TEST_F(BehaviorRegistryTest, IteratorEdges) {
    CmdBytes empty = AttributePacketWriter().Bytes();
    AttributePacket packet{empty.data(), static_cast<std::uint32_t>(empty.size())};
    EXPECT_TRUE(packet.Validate(nullptr));
    AttributeIterator it(packet, "LoggedObject");
    EXPECT_TRUE(it.AtEnd()) << "a packet whose first record ends it has no attributes";
    EXPECT_EQ(packet.ClassName(), nullptr);

    CmdBytes bytes = Packet("LoggedObject", 1).U32(1, 0x41414141).Float(2, 2.5f).String(3, "name").Bytes();
    AttributePacket p{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    ASSERT_TRUE(p.Validate(nullptr));
    AttributeIterator a(p, "LoggedObject");
    EXPECT_EQ(a.Id(), 1u);
    EXPECT_EQ(a.ReadU32(), 0x41414141u);
    // 0x41414141 fills the payload with four letters and no NUL, so reading it as a string has to
    // be refused instead of running on into the next record.
    EXPECT_EQ(a.ReadString(), nullptr) << "four bytes without a NUL are no string";
    a.Next();
    EXPECT_FLOAT_EQ(a.ReadFloat(), 2.5f);
    std::uint8_t big[8];
    EXPECT_FALSE(a.Read(big, sizeof big)) << "reads are bounded by the payload";
    a.Next();
    EXPECT_STREQ(a.ReadString(), "name");
    a.Next();
    EXPECT_TRUE(a.AtEnd());
    // Stepping on at the end must stay there, so a loop that advances once too often does not
    // leave the packet.
    a.Next();
    EXPECT_TRUE(a.AtEnd());
}

}  // namespace
