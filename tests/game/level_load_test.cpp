// Levels loading: the demo level end to end (inline and on the loader
// thread), the level record stream, the game data records, the section slots
// and their memory, the wanted sections, animated textures and the level end.

#include "test_game_start.h"

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/anim_textures.h"
#include "framework/entity_link_data.h"
#include "framework/framework_clock.h"
#include "framework/game_data_command.h"
#include "framework/level_lights.h"
#include "framework/level_load.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "framework/rw_object_plugins.h"
#include "framework/system_commands.h"
#include "framework/tex_dict_list.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/player_combat_wiring.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "rwwriter/world_writer.h"
#include "script/image/script_image.h"
#include "script/image/script_resources.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/banks/clump_banks.h"
#include "world/entity/level_globals.h"
#include "world/banks/weapon_banks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, the order the streams are read in: 0x01020304 goes out as 04 03 02 01.
void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A flat square of two triangles at height 0, running from x0 to x0 + size. The box takes its
// upper corner first and reaches from -10 to 100 in height, so a model standing a little above the
// floor is still inside.
Bytes Square(float x0, float size, const std::string& texture) {
    rwwriter::WorldDesc w;
    rwwriter::MaterialDesc m;
    m.texture = texture;
    w.materials = {m};
    w.vertices = {{x0, 0, 0}, {x0 + size, 0, 0}, {x0 + size, 0, size}, {x0, 0, size}};
    w.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    w.box = RwBBox{{x0 + size, 100, size}, {x0, -10, 0}};
    return rwwriter::WriteWorld(w);
}

// The textures are alike but for their names, so the tests tell them apart by name or by pointer.
Bytes Dict(const std::vector<std::string>& names) {
    rwwriter::TexDictionaryDesc d;
    for (const auto& n : names) d.textures.push_back(rwwriter::SolidTexture(n, 2, 2, 10, 20, 30));
    return rwwriter::WriteTexDictionary(d);
}

// Runs the record loop over bytes in memory and returns the slot the section landed in, or -1.
// Tests of level-wide records pass 0 as the section. The stream uses the bytes in place, and since
// it is opened for reading the const_cast lets nothing be written to them.
int Loop(const Bytes& bytes, int section, bool* failed = nullptr) {
    RwMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    LevelRecordContext c;
    c.sectionId = section;
    const int slot = LevelRecordLoop(s, c, failed);
    RwStreamClose(s, nullptr);
    return slot;
}

// The engine and the level modules, without a level.
struct SectionsTest : ::testing::Test {
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        // Copied before anything below can change the hooks, so that TearDown can put the same set
        // back.
        m_loaderServices = GetLoaderServices();
        // The engine with every plug-in, without the services around it.
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0x10000));
        // Plug-ins extend the engine's object types, so they have to be attached after the engine
        // is initialised and before it is opened.
        ASSERT_TRUE(AttachRwPlugins());
        const RwEngineOpenParams params{0};
        ASSERT_TRUE(RwEngineOpen(&params));
        ASSERT_TRUE(RwEngineStart());
        ProfileDefaults();
        SetCurrentLevel(1);
        // Chosen before the loader is started, so it is in inline mode from its first request.
        LoaderSetInlineMode(true);
        CreateStartUpSemaphores();
        LoaderThreadStart();
        TexDictListInit();
        AnimTexturesInit();
        SectionsInit();
        LevelDataInit();
        GodAssetPoolsInit();
        RegisterGameDataCommand();
        // A counter shared by the whole program. It is cleared here and in TearDown, because
        // several tests check its exact value.
        PendingLoadSteps = 0;
    }
    // Undoes SetUp roughly backwards. The sections go before the level memory their blocks are cut
    // from, and the engine goes last, because the worlds and dictionaries released above are its
    // objects.
    void TearDown() override {
        UnregisterGameDataCommand();
        GodAssetPoolsShutdown();
        SectionsShutdown();
        ReleaseLevelMemory();
        AnimTexturesShutdown();
        TexDictListShutdown();
        LoaderThreadStop();
        DeleteStartUpSemaphores();
        // The hooks the program installed stay for the suites after this one.
        GetLoaderServices() = m_loaderServices;
        LoaderSetInlineMode(false);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        PendingLoadSteps = 0;
    }
    LoaderServices m_loaderServices;
    // A level memory block split evenly, as LEVEL.RWS makes it.
    void LevelMemory() {
        // Needed before a test reads a world or a dictionary into a section slot. Tests that set
        // their own section sizes leave this helper out, as the even split is not what they check.
        ASSERT_TRUE(SetupLevelMemory());
        SplitSectionMemory();
    }
    TempDisc disc;
    LogCapture log;
};

}  // namespace

// ---- the level record stream ----

TEST_F(SectionsTest, RecordLoopCases) {
    LevelMemory();
    Bytes endFirst;
    // The end mark is a bare type word with no size after it, unlike the records AppendLevelRecord
    // writes. The world behind it must stay unread.
    Put32(endFirst, 11);
    AppendLevelRecord(endFirst, 0, Square(0, 10, "a"));
    EXPECT_EQ(Loop(endFirst, 3), -1) << "a stream that begins with type 11 reads nothing";
    EXPECT_EQ(SectionSlotIndexOfId(3), -1);

    Bytes section3;
    AppendLevelRecord(section3, 12, Bytes(20, 0xEE));  // skipped whole
    AppendLevelRecord(section3, 0, Square(0, 10, "a"));
    AppendLevelRecord(section3, 4, Dict({"a"}));
    Put32(section3, 11);
    const int slot = Loop(section3, 3);
    // The slots were all free, so the section takes the first one, and its id is kept in the slot
    // and not in the index.
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(GetSectionSlot(0).sectionId, 3);
    EXPECT_EQ(GetSectionSlot(0).loading, 0) << "the loading mark is cleared after the loop";
    EXPECT_NE(GetSectionSlot(0).opaque, nullptr);
    EXPECT_NE(GetSectionSlot(0).texDictionary, nullptr);

    Bytes broken;
    AppendLevelRecord(broken, 0, Bytes{1, 2, 3, 4});  // no world chunk inside
    // This second world is a good one. If the loop went on after the bad record, section 4 would
    // have a slot and the check below would fail.
    AppendLevelRecord(broken, 0, Square(0, 10, "a"));
    EXPECT_EQ(Loop(broken, 4), -1) << "a world that cannot be read stops the stream";
    EXPECT_EQ(SectionSlotIndexOfId(4), -1);
}

TEST_F(SectionsTest, AChunkSearchNeverLeavesItsRecord) {
    LevelMemory();
    // A type 0 record whose payload holds no world, followed by a record that
    // does: the search must not find the next record's world.
    Bytes b;
    AppendLevelRecord(b, 0, Bytes(12, 0));
    // Type 12 is skipped whole, so this world could be reached only by a search that ran on from
    // the record before it.
    AppendLevelRecord(b, 12, Square(0, 10, "a"));
    EXPECT_EQ(Loop(b, 1), -1);
    EXPECT_EQ(SectionSlotIndexOfId(1), -1);
}

