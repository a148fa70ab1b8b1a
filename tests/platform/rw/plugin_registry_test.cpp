/*
 * Exercises per-object plug-in records, first through the atomic and clump calls and then on
 * registries built inside a test. The fixture registers a Tracked record for atomics, whose
 * callbacks get the object and an offset and find the record with RwPluginData. The shared count
 * Tracked::alive then shows whether constructions and destructions balance. The later tests cover
 * refused registration, undoing a failed construction and reading extension chunks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/chunk_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

// A plug-in record holding a C++ object, to show construction, copy and
// destruction run once each.
struct Tracked {
    static int alive;
    std::string label = "fresh";
    Tracked() { ++alive; }
    Tracked(const Tracked& other) : label(other.label + " copy") { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

void* Construct(void* object, RwInt32 offset, RwInt32) {
    new (RwPluginData<Tracked>(object, offset)) Tracked();
    return object;
}
void* Destruct(void* object, RwInt32 offset, RwInt32) {
    RwPluginData<Tracked>(object, offset)->~Tracked();
    return object;
}
// The destination must already hold a built record. It is destroyed before the placement new, so
// the net count stays the same: a clone goes 1, 2 (built), 1 (destroyed), 2 (copied). Without the
// destructor call alive would end at 3.
void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    Tracked* to = RwPluginData<Tracked>(dst, offset);
    to->~Tracked();
    new (to) Tracked(*RwPluginData<Tracked>(src, offset));
    return dst;
}

RwInt32 g_atomicOffset = -1;

class PluginTest : public RwEngineTest {
protected:
    void AttachPlugins() override {
        g_atomicOffset = RpAtomicRegisterPlugin(sizeof(Tracked), 0x7001, Construct, Destruct, Copy);
    }
};

}  // namespace

TEST_F(PluginTest, RecordsAreBuiltCopiedAndDestroyedWithTheirObjects) {
    ASSERT_GE(g_atomicOffset, 0);
    EXPECT_EQ(RpAtomicGetPluginOffset(0x7001), g_atomicOffset);
    // Tracked holds a std::string, so placement new needs a suitably aligned address.
    EXPECT_EQ(g_atomicOffset % alignof(std::max_align_t), 0);
    RpAtomic* atomic = RpAtomicCreate();
    EXPECT_EQ(Tracked::alive, 1);
    RwPluginData<Tracked>(atomic, g_atomicOffset)->label = "original";
    RpAtomic* clone = RpAtomicClone(atomic);
    EXPECT_EQ(Tracked::alive, 2);
    // One copy gives one suffix; a record only built would read "fresh", and one copied twice
    // "original copy copy".
    EXPECT_EQ(RwPluginData<Tracked>(clone, g_atomicOffset)->label, "original copy");
    RpAtomicDestroy(atomic);
    RpAtomicDestroy(clone);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(PluginTest, RegistrationIsRefusedWhileObjectsLiveAndForDuplicates) {
    // AttachPlugins already took 0x7001 for atomics.
    EXPECT_LT(RpAtomicRegisterPlugin(4, 0x7001, nullptr, nullptr, nullptr), 0);
    RpClump* clump = RpClumpCreate();
    EXPECT_LT(RpClumpRegisterPlugin(4, 0x7002, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(LogContains("objects alive"));
    RpClumpDestroy(clump);
    // The same ID now succeeds, so the refused attempt left nothing registered.
    EXPECT_GE(RpClumpRegisterPlugin(4, 0x7002, nullptr, nullptr, nullptr), 0);
}

TEST_F(PluginTest, AFailingConstructorUndoesTheOthersAndTheObject) {
    RwPluginRegistry registry("test object", 16);
    // Static so that the lambda can use it without a capture and still convert to a plain function
    // pointer; reset below because it outlives a repeated run.
    static int undone = 0;
    undone = 0;
    registry.Register(4, 1, [](void* o, RwInt32, RwInt32) { return o; },
                      [](void* o, RwInt32, RwInt32) -> void* { ++undone; return o; }, nullptr);
    // Fails after the first plug-in has been built, so exactly one destructor call is expected.
    registry.Register(4, 2, [](void*, RwInt32, RwInt32) -> void* { return nullptr; }, nullptr, nullptr);
    alignas(16) unsigned char object[64] = {};
    EXPECT_FALSE(registry.Construct(object));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(registry.LiveObjects(), 0);
}

TEST_F(PluginTest, ExtensionReadSkipsUnknownChunksAndRefusesOverruns) {
    RwPluginRegistry registry("test object", 16);
    static RwUInt32 seen = 0;
    const RwInt32 offset = registry.Register(4, 0x55, nullptr, nullptr, nullptr);
    registry.RegisterStream(
        0x55,
        [](RwStream* s, RwInt32 length, void*, RwInt32, RwInt32) -> RwStream* {
            return length >= 4 && RwStreamReadUInt32(s, &seen, 4) != nullptr ? s : nullptr;
        },
        nullptr, nullptr);
    ASSERT_GE(offset, 0);
    alignas(16) unsigned char object[64] = {};

    rwwriter::ChunkWriter good;
    good.Begin(rwID_EXTENSION);
    good.Begin(0x99);  // unknown: skipped
    good.U32(1);
    good.End();
    good.Begin(0x55);
    good.U32(42);
    good.U32(0);  // more than the reader takes: skipped
    good.End();
    good.End();
    const std::vector<std::uint8_t> bytes = good.Take();
    RwStream* stream = OpenMemory(bytes);
    EXPECT_TRUE(registry.ReadExtension(stream, object));
    EXPECT_EQ(seen, 42u);
    // Being at the end shows that the unknown chunk and the four unread bytes were both consumed.
    EXPECT_TRUE(RwStreamIsAtEnd(stream));
    RwStreamClose(stream, nullptr);

    // A plug-in chunk claiming more bytes than its extension holds.
    std::vector<std::uint8_t> bad = bytes;
    // Index 32 is the low size byte: extension header 12, first chunk 12 + 4, then the second
    // chunk's 4-byte type. The size goes from 8 to 255, while the extension holds only 36 bytes.
    bad[12 + 12 + 4 + 4] = 0xFF;  // size of the second plug-in chunk
    stream = OpenMemory(bad);
    EXPECT_FALSE(registry.ReadExtension(stream, object));
    EXPECT_TRUE(LogContains("overruns"));
    RwStreamClose(stream, nullptr);
}
