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
#include "levelobjects/level_sound.h"
#include "script/natives/script_sound_services.h"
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
        SoundPlayResult r = ::PlaySoundAlias(manager, alias, source, noise, position, fadeExempt, extra);
        return static_cast<std::uintptr_t>(r.Word());
    }
    AUDIO::VoiceManager* GlobalVoiceManager() override { return AudioGlobalVoiceManager(); }
    AUDIO::VoiceManager* VoiceManagerOf(GameEntity* entity) override { return AudioEntityVoices(entity); }
    bool StreamAliasInfo(GodID alias, int* channel, int* volumePercent) override {
        GodAsset* asset = GodAssetFind(alias);
        if (!asset || asset->GetType() != GodStreamSoundAlias::kType) return false;
        auto* stream = static_cast<GodStreamSoundAlias*>(asset);
        if (channel) *channel = static_cast<int>(stream->streamSlot);
        if (volumePercent) *volumePercent = static_cast<int>(stream->volume);
        return true;
    }
    StreamChannelState* Stream(int channel) override {
        AudioStream* s = AudioStream::Get(channel);
        return s ? &s->gains : nullptr;
    }
    AmbientList& Ambient() override { return AudioAmbientList(); }
    GodID* LevelLoops() override { return AudioGlobalLoops(); }
    std::int32_t* VoiceCategoryEntry(int owner) override { return AudioVoiceCounts(owner); }
    GlobalSoundSetup& Globals() override { return AudioGlobalSoundSettings(); }
};

AudioLevelSound g_levelSound;

// Voice-count entries by the kind of owner.
int VoiceEntryOf(GameEntity* entity) {
    if (entity->AsPlayerEntity()) return 7;
    if (entity->AsSoldierEntity()) return ((entity->KindWord() & 7u) == 2u) ? 0 : 1;
    if (entity->AsGimpEntity()) return 9;
    if (entity->AsVehicleEntity()) return 4;
    if (entity->AsMeshSwapDestructableEntity()) return 3;
    if (entity->AsAnimatedBGEntity()) return 2;
    return 6;
}

}  // namespace

void InstallSoundWiring() {
    SetLevelSound(&g_levelSound);
    GetLoaderServices().loadNextSoundBank = AudioLoadHeadSoundBank;
    EntityServices entities = GetEntityServices();
    entities.moveVoices = AudioMoveEntityVoices;
    SetEntityServices(entities);
    SetEntityVoiceEntryQuery(VoiceEntryOf);
    SetScriptEntityVoices(AudioEntityVoices);
    SetSubtitleRepeatHook([](const char* text) { HudShowMessage(text, kHudMessageSubtitle); });
}