TEST_F(SectionsTest, MalformedStreamsFailWithAClearMessage) {
    LevelMemory();
    Bytes world = Square(0, 10, "a");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Cut in half, the record still declares its full length, so it claims more than the stream
    // has left.
    Bytes truncated;
    AppendLevelRecord(truncated, 0, world);
    truncated.resize(truncated.size() / 2);
    Bytes badLength;
    // Here the world is complete, but its record declares almost 2 GiB.
    Put32(badLength, 0);
    Put32(badLength, 0x7FFFFFF0u);
    badLength.insert(badLength.end(), world.begin(), world.end());
    Bytes noSize;
    // A type word that is not the end mark must be followed by a size, and here the stream ends
    // instead.
    Put32(noSize, 4);
    for (const Case& c : {Case{"truncated", truncated}, Case{"bad length", badLength}, Case{"no size", noSize}}) {
        // The return value alone is not enough: -1 also comes back for a stream that simply begins
        // with its end mark. The flag is what marks a stream as malformed.
        bool failed = false;
        EXPECT_EQ(Loop(c.bytes, 1, &failed), -1) << c.what;
        EXPECT_TRUE(failed) << c.what;
    }
    EXPECT_TRUE(log.Contains("declares")) << log.Text();
    EXPECT_TRUE(log.Contains("no size word")) << log.Text();
}

TEST_F(SectionsTest, UvAnimationDictionariesMergeIntoTheLevels) {
    auto dict = [](std::vector<std::string> names) {
        std::vector<rwwriter::UvAnimDesc> anims;
        for (const auto& n : names) {
            rwwriter::UvAnimDesc a;
            a.name = n;
            // Two key frames for each animation: the first keeps its default time and the second
            // is put at 1.
            a.frames = {rwwriter::UvKeyFrameDesc{}, rwwriter::UvKeyFrameDesc{}};
            a.frames[1].time = 1;
            anims.push_back(a);
        }
        rwwriter::ChunkWriter w;
        rwwriter::WriteUvAnimDictionary(w, anims);
        return w.Take();
    };
    Bytes b;
    AppendLevelRecord(b, 5, dict({"flag", "river"}));
    AppendLevelRecord(b, 5, dict({"river", "smoke"}));
    Put32(b, 11);
    Loop(b, 0);
    ASSERT_NE(LevelUvAnimDictionary(), nullptr);
    // Four names come in and "river" is among them twice, so three entries remain.
    EXPECT_EQ(RtDictGetNumEntries(LevelUvAnimDictionary()), 3);
    EXPECT_NE(RtDictFindNamedEntry(LevelUvAnimDictionary(), "smoke"), nullptr);
}

TEST_F(SectionsTest, SplitRecordDoesNothingWithPerSectionSizes) {
    LevelSectionSettings& s = GetSectionSettings();
    // With sizes given for each section, the split in record 13 has to leave them as they are. An
    // even split of the section area would show in the sizes checked below.
    for (std::uint32_t& v : s.sectionSizes) v = 0x10000;
    Bytes b;
    AppendLevelRecord(b, 6, Dict({"ground"}));
    AppendLevelRecord(b, 13, {});
    Put32(b, 11);
    Loop(b, 0);
    for (int i = 0; i < kSectionSlots; ++i) EXPECT_EQ(GetSectionSlot(i).block.consoleSize, 0x10000u);
    // The blocks lie one after the other. Sizes are counted in console bytes, while the addresses
    // are spaced by that size times the host scale.
    EXPECT_EQ(GetSectionSlot(1).block.base - GetSectionSlot(0).block.base, 0x10000 * kLevelMemoryHostScale);
    EXPECT_NE(GetLevelTexDictionary(), nullptr);
}

TEST_F(SectionsTest, SplineTableRefusesThe257th) {
    // A null spline takes an entry like a real one, which lets the table be filled without making
    // splines. A full table answers -1 until LevelDataInit empties it.
    for (int i = 0; i < kLevelSplineCount; ++i) ASSERT_EQ(SplineRegister(nullptr), i);
    EXPECT_EQ(SplineRegister(nullptr), -1);
    LevelDataInit();
    EXPECT_EQ(SplineRegister(nullptr), 0);
}

// ---- memory ----

TEST(SectionMemory, SplitOnConsoleSizesAndClamped) {
    SectionBlock blocks[4];
    // The sizes passed below are console sizes, so the host area has to be larger by the scale.
    std::vector<std::uint8_t> area(0x800000u * kLevelMemoryHostScale);
    std::uint8_t* base = area.data();
    // The dictionary's 0x100000 comes off the area first. The remaining 0x700000 gives four blocks
    // of 0x1C0000, the first of them starting right behind the dictionary.
    SplitSectionBlocks(base, 0x800000, 0x100000, blocks);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[i].consoleSize, 0x1C0000u);
        EXPECT_EQ(blocks[i].size, 0x1C0000u * kLevelMemoryHostScale);
        EXPECT_EQ(blocks[i].base, base + (0x100000u + i * 0x1C0000u) * kLevelMemoryHostScale);
    }
    // Here 0x180000 is to be taken from 0x100000. The sizes are unsigned, so a plain subtraction
    // would wrap round to a huge area.
    SplitSectionBlocks(base, 0x100000, 0x180000, blocks);
    for (const SectionBlock& b : blocks) EXPECT_EQ(b.size, 0u) << "a dictionary larger than the area leaves nothing";
    SplitSectionBlocks(base, 400, 0, blocks);
    EXPECT_EQ(blocks[0].consoleSize, 100u) << "small areas split in quarters";
}

TEST_F(SectionsTest, AWorldThatOutgrowsItsSlotFailsAndFreesTheSlot) {
    // No world fits in 64 bytes, so the read fails after a slot has been taken. The checks below
    // make sure the slot is given back, with neither its id nor its loading mark left behind.
    for (std::uint32_t& v : GetSectionSettings().sectionSizes) v = 64;
    ASSERT_TRUE(SetupLevelMemory());
    Bytes b;
    AppendLevelRecord(b, 0, Square(0, 10, "a"));
    Put32(b, 11);
    EXPECT_EQ(Loop(b, 1), -1);
    EXPECT_EQ(SectionSlotIndexOfId(1), -1);
    EXPECT_EQ(GetSectionSlot(0).sectionId, -1);
    EXPECT_EQ(GetSectionSlot(0).loading, 0);
    EXPECT_TRUE(log.Contains("could not be read into its slot")) << log.Text();
}

// ---- placement ----

