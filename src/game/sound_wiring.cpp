/*
 * Connects the audio layer to the level's sound objects, the scripts, the loader thread and the
 * entities by filling in the services those sides call through. Level objects use one LevelSound
 * object whose members forward to the audio layer, while scripts use a table of small functions. A
 * play's result leaves in two shapes: the level side gets a pointer-sized word that VoiceOf later
 * turns back into a voice, and the script side gets a 32-bit handle made by Handle. Nothing here
 * takes effect until InstallSoundWiring runs.
 */
#include "game/sound_wiring.h"

#include "audio/audio_banks.h"
#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/entity_voices.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "framework/loader_thread.h"
#include "god/god_database.h"
#include "god/god_stream_sound_alias.h"
#include "levelobjects/level/canim_pack_selector.h"
#include "levelobjects/sound/level_sound.h"
#include "platform/rwa/rwa_voice.h"
#include "script/natives/services/script_sound_services.h"
#include "shell/hud_messages.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"

namespace {

// The level's sound objects speak to the layer's own records.
class AudioLevelSound final : public LevelSound {
public:
    void LoadSoundBank(const SoundBankRef& ref, int flag) override { AudioLoadSoundBank(ref, flag); }
    int UnloadSoundBank(int slot) override { return AudioUnloadSoundBank(slot); }
    void QueueSoundBank(const SoundBankRef& ref) override { AudioQueueSoundBank(ref); }
    // Hands out a copy of the slot's ref, and a value-initialised one where the slot has no
    // record, so callers never deal with a null slot.
    SoundBankRef SlotBank(int slot) const override {
        const SoundBankSlot* s = AudioBankSlot(slot);
        return s ? s->ref : SoundBankRef{};
    }
    bool SlotHasWaves(int slot) const override {
        const SoundBankSlot* s = AudioBankSlot(slot);
        return s && s->waves;
    }
    void SetupGlobalVoices() override { AudioSetupGlobalVoices(); }
    std::uintptr_t PlaySoundAlias(AUDIO::VoiceManager* manager, GodID alias, GameEntity* source, int noise,
                                  const RwV3d* position, int fadeExempt, int extra) override {
        // The leading :: matters: inside the class the bare name would find this member instead of
        // the audio layer's function.
        SoundPlayResult r = ::PlaySoundAlias(manager, alias, source, noise, position, fadeExempt, extra);
        return static_cast<std::uintptr_t>(r.Word());
    }
    AUDIO::VoiceManager* GlobalVoiceManager() override { return AudioGlobalVoiceManager(); }
    AUDIO::VoiceManager* VoiceManagerOf(GameEntity* entity) override { return AudioEntityVoices(entity); }
    std::uintptr_t PlaySoundAliasIndexed(AUDIO::VoiceManager* manager, GodID alias, std::uint32_t key,
                                         GameEntity* source, int noise, const RwV3d* position, int fadeExempt,
                                         int extra) override {
        SoundPlayResult r = ::PlaySoundAliasIndexed(manager, alias, key, source, noise, position, fadeExempt, extra);
        return static_cast<std::uintptr_t>(r.Word());
    }
    void StopVoice(std::uintptr_t voice) override {
        // Words for nothing and for a stream come back from VoiceOf as null, so stopping, scaling
        // or moving such a play does nothing.
        if (AUDIO::Voice* v = VoiceOf(voice)) ::StopVoice(v);
    }
    bool IsVoicePlaying(std::uintptr_t voice) override { return ::IsVoicePlaying(VoiceOf(voice)); }
    void ScaleVoiceVolume(std::uintptr_t voice, float factor) override {
        if (AUDIO::Voice* v = VoiceOf(voice)) ::ScaleVoiceVolume(v, factor);
    }
    void SetVoicePosition(std::uintptr_t voice, const RwV3d& p) override {
        if (AUDIO::Voice* v = VoiceOf(voice)) RwaVirtualVoiceSetPosition(v, p.x, p.y, p.z);
    }
    bool StreamAliasInfo(GodID alias, int* channel, int* volumePercent) override {
        // The type is checked before the static_cast, which checks nothing itself. On false
        // neither output is written, and on true a caller may pass null for an output it doesn't
        // want.
        GodAsset* asset = GodAssetFind(alias);
        if (!asset || asset->GetType() != GodStreamSoundAlias::kType) return false;
        auto* stream = static_cast<GodStreamSoundAlias*>(asset);
        if (channel) *channel = static_cast<int>(stream->streamSlot);
        if (volumePercent) *volumePercent = static_cast<int>(stream->volume);
        return true;
    }
    StreamChannelState* Stream(int channel) override {
        AudioStream* s = AudioStream::Get(channel);
        // The pointer leads into the stream itself, so what a caller writes through it changes the
        // live gains. A channel without a stream gives null.
        return s ? &s->gains : nullptr;
    }
    void PrimeStream(int channel) override {
        if (AudioStream* s = AudioStream::Get(channel)) s->prime = 1;
    }
    void PumpStreams() override {
        AudioStreamsUpdate();
        AudioService();
        AudioPollFileSystem();
    }
    // This and the accessors below give out the audio layer's own data by reference or pointer, so
    // a change made through them is seen by the layer at once.
    AmbientList& Ambient() override { return AudioAmbientList(); }
    GodID* LevelLoops() override { return AudioGlobalLoops(); }
    std::int32_t* VoiceCategoryEntry(int owner) override { return AudioVoiceCounts(owner); }
    GlobalSoundSetup& Globals() override { return AudioGlobalSoundSettings(); }

private:
    // A play's word: the voice, 0 for none, -1 for a stream.
    static AUDIO::Voice* VoiceOf(std::uintptr_t word) {
        // Both marker words must be caught before the cast, since neither is the address of a
        // voice.
        if (!word || static_cast<std::intptr_t>(word) == -1) return nullptr;
        return reinterpret_cast<AUDIO::Voice*>(word);
    }
};

// File scope: the one level sound interface, installed once for the audio area.
AudioLevelSound g_levelSound;

// Voice-count entries by the kind of owner.
int VoiceEntryOf(GameEntity* entity) {
    // The first cast that succeeds decides the entry, so the order of these tests is part of the
    // result. An entity that passes none of them falls through to 6.
    if (entity->AsPlayerEntity()) return 7;
    // Only the low three bits of the kind word count: a word of 10 gives 10 & 7 = 2 and so entry
    // 0, while 9 gives 1 and so entry 1.
    if (entity->AsSoldierEntity()) return ((entity->KindWord() & 7u) == 2u) ? 0 : 1;
    if (entity->AsGimpEntity()) return 9;
    if (entity->AsVehicleEntity()) return 4;
    if (entity->AsMeshSwapDestructableEntity()) return 3;
    if (entity->AsAnimatedBGEntity()) return 2;
    return 6;
}

// A play handle for a script cell: a voice handle with a generation, -1
// for a stream, 0 for nothing.
std::int32_t Handle(SoundPlayResult r) {
    // The stream test comes first because a stream has its own marker; only then does a missing
    // voice mean that nothing plays.
    if (r.IsStream()) return -1;
    return r.GetVoice() ? RwaVirtualVoiceHandle(r.GetVoice()) : 0;
}

// Fills a fresh ScriptSoundServices instead of changing the installed one, so a field left out
// here keeps its default and not an earlier setting.
void InstallScriptSound() {
    ScriptSoundServices s;
    s.queueSoundBank = [](GodID bank, int variant, int number) {
        SoundBankRef ref;
        ref.id = bank;
        ref.slot = number;
        // The script's number picks the slot and its variant goes into the ref's bank field, which
        // holds 16 bits: a variant outside -32768 to 32767 would not survive the cast.
        ref.bank = static_cast<std::int16_t>(variant);
        AudioQueueSoundBank(ref);
    };
    s.globalVoices = AudioGlobalVoiceManager;
    s.playSound = [](AUDIO::VoiceManager* voices, GodID alias, GameEntity* source, const RwV3d* position, int option) {
        // Scripts have no say over noise and extra, which stay 0; their option lands in the
        // fadeExempt place.
        return Handle(PlaySoundAlias(voices, alias, source, 0, position, option, 0));
    };
    s.playSoundIndexed = [](AUDIO::VoiceManager* voices, GodID alias, std::uint32_t key, GameEntity* source,
                            const RwV3d* position, int option) {
        return Handle(PlaySoundAliasIndexed(voices, alias, key, source, 0, position, option, 0));
    };
    // The script kept only a handle, so the voice is looked up again at each question.
    s.handlePlaying = [](std::int32_t handle) { return RwaVirtualVoiceIsPlaying(RwaVirtualVoiceFromHandle(handle)); };
    s.primeStream = [](int channel) {
        if (AudioStream* c = AudioStream::Get(channel)) c->prime = 1;
    };
    s.startPrimedStream = [](int channel) {
        // Changes the state alone and leaves the prime flag as it is, so a script calls
        // primeStream separately beforehand.
        if (AudioStream* c = AudioStream::Get(channel)) c->state = AudioStream::kStatePlayPrimed;
    };
    s.fadeSubstream = [](int channel, int substream, float target, int frames) {
        if (AudioStream* c = AudioStream::Get(channel)) c->FadeSubstream(substream, target, frames);
    };
    s.reportsOn = [] {
        const GlobalSoundSettings& g = AudioGlobalSoundSettings();
        // Either of the two words is enough to turn the reports on.
        return g.diagnostics[0] != 0 || g.diagnostics[1] != 0;
    };
    s.missingTagWarningOn = [] { return AudioGlobalSoundSettings().untaggedSurfaceWarning != 0; };
    s.requestRestartAnimPack = [](int slot, GodID pack) {
        // With no current selector the request is dropped; it isn't kept for a later one.
        if (CAnimPackSelector* selector = CAnimPackSelector::Current()) selector->RequestAnimPack(slot, pack);
    };
    SetScriptSoundServices(s);
}

}  // namespace

void InstallSoundWiring() {
    InstallScriptSound();
    // The level keeps the address, which is sound because g_levelSound has static lifetime.
    SetLevelSound(&g_levelSound);
    GetLoaderServices().loadNextSoundBank = AudioLoadHeadSoundBank;
    // Starts from the installed services and replaces only the two voice functions.
    // InstallWorldObjectWiring sets other fields of the same services, and an empty start would
    // wipe them.
    EntityServices entities = GetEntityServices();
    entities.moveVoices = AudioMoveEntityVoices;
    entities.releaseVoices = AudioReleaseEntityVoicesOf;
    SetEntityServices(entities);
    SetEntityVoiceEntryQuery(VoiceEntryOf);
    SetScriptEntityVoices(AudioEntityVoices);
    SetSubtitleRepeatHook([](const char* text) { HudShowMessage(text, kHudMessageSubtitle); });
}
