/*
 * Checks the queue that sorts world sector meshes by texture. Most of the checks run on a small
 * floor world, written to bytes and read back through the stream readers, whose material finds its
 * texture by name in the current dictionary. Sectors queued between OpenSortedSectors and
 * CloseSortedSectors wait in the texture's extension, while the engine's extension holds the
 * total; closing draws them and sets both counts back to 0. The draw records show what was sent
 * and when, and the stats tell queued, dropped and overflow meshes apart. The last test runs on an
 * engine without the plug-ins, so it builds and frees its own dictionary and world.
 */
#include <gtest/gtest.h>

#include "platform/rw/rp_material.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/render_plugins.h"
#include "render/world_render_fixture.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"

namespace {

class SortedSectorTest : public WorldRenderTest {
protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        rwwriter::TexDictionaryDesc dict;
        dict.textures.push_back(rwwriter::SolidTexture("brick", 2, 2, 255, 255, 255));
        const std::vector<std::uint8_t> bytes = rwwriter::WriteTexDictionary(dict);
        dictionary = ReadChunk(bytes, rwID_TEXDICTIONARY,
                               [](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s); });
        ASSERT_NE(dictionary, nullptr);
        // The dictionary must be current before MakeWorld reads a world, because the material
        // names its texture only as "brick" and the reader looks that name up here.
        RwTexDictionarySetCurrent(dictionary);
        brick = RwTexDictionaryFindNamedTexture(dictionary, "brick");
        ASSERT_NE(brick, nullptr);
        ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    }
    // The world goes first, since its materials still refer to the dictionary's texture. The
    // current dictionary is cleared before it is destroyed, so no later lookup goes through a
    // dangling pointer.
    void TearDown() override {
        if (world != nullptr) RpWorldDestroy(world);
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(dictionary);
        WorldRenderTest::TearDown();
    }
    // A floor of tiles by tiles quads of the brick material at height y in
    // front of the camera, every sector holding two triangles; and one
    // untextured quad.
    void MakeWorld(int tiles, float y = -1.0f, std::uint8_t red = 255) {
        rwwriter::WorldDesc desc;
        rwwriter::MaterialDesc textured;
        textured.texture = "brick";
        // The texture is white and the colour has no green or blue, so a pixel tells whether the
        // material colour was applied.
        textured.colour[0] = red;
        textured.colour[1] = 0;
        textured.colour[2] = 0;
        // The order matters: the last argument of AddFloor is an index into this list, 0 for brick
        // and 1 for the untextured material.
        desc.materials = {textured, rwwriter::MaterialDesc{}};
        rwwriter::AddFloor(desc, -4, 2, 4, 20, y, tiles, 0);
        rwwriter::AddFloor(desc, 50, 50, 51, 51, y, 1, 1);
        // With two triangles to a sector the untextured quad gets a sector of its own, which is
        // why the tests can count on exactly one sector without a texture.
        desc.maxTrianglesPerSector = 2;
        desc.collision = false;
        const std::vector<std::uint8_t> bytes = rwwriter::WriteWorld(desc);
        world = ReadChunk(bytes, rwID_WORLD, [](RwStream* s, RwUInt32 n) { return RpWorldStreamRead(s, nullptr, n); });
        ASSERT_NE(world, nullptr);
    }
    int SectorDraws() const {
        int n = 0;
        // The comparison adds 1 for a sector record and 0 for another kind.
        for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) n += RwDrawRecordGet(i)->kind == rwDRAWWORLDSECTOR;
        return n;
    }

    RwTexDictionary* dictionary = nullptr;
    RwTexture* brick = nullptr;
    RpWorld* world = nullptr;
};

}  // namespace