TEST_F(SectionsTest, MovingModelsFollowTheSectionsThatContainThem) {
    LevelMemory();
    // Section 1 covers x from 0 to 100 and lands in slot 0, and section 2 covers 100 to 200 and
    // lands in slot 1.
    for (int n : {1, 2}) {
        Bytes b;
        AppendLevelRecord(b, 0, Square(static_cast<float>(n - 1) * 100, 100, "a"));
        Put32(b, 11);
        const int slot = Loop(b, n);
        ASSERT_GE(slot, 0);
        GetSectionSlot(slot).loaded = 1;
    }
    RpClump* clump = RpClumpCreate();
    RwFrame* frame = RwFrameCreate();
    RpClumpSetFrame(clump, frame);
    // At x = 150 the model stands in section 2, which is slot 1.
    const RwV3d start{150, 1, 50};
    RwFrameTranslate(frame, &start, rwCOMBINEREPLACE);
    EXPECT_EQ(SectionsPlaceClump(clump), GetSectionSlot(1).opaque);
    // Added to the position, this takes the model from x = 150 to 50. Moving the frame does not
    // change its world by itself: that happens in SectionsUpdate.
    const RwV3d west{-100, 0, 0};
    RwFrameTranslate(frame, &west, rwCOMBINEPOSTCONCAT);
    SectionsUpdate();
    EXPECT_EQ(RpClumpGetWorld(clump), GetSectionSlot(0).opaque) << "it walked into section 1";
    // An atomic of its own and a light in section 1, on the same frame.
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetFrame(atomic, frame);
    RpLight* light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetFrame(light, frame);
    EXPECT_EQ(SectionsPlaceAtomic(atomic), GetSectionSlot(0).opaque);
    EXPECT_EQ(SectionsPlaceLight(light), GetSectionSlot(0).opaque);
    // Releasing a section destroys its world, so whatever was placed in it must be moved out first
    // or it would point at freed memory.
    SectionRelease(GetSectionSlot(0), true);
    EXPECT_EQ(RpClumpGetWorld(clump), GetLevelSlot().opaque) << "its section went: the level slot's world holds it";
    EXPECT_EQ(RpAtomicGetWorld(atomic), GetLevelSlot().opaque);
    EXPECT_EQ(RpLightGetWorld(light), GetLevelSlot().opaque);
    // The section id kept with the clump has to follow its world, or the two would disagree about
    // where the model is.
    EXPECT_EQ(ClumpGameData(clump)->m_sectionId, kLevelSlotId);
    // The atomic and the light hang on the clump's frame. Each leaves its world and then the frame
    // before it is destroyed, and the clump goes last.
    SectionsRemoveAtomic(atomic);
    RpWorldRemoveLight(GetLevelSlot().opaque, light);
    RpLightSetFrame(light, nullptr);
    RpAtomicSetFrame(atomic, nullptr);
    RpLightDestroy(light);
    RpAtomicDestroy(atomic);
    SectionsRemoveClump(clump);
    RpClumpDestroy(clump);
}

TEST_F(SectionsTest, AReleasedSectionKeepsADictionaryWhoseTexturesAreInUse) {
    LevelMemory();
    Bytes b;
    // The dictionary comes before the world, so that the world's material can find "shared" as it
    // is read.
    AppendLevelRecord(b, 4, Dict({"shared"}));
    AppendLevelRecord(b, 0, Square(0, 10, "shared"));
    Put32(b, 11);
    const int slot = Loop(b, 1);
    ASSERT_GE(slot, 0);
    RwTexture* t = RwTexDictionaryFindNamedTexture(GetSectionSlot(slot).texDictionary, "shared");
    ASSERT_NE(t, nullptr);
    RwTextureAddRef(t);  // held by something outside the section
    const std::uint32_t used = GetSectionSlot(slot).block.used;
    SectionRelease(GetSectionSlot(slot), true);
    // One reference is the dictionary's and the other was added above. The world's material gave
    // its own back when the section was released.
    EXPECT_EQ(RwTextureGetRefCount(t), 2) << "its dictionary is kept, and the texture with it";
    EXPECT_STREQ(RwTextureGetName(t), "shared");
    // The kept dictionary still lies in the slot's block. With the use count back at 0, the next
    // section would be written over a live texture.
    EXPECT_EQ(GetSectionSlot(slot).block.used, used) << "its memory is not handed to the next section";
    EXPECT_TRUE(log.Contains("still in use"));
    // Gives back the reference added above. The one the kept dictionary holds is not touched.
    RwTextureDestroy(t);
}

TEST_F(SectionsTest, TheLightingRecordTellsTheLevelsLights) {
    // With no level light added, the renderer already has lights of its own to fall back on, and
    // their alpha differs: 1 for the first, 0 for the fourth.
    EXPECT_NE(RendererLight(0), nullptr);
    EXPECT_EQ(RpLightGetColor(RendererLight(0))->alpha, 1.0f);
    EXPECT_EQ(RpLightGetColor(RendererLight(3))->alpha, 0.0f);
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    // These fractions are exact in binary floating point, so the colours can be compared with
    // plain equality.
    const RwRGBAReal colour{0.25f, 0.5f, 0.75f, 1.0f};
    RpLightSetColor(ambient, &colour);
    LevelLightAdd(ambient);
    const LevelLightInfo& info = GetLevelLightInfo();
    EXPECT_EQ(info.boxMin[0], -500000.0f);
    EXPECT_EQ(info.boxMax[3], 1.0f);
    EXPECT_EQ(info.lights[0].colour[2], 0.75f);
    EXPECT_EQ(info.lights[1].colour[0], 0.0f) << "no directional light: a zero entry";
    EXPECT_EQ(info.lights[2].colour[3], 0.0f);
    // Taken out of the level's lights before it is destroyed, so that they keep no pointer to it.
    LevelLightRemove(ambient);
    RpLightDestroy(ambient);
}

// ---- wanted sections ----

