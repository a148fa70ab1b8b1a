// The entities' animations and the performance players in the running
// game: the demo level through the game's own hooks, its performer playing
// the bow between its two performances, and the animation events that reach
// the script, the sound layer and the animated background objects.

#include "test_game_start.h"

#include "ai/ai_data.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "platform/rwa/rwa_voice.h"
#include "core/name_hash.h"
#include "core/settings_record.h"
#include "animwriter/anim_map_writer.h"
#include "disctool/demo_level.h"
#include "god/god_memory_stream.h"
#include "god/god_index_sound_alias.h"
#include "god/god_level_surface_table.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "framework/framework_clock.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/gs/gs_display.h"
#include "framework/behavior_registry.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "god/god_asset_factory.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "god/god_string_pool.h"
#include "levelobjects/level_sound.h"
#include "platform/kernel/clock_source.h"
#include "script/performance_services.h"
#include "script/pobject.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_object.h"
#include "world/classes/animated_bg_entity.h"
#include "world/animation/entity_anim_services.h"
#include "world/animation/entity_animation.h"
#include "world/entity/entity_list.h"
#include "world/classes/dog_entity.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

std::uint32_t ClipKey(const std::string& name) {
    std::string cut;
    for (char c : name) {
        if (c == '.') break;
        cut.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return Fnv1Hash32(cut.c_str());
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The demo level started as the game starts it, on the inline loader.
class AnimationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();
        WriteDemoLevelFiles(disc, true);
        ASSERT_NO_FATAL_FAILURE(StartTestGame(Inline()));
        ASSERT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    }
    void TearDown() override { StopTestGame(); }
    virtual bool Inline() const { return true; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (PlatformFrameBegin()) {
                GameFrameTick();
                PlatformFrameEnd();
            }
            LoaderPoll(false);
        }
    }
    // Frames until the level runs its first frame; the performer stands from
    // then.
    void RunUntilRunning() {
        bool ran = false;
        for (int frame = 0; frame < 200 && !ran; ++frame) {
            const bool running = LevelRunning != 0;
            const unsigned presented = GsPresentedFrames();
            Frames(1);
            ran = running && GsPresentedFrames() != presented;
        }
        ASSERT_TRUE(ran) << log.Text();
    }
    // A basic alias of the level's first sound bank slot that shows its line.
    static GodBasicSoundAlias* Alias(GodID id, const char* line) {
        auto* alias = static_cast<GodBasicSoundAlias*>(GodAssetCreate(id, GodBasicSoundAlias::kType));
        alias->volume = 100;
        alias->playChance = 100;
        alias->subtitle = GodAssetStringAlloc();
        std::snprintf(alias->subtitle, 32, "%s", line);
        AudioAddAliasBank(alias, GodID{0xB0, 1}, 0);
        EXPECT_TRUE(GodAssetRegister(alias));
        return alias;
    }
    static int Event(GameEntity* on, int id, std::uint32_t d0 = 0, std::uint32_t d1 = 0, std::uint32_t d2 = 0) {
        const std::uint32_t data[4] = {d0, d1, d2, 0};
        return on->OnAnimationEvent(id, data, 0);
    }
    static AnimatedBGEntity* Performer() {
        for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next)
            // The performer stands; the riding crate is on its spline.
        if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity(); bg && !bg->GetSplinePath()) return bg;
        return nullptr;
    }
    void CheckPerformerBowsAndFinishes();
    TempDisc disc;
    LogCapture log;
};

// As the program runs it: its loader on its own thread.
class AnimationWiringThreadedTest : public AnimationWiringTest {
protected:
    bool Inline() const override { return false; }
};

// The performer that the level's animated trigger places starts performance
// 1, which asks for 2 (both come with the level's performance records); the
// transition map's bow plays between them, and when it ends performance 2
// runs and "PerformanceFinished" reaches the performer's script. Nothing but
// the programs' own classes is registered.
TEST_F(AnimationWiringTest, TheDemosPerformerPlaysItsTransitionAndFinishes) { CheckPerformerBowsAndFinishes(); }
TEST_F(AnimationWiringThreadedTest, TheDemosPerformerPlaysItsTransitionAndFinishes) { CheckPerformerBowsAndFinishes(); }