TEST_F(SortedSectorTest, FortyMeshesOfOneTextureDrawThirtyTwoWhenTheGroupCloses) {
    MakeWorld(6);
    ASSERT_GE(world->numWorldSectors, 41);
    OpenSortedSectors(camera);
    EXPECT_TRUE(SortedSectorsOpen());
    int queuedSectors = 0;
    for (RwInt32 i = 0; i < world->numWorldSectors && queuedSectors < 40; ++i) {
        RpWorldSector* sector = world->sectors[i];
        // The untextured sector is passed over because queueing it would count as one more drop
        // and spoil the sum below.
        if (RpWorldGetMaterial(world, sector->triangles[0].matIndex)->texture == nullptr) continue;
        SortedSectorRenderCallBack(sector);
        ++queuedSectors;
    }
    EXPECT_EQ(SectorDraws(), 0);  // nothing is sent while the group is open
    // Each of the 40 sectors brings one mesh of the same texture. The texture takes 32, and the
    // remaining 40 - 32 = 8 are dropped, not drawn.
    EXPECT_EQ(RenderTextureExt(brick)->count, 32);
    EXPECT_EQ(RenderEngineExt()->queuedCount, 32);
    EXPECT_EQ(GetSortedSectorStats().dropped, 8);
    CloseSortedSectors();
    EXPECT_FALSE(SortedSectorsOpen());
    EXPECT_EQ(SectorDraws(), 32);
    EXPECT_EQ(GetSortedSectorStats().meshesDrawn, 32);
    EXPECT_EQ(GetSortedSectorStats().texturesDrawn, 1);
    EXPECT_EQ(RenderTextureExt(brick)->count, 0);
    EXPECT_EQ(RenderEngineExt()->queuedCount, 0);
}

TEST_F(SortedSectorTest, MeshesWithoutATextureAreNotDrawnBySortedDrawing) {
    MakeWorld(1);
    OpenSortedSectors(camera);
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) QueueSectorMeshes(world->sectors[i]);
    EXPECT_EQ(GetSortedSectorStats().queued, 1 * (world->numWorldSectors - 1));
    EXPECT_EQ(GetSortedSectorStats().dropped, 1);
    CloseSortedSectors();
    EXPECT_EQ(SectorDraws(), world->numWorldSectors - 1);
}

TEST_F(SortedSectorTest, ATextureOutsideEveryDictionaryIsNotQueuedSinceNoCloseWouldReachIt) {
    MakeWorld(1);
    RwTexture* loose = RwTextureCreate(RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE));
    // Material 0 is the floor's brick, so its sectors now carry a texture that belongs to no
    // dictionary.
    RpMaterialSetTexture(RpWorldGetMaterial(world, 0), loose);
    OpenSortedSectors(camera);
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) QueueSectorMeshes(world->sectors[i]);
    EXPECT_EQ(RenderTextureExt(loose)->count, 0);
    EXPECT_EQ(GetSortedSectorStats().queued, 0);
    // All sectors are dropped: the floor's for the loose texture, the remaining one for having
    // none.
    EXPECT_EQ(GetSortedSectorStats().dropped, world->numWorldSectors);
    CloseSortedSectors();
    // The material must let go of the texture before it is destroyed, as the world outlives this
    // test body and is freed in TearDown.
    RpMaterialSetTexture(RpWorldGetMaterial(world, 0), nullptr);
    RwTextureDestroy(loose);
}

TEST_F(SortedSectorTest, ClosedSortingDrawsASectorAtOnceThroughTheEngine) {
    MakeWorld(1);
    SortedSectorRenderCallBack(world->sectors[0]);
    ASSERT_EQ(SectorDraws(), 1);
}