TEST_F(SectionsTest, WantedSectionModes) {
    // A request is recognised by type, name and number together, so the name is built here just as
    // the update builds it: section 3 is "S_3" with the value 3.
    auto queued = [](int s) {
        return IsLoadRequestQueued(eSection, ("S_" + std::to_string(s)).c_str(), static_cast<std::uintptr_t>(s));
    };
    // Section 5 gets no file, as it is only ever released here and not loaded.
    for (int s : {1, 2, 3, 4, 7, 8})
        disc.Write("LEVELS/MP_1/SECTIONS/S_" + std::to_string(s) + ".RWS", std::string(4, '\x0b'));
    // No wanted list: sections 1 to 4; a slot holding 5 is released.
    GetSectionSlot(0).loaded = 1;
    GetSectionSlot(0).sectionId = 5;
    UpdateWantedSections();
    EXPECT_EQ(GetSectionSlot(0).sectionId, -1);
    for (int s = 1; s <= 4; ++s) EXPECT_TRUE(queued(s)) << s;
    EXPECT_EQ(LoadStageSections, 1);
    // Each mode starts with an empty queue. Otherwise a request left from the step before would be
    // taken for one of the next.
    CancelLoadRequests();

    // A wanted list of 2, 0, 0, 0: everything but section 2 goes.
    WantedSections& w = GetWantedSections();
    w.present = true;
    // The other entries stay 0, which stands for no section.
    w.sections[0] = 2;
    GetSectionSlot(1).loaded = 1;
    GetSectionSlot(1).sectionId = 2;
    GetSectionSlot(2).loaded = 1;
    GetSectionSlot(2).sectionId = 3;
    UpdateWantedSections();
    EXPECT_EQ(GetSectionSlot(1).sectionId, 2);
    EXPECT_EQ(GetSectionSlot(2).sectionId, -1);
    EXPECT_FALSE(queued(2)) << "already loaded";
    EXPECT_FALSE(queued(1));
    CancelLoadRequests();

    // Per-slot mode: section 7 into slot number 3; target numbers outside 1 to 4 skip.
    w.perSlotMode = true;
    // Target slots count from 1, so target 3 is the slot at index 2, which the step above has just
    // freed.
    w.sections[0] = 7;
    w.targetSlots[0] = 3;
    w.sections[1] = 8;
    w.targetSlots[1] = 5;
    UpdateWantedSections();
    // The slot carries the new id as soon as the request is queued. The pending mark tells that
    // the section's data is still to come.
    EXPECT_EQ(GetSectionSlot(2).sectionId, 7);
    EXPECT_EQ(GetSectionSlot(2).loadPending, 1);
    EXPECT_TRUE(queued(7));
    EXPECT_FALSE(queued(8));
    CancelLoadRequests();
}

// ---- game data records ----

namespace {

// Runs the command reader over bytes in memory. A complaint about the stream goes to the log,
// where the tests look for it.
void Dispatch(const Bytes& stream) {
    RwMemory memory{const_cast<std::uint8_t*>(stream.data()), static_cast<RwUInt32>(stream.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    DispatchSystemCommands(s);
    RwStreamClose(s, nullptr);
}

// The size field is given apart from the payload, so that a test can declare a size the payload
// does not have. For a well-formed chunk it is the 28 bytes of the record's header plus its body.
Bytes Chunk(const Bytes& payload, std::uint32_t sizeField) {
    CommandStreamWriter w;
    w.ChunkWithSize(eCmdGameData, sizeField, payload);
    return w.Bytes();
}

}  // namespace

TEST_F(SectionsTest, GameDataKinds) {
    // Kind 5 without a body changes nothing.
    Dispatch(Chunk(GameDataRecord(5, 0, {}), 28));
    EXPECT_EQ(GetLevelTexDictionary(), nullptr);
    // A section world without a body is looked for in an empty stream.
    Dispatch(Chunk(GameDataRecord(1, 6, {}), 28));
    EXPECT_EQ(SectionSlotIndexOfId(6), -1);
    EXPECT_TRUE(log.Contains("no world chunk in its record")) << log.Text();

    // Map names: the full name in the key only for the L_d_d form.
    const char* names[] = {"L_1_2abc", "Lx_1_2"};
    const char* keys[] = {"ZEB_MapData+HitDeathDataL_1_2abc+Filename", "ZEB_MapData+HitDeathData+Filename"};
    for (int i = 0; i < 2; ++i) {
        // The terminator is copied with the name and the body is then padded to whole words: the
        // first name takes 8 + 1 bytes and becomes 12, the second 6 + 1 and becomes 8.
        Bytes body(names[i], names[i] + std::strlen(names[i]) + 1);
        body.resize((body.size() + 3) & ~std::size_t{3});
        // Cleared for each name, so that the value below is the effect of one record: down 1 for
        // the record and up 2 for two requests leaves 1.
        PendingLoadSteps = 0;
        Dispatch(Chunk(GameDataRecord(27, 0, body), static_cast<std::uint32_t>(28 + body.size())));
        EXPECT_NE(GodAssetFindPending(GodNameToId(keys[i])), nullptr) << keys[i];
        EXPECT_EQ(PendingLoadSteps, 1) << "-1 for the record, +1 for each request";
        EXPECT_STREQ(LevelMapName(), names[i]);
    }
    // A map name without its terminator is bounded.
    Bytes longName(200, 'A');
    Dispatch(Chunk(GameDataRecord(27, 0, longName), 228));
    EXPECT_EQ(std::strlen(LevelMapName()), kMaxMapNameLength);

    // Banks (empty ones here): a negative target names a weapon slot and bank.
    WeaponBanks::Init();
    ClumpBanks::Init();
    Bytes bank(16, 0);
    // The top bit makes the target negative. Below it, 0x0102 names slot 1 and bank 2, and in the
    // same way 0x0901 further down names slot 9 and bank 1. A target without that bit, such as 3,
    // is the number of a clump bank.
    Dispatch(Chunk(GameDataRecord(28, 0, bank, 0x80000102u), 44));
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(2), 1);
    Dispatch(Chunk(GameDataRecord(28, 0, bank, 3), 44));
    EXPECT_TRUE(ClumpBanks::IsLoaded(3));
    Dispatch(Chunk(GameDataRecord(28, 0, bank, 0x80000901u), 44));
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(1), -1) << "slot 9 is out of range: skipped";
    EXPECT_TRUE(log.Contains("weapon bank slot 9 is out of range"));
    ClumpBanks::Reset();
    WeaponBanks::Shutdown();
}

TEST_F(SectionsTest, BodiesLongerThanTheStreamAreNotSetAside) {
    // A few bytes of file whose record says it runs on for almost 4 GiB: the
    // body is refused before any memory is taken for it.
    LevelMemory();
    for (std::uint32_t kind : {1u, 4u, 6u, 19u, 17u, 27u}) {
        SCOPED_TRACE(kind);
        Bytes record = GameDataRecord(kind, 1, Bytes(16, 0));
        // Bytes 8 to 11 are the record's own length. It and the chunk's size field both become
        // 0xFFFFFFFF, while just 16 bytes of body follow.
        record[8] = record[9] = record[10] = 0xFF;
        record[11] = 0xFF;
        // A log of its own for each kind. In the fixture's log the message of an earlier kind
        // would satisfy the check for a later one.
        LogCapture capture;
        Dispatch(Chunk(record, 0xFFFFFFFFu));
        EXPECT_TRUE(capture.Contains("runs past the end of its stream")) << capture.Text();
    }
    EXPECT_EQ(SectionSlotIndexOfId(1), -1);
}