void AnimationWiringTest::CheckPerformerBowsAndFinishes() {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr) << log.Text();
    PObject* player = performer->GetPObject();
    ASSERT_NE(player, nullptr);
    bool bowed = false;
    for (int frame = 0; frame < 120 && !log.Contains(": prints 4\n"); ++frame) {
        Frames(1);
        if (player->TransitionPlaying()) {
            EXPECT_EQ(player->CurrentId(), 2) << "the bow leads into performance 2";
            EXPECT_EQ(performer->GetCurrentAnimKey(), ClipKey(kDemoBowClip));
            bowed = true;
        }
    }
    EXPECT_TRUE(bowed) << log.Text();
    EXPECT_EQ(Count(log.Text(), ": prints 4\n"), 1) << "PerformanceFinished, once: " << log.Text();
    EXPECT_EQ(player->Done(), 1);
    EXPECT_FALSE(player->TransitionPlaying());
}

// The bow's sound event plays its alias through the sound layer where the
// performer stands; a surface-indexed sound of an untagged entity sounds
// the warning through the global voices only while the level's global
// sounds switch it on, and takes surface row 0 from then on.
TEST_F(AnimationWiringTest, SoundEventsPlayThroughTheSoundLayer) {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    GodBasicSoundAlias* bow = Alias(GodKey(kDemoBowSoundKey), "bow");
    Alias(GodID{kSurfaceWarningAlias[0], kSurfaceWarningAlias[1]}, "untagged");
    AUDIO::VoiceManager* voices = AudioGlobalVoiceManager();
    voices->m_subtitleVoice = nullptr;
    for (int frame = 0; frame < 60 && !voices->m_subtitleVoice; ++frame) Frames(1);
    ASSERT_NE(voices->m_subtitleVoice, nullptr) << "the bow's event 1100 played nothing";
    EXPECT_EQ(AudioVoiceAlias(voices->m_subtitleVoice), bow);
    EXPECT_STREQ(SubtitleText, "bow");
    EXPECT_FLOAT_EQ(voices->m_subtitleVoice->position[0], performer->GetPosition()->x);

    GlobalSoundSetup& globals = GetLevelSound().Globals();
    const std::int32_t warning = globals.untaggedSurfaceWarning;
    for (const std::int32_t on : {0, 1}) {
        SCOPED_TRACE(on);
        globals.untaggedSurfaceWarning = on;
        voices->m_subtitleVoice = nullptr;
        performer->m_surfaceIndex = -1;
        Event(performer, eEntityEventSound, 0x5151, 0x5151, 1);
        EXPECT_EQ(performer->m_surfaceIndex, 0);
        EXPECT_EQ(voices->m_subtitleVoice != nullptr, on == 1);
    }
    globals.untaggedSurfaceWarning = warning;

    // Surface row 0's key picks the sub-alias of an index alias.
    GodBasicSoundAlias* step = Alias(GodKey("Demo+Sounds+Step"), "step");
    const GodID footsteps = GodKey("Demo+Sounds+Footsteps");
    const GodBytes body = GodBodies::ContainerSet({{GodKey("Demo+Sounds+Other"), 76}, {step->id, 77}});
    const GodBytes bytes = GodWriteRecords({GodRecordTree(footsteps, body)});
    GodMemoryStream in(bytes.data(), bytes.size());
    GodRecordHeader header;
    ASSERT_TRUE(GodReadRecordHeader(in, &header));
    GodAsset* index = GodAssetCreate(footsteps, GodIndexSoundAlias::kType);
    ASSERT_TRUE(GodAssetRegister(index));
    GodAssetReadSetBody(index, in, header);
    GodSurfaceRow* row = LevelSurfaceRow(0);
    ASSERT_NE(row, nullptr) << "the demo lists its surfaces";
    const std::int32_t key = row->value2;
    row->value2 = 77;
    voices->m_subtitleVoice = nullptr;
    Event(performer, eEntityEventSound, footsteps.first, footsteps.second, 1);
    ASSERT_NE(voices->m_subtitleVoice, nullptr);
    EXPECT_EQ(AudioVoiceAlias(voices->m_subtitleVoice), step);
    row->value2 = key;

    // The melee strike sounds the global sounds' attribute 53.
    const GodID strike = globals.aliases[53];
    globals.aliases[53] = GodID{0x53, 0x53};
    EXPECT_EQ(GetEntityAnimServices().strikeSoundAlias(), (GodID{0x53, 0x53}));
    globals.aliases[53] = strike;
    AudioStopAllVoices();
    voices->m_subtitleVoice = nullptr;
    SubtitleText[0] = '\0';
}

