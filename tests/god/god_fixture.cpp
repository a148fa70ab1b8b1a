/*
 * Builds the surroundings a database test needs and takes them down again, so that each test
 * starts from the same state. SetUp registers the record makers, installs the hooks through which
 * the database reaches sound, subtitles and path nodes, resets the globals and then makes the
 * pools. TearDown undoes this and releases the test's wave bank. Between the two, Deliver feeds
 * written records to the database, and LoggingCallback notes what the database hands back.
 */
#include "god_fixture.h"

#include "actors/defs/actor_records.h"
#include "ai/perception/ai_hearing.h"
#include "ai/paths/path_graph_node.h"
#include "audio/alias_sequence.h"
#include "audio/audio_banks.h"
#include "audio/audio_stream.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/settings_record.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_named_object.h"
#include "god/god_record_header.h"
#include "platform/rw/rp_random.h"
#include "script/image/god_script_file.h"
#include "script/image/script_resources.h"
#include "shell/hud_messages.h"
#include "world/animation/anim_records.h"
#include "world/banks/model_records.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "soundtool/sound_files.h"

namespace {

// Bank slot 0 holds the tests' bank: two short waves.
RwaWaveDict* g_testWaves = nullptr;

}  // namespace

void GodTest::SetUp() {
    // What the game installs at start-up: the record types of the animation
    // code, the models, the actors' tables and the script, and the sound
    // layer as the aliases' player.
    AnimRegisterGodRecords();
    ModelRegisterGodRecords();
    ActorsRegisterGodRecords();
    ScriptRegisterGodRecords();
    SetSoundAliasPlayer(&GetAudioSoundAliasPlayer());
    SetSubtitleHook([](const char* text) {
        HudShowMessage(text, kHudMessageSubtitle);
        HudSetSubtitleScrollTime(0.0f);
    });
    SetSoundPausedQuery(GamePaused);
    GodNamedPlaceResolvers places;
    // The node arrives as an untyped pointer, and the cast holds only if it really is a
    // PathGraphNode. The position answered points into the node and lives no longer than it.
    places.pathNodePosition = [](const void* node) -> const RwV3d* {
        return &static_cast<const PathGraphNode*>(node)->position;
    };
    places.pathNodeDirection = [](const void* node, RwV3d* out) {
        return PathGraphNodeDirection(static_cast<const PathGraphNode*>(node), out);
    };
    SetGodNamedPlaceResolvers(places);
    ProfileDefaults();
    RunState = 0;
    PendingLoadSteps = 0;
    // A fixed seed makes random choices come out the same in each run.
    RpRandomSeed(1);
    AudioGlobalSoundSettings() = GlobalSoundSettings{};
    for (int i = 0; i < kReducedVolumeBanks; ++i) AudioReducedVolumeBankList()[i].Clear();
    for (int i = 0; i < kStreamLocateCount; ++i) StreamLocateTable()[i] = 0;
    AIHearing::Start();
    ScriptResourcesStart();
    // The pools come after the registrations above, since a new maker is refused once they exist.
    GodAssetPoolsInit();
    SoundBytes waves = WriteWaveDict({SoundTone(440.0, 22050, 2205), SoundTone(880.0, 22050, 2205)});
    int status = 0;
    g_testWaves = RwaWaveDict::Read(waves.data(), waves.size(), &status);
    AudioBankSlot(0)->waves = g_testWaves;
    AudioBankSlot(0)->ref.id = GodID{0xB0, 1};
    // The counts must be set before Setup(8) is called: eight groups of 4 make 32 voices.
    for (int c = 0; c < 8; ++c) AudioVoiceCounts(8)[c] = 4;
    AudioGlobalVoiceManager()->Setup(8);
}

void GodTest::TearDown() {
    AIHearing::Shutdown();
    GodAssetPoolsShutdown();
    ScriptResourcesStop();
    LevelSurfaceTableFree();
    AliasSequencesReset();
    AudioStream::ResetAll();
    AudioStopAllVoices();
    AudioGlobalVoiceManager()->ReleaseVoices();
    for (int c = 0; c < 8; ++c) AudioVoiceCounts(8)[c] = 0;
    // The slot lets go of the waves before they are destroyed, and the voices were stopped
    // earlier, so neither is left with a pointer to freed data.
    AudioBankSlot(0)->waves = nullptr;
    AudioBankSlot(0)->ref.Clear();
    RwaWaveDict::Destroy(g_testWaves);
    g_testWaves = nullptr;
    AudioMasterListReset();
    RwaVirtualVoicesReset();
}

int Deliver(const GodBytes& bytes) {
    GodMemoryStream stream(bytes.data(), bytes.size());
    int good = 0;
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header)) {
        // A group that fails ends the delivery and is not counted. If the second of three fails,
        // the answer is 1 and the third is never read.
        if (!GodAssetReadRecords(stream, header)) break;
        ++good;
    }
    return good;
}

int Deliver(const std::vector<GodRecordTree>& records) { return Deliver(GodWriteRecords(records)); }

// user1 must still point to living CallbackArgs when the record arrives, which can be long after
// the request. The result set there is passed back to the database.
int LoggingCallback(GodAsset* record, void* user1, void*) {
    auto* args = static_cast<CallbackArgs*>(user1);
    args->log->order.push_back(args->tag);
    args->log->record = record;
    // Comparing the pointers, not just looking for the id, makes sure it is this very record that
    // is found.
    args->log->foundLoaded = GodAssetFind(record->id) == record;
    return args->result;
}