TEST_F(SectionsTest, ChunkRuleAndUnknownKinds) {
    // 16 bytes of excess after a kind 10 record, then a kind 31 record, then
    // a kind 4 section dictionary: all three are read in step.
    LevelMemory();
    Bytes excess = GameDataRecord(10, 0, Bytes(8, 1));
    // The record's header and body take 36 bytes, but its chunk declares 52. The reader has to go
    // on from the end of the chunk, or it would take the 0xCC bytes for the next command.
    excess.resize(excess.size() + 16, 0xCC);
    Bytes stream = Chunk(excess, static_cast<std::uint32_t>(excess.size()));
    Bytes unknown = Chunk(GameDataRecord(31, 0, {}), 28);
    stream.insert(stream.end(), unknown.begin(), unknown.end());
    Bytes dict = Dict({"a"});
    Bytes tail = Chunk(GameDataRecord(4, 6, dict), static_cast<std::uint32_t>(28 + dict.size()));
    stream.insert(stream.end(), tail.begin(), tail.end());
    Dispatch(stream);
    // The dictionary is found only if the reader was still in step after both chunks before it.
    EXPECT_EQ(SectionTexDictionary(6) != nullptr, true);
    EXPECT_FALSE(log.Contains("command stream:")) << log.Text();
}

TEST_F(SectionsTest, RecordSetsSkipWhatIsLoaded) {
    // A set of three values (type 13 records): the second's id is loaded.
    GodID ids[3] = {GodNameToId("Set+A"), GodNameToId("Set+B"), GodNameToId("Set+C")};
    Bytes pre = GameDataRecord(20, 0, {});
    Bytes body;
    Put32(body, 0);
    Bytes records;
    for (const GodID& id : ids) {
        // Seven header words, 28 bytes, and one word of data make the 32 bytes that the header
        // states.
        for (std::uint32_t v : {0u, 32u, 32u, 0x1000u, id.first, id.second, 0u}) Put32(records, v);
        Put32(records, 7);
    }
    // The second id is loaded before the set arrives.
    GodAsset* loaded = GodAssetCreate(ids[1], 13);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(GodAssetRegister(loaded));
    body.clear();
    // The body starts with the number of records in the set, followed by the records themselves.
    Put32(body, 3);
    body.insert(body.end(), records.begin(), records.end());
    PendingLoadSteps = 1;
    Dispatch(Chunk(GameDataRecord(20, 0, body), static_cast<std::uint32_t>(28 + body.size())));
    // The whole set counts as one step, however many values it creates or skips.
    EXPECT_EQ(PendingLoadSteps, 0);
    EXPECT_NE(GodAssetLookup(ids[0]), nullptr);
    // The same pointer as before: the record in the set neither replaced the loaded value nor made
    // a second one.
    EXPECT_EQ(GodAssetLookup(ids[1]), loaded);
    // This also shows that the skipped record's bytes were stepped over, since the third would
    // otherwise be read from the wrong place.
    EXPECT_NE(GodAssetLookup(ids[2]), nullptr) << "the third is still created";
    EXPECT_FALSE(log.Contains("command stream:")) << log.Text();
}

// ---- animated textures ----

namespace {

// One definition of level record 18, cycling through the textures f0 and f1.
void AnimDef(Bytes& defs, const std::string& name, std::uint32_t rate, const std::vector<std::uint32_t>& seq) {
    // Names are stored as one length byte and the characters, without a terminator, so a name can
    // have at most 255.
    defs.push_back(static_cast<std::uint8_t>(name.size()));
    defs.insert(defs.end(), name.begin(), name.end());
    Put32(defs, rate);
    // A rate of 0xFFFFFFFF says that no sequence follows. Its count is left out too, and the
    // reader would lose its place if one were written.
    if (rate != 0xFFFFFFFFu) {
        Put32(defs, static_cast<std::uint32_t>(seq.size()));
        for (std::uint32_t s : seq) Put32(defs, s);
    }
    Put32(defs, 2);
    for (const char* t : {"f0", "f1"}) {
        defs.push_back(2);
        defs.insert(defs.end(), t, t + 2);
    }
}

Bytes AnimDefs(std::uint32_t count) {
    Bytes defs;
    // The header of the record. The caller must append as many definitions as the count it passes
    // here.
    Put32(defs, 0);
    Put32(defs, count);
    return defs;
}

}  // namespace

TEST_F(SectionsTest, AnimatedTexturesStepAtTheirRate) {
    Bytes b;
    // The textures come before the definitions, which look up f0 and f1 by name as they are read.
    AppendLevelRecord(b, 17, Dict({"f0", "f1"}));
    Bytes defs = AnimDefs(4);
    AnimDef(defs, "fast", 60, {0, 1, 16});  // the index 16 is dropped
    AnimDef(defs, "slow", 1, {0, 1});
    AnimDef(defs, "zero", 0, {0, 1});  // counts as rate 1
    AnimDef(defs, "none", 0xFFFFFFFFu, {});  // no step: kept with rate 1
    AppendLevelRecord(b, 18, defs);
    Put32(b, 11);
    Loop(b, 0);
    ASSERT_EQ(AnimTextureDefCount(), 4);
    EXPECT_EQ(AnimTextureDefAt(0)->sequenceLength, 2);
    EXPECT_EQ(AnimTextureDefAt(2)->rate, 1);
    EXPECT_EQ(AnimTextureDefAt(3)->rate, 1);
    EXPECT_EQ(AnimTextureDefAt(3)->sequenceLength, 0);

    RwTexture* fast = RwTextureCreate(nullptr);
    // A material is matched to a definition by the name of its texture, so these two bear the
    // definitions' names.
    RwTextureSetName(fast, "fast");
    RwTexture* slow = RwTextureCreate(nullptr);
    RwTextureSetName(slow, "slow");
    RpMaterial* mf = RpMaterialCreate();
    RpMaterial* ms = RpMaterialCreate();
    RpMaterialSetTexture(mf, fast);
    RpMaterialSetTexture(ms, slow);
    // The second argument stands for the user of the material, and AnimTextureRemove has to be
    // given the same pair.
    AnimTextureAdd(mf, this);
    AnimTextureAdd(ms, this);
    RwTexture* f1 = FindAnimTexture("f1");
    RwTexture* f0 = FindAnimTexture("f0");
    int fastChanges = 0, slowChanges = 0;
    // Read after the materials were added, so that a change made by adding them would not be
    // counted as a step.
    RwTexture* lastF = RpMaterialGetTexture(mf);
    RwTexture* lastS = RpMaterialGetTexture(ms);
    // In 122 frames the rate of 60 steps in every second one, 61 times. The rate of 1 steps in
    // frames 61 and 122, to f1 and back to f0.
    for (int frame = 1; frame <= 122; ++frame) {
        AnimTexturesUpdate();
        if (RpMaterialGetTexture(mf) != lastF) {
            ++fastChanges;
            lastF = RpMaterialGetTexture(mf);
        }
        if (RpMaterialGetTexture(ms) != lastS) {
            ++slowChanges;
            lastS = RpMaterialGetTexture(ms);
        }
        if (frame == 2) {
            EXPECT_EQ(RpMaterialGetTexture(mf), f1) << "rate 60: every second frame";
        }
        if (frame == 61) {
            EXPECT_EQ(RpMaterialGetTexture(ms), f1) << "rate 1: every 61st frame";
        }
    }
    EXPECT_EQ(fastChanges, 61);
    EXPECT_EQ(slowChanges, 2);
    EXPECT_EQ(RpMaterialGetTexture(ms), f0);
    AnimTextureRemove(mf, this);
    AnimTextureRemove(mf, this);  // never added twice: nothing
    AnimTextureRemove(ms, this);
    RpMaterialDestroy(mf);
    RpMaterialDestroy(ms);
    RwTextureDestroy(fast);
    RwTextureDestroy(slow);
}