TEST_F(SortedSectorTest, ASectorWhollyInsideQueuesClipKindTwoAndOneTouchingAPlaneClipKindOne) {
    RpWorldSector inside{};
    // The box lists its upper corner first, then its lower one. This one spans z 10 to 12 close to
    // the view axis; the next reaches back to z 0.5, and the third runs from x 5 out to 30.
    inside.boundingBox = RwBBox{{1, 1, 12}, {-1, -1, 10}};
    RpWorldSector nearPlane{};
    nearPlane.boundingBox = RwBBox{{1, 1, 5}, {-1, -1, 0.5f}};
    RpWorldSector side{};
    side.boundingBox = RwBBox{{30, 1, 12}, {5, -1, 10}};
    EXPECT_EQ(SectorClipKind(camera, &inside), 2);
    EXPECT_EQ(SectorClipKind(camera, &nearPlane), 1);
    EXPECT_EQ(SectorClipKind(camera, &side), 1);

    MakeWorld(1);
    world->flags |= 0x40;  // modulate material colours
    OpenSortedSectors(camera);
    QueueSectorMeshes(world->sectors[0]);
    ASSERT_EQ(RenderTextureExt(brick)->count, 1);
    // The entry is read while the group is open, since closing empties the texture's queue. It
    // already holds the modulate flag, so the world's flag has to be set before queueing.
    const SortedMeshEntry* entry = RenderTextureExt(brick)->entries[0];
    EXPECT_EQ(entry->sector, world->sectors[0]);
    EXPECT_EQ(entry->clipKind, SectorClipKind(camera, world->sectors[0]));
    EXPECT_EQ(entry->modulate, 1);
    CloseSortedSectors();
}

TEST_F(SortedSectorTest, TheMaterialColourShowsOnlyWhenTheWorldModulates) {
    for (bool modulate : {false, true}) {
        MakeWorld(1, -1.0f, 200);
        if (modulate) world->flags |= 0x40;
        const RwRGBA black{0, 0, 0, 255};
        // Without this clear the second round would be drawn over the colour and depth left by the
        // first.
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(std::uintptr_t{rwCULLMODECULLNONE}));
        OpenSortedSectors(camera);
        for (RwInt32 i = 0; i < world->numWorldSectors; ++i) QueueSectorMeshes(world->sectors[i]);
        CloseSortedSectors();
        const RwUInt8* floor = Pixel(32, 30);
        // Modulated, white times the material gives 255 * 200 / 255 = 200 in red and 0 in green;
        // otherwise the texture's 255 shows in both.
        EXPECT_EQ(floor[0], modulate ? 200 : 255) << "modulate " << modulate;
        EXPECT_EQ(floor[1], modulate ? 0 : 255) << "modulate " << modulate;
        RpWorldDestroy(world);
        // Cleared so that TearDown does not destroy the same world twice.
        world = nullptr;
    }
}

TEST_F(SortedSectorTest, PastTheQueuesEntriesAMeshIsDrawnAtOnceAndCounted) {
    MakeWorld(1);
    OpenSortedSectors(camera);
    // Setting the total by hand makes the queue look full without queueing that many meshes.
    RenderEngineExt()->queuedCount = kSortedMeshQueueEntries;
    QueueSectorMeshes(world->sectors[0]);
    EXPECT_EQ(GetSortedSectorStats().overflowDrawn, 1);
    EXPECT_EQ(SectorDraws(), 1);
    EXPECT_EQ(RenderTextureExt(brick)->count, 0);
    CloseSortedSectors();
    // Still one draw after closing: the overflow mesh was not also left in the queue to be drawn a
    // second time.
    EXPECT_EQ(SectorDraws(), 1);
}

TEST_F(SortedSectorTest, BaseKComesFromTheLoadedKOrStaysNineForANewTexture) {
    EXPECT_FLOAT_EQ(TextureBaseK(brick), kDefaultTextureBaseK);
    RpSkyTextureSetMipmapK(brick, 4.0f);
    // K is set before this call, and the base K then agrees with it. The check compares against
    // the getter, so it does not depend on 4.0 being stored exactly.
    SetTextureExtValue(brick);
    EXPECT_FLOAT_EQ(TextureBaseK(brick), RpSkyTextureGetMipmapK(brick));
    EXPECT_NE(TextureBaseK(brick), kDefaultTextureBaseK);
    RwTexture* fresh = RwTextureCreate(RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE));
    EXPECT_FLOAT_EQ(TextureBaseK(fresh), 9.0f);
    RwTextureDestroy(fresh);
}