// Events 1500 and 2800 ask the nearest animated background object of type
// 0 and 1 to act, when it stands within 300 units; the performer's script
// tells when it is asked (5).
TEST_F(AnimationWiringTest, PlayActionEventsReachTheNearestAnimatedObjectOfTheirType) {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    AnimatedBGTriggerData data;
    data.model = GodKey("Demo+Bank0+SmallCrate");
    AnimatedBGEntity* caller = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(caller, nullptr);
    const RwV3d home = *performer->GetPosition();
    struct Case {
        int type;
        int event;
        float distance;
        bool acts;
    };
    const Case cases[] = {
        {0, eEntityEventPlayActionType0, 100.0f, true},  {0, eEntityEventPlayActionType1, 100.0f, false},
        {1, eEntityEventPlayActionType1, 100.0f, true},  {1, eEntityEventPlayActionType0, 100.0f, false},
        {0, eEntityEventPlayActionType0, 299.0f, true},  {0, eEntityEventPlayActionType0, 301.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " event " << c.event << " at " << c.distance);
        performer->m_type = c.type;
        RwV3d at{home.x + c.distance, home.y, home.z};
        caller->SetPosition(&at);
        const int before = Count(log.Text(), ": prints 5\n");
        Event(caller, c.event);
        // Posted outside the frame's delivery, it is delivered by the next.
        Frames(2);
        EXPECT_EQ(Count(log.Text(), ": prints 5\n") - before, c.acts ? 1 : 0);
    }
    GameEntity::Destroy(caller, 0);
}

// The level's transition map answers the players by the current
// performance (list A), by the animation the entity plays (list B) and by
// choice (list C, for callers without a player), and the root movement of
// the chosen animations is measured from the loaded banks.
TEST_F(AnimationWiringTest, TransitionsComeFromTheLevelsMapAndTheLoadedAnimations) {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    for (int frame = 0; frame < 120 && !log.Contains(": prints 4\n"); ++frame) Frames(1);
    PObject* player = performer->GetPObject();
    ASSERT_EQ(player->CurrentId(), 2);
    const std::uint32_t bow = ClipKey(kDemoBowClip);
    ASSERT_EQ(performer->PlayAnim(bow, 0, 1, 0, 0.0f, 1.0f, 1.0f), 1);

    using namespace animwriter;
    TransitionSubDesc toFive{5, -1, -1, {{100, {bow}}}};
    TransitionSubDesc toSix{6, -1, -1, {{100, {bow, bow}}}};
    TransitionSubDesc chosen{3, -1, -1, {{100, {bow, bow}}}};
    const std::vector<std::uint8_t> bytes =
        WriteTransitionMap({{2, {toFive}}}, {{bow, {toSix}}}, {{0x0201, {chosen}}});
    GodMemoryStream in(bytes.data(), bytes.size());
    TransitionMap map;
    map.Read(in);
    TransitionMap* level = CurrentTransitionMap();
    SetCurrentTransitionMap(&map);

    int kind = -1;
    PerformanceTransition t = player->FindTransition(6, nullptr, &kind);
    EXPECT_TRUE(t.found);
    EXPECT_EQ(kind, 1) << "by the bow the performer plays";
    EXPECT_EQ(t.count, 2);
    t = player->FindTransition(5, nullptr, &kind);
    EXPECT_EQ(kind, 2) << "from performance 2";
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.ids[0], bow);
    t = player->FindTransition(9, nullptr, &kind);
    EXPECT_FALSE(t.found);
    EXPECT_EQ(kind, 0);

    // Two bows of 64 units each, and the 33 a moving transition adds.
    float distance = 0.0f;
    EXPECT_TRUE(FindPerformanceTransition(2, 1, 3, &distance));
    EXPECT_FLOAT_EQ(distance, 128.0f + 33.0f);
    EXPECT_FALSE(FindPerformanceTransition(2, 1, 4, &distance));

    SetCurrentTransitionMap(level);
    map.Destroy();
}

