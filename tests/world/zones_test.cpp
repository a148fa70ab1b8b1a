/*
 * Follows lighting zones from their binary record to the renderer. A record is read from a stream
 * into ZoneData, its zones are listed in the sectors of a collision world, and an entity's tracker
 * picks a zone from there and fades from the one before. The blended lights of both zones, or a
 * timed override, then go into a ZoneLightList. The zones must be read before a world is assigned,
 * as the sector lists are made from what has been read. Several tests share the global LevelZones,
 * the frame time and the framework hooks, which have to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "collision_fixture.h"
#include "core/general_heap.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_file_functions.h"
#include "platform/rw/rw_frame.h"
#include "rwwriter/zone_writer.h"
#include "support/framework_fixture.h"
#include "world/collision/zones.h"

namespace {

using rwwriter::BoxZone;
using rwwriter::ZoneDesc;

class ZoneTest : public CollisionTest {
protected:
    // A FrameTime of 1 fixes the fade step: each ZoneTrackerUpdate then moves a weight by 0.1,
    // which the expected weights below rely on.
    void SetUp() override {
        CollisionTest::SetUp();
        m_frameTime = FrameTime;
        FrameTime = 1.0f;
    }
    // Both zone sets are freed whether or not the test read them, so ZonesFree has to accept a
    // ZoneData that was never filled.
    void TearDown() override {
        ZonesFree(&LevelZones);
        ZonesFree(&m_zones);
        FrameTime = m_frameTime;
        CollisionTest::TearDown();
    }

    // Returns what ZonesRead returned and closes the stream in either case. Callers pass temporary
    // byte vectors, so the bytes need to last only for this call.
    bool Read(const std::vector<std::uint8_t>& bytes, ZoneData* into) {
        RwStream* s = OpenMemory(bytes);
        const bool ok = ZonesRead(into, s);
        RwStreamClose(s, nullptr);
        return ok;
    }
    // Reads into the one m_zones of the fixture. A second call frees the arrays of the first, so
    // ZoneRecord pointers taken earlier must not be used after it.
    ZoneData* Zones(const std::vector<ZoneDesc>& zones) {
        EXPECT_TRUE(Read(rwwriter::WriteZoneRecord(zones), &m_zones));
        return &m_zones;
    }
    // Makes the two lights easy to tell apart in the blended output: the first is red and points
    // down y, the second is green and points along x. The level scales both colours and the
    // ambient, but not the directions.
    static ZoneDesc Lit(ZoneDesc z, float level) {
        z.ambient = {level, level, level, 1};
        z.colour1 = {level, 0, 0, 1};
        z.direction1 = {0, -1, 0, 0};
        z.colour2 = {0, level, 0, 1};
        z.direction2 = {1, 0, 0, 0};
        return z;
    }
    // A world of many sectors over [-400, 400] in x and z.
    RpWorld* SectorWorld(int slot = 0) {
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
        rwwriter::AddFloor(w, -400, -400, 400, 400, 0, 8);
        // The low triangle limit is what makes the writer split the floor into many sectors; with
        // one big sector the overlap tests would show nothing.
        w.maxTrianglesPerSector = 8;
        // RwBBox takes its upper corner first.
        w.box = RwBBox{{400, 400, 400}, {-400, -400, -400}};
        return AddWorld(w, slot);
    }
    // Counts list entries over all sectors, so a zone listed twice in one sector would count
    // twice.
    static int ListedIn(RpWorld* world, int zone) {
        int n = 0;
        for (int i = 0; i < world->numWorldSectors; ++i) {
            int list[kZonesPerSector];
            const int count = SectorZoneList(world->sectors[i], list);
            for (int k = 0; k < count; ++k) n += list[k] == zone;
        }
        return n;
    }

    ZoneData m_zones;

private:
    float m_frameTime = 0;
};

}  // namespace

TEST_F(ZoneTest, TheZoneRecordReadsItsZonesAndRefusesWhatDoesNotFit) {
    const std::vector<ZoneDesc> zones = {BoxZone({-10, -10, -10}, {10, 10, 10}), BoxZone({0, 0, 0}, {50, 50, 50})};
    // Layout: a head word with the count in its top byte and the data size below, one 4-byte
    // offset for each zone, then the data. Each zone is 128 bytes followed by 16 bytes for each
    // plane.
    const std::vector<std::uint8_t> good = rwwriter::WriteZoneRecord(zones);
    ZoneData* data = Zones(zones);
    ASSERT_EQ(data->count, 2u);
    ASSERT_NE(ZoneAt(data, 1), nullptr);
    EXPECT_EQ(ZonePlaneCount(ZoneAt(data, 1)), 6);
    EXPECT_EQ(ZoneAt(data, 1)->boxMax[0], 50.0f);
    EXPECT_EQ(ZoneAt(data, 2), nullptr);
    EXPECT_EQ(ZoneAt(data, -1), nullptr);

    struct Case {
        const char* what;
        std::size_t at;      // byte to change (0: none)
        std::uint8_t value;
        std::size_t cut;     // bytes dropped from the end
        bool read;
        bool zone1;          // zone 1 kept
        const char* log;
    };
    const std::size_t entry1 = 4 + 4;           // zone 1's offset entry
    // The head word, two offsets, then zone 0 with its 128 bytes and six planes of 16. That is
    // byte 236, or offset 224 when counted from the end of the table, which is the value stored
    // for zone 1.
    const std::size_t record1 = 4 + 8 + 128 + 96;  // zone 1's record
    // The first case turns offset 224 into 0x7F00E0, far past the data. The second makes it 228,
    // which is not a multiple of 16. The third asks for 7 planes, or 112 bytes, where only 96 are
    // left.
    const Case cases[] = {
        {"a zone 1 offset past the data", entry1 + 2, 0x7F, 0, true, false, "does not fit"},
        {"a zone 1 offset off the quadwords", entry1, 0x04 + 224, 0, true, false, "does not fit"},
        {"more planes than follow", record1 + 112 + 14, 7, 0, true, false, "does not fit"},
        {"a record cut short", 0, 0, 10, false, false, "shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        if (c.at) bytes[c.at] = c.value;
        bytes.resize(bytes.size() - c.cut);
        ZoneData z;
        LogCapture log;
        EXPECT_EQ(Read(bytes, &z), c.read);
        EXPECT_EQ(ZoneAt(&z, 1) != nullptr, c.zone1);
        // A bad zone 1 is dropped alone and zone 0 stays usable, while a stream that ends early
        // fails the whole read and leaves no zone.
        EXPECT_EQ(ZoneAt(&z, 0) != nullptr, c.read);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        // TearDown does not know this local set, so it is freed here.
        ZonesFree(&z);
    }
    ZoneData empty;
    // A record without zones is valid: the read succeeds with a count of 0.
    EXPECT_TRUE(Read(rwwriter::WriteZoneRecord({}), &empty));
    EXPECT_EQ(empty.count, 0u);
    // Read again (a level restart), the arrays read before are freed.
    EXPECT_TRUE(Read(good, data));
    EXPECT_EQ(data->count, 2u);
}

TEST_F(ZoneTest, TheOffsetTableIsOneWordAZoneWhateverTheSizeOfTheZoneData) {
    // Zone data of 4 MB and more sets bits 22 and 23 of the size word, which
    // belong to the data's size, not to the table's.
    const ZoneDesc zone = BoxZone({-1, -1, -1}, {1, 1, 1});
    std::vector<std::uint8_t> record = rwwriter::WriteZoneRecord({zone});
    const std::uint32_t dataBytes = 0x400010;
    const std::uint32_t word = 1u << 24 | dataBytes;
    // The head word and one offset take 8 bytes. The offset stays 0, which puts the zone at the
    // very start of the data.
    std::vector<std::uint8_t> bytes(8 + dataBytes, 0);
    std::memcpy(bytes.data(), &word, 4);
    // Skips the small record's own head word and offset, which were written for its smaller size.
    std::memcpy(bytes.data() + 8, record.data() + 8, record.size() - 8);
    ZoneData* data = &m_zones;
    ASSERT_TRUE(Read(bytes, data));
    const RwV3d origin{0, 0, 0}, outside{2, 0, 0};
    ASSERT_NE(ZoneAt(data, 0), nullptr);
    // The box is right only if the data was taken from byte 8 on; a longer table would have
    // shifted the zone's bounds.
    EXPECT_TRUE(ZoneContainsPoint(ZoneAt(data, 0), &origin));
    EXPECT_FALSE(ZoneContainsPoint(ZoneAt(data, 0), &outside));
}

namespace {

// A file that cannot tell its length, as a file table without rwftell
// gives: each read notes the heap layer's bytes in use.
std::vector<std::uint8_t> g_file;
// Read position in g_file; a test sets it back to 0 before it opens a stream.
std::size_t g_fileAt = 0;
std::size_t g_peakInUse = 0;

// Works like fread: it copies what is left, moves on by that many bytes and returns whole items
// only. The heap is measured on entry, when the buffer for this read has already been allocated,
// so a block grown too early shows up in the peak.
std::size_t ReadFile(void* buffer, std::size_t size, std::size_t count, RwFileHandle) {
    g_peakInUse = std::max(g_peakInUse, GeneralHeapBytesInUse());
    const std::size_t n = std::min(size * count, g_file.size() - g_fileAt);
    std::memcpy(buffer, g_file.data() + g_fileAt, n);
    g_fileAt += n;
    return size ? n / size : 0;
}

}  // namespace

TEST_F(ZoneTest, ASizeWordPastTheStreamAllocatesOnlyWhatArrives) {
    std::vector<std::uint8_t> bytes = rwwriter::WriteZoneRecord({BoxZone({-1, -1, -1}, {1, 1, 1})});
    // The record really holds 232 bytes, so nearly all of the claimed size is missing.
    const std::uint32_t word = 1u << 24 | 0xFFFFFFu;  // 16 MiB of zone data claimed
    std::memcpy(bytes.data(), &word, 4);
    g_file = bytes;
    g_fileAt = 0;
    RwFileFunctions& files = *RwOsGetFileInterface();
    // The interface is global to the library, so the real functions are kept and put back once the
    // stream is closed.
    const RwFileFunctions saved = files;
    // Clearing the table leaves rwftell null, so the reader cannot compare the claimed size with
    // the file's length beforehand.
    files = RwFileFunctions{};
    files.rwfopen = [](const char*, const char*) -> RwFileHandle { return 0; };
    files.rwfclose = [](RwFileHandle) { return 0; };
    files.rwfread = ReadFile;
    // rwSTREAMFILE takes a handle that is already open. ReadFile ignores its value.
    const RwFileHandle handle = 1;
    RwStream* s = RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, &handle);
    ASSERT_NE(s, nullptr);
    // Baseline for two checks: the reads may add less than 64 KiB to it, and after the failed read
    // the use must be back at it without a call to ZonesFree.
    const std::size_t before = GeneralHeapBytesInUse();
    g_peakInUse = before;
    LogCapture log;
    ZoneData z;
    EXPECT_FALSE(ZonesRead(&z, s));
    RwStreamClose(s, nullptr);
    files = saved;
    EXPECT_LT(g_peakInUse - before, 64u * 1024) << "the block grew past what the file held";
    EXPECT_EQ(GeneralHeapBytesInUse(), before);
    EXPECT_TRUE(log.Contains("shorter than its 1 zones")) << log.Text();
    EXPECT_EQ(ZoneAt(&z, 0), nullptr);
}

TEST_F(ZoneTest, ZonesAreListedInTheSectorsTheyOverlap) {
    RpWorld* world = SectorWorld();
    ASSERT_GT(world->numWorldSectors, 4);
    // Zone 0 covers the whole world and zone 1 only a small corner, so their counts differ
    // clearly.
    std::vector<ZoneDesc> zones = {BoxZone({-400, -400, -400}, {400, 400, 400}), BoxZone({350, -10, 350}, {390, 10, 390})};
    // 24 more over everything: only 24 zones fit a sector.
    for (int i = 0; i < 24; ++i) zones.push_back(BoxZone({-400, -400, -400}, {400, 400, 400}));
    // A sector whose words hold other data gets no list.
    RpWorldSector* other = world->sectors[0];
    other->userWords[0] = 0x1234;
    ZonesAssignToSectors(Zones(zones), world);
    // Zone 0 comes first and so finds room in each sector except the one holding other data.
    EXPECT_EQ(ListedIn(world, 0), world->numWorldSectors - 1);
    EXPECT_GE(ListedIn(world, 1), 1);
    EXPECT_LT(ListedIn(world, 1), world->numWorldSectors / 2);
    // Lists fill in zone order. Where zone 1 overlaps, zones 0 to 23 take the 24 places; elsewhere
    // zones 0 and 2 to 24 do. Zone 25 is too late in both cases.
    EXPECT_EQ(ListedIn(world, 25), 0);  // the 26th zone never fits beside 24 others
    int list[kZonesPerSector];
    for (int i = 1; i < world->numWorldSectors; ++i) EXPECT_EQ(SectorZoneList(world->sectors[i], list), 24);
    EXPECT_EQ(SectorZoneList(other, list), 0);
    ZonesClearFromSectors(&m_zones, world);
    EXPECT_EQ(ListedIn(world, 0), 0);
    // Clearing must tell a zone list from foreign data too, and leave the latter as it was.
    EXPECT_EQ(other->userWords[0], 0x1234u);
}

TEST_F(ZoneTest, APointIsInAZoneInsideItsBoxAndEveryPlane) {
    ZoneDesc half = BoxZone({-100, -100, -100}, {100, 100, 100});
    half.planes.push_back({0.7071f, 0.7071f, 0, 0});  // x + y <= 0
    ZoneData* data = Zones({half});
    const ZoneRecord* zone = ZoneAt(data, 0);
    struct Case {
        RwV3d p;
        bool inside;
    };
    // Point (50, -60, 0) lies on the inner side, as 0.7071 * -10 is below 0, and (50, 50, 0) gives
    // about 70.7 and is out. Point (-150, -50, 0) passes the plane but not the box. The last point
    // lies on a face of the box, which counts as inside.
    const Case cases[] = {{{-50, -50, 0}, true}, {{50, -60, 0}, true}, {{50, 50, 0}, false}, {{-150, -50, 0}, false},
                          {{-50, -50, 100}, true}};
    for (const Case& c : cases) EXPECT_EQ(ZoneContainsPoint(zone, &c.p), c.inside) << c.p.x << " " << c.p.y;
}

TEST_F(ZoneTest, LeavingAZoneAndComingBackBlendsFromWhereTheFadeWas) {
    ZoneData* data = Zones({BoxZone({0, 0, 0}, {1, 1, 1}), BoxZone({2, 0, 0}, {3, 1, 1})});
    const ZoneRecord* a = ZoneAt(data, 0);
    const ZoneRecord* b = ZoneAt(data, 1);
    ZoneTracker t;
    EXPECT_EQ(ZoneTrackerSetZone(&t, nullptr), 0.0f);
    EXPECT_EQ(ZoneTrackerSetZone(&t, a), 1.0f);  // the first zone is taken at once
    EXPECT_EQ(t.currentWeight, 1.0f);
    // Setting the current zone again returns 0 and starts no new fade, so callers may set it on
    // every update.
    EXPECT_EQ(ZoneTrackerSetZone(&t, a), 0.0f);
    EXPECT_EQ(ZoneTrackerSetZone(&t, b), 1.0f);  // into B: A fades out, B in from 0
    EXPECT_EQ(t.current, b);
    EXPECT_EQ(t.previous, a);
    EXPECT_FLOAT_EQ(t.currentWeight, 0.0f);
    // Three steps of 0.1; the two weights add up to 1 throughout the fade.
    for (int i = 0; i < 3; ++i) ZoneTrackerUpdate(&t);
    EXPECT_FLOAT_EQ(t.currentWeight, 0.3f);
    EXPECT_FLOAT_EQ(t.previousWeight, 0.7f);
    // The two zones swap places and keep their weights, so the light does not jump. The return
    // value is the part of the fade still to run, 1 - 0.7.
    EXPECT_FLOAT_EQ(ZoneTrackerSetZone(&t, a), 0.3f);  // back into A before the fade ended
    EXPECT_EQ(t.current, a);
    EXPECT_FLOAT_EQ(t.currentWeight, 0.7f);  // A resumes at its fading weight
    EXPECT_EQ(t.previous, b);
    EXPECT_FLOAT_EQ(t.previousWeight, 0.3f);
    // Three steps take 0.7 to 1; the weight stays at 1 on the fourth.
    for (int i = 0; i < 4; ++i) ZoneTrackerUpdate(&t);
    EXPECT_FLOAT_EQ(t.currentWeight, 1.0f);
    EXPECT_EQ(t.previous, nullptr);  // faded out
}

TEST_F(ZoneTest, AnEntityTakesTheSmallestZoneItsAtomicIsIn) {
    RpWorld* world = SectorWorld();
    ZoneDesc big = Lit(BoxZone({-400, -400, -400}, {400, 400, 400}), 0.5f);
    ZoneDesc small = Lit(BoxZone({0, -50, 0}, {100, 50, 100}), 1.0f);
    // EntityUpdateZone takes no zone set as an argument, so the zones have to be in the global
    // LevelZones.
    ASSERT_TRUE(Read(rwwriter::WriteZoneRecord({big, small}), &LevelZones));
    ZonesAssignToSectors(&LevelZones, world);
    TestEntity* e = Mover({10, 0, 10});
    RpAtomic* atomic = RpAtomicCreate();
    const RwSphere sphere{{0, 20, 0}, 20};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    // Sharing the entity's root frame makes the sphere follow the entity, so SetPosition below
    // also changes the zone.
    RpAtomicSetFrame(atomic, e->GetRootFrame());
    RpWorldAddAtomic(world, atomic);
    e->m_collisionAtomic.Set(atomic);
    ZoneTracker* t = EntityZoneTracker(e);
    ASSERT_NE(t, nullptr);
    EntityUpdateZone(e);
    // Both zones contain the atomic at (10, 20, 10), and the smaller one wins although it comes
    // second in the record.
    EXPECT_EQ(t->current, ZoneAt(&LevelZones, 1));
    // Out of the small one, into the big one.
    const RwV3d there{-200, 0, -200};
    e->SetPosition(&there);
    EntityUpdateZone(e);
    EXPECT_EQ(t->current, ZoneAt(&LevelZones, 0));
    EXPECT_EQ(t->previous, ZoneAt(&LevelZones, 1));
    // The level's lighting where no zone is.
    ZonesClearFromSectors(&LevelZones, world);
    // LevelZones still holds both zones, but the lookup goes through the sector lists, which are
    // now empty.
    EntityUpdateZone(e);
    EXPECT_EQ(t->current, DefaultZone());
    // Without a collision atomic nothing changes.
    TestEntity* bare = Mover({10, 0, 10});
    EntityUpdateZone(bare);
    EXPECT_EQ(EntityZoneTracker(bare)->current, nullptr);
    // A new entity in a released entity's handle slot starts afresh.
    const EntityHandle old = e->GetHandle();
    GameEntity::DestroyNow(e);
    TestEntity* next = Mover({0, 0, 0});
    ASSERT_EQ(next->GetHandle() & 0xFFFF, old & 0xFFFF);
    // Without a reset for the new entity, this tracker would still hold the default zone left by
    // the old one.
    EXPECT_EQ(EntityZoneTracker(next)->current, nullptr);
}

TEST_F(ZoneTest, TheRendererGetsTheBlendedLightsOrTheOverride) {
    ZoneData* data = Zones({Lit(BoxZone({0, 0, 0}, {1, 1, 1}), 1.0f), Lit(BoxZone({2, 0, 0}, {3, 1, 1}), 0.5f)});
    ZoneTracker t;
    ZoneLightList out;
    ZoneBlendForRender(&t, &out);
    EXPECT_EQ(out.hasZone, 0);
    // The first zone is taken at full weight and the second starts at 0, so five steps of 0.1
    // bring both to 0.5.
    ZoneTrackerSetZone(&t, ZoneAt(data, 1));
    ZoneTrackerSetZone(&t, ZoneAt(data, 0));
    for (int i = 0; i < 5; ++i) ZoneTrackerUpdate(&t);  // 0.5 each way
    ZoneBlendForRender(&t, &out);
    EXPECT_EQ(out.hasZone, 1);
    // Two lights from each zone, the current zone's first. Colours are scaled by the zone's
    // weight, so the previous zone's red is 0.5 * 0.5 = 0.25; directions are passed on unscaled.
    ASSERT_EQ(out.count, 4);
    EXPECT_FLOAT_EQ(out.ambient[0], 1.0f * 0.5f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(out.lights[0].colour[0], 0.5f);   // the current zone's first light
    EXPECT_FLOAT_EQ(out.lights[1].colour[1], 0.5f);   // and its second
    EXPECT_FLOAT_EQ(out.lights[2].colour[0], 0.25f);  // the previous zone's
    EXPECT_FLOAT_EQ(out.lights[1].direction[0], 1.0f);
    const float red[4] = {1, 0, 0, 1}, down[4] = {0, -1, 0, 0};
    SetZoneOverride(&t, 3, red, down, red, down, 1.0f);  // not a kind
    EXPECT_EQ(t.overrideFlag, 0);
    // Without a second colour and direction the override has one light. It replaces the zones'
    // lights at full strength instead of mixing with them.
    SetZoneOverride(&t, 1, red, down, nullptr, nullptr, 0.05f);
    ZoneBlendForRender(&t, &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.lights[0].colour[0], 1.0f);
    EXPECT_EQ(out.lights[0].direction[1], -1.0f);
    ZoneTrackerUpdate(&t);  // 17 ms of 50
    EXPECT_EQ(t.overrideFlag, 1);
    // Four updates of about 17 ms make 68, which is past the 50 ms of the override.
    for (int i = 0; i < 3; ++i) ZoneTrackerUpdate(&t);
    EXPECT_EQ(t.overrideFlag, 0);
    ZoneBlendForRender(&t, &out);
    // Nine steps of 0.1 are not enough to end the fade, so the previous zone still adds its two
    // lights.
    EXPECT_EQ(out.count, 4);  // the zones' own lights again
}

TEST_F(ZoneTest, TheLevelStreamsZonesReachTheSectionsCollisionWorlds) {
    FrameworkHooks hooks;
    hooks.readZones = [](RwStream* s) { ZonesRead(&LevelZones, s); };
    hooks.collisionWorldAdded = [](RpWorld* w) { ZonesAssignToSectors(&LevelZones, w); };
    hooks.collisionWorldRemoved = [](RpWorld* w) { ZonesClearFromSectors(&LevelZones, w); };
    SetFrameworkHooks(hooks);
    std::vector<std::uint8_t> stream;
    const std::vector<std::uint8_t> payload = rwwriter::WriteZoneRecord({BoxZone({-50, -50, -50}, {50, 50, 50})});
    // A level record starts with its type and its payload size, each a little-endian 32-bit word.
    // Type 16 is the one passed to readZones.
    for (std::uint32_t v : {16u, static_cast<std::uint32_t>(payload.size())})
        for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    stream.insert(stream.end(), payload.begin(), payload.end());
    // A type word of 11 with no size after it ends the record loop.
    for (int i = 0; i < 4; ++i) stream.push_back(i == 0 ? 11 : 0);
    RwStream* s = OpenMemory(stream);
    LevelRecordLoop(s, LevelRecordContext{});
    RwStreamClose(s, nullptr);
    EXPECT_EQ(LevelZones.count, 1u);

    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -400, -400, 400, 400, 0, 8);
    w.maxTrianglesPerSector = 8;
    RpWorld* world = ReadChunk(rwwriter::WriteWorld(w), rwID_WORLD,
                               [](RwStream* st, RwUInt32 length) { return RpWorldStreamRead(st, nullptr, length); });
    ASSERT_NE(world, nullptr);
    for (int i = 0; i < kSectionSlots; ++i) GetSectionSlot(i).slotIndex = static_cast<std::int16_t>(i);  // as the sections' start does
    // Setting the world runs the collisionWorldAdded hook, which fills the sector lists from the
    // zones read above.
    const int slot = SectionSetWorld(world, eWorldCollision, 5);
    ASSERT_GE(slot, 0);
    EXPECT_GT(ListedIn(world, 0), 0);
    // The release hands the world over before it goes.
    static RpWorld* released;
    // Static, so that the hook's lambda can use it without a capture.
    static int listedAtRelease;
    released = world;
    // -2 means the hook was not called, -1 that it was given another world, and 0 that the lists
    // were empty after clearing.
    listedAtRelease = -2;
    hooks.collisionWorldRemoved = [](RpWorld* removed) {
        ZonesClearFromSectors(&LevelZones, removed);
        // The count is taken inside the hook because the world must not be touched once
        // SectionRelease returns.
        listedAtRelease = removed == released ? ListedIn(removed, 0) : -1;
    };
    SetFrameworkHooks(hooks);
    SectionRelease(GetSectionSlot(slot), true);
    EXPECT_EQ(listedAtRelease, 0);
    EXPECT_EQ(GetSectionSlot(slot).collision, nullptr);
    // The hooks are global, so they are reset to keep later tests from running these lambdas.
    SetFrameworkHooks(FrameworkHooks{});
}
