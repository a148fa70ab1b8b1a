/*
 * Checks texture dictionaries: reading them from written bytes, looking textures up by name,
 * counting references, and failing without leaving anything behind. Each test builds a
 * description, writes it to bytes, reads it through Read and inspects the result; the malformed
 * cases change the description or patch the bytes in between. The registry's count of live
 * textures at the end shows whether everything was released. The find callback, fail flag, list
 * lock and ignored free range are global to the engine, so each test that sets one puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

class TexDictionaryTest : public RwEngineTest {};

// The capital in "Brick" lets the tests look it up in other cases, and its first colour byte of
// 200 identifies its pixels.
rwwriter::TexDictionaryDesc TwoTextures() {
    rwwriter::TexDictionaryDesc d;
    d.textures.push_back(rwwriter::SolidTexture("Brick", 4, 2, 200, 10, 10));
    d.textures.push_back(rwwriter::SolidTexture("grass", 2, 2, 10, 200, 10));
    return d;
}

// The block, null by default, is where the dictionary is to be built. The chunk's length is
// dropped because the dictionary reader does not take it.
RwTexDictionary* Read(const std::vector<std::uint8_t>& bytes, RwMemoryBlock* block = nullptr) {
    return ReadChunk(bytes, rwID_TEXDICTIONARY,
                     [block](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s, block); });
}

// Counters are globals because the lock callbacks are plain function pointers, and a lambda can
// become one only if it captures nothing.
int g_locks = 0;
int g_unlocks = 0;

}  // namespace

TEST_F(TexDictionaryTest, ReadsTexturesThatMaterialsFindByName) {
    RwTexDictionary* dict = Read(rwwriter::WriteTexDictionary(TwoTextures()));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(RwTexDictionaryCountTextures(dict), 2);
    // The lookup ignores case, while the texture keeps its name as it was stored.
    RwTexture* brick = RwTexDictionaryFindNamedTexture(dict, "BRICK");
    ASSERT_NE(brick, nullptr);
    EXPECT_STREQ(RwTextureGetName(brick), "Brick");
    EXPECT_EQ(RwRasterGetWidth(RwTextureGetRaster(brick)), 4);
    EXPECT_EQ(RwRasterGetPixels(RwTextureGetRaster(brick))[0], 200);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "stone"), nullptr);

    // A clump's material takes a reference to the texture of its name in the
    // current dictionary; the dictionary's destruction leaves it alive.
    RwTexDictionarySetCurrent(dict);
    rwwriter::MaterialDesc textured;
    textured.texture = "brick";
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f, textured));
    desc.atomics.push_back(rwwriter::AtomicDesc{});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    // One reference is the dictionary's and one the material's.
    EXPECT_EQ(RwTextureGetRefCount(brick), 2);
    // Drops the dictionary's reference and, as this dictionary is the current one, leaves none
    // current.
    RwTexDictionaryDestroy(dict);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    RpMaterial* material = RpGeometryGetMaterial(RpAtomicGetGeometry(clump->atomicFirst), 0);
    EXPECT_EQ(RpMaterialGetTexture(material), brick);
    EXPECT_EQ(RwTextureGetRefCount(brick), 1);
    EXPECT_EQ(RwTextureGetDictionary(brick), nullptr);
    // The material holds the last reference, so the texture goes with the clump.
    RpClumpDestroy(clump);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), 0);
}

TEST_F(TexDictionaryTest, TheFindCallbackDecidesWhereNamesAreLookedUp) {
    // Static so that the callback below can reach it without a capture. It is assigned separately
    // because a static's initialiser runs only once, even if the test is repeated.
    static RwTexDictionary* level = nullptr;
    level = Read(rwwriter::WriteTexDictionary(TwoTextures()));
    ASSERT_NE(level, nullptr);
    RwTextureCallBackFind previous = RwTextureGetFindCallBack();
    RwTextureSetFindCallBack([](const char* name) { return RwTexDictionaryFindNamedTexture(level, name); });
    RwTexture* grass = RwTextureRead("grass", "");
    EXPECT_NE(grass, nullptr);
    EXPECT_EQ(RwTextureGetRefCount(grass), 2);
    // Gives back only the reference that RwTextureRead added; the dictionary keeps its own until
    // it is destroyed.
    RwTextureDestroy(grass);
    RwTextureSetFindCallBack(previous);
    EXPECT_EQ(RwTextureRead("grass", ""), nullptr);  // nothing is current
    EXPECT_TRUE(LogContains("not found"));
    RwTexDictionaryDestroy(level);
}

TEST_F(TexDictionaryTest, VersionsOutsideTheRangeAndOtherDevicesFail) {
    struct Case {
        std::uint32_t stamp;
        std::uint16_t device;
        bool reads;
    };
    // Covers both ends of the supported range and the versions just outside them, then a good
    // version with a device number that is refused.
    const Case cases[] = {
        {rwwriter::VersionStamp(0x34000, 1), 0, true},
        {0x34000, 0, true},  // a bare version stands for itself
        {rwwriter::VersionStamp(0x36003, 9), rwDEVICEID_SOFTWARE, true},
        {rwwriter::VersionStamp(0x33FFF, 1), 0, false},
        {rwwriter::VersionStamp(0x36004, 1), 0, false},
        {rwwriter::VersionStamp(0x36003, 1), 2, false},
    };
    static RwUInt32 failFlag = 0;
    RwTexDictionarySetReadFailFlag(&failFlag);
    for (const Case& c : cases) {
        rwwriter::TexDictionaryDesc d = TwoTextures();
        d.stamp = c.stamp;
        d.deviceId = c.device;
        // Set to 1 before each read, because a failed read writes 0 and a successful one leaves
        // the flag alone.
        failFlag = 1;
        RwTexDictionary* dict = Read(rwwriter::WriteTexDictionary(d));
        EXPECT_EQ(dict != nullptr, c.reads) << std::hex << c.stamp << " device " << c.device;
        EXPECT_EQ(failFlag, c.reads ? 1 : 0);
        // For the refused cases dict is null, which the call has to accept.
        RwTexDictionaryDestroy(dict);
    }
    RwTexDictionarySetReadFailFlag(nullptr);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), 0);
}

TEST_F(TexDictionaryTest, MalformedTexturesFailWithALogLine) {
    std::vector<std::uint8_t> bytes = rwwriter::WriteTexDictionary(TwoTextures());
    // The first texture's pixel byte count (after dictionary and texture
    // headers, their struct headers, the 4-byte dictionary struct and 80 bytes
    // of texture fields).
    const std::size_t pixelBytesAt = 12 + 12 + 4 + 12 + 12 + 80;
    std::uint32_t count = 0;
    std::memcpy(&count, &bytes[pixelBytesAt], 4);
    // 4 by 2 pixels of 4 bytes make 32. Finding that here proves the offset before the value is
    // overwritten.
    ASSERT_EQ(count, 4u * 2u * 4u);
    const std::uint32_t wrong = 1u << 30;
    std::memcpy(&bytes[pixelBytesAt], &wrong, 4);
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_TRUE(LogContains("pixel bytes"));

    // More textures announced than the stream holds.
    bytes = rwwriter::WriteTexDictionary(TwoTextures());
    // Byte 24 follows two 12-byte headers and is the low byte of the texture count: it now
    // announces three where two follow.
    bytes[24] = 3;
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_TRUE(LogContains("chunk 21 missing"));
    // Both textures had been read by the time the third was found absent, so the failing read must
    // release them.
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), 0);
}

TEST_F(TexDictionaryTest, MemoryBlockReadsFailPastTheBlock) {
    const std::vector<std::uint8_t> bytes = rwwriter::WriteTexDictionary(TwoTextures());
    static RwUInt8 storage[4096];
    RwMemoryBlock block{storage, 0, sizeof storage};
    RwTexDictionary* dict = Read(bytes, &block);
    ASSERT_NE(dict, nullptr);
    EXPECT_GE(reinterpret_cast<RwUInt8*>(dict), storage);
    EXPECT_LT(reinterpret_cast<RwUInt8*>(dict), storage + block.used);
    // What the successful read used is exactly what it needs, which gives the limit for the
    // failing read below.
    const RwUInt32 needed = block.used;
    // The dictionary's memory is part of storage and not of the heap, so frees in that range must
    // be ignored while it is destroyed.
    RwEngineSetIgnoredFreeRange(storage, sizeof storage);
    RwTexDictionaryDestroy(dict);
    RwEngineSetIgnoredFreeRange(nullptr, 0);

    RwMemoryBlock small{storage, 0, needed - 1};
    EXPECT_EQ(Read(bytes, &small), nullptr);
    EXPECT_LE(small.used, needed - 1);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), 0);
}

TEST_F(TexDictionaryTest, TheListLockIsTakenAroundListOperations) {
    g_locks = g_unlocks = 0;
    // Adding the comparison counts only calls that pass on the registered number, 17.
    RwTexDictionarySetListLock([](RwInt32 s) { g_locks += s == 17; }, [](RwInt32 s) { g_unlocks += s == 17; }, 17);
    RwTexDictionary* a = RwTexDictionaryCreate();
    RwTexDictionary* b = RwTexDictionaryCreate();
    int seen = 0;
    RwTexDictionaryForAllTexDictionaries(
        [](RwTexDictionary* d, void* data) {
            ++*static_cast<int*>(data);
            return d;
        },
        &seen);
    EXPECT_EQ(seen, 2);
    RwTexDictionaryDestroy(a);
    RwTexDictionaryDestroy(b);
    // Two creations, one walk and two destructions, each locking once.
    EXPECT_EQ(g_locks, 5);
    EXPECT_EQ(g_unlocks, 5);
    RwTexDictionarySetListLock(nullptr, nullptr, -1);

    // With a kernel semaphore the list operations leave its count as they found it.
    SemaParam param{};
    param.initCount = 1;
    param.maxCount = 256;
    const int sema = CreateSema(&param);
    ASSERT_GE(sema, 0);
    RwTexDictionarySetListSemaphore(sema);
    RwTexDictionaryDestroy(RwTexDictionaryCreate());
    SemaParam status{};
    ReferSemaStatus(sema, &status);
    // Creating and destroying both take the semaphore; a count back at its initial 1 shows that
    // each gave it back.
    EXPECT_EQ(status.count, 1);
    // Detached before it is deleted, so that no later list operation waits on a semaphore that is
    // gone.
    RwTexDictionarySetListSemaphore(-1);
    DeleteSema(sema);
}