// A placed request without a transition aligns the animation toward its
// place and clears the animation's place flag; the transition's plays leave
// the newest layer unmarked, so the next play opens a layer of its own.
TEST_F(AnimationWiringTest, PlacedRequestsAlignTheAnimationAndTransitionPlaysUnmarkTheirLayer) {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    for (int frame = 0; frame < 120 && !log.Contains(": prints 4\n"); ++frame) Frames(1);
    PObject* player = performer->GetPObject();
    AnimObject* anim = performer->m_anim;
    ASSERT_NE(anim, nullptr);

    // A scripted move: placed and aligned at once, without waiting for the
    // current performance to end.
    const RwV3d* here = performer->GetPosition();
    const RwV3d place{here->x, here->y, here->z + 50.0f};
    anim->m_flags |= 1;
    anim->m_alignTargetOffset = RwV3d{0.0f, 0.0f, 0.0f};
    player->RequestPerformance(2, &place, nullptr, 0, 1, 0, 0, 1);
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(anim->m_flags & 1, 0) << "the place flag is cleared";
    EXPECT_NEAR(anim->m_alignTargetOffset.z, 50.0f, 0.01f) << "aligned toward the place, in the root's frame";

    const std::uint32_t bow = ClipKey(kDemoBowClip);
    const int layers = anim->LayerCount();
    ASSERT_EQ(player->PlayAnimList(1, &bow, 0, 1, 1.0f), 1);
    const int newest = anim->NewestLayer();
    EXPECT_EQ(anim->Layer(newest).flags & kAnimLayerNew, 0u) << "the queued play is unmarked";
    ASSERT_EQ(player->PlayAnimList(1, &bow, 0, 0, 1.0f), 1);
    EXPECT_EQ(anim->LayerCount(), std::min(layers + 2, kAnimLayerCount)) << "so the next play pushes a layer";
    EXPECT_NE(anim->Layer(anim->NewestLayer()).flags & kAnimLayerNew, 0u);
}

// A performance's record gives a dog its posture (byte 2) and the byte the
// dog keeps as its applied posture (byte 3). Asked to turn to its cover
// point, an AI controller takes the request.
TEST_F(AnimationWiringTest, APerformanceRecordSetsTheDogsPostureAndItsByte) {
    RunUntilRunning();
    DogTriggerData data;
    data.model = GodKey("Demo+Bank0+SmallCrate");
    DogEntity* dog = DogEntity::Create(nullptr, data);
    ASSERT_NE(dog, nullptr);
    PObject* player = dog->GetPObject();
    ASSERT_NE(player, nullptr);
    dog->m_performance[2] = 3;
    dog->m_performance[3] = 7;
    player->RequestPerformance(2, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(dog->GetPosture(), 3);
    EXPECT_EQ(dog->m_appliedPosture, 7);

    AIData* own = dog->m_ai;
    AIData controller;
    dog->m_ai = &controller;
    GetPerformanceServices().orientToCoverPoint(dog);
    EXPECT_EQ(controller.m_orientToCover, 1);
    dog->m_ai = own;
    GameEntity::Destroy(dog, 0);
}

}  // namespace