TEST_F(SectionsTest, DefinitionsWithoutAStepAreKeptAndLeaveTheirMaterialsAlone) {
    Bytes b;
    AppendLevelRecord(b, 17, Dict({"f0", "f1"}));
    Bytes defs = AnimDefs(4);
    AnimDef(defs, "none", 0xFFFFFFFFu, {});  // no rate, no sequence
    AnimDef(defs, "empty", 60, {});          // a rate and no step
    AnimDef(defs, "hole", 60, {0, 5});       // 5 names no texture it has
    AnimDef(defs, "after", 60, {0, 1});
    AppendLevelRecord(b, 18, defs);
    Put32(b, 11);
    Loop(b, 0);
    // The definitions are looked up by index below, so leaving out a useless one would shift those
    // after it.
    ASSERT_EQ(AnimTextureDefCount(), 4) << "every definition is listed";
    EXPECT_STREQ(AnimTextureDefAt(0)->name, "none");
    EXPECT_EQ(AnimTextureDefAt(0)->rate, 1);
    EXPECT_EQ(AnimTextureDefAt(0)->sequenceLength, 0);
    EXPECT_STREQ(AnimTextureDefAt(3)->name, "after");
    EXPECT_TRUE(log.Contains("\"hole\" has no valid step")) << log.Text();
    EXPECT_FALSE(log.Contains("\"none\"")) << "no sequence is what the rate said";

    const char* names[] = {"none", "empty", "hole", "after"};
    RwTexture* own[4];
    RpMaterial* materials[4];
    for (int i = 0; i < 4; ++i) {
        own[i] = RwTextureCreate(nullptr);
        RwTextureSetName(own[i], names[i]);
        materials[i] = RpMaterialCreate();
        RpMaterialSetTexture(materials[i], own[i]);
        AnimTextureAdd(materials[i], this);
        // A definition without a step still records its user, so adding and removing pair up for
        // all four.
        EXPECT_EQ(AnimTextureDefAt(i)->uses.size(), 1u) << names[i];
    }
    // At rate 60, ten frames make five steps, and an odd number ends on f1 for "after".
    for (int frame = 1; frame <= 10; ++frame) AnimTexturesUpdate();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RpMaterialGetTexture(materials[i]), own[i]) << names[i];
        // Neither the position nor the counter moves, so there is no position to look up in an
        // empty sequence.
        EXPECT_EQ(AnimTextureDefAt(i)->position, 0) << names[i];
        EXPECT_EQ(AnimTextureDefAt(i)->frameCounter, 0) << names[i];
    }
    EXPECT_EQ(RpMaterialGetTexture(materials[3]), FindAnimTexture("f1")) << "the next definition still steps";
    for (int i = 0; i < 4; ++i) {
        AnimTextureRemove(materials[i], this);
        RpMaterialDestroy(materials[i]);
        RwTextureDestroy(own[i]);
    }
}

TEST_F(SectionsTest, ASecondAnimatedTextureDictionaryLeavesTheDefinitionsTexturesAlive) {
    // The definitions hold textures of the first dictionary; a second one
    // replaces it, and the definitions must still step through live textures.
    Bytes b;
    // The order matters: dictionary, definitions, then the second dictionary, so the definitions
    // are already bound to f0 and f1 when their dictionary is replaced.
    AppendLevelRecord(b, 17, Dict({"f0", "f1"}));
    Bytes defs = AnimDefs(1);
    AnimDef(defs, "fast", 60, {0, 1});
    AppendLevelRecord(b, 18, defs);
    AppendLevelRecord(b, 17, Dict({"g0"}));
    Put32(b, 11);
    Loop(b, 0);
    ASSERT_EQ(AnimTextureDefCount(), 1);
    ASSERT_EQ(AnimTextureDefAt(0)->textureCount, 2);
    EXPECT_EQ(FindAnimTexture("f0"), nullptr) << "the second dictionary is the current one";
    RwTexture* own = RwTextureCreate(nullptr);
    RwTextureSetName(own, "fast");
    RpMaterial* material = RpMaterialCreate();
    RpMaterialSetTexture(material, own);
    AnimTextureAdd(material, this);
    // Four frames make two steps, to f1 and back to f0. Both textures of the replaced dictionary
    // are used, and the name is then read from one of them, which fails if it went with its
    // dictionary.
    for (int frame = 1; frame <= 4; ++frame) AnimTexturesUpdate();
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(material)), "f0");
    AnimTextureRemove(material, this);
    RpMaterialDestroy(material);
    RwTextureDestroy(own);
}

TEST_F(SectionsTest, ASecondLevelTextureDictionaryDoesNotOverwriteTheFirst) {
    // The first lies at the start of the section area, which the slots'
    // split already counts: the second takes its place from elsewhere.
    auto dictionaries = [] {
        int n = 0;
        RwTexDictionaryForAllTexDictionaries(
            [](RwTexDictionary* d, void* count) {
                ++*static_cast<int*>(count);
                // Returning the dictionary keeps the walk going, as a null would end it early.
                return d;
            },
            &n);
        return n;
    };
    const int before = dictionaries();
    Bytes first;
    AppendLevelRecord(first, 6, Dict({"ground", "water"}));
    AppendLevelRecord(first, 13, {});
    Put32(first, 11);
    Loop(first, 0);
    // The slots' blocks begin behind the first dictionary, so this size has to stay the same when
    // the second arrives. Otherwise it would no longer fit the split already made.
    const std::uint32_t split = LevelDictionaryConsoleSize();
    Bytes second;
    AppendLevelRecord(second, 6, Dict({"sky", "sun", "moon"}));
    Put32(second, 11);
    Loop(second, 0);
    ASSERT_NE(GetLevelTexDictionary(), nullptr);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(GetLevelTexDictionary(), "moon"), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(GetLevelTexDictionary(), "ground"), nullptr);
    EXPECT_EQ(LevelDictionaryConsoleSize(), split);
    EXPECT_EQ(dictionaries(), before + 1) << "the first is gone whole";
}