TEST_F(SortedSectorTest, ATexturesCopyQueuesNothing) {
    RenderTextureExt(brick)->count = 5;
    RwTexture* copy = RwTextureCreate(RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE));
    ASSERT_TRUE(RwTextureGetRegistry().Copy(copy, brick));
    EXPECT_EQ(RenderTextureExt(copy)->count, 0);
    EXPECT_EQ(RenderTextureExt(brick)->count, 5);
    // The count of 5 was made up and has no entries behind it, so it is put back before anything
    // can walk them.
    RenderTextureExt(brick)->count = 0;
    RwTextureDestroy(copy);
}

TEST_F(SortedSectorTest, TextureRegistersFollowTheFilterAndAddressModes) {
    struct Case {
        std::uint32_t word;
        std::uint32_t filter;
        std::uint32_t clamp;
    };
    // The last hex digit selects the filter bits. A 3 in the second digit from the left adds 1 to
    // the clamp value and a 3 in the leftmost adds 4, so 0x3302 gives 1 + 4 = 5, 0x1302 gives 1
    // and 0x3102 gives 4.
    const Case cases[] = {{0x1101, 0, 0},     {0x1102, 0x60, 0},  {0x1103, 0x80, 0}, {0x1104, 0x120, 0},
                          {0x1105, 0xc0, 0},  {0x1106, 0x160, 0}, {0x3302, 0x60, 5}, {0x1302, 0x60, 1},
                          {0x3102, 0x60, 4}};
    const RwRGBA white{255, 255, 255, 255};
    for (const Case& c : cases) {
        brick->filterAddressing = c.word;
        const SortedTextureState state = SortedTextureStateOf(brick, white);
        EXPECT_EQ(state.tex1Filter, c.filter) << std::hex << c.word;
        EXPECT_EQ(state.clamp, c.clamp) << std::hex << c.word;
        EXPECT_TRUE(state.alphaTest);  // 32-bit rasters carry alpha
    }
}

namespace {

// An engine whose attach left the renderer's plug-ins out.
class UnregisteredPluginsTest : public RwEngineTest {};

}  // namespace

TEST_F(UnregisteredPluginsTest, RegisteringAfterTheEngineOpensFailsAndTheSortedPathDrawsAtOnce) {
    // The engine's extension can only be registered before the engine opens.
    EXPECT_FALSE(RegisterRenderPlugins());
    EXPECT_EQ(RenderEngineExt(), nullptr);
    // Without the queue every mesh is drawn at once by the default render.
    rwwriter::TexDictionaryDesc dict;
    dict.textures.push_back(rwwriter::SolidTexture("brick", 2, 2, 255, 255, 255));
    RwTexDictionary* dictionary = ReadChunk(rwwriter::WriteTexDictionary(dict), rwID_TEXDICTIONARY,
                                            [](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s); });
    ASSERT_NE(dictionary, nullptr);
    RwTexDictionarySetCurrent(dictionary);
    rwwriter::WorldDesc desc;
    rwwriter::MaterialDesc textured;
    textured.texture = "brick";
    // With brick as the sole material, no mesh can be dropped for lacking a texture.
    desc.materials = {textured};
    rwwriter::AddFloor(desc, -4, 2, 4, 20, -1, 1, 0);
    desc.collision = false;
    RpWorld* world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                               [](RwStream* s, RwUInt32 n) { return RpWorldStreamRead(s, nullptr, n); });
    ASSERT_NE(world, nullptr);
    OpenSortedSectors(nullptr);
    QueueSectorMeshes(world->sectors[0]);
    // A missing queue is counted the same way as a full one, as a mesh drawn at once.
    EXPECT_EQ(GetSortedSectorStats().overflowDrawn, 1);
    CloseSortedSectors();
    RpWorldDestroy(world);
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(dictionary);
}