TEST_F(SectionsTest, MergedTexturesKeepTheFirstOfAName) {
    Bytes first = Dict({"sky", "sun"});
    Bytes second = Dict({"sky"});
    RwTexture* kept = nullptr;
    for (const Bytes* d : {&first, &second}) {
        RwMemory memory{const_cast<std::uint8_t*>(d->data()), static_cast<RwUInt32>(d->size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ASSERT_TRUE(RwStreamFindChunk(s, rwID_TEXDICTIONARY, nullptr, nullptr));
        RwTexDictionary* wide = TexDictionaryStreamRead(s, true);
        RwStreamClose(s, nullptr);
        ASSERT_EQ(wide, LevelWideTexDictionary());
        // Set on the first pass only, so the checks below compare against the "sky" of the first
        // dictionary.
        if (!kept) kept = RwTexDictionaryFindNamedTexture(wide, "sky");
    }
    // The same pointer shows that the later "sky" did not take the earlier one's place, which
    // would leave materials that use it with another texture than the dictionary has.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(LevelWideTexDictionary(), "sky"), kept);
    EXPECT_EQ(RwTexDictionaryCountTextures(LevelWideTexDictionary()), 2);
    EXPECT_EQ(RwTextureGetRefCount(kept), 2) << "the dictionary's and the added one";
}

// ---- level globals and the level end ----

TEST(LevelGlobals, IndicesOutsideTheTableDoNothing) {
    int dummy = 0;
    // The address serves as a value to store and compare. It is not an entity, so nothing may read
    // through it.
    auto* entity = reinterpret_cast<GameEntity*>(&dummy);
    // The table ends at index 7, so 8 is the first one past it.
    LevelGlobalSet(entity, 8);
    LevelGlobalSet(entity, -1);
    LevelGlobalClearIf(entity, 9);
    EXPECT_EQ(LevelGlobalGet(8), nullptr);
    EXPECT_EQ(LevelGlobalGet(-1), nullptr);
    EXPECT_EQ(LevelGlobalGet(0), nullptr);
    LevelGlobalSet(nullptr, 0);
    EXPECT_EQ(LevelGlobalGet(0), nullptr);
}

TEST(LevelEnd, CarryOverRecordIsCheckedBeforeItIsSaved) {
    CarryOverState good{};
    good.currentWeaponType = 3;
    good.carriedWeaponTypes[0] = 4;
    good.carriedWeaponTypes[1] = -1;
    good.maxHealth = 50;
    good.healthFraction = 0.5f;
    CarryOverState copy = good;
    EXPECT_TRUE(ValidateCarryOver(copy));
    // A good record must come through byte for byte, as the check may repair a bad one but not
    // touch a good one.
    EXPECT_EQ(std::memcmp(&copy, &good, sizeof copy), 0);

    CarryOverState bothNone = good;
    // The second weapon is already -1 in the good record, so this leaves the player with none at
    // all.
    bothNone.carriedWeaponTypes[0] = -1;
    CarryOverState weapon32 = good;
    weapon32.carriedWeaponTypes[0] = 32;
    CarryOverState negative = good;
    negative.inventoryCounts[5] = -1;
    for (CarryOverState* r : {&bothNone, &weapon32, &negative}) {
        EXPECT_FALSE(ValidateCarryOver(*r));
        // A record that fails is not just refused but overwritten with starting values, so even
        // its sound fields, such as the 50 for maxHealth, are lost.
        EXPECT_EQ(r->carriedWeaponTypes[0], -1);
        EXPECT_EQ(r->maxHealth, 100);
        EXPECT_EQ(r->healthFraction, 1.0f);
        EXPECT_EQ(r->currentWeaponType, 0);
    }

    ProfileDefaults();
    SetCurrentLevel(1);
    // Static because the lambda below captures nothing and can reach only objects that outlive
    // this call.
    static CarryOverState s_player;
    s_player = good;
    SetCarryOverSource([](CarryOverState* out) {
        *out = s_player;
        return true;
    });
    // Asks the source for the player's state, checks it and saves it together with the level just
    // finished, here level 1.
    LevelEndProgress(LevelEndPath::NextLevel);
    // The game's own source back, for the tests that run after this one.
    InstallPlayerCombatWiring();
    EXPECT_EQ(GetSettingsRecord()->carriedState.maxHealth, 50);
    EXPECT_EQ(GetSettingsRecord()->progressRecorded, 1);
    EXPECT_EQ(GetSettingsRecord()->progressLevel, 1);
}

// ---- the demo level, end to end ----

namespace {

struct DemoLevelTest : ::testing::TestWithParam<bool> {
    void SetUp() override {
        // The files have to be in place before the engine starts.
        WriteDemoLevelFiles(disc, true);
        ASSERT_NO_FATAL_FAILURE(StartTestEngine(GetParam()));
    }
    void TearDown() override { StopTestEngine(); }
    // Frames as the run loop runs them, until the level runs with its sections in.
    int RunUntilLoaded() {
        // Returns the number of the frame in which everything was in, or -1 after 200 frames, so a
        // load that hangs becomes a failed check.
        for (int frame = 1; frame <= 200; ++frame) {
            // When no frame is begun, neither the tick nor the matching end may run. The loader is
            // polled all the same, so loading goes on.
            if (PlatformFrameBegin()) {
                GameFrameTick();
                PlatformFrameEnd();
            }
            LoaderPoll(false);
            // A frame that waited for the clock ran nothing yet.
            if (LoadSequencer() && !GameFrameWaitedForTime() && IsSectionLoaded(1) && IsSectionLoaded(2) &&
                IsSectionLoaded(3))
                return frame;
        }
        return -1;
    }
    TempDisc disc;
    LogCapture log;
};

}  // namespace

TEST_P(DemoLevelTest, LoadsEndToEnd) {
    ASSERT_EQ(StartSystem(), 1);
    ASSERT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    EXPECT_NE(GetLevelTexDictionary(), nullptr);
    EXPECT_NE(GetSkyWorld(0), nullptr);
    EXPECT_EQ(SectionAreaConsoleSize(), kDefaultSectionAreaSize);
    EXPECT_GT(LevelDictionaryConsoleSize(), 0u);
    ASSERT_EQ(AnimTextureDefCount(), 1);
    const int frames = RunUntilLoaded();
    ASSERT_GT(frames, 0) << log.Text();
    EXPECT_EQ(LevelRunning, 1);
    EXPECT_EQ(GetLevelSlot().loaded, 1);
    for (int n = 1; n <= 3; ++n) {
        const SectionSlot& s = GetSectionSlot(SectionSlotIndexOfId(n));
        EXPECT_NE(s.opaque, nullptr) << n;
        EXPECT_NE(s.collision, nullptr) << n;
        EXPECT_NE(s.texDictionary, nullptr) << n;
        EXPECT_LE(s.block.used, s.block.size);
        const RwBBox* box = RpWorldGetBBox(s.opaque);
        // The demo sections lie in a row, 400 wide, so section 3 begins at x = 800.
        EXPECT_FLOAT_EQ(box->inf.x, static_cast<float>(n - 1) * 400.0f);
    }
    // Section 2 floors with the animated water.
    EXPECT_EQ(AnimTextureDefAt(0)->uses.size(), 1u);
    EXPECT_NE(CurrentScriptImage(), nullptr) << "the level's script image";
    EXPECT_NE(FindScriptDataFile(0x4D505F31), nullptr) << "and its data file";
    EXPECT_NE(FindScriptClass(0x711D), nullptr) << "and its level script trigger's class";
    EXPECT_TRUE(log.Contains(": prints 1\n") && log.Contains(": prints 2\n"))
        << "the level script trigger's class got Initialize: " << log.Text();
    EXPECT_FALSE(log.Contains("command stream:")) << log.Text();
    StopSystem();
    // Searched after StopSystem, because the message is written while the sections are released.
    EXPECT_FALSE(log.Contains("still in use")) << "released sections give their dictionaries back";
    EXPECT_FALSE(LevelMemoryReady());
    EXPECT_EQ(SectionSlotIndexOfId(1), -1);
}

TEST_P(DemoLevelTest, DroppedSectionRequestsNeverLoad) {
    ASSERT_EQ(StartSystem(), 1);
    ASSERT_GT(RunUntilLoaded(), 0) << log.Text();
    // Emptied first, or the three sections would still be in from the run above and their requests
    // would prove nothing.
    ReleaseAllSections();
    for (int s : {1, 2, 3})
        ASSERT_TRUE(QueueLoadRequest(eSection, ("S_" + std::to_string(s)).c_str(), static_cast<std::uintptr_t>(s)));
    // Only 2 is kept, and the zeros stand for no section. The requests for 1 and 3 must be gone
    // from the queue before it is worked off.
    const int keep[4] = {2, 0, 0, 0};
    LoaderDropSectionRequests(keep);
    // More passes than the one remaining request needs, so a dropped section would have had time
    // to load.
    for (int pass = 0; pass < 50; ++pass) LoaderPoll(false);
    EXPECT_FALSE(IsSectionLoaded(1));
    EXPECT_TRUE(IsSectionLoaded(2)) << log.Text();
    EXPECT_FALSE(IsSectionLoaded(3));
    StopSystem();
}

// As one section's load ends, the slot for the section queued next is
// claimed with its number, so the wanted-section choice sees it coming; one
// no longer wanted is freed before it loads.
TEST_P(DemoLevelTest, TheSectionQueuedNextHasItsSlotBeforeItLoads) {
    ASSERT_EQ(StartSystem(), 1);
    ASSERT_GT(RunUntilLoaded(), 0) << log.Text();
    ReleaseAllSections();
    for (int s : {1, 3})
        ASSERT_TRUE(QueueLoadRequest(eSection, ("S_" + std::to_string(s)).c_str(), static_cast<std::uintptr_t>(s)));
    for (int pass = 0; pass < 50 && !IsSectionLoaded(1); ++pass) LoaderPoll(false);
    ASSERT_TRUE(IsSectionLoaded(1)) << log.Text();
    // Section 3 may already be in by the time section 1 is seen as loaded. The claimed slot can be
    // observed only when it is not.
    if (!IsSectionLoaded(3)) {
        const int claimed = SectionSlotIndexOfId(3);
        ASSERT_GE(claimed, 0) << "the next section's slot is claimed as the one before it ends";
        EXPECT_EQ(GetSectionSlot(claimed).loading, 1);
    }
    for (int pass = 0; pass < 50 && !IsSectionLoaded(3); ++pass) LoaderPoll(false);
    EXPECT_TRUE(IsSectionLoaded(3)) << log.Text();

    // A claimed slot whose section is no longer wanted goes back to free.
    ReleaseAllSections();
    // Claims a slot by hand, as the loader does for the section queued next, but without a request
    // behind it.
    SectionSlot* claimed = SectionSlotForId(2);
    ASSERT_NE(claimed, nullptr);
    claimed->sectionId = 2;
    // Only section 1 is wanted now, so the update has to free the slot held for section 2.
    const std::int32_t none[4] = {1, 0, 0, 0};
    SetWantedSectionsOverride(none);
    UpdateWantedSections();
    EXPECT_EQ(SectionSlotIndexOfId(2), -1);
    EXPECT_EQ(claimed->loading, 0);
    StopSystem();
}

TEST_P(DemoLevelTest, AMalformedLevelRecordStreamFailsTheLoad) {
    Bytes rws = BuildDemoLevel()[2].bytes;
    // The file is picked by its place in the demo level's list, so this check fails if the order
    // of the list changes.
    ASSERT_EQ(BuildDemoLevel()[2].path, "LEVELS/MP_1/LEVEL.RWS");
    Bytes truncated(rws.begin(), rws.begin() + static_cast<std::ptrdiff_t>(rws.size() / 2));
    Bytes badLength = rws;
    // Bytes 4 to 6 are the low bytes of the first record's size. Set to 0xFF they declare about 16
    // MiB or more, far beyond the end of the file.
    badLength[4] = 0xFF;
    badLength[5] = 0xFF;
    badLength[6] = 0xFF;
    for (const Bytes* b : {&truncated, &badLength}) {
        disc.Write("LEVELS/MP_1/LEVEL.RWS", std::vector<unsigned char>(b->begin(), b->end()));
        // Cleared for each file, so that the running bit checked below can only come from this
        // start.
        RunState = 0;
        // The start itself still reports success. That the level was refused shows in the running
        // bit and in the log.
        ASSERT_EQ(StartSystem(), 1);
        EXPECT_EQ(RunState & eRunRunning, 0u);
        EXPECT_TRUE(log.Contains("LEVEL.RWS is malformed; the level is not loaded")) << log.Text();
        StopSystem();
    }
}

TEST_P(DemoLevelTest, AnEmptyLevelRecordIsReadAsEmpty) {
    // One record header, type 1 and no payload: its reader looks for a
    // world in nothing.
    Bytes rws;
    // Type and size with nothing after them: the declared length of 0 fits the stream exactly, so
    // this is no malformed file.
    Put32(rws, 1);
    Put32(rws, 0);
    disc.Write("LEVELS/MP_1/LEVEL.RWS", std::vector<unsigned char>(rws.begin(), rws.end()));
    ASSERT_EQ(StartSystem(), 1);
    EXPECT_TRUE(log.Contains("no world chunk in its record")) << log.Text();
    EXPECT_FALSE(log.Contains("LEVEL.RWS is malformed")) << "a record without a payload is well formed";
    EXPECT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << "the level goes on without it";
    StopSystem();
}

// Runs each of the tests above twice, since a load that works on the calling thread can still fail
// when the loader thread does it. The parameter goes to StartTestEngine, true for inline loading.
INSTANTIATE_TEST_SUITE_P(InlineAndThreaded, DemoLevelTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Inline" : "Threaded"; });
