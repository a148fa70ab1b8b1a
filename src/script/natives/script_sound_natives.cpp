/*
 * Plays sounds, facial animations and audio streams for scripts, and queues sound banks and
 * animation groups. A sound native reads its arguments, checks that the alias is loaded, works out
 * the voice set, source entity and position, and returns the handle from the sound service, or 0
 * if nothing was played. Index sounds also need a key, taken from the surface table through the
 * entity's own tag or the surface it stands on. The sound service table is shared by all of this,
 * and its entries are tested before use because they may be empty.
 */
#include "script/natives/script_sound_natives.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_string.h"
#include "god/god_stream_sound_alias.h"
#include "script/named_asset.h"
#include "script/natives/gimp_native_services.h"
#include "script/natives/native_owner.h"
#include "script/natives/script_sound_services.h"
#include "script/natives/spawn_pool_native_services.h"
#include "script/pobject.h"
#include "script/script_object.h"
#include "world/animation/anim_banks.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cstdio>

namespace {

constexpr GodID kMissingTagWarning{0x9FAFD39Bu, 0xAB43C2E3u};
// The asset type that NativeLoadAnimGroup demands before it casts an asset to GodString.
constexpr int kTextRecord = 2;

const ScriptSoundServices& S() { return GetScriptSoundServices(); }

// A diagnostic composed from fixed texts and logged as data.
void Report(const char* text, GodID id) {
    // The id is written as its two halves in hex, and snprintf cuts an overlong message to fit the
    // buffer. The text is only ever an argument to %s, so a percent sign in it is not read as a
    // format.
    char line[256];
    std::snprintf(line, sizeof line, "%s 0x%X, 0x%X", text, id.first, id.second);
    HostLog("%s\n", line);
}

// Without the service the optional reports stay off.
bool ReportsOn() { return S().reportsOn && S().reportsOn(); }

// Type 29 is absent because CheckedAlias accepts it for index sounds only.
bool PlainAliasType(int type) { return type == 25 || type == 27 || type == 28 || type == 30 || type == 42; }

// The 0 returned without a service is the same value NativeSoundStillPlaying takes as not playing,
// so a script can pass it on unchecked.
std::int32_t Play(AUDIO::VoiceManager* voices, GodID alias, GameEntity* source, const RwV3d* position, int option) {
    return S().playSound ? S().playSound(voices, alias, source, position, option) : 0;
}

// Target 0 the owner, 1 the local player, 2 the world at the owner's place.
bool ChooseTarget(int target, GameEntity* owner, AUDIO::VoiceManager** voices, GameEntity** entity,
                  const RwV3d** position) {
    // The outputs are filled only when true is returned; an unknown target leaves them untouched,
    // and callers must give up then. A missing owner or player still counts as a valid target,
    // with a null entity and position.
    switch (target) {
        case 0:
            *voices = ScriptEntityVoiceSet(owner);
            *entity = owner;
            *position = owner ? owner->GetPosition() : nullptr;
            return true;
        case 1: {
            GameEntity* player = LevelGlobalGet(0);
            *voices = ScriptEntityVoiceSet(player);
            *entity = player;
            *position = player ? player->GetPosition() : nullptr;
            return true;
        }
        // No source entity is given, so only the owner's position ties the sound to a place.
        case 2:
            *voices = S().globalVoices ? S().globalVoices() : nullptr;
            *entity = nullptr;
            *position = owner ? owner->GetPosition() : nullptr;
            return true;
        default:
            return false;
    }
}

// Soldiers and puppets keep a facial animation; nothing else has a face.
void FacialAnimation(GameEntity* entity, std::uint32_t anim) {
    if (!entity) return;
    // The gimp test comes first and ends the function even if no face service is set, so the
    // soldier table is not tried for a gimp.
    if (GimpEntity* gimp = entity->AsGimpEntity()) {
        if (GetGimpNativeServices().playFace) GetGimpNativeServices().playFace(gimp, anim);
        return;
    }
    if (SoldierEntity* soldier = entity->AsSoldierEntity()) {
        if (GetSoldierNativeServices().playFace) GetSoldierNativeServices().playFace(soldier, anim);
    }
}

void MissingTagWarning() {
    // Silent unless the service exists and says the warning is on. The warning sound then plays on
    // the global voices at the player's position, and its handle is dropped.
    if (!S().missingTagWarningOn || !S().missingTagWarningOn()) return;
    GameEntity* player = LevelGlobalGet(0);
    Play(S().globalVoices ? S().globalVoices() : nullptr, kMissingTagWarning, nullptr,
         player ? player->GetPosition() : nullptr, 1);
}

// A missing row gives -1, which IndexKey takes as no tag when it looks up an entity's own tag.
std::int32_t RowKey(std::int32_t index) {
    const GodSurfaceRow* row = LevelSurfaceRow(index);
    return row ? row->value2 : -1;
}

// The key of the entity's own tag (0) or of the surface it stands on (1).
std::uint32_t IndexKey(GameEntity* entity, int source, GodID alias, const char* selfText, const char* surfaceText) {
    if (!entity) return 0;
    if (source == 0) {
        // A tag counts as missing if it is negative, has no row or has a negative key in its row.
        // The entity is then given tag 0 for good, so the warning comes once and later calls read
        // row 0 directly, provided that row has a usable key. With m_surfaceId -1 the first call
        // warns, stores 0 and returns the key of row 0. If row 0 is missing too, the -1 is
        // returned as 0xFFFFFFFF.
        std::int32_t key = entity->m_surfaceId < 0 ? -1 : RowKey(entity->m_surfaceId);
        if (key < 0) {
            MissingTagWarning();
            if (ReportsOn()) Report(selfText, alias);
            entity->m_surfaceId = 0;
            key = RowKey(0);
        }
        return static_cast<std::uint32_t>(key);
    }
    if (source == 1) {
        // Only the index is tested here, not the key: a negative index is warned about and
        // replaced by 0 on the entity, while an index without a row gives 0xFFFFFFFF with no
        // warning.
        if (entity->m_surfaceIndex < 0) {
            MissingTagWarning();
            if (ReportsOn()) Report(surfaceText, alias);
            entity->m_surfaceIndex = 0;
        }
        return static_cast<std::uint32_t>(RowKey(entity->m_surfaceIndex));
    }
    // An unknown source is no error: key 0 is used and the callers go on to play, just as for a
    // null entity.
    return 0;
}

constexpr const char* kNotLoaded = "EfuncPlaySound: Error! This Sound Alias is not Loaded!";

// Null comes back only when the asset is not found. A wrong type is logged but the asset is still
// returned, so a non-null result does not prove the type and must not be cast on the strength of
// this check.
GodAsset* CheckedAlias(GodID alias, bool indexed, const char* wrongType) {
    GodAsset* asset = GodAssetFind(alias);
    if (!asset) {
        if (ReportsOn()) Report(kNotLoaded, alias);
        return nullptr;
    }
    const bool right = indexed ? asset->GetType() == 29 : PlainAliasType(asset->GetType());
    // Logged whatever ReportsOn says, unlike the message for an alias that is not loaded.
    if (!right) Report(wrongType, alias);
    return asset;
}

// Expects a call whose arguments the caller has already read, and completes it exactly once on
// every path. An alias that is not loaded or an unknown target returns 0; otherwise the script
// gets the handle from Play.
void PlaySoundNative(ObjectHandle owner, NativeCall& call, GodID alias, int target, int option) {
    if (!CheckedAlias(alias, false,
                      "EfuncPlaySound: Error! This God ID is not for a Sound Alias! (Don't forget to use "
                      "EfuncPlayIndexSound or EfuncPlayIndexSoundOnNamedEntity for index aliases!)")) {
        call.ReturnInt(0);
        return;
    }
    AUDIO::VoiceManager* voices = nullptr;
    GameEntity* entity = nullptr;
    const RwV3d* position = nullptr;
    if (!ChooseTarget(target, NativeOwnerEntity(owner), &voices, &entity, &position)) {
        call.ReturnInt(0);
        return;
    }
    call.ReturnInt(Play(voices, alias, entity, position, option));
}

void PlayOnNamed(NativeCall& call, GodID alias, GodID name, int option) {
    GameEntity* entity = NamedEntity(NamedAsset(name));
    // The entity is tested first, so an unknown name returns 0 without any alias message, and the
    // position can be read below without another test.
    if (!entity || !CheckedAlias(alias, false,
                                 "EfuncPlaySoundOnNamedEntity: Error! This God ID is not for a Sound Alias! (Don't "
                                 "forget to use EfuncPlayIndexSound or EfuncPlayIndexSoundOnNamedEntity for index "
                                 "aliases!)")) {
        call.ReturnInt(0);
        return;
    }
    call.ReturnInt(Play(ScriptEntityVoiceSet(entity), alias, entity, entity->GetPosition(), option));
}

std::int32_t PlayIndexed(AUDIO::VoiceManager* voices, GodID alias, std::uint32_t key, GameEntity* entity,
                         const RwV3d* position, int option) {
    return S().playSoundIndexed ? S().playSoundIndexed(voices, alias, key, entity, position, option) : 0;
}

}  // namespace

void NativeLoadSoundBank(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID bank = call.God(0);
    const std::int32_t variant = call.Int(1);
    const std::int32_t number = call.Int(2);
    call.Return();
    // A negative number queues nothing, though the call has already been completed normally.
    if (number < 0 || !S().queueSoundBank) return;
    // Only the low 16 bits of the variant are kept: 65537 becomes 1 and -1 becomes 65535.
    S().queueSoundBank(bank, variant & 0xFFFF, number);
}

void NativeLoadAnimGroup(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID group = call.God(0);
    const std::int32_t slot = call.Int(1);
    call.Return();
    GodAsset* asset = GodAssetFind(group);
    // The type must be checked before the cast below, since GodAssetFind can return an asset of
    // another type.
    if (!asset || asset->GetType() != kTextRecord) return;
    const char* name = static_cast<GodString*>(asset)->GetText();
    // Script slots are one higher than the loader's, so slot 1 becomes 0 and slot 0 becomes -1. A
    // null text is replaced by an empty name.
    RequestAnimBankLoad(name ? name : "", group, slot - 1, nullptr);
}

void NativeSetRestartAnimGroup(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID pack = call.God(0);
    const std::int32_t entry = call.Int(1);
    call.Return();
    // The entry is lowered by one as in NativeLoadAnimGroup, and goes ahead of the pack, the
    // reverse of the script's argument order.
    if (S().requestRestartAnimPack) S().requestRestartAnimPack(entry - 1, pack);
}

void NativePlayFacialAnimation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t anim = call.Word(0);
    call.Return();
    FacialAnimation(NativeOwnerEntity(owner), anim);
}

void NativePlayFacialAnimationOnNamedEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t anim = call.Word(0);
    const GodID name = call.God(1);
    call.Return();
    FacialAnimation(NamedEntity(NamedAsset(name)), anim);
}

void NativeStartPrimedAudioStream(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t stream = call.Int(0);
    call.Return();
    // Voice types run from 0 to 2; others are logged even with reports off and never reach the
    // service.
    if (stream < 0 || stream > 2) {
        char line[96];
        std::snprintf(line, sizeof line, "StartPrimedAudioStream: Invalid Stream Voice Type :%d", stream);
        HostLog("%s\n", line);
        return;
    }
    if (S().startPrimedStream) S().startPrimedStream(stream);
}

void NativePrimeAudioStream(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    call.Return();
    GodAsset* asset = GodAssetFind(alias);
    if (!asset) {
        Report("PrimeAudioStream: God Asset is not valid!", alias);
        return;
    }
    // This test is what makes the cast to GodStreamSoundAlias below valid.
    if (asset->GetType() != GodStreamSoundAlias::kType) {
        Report("PrimeAudioStream: Alias is not a Stream Alias!!!", alias);
        return;
    }
    const std::uint32_t channel = static_cast<GodStreamSoundAlias*>(asset)->streamSlot;
    // Held as unsigned, so the one comparison would also turn away a negative slot.
    if (channel > 2) {
        Report("PrimeAudioStream:Invalid Voice Type!! Alias", alias);
        return;
    }
    // The channel is primed before its alias is played on the global voices, with no source or
    // position. The call was completed earlier, so the script gets no handle for the stream.
    if (S().primeStream) S().primeStream(static_cast<int>(channel));
    Play(S().globalVoices ? S().globalVoices() : nullptr, alias, nullptr, nullptr, 0);
}

void NativeEfuncPlaySound(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const std::int32_t target = call.Int(1);
    const std::int32_t option = call.Int(2);
    PlaySoundNative(owner, call, alias, target, option);
}

void NativeEfuncPlaySoundAndFacialAnim(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const std::int32_t target = call.Int(1);
    const std::int32_t option = call.Int(2);
    const std::uint32_t anim = call.Word(3);
    // The face moves only for target 0, where the owner itself is the source of the sound. It
    // starts before the alias is checked, so it runs even if the sound then returns 0.
    if (target == 0) FacialAnimation(NativeOwnerEntity(owner), anim);
    PlaySoundNative(owner, call, alias, target, option);
}

void NativeEfuncPlaySoundOnNamedEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const GodID name = call.God(1);
    const std::int32_t option = call.Int(2);
    PlayOnNamed(call, alias, name, option);
}

void NativeEfuncPlaySoundAndFacialAnimOnNamedEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const GodID name = call.God(1);
    const std::int32_t option = call.Int(2);
    const std::uint32_t anim = call.Word(3);
    // Here too the face starts ahead of the alias check. PlayOnNamed looks the name up again for
    // itself and returns 0 if it finds no entity.
    FacialAnimation(NamedEntity(NamedAsset(name)), anim);
    PlayOnNamed(call, alias, name, option);
}

void NativeEfuncPlayIndexSound(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const std::int32_t target = call.Int(1);
    const std::int32_t source = call.Int(2);
    const std::int32_t option = call.Int(3);
    if (!CheckedAlias(alias, true, "EfuncPlayIndexSound: Error! This God ID is not for an Index Sound Alias!")) {
        call.ReturnInt(0);
        return;
    }
    GameEntity* ownerEntity = NativeOwnerEntity(owner);
    // The key comes from the owner even when target 1 plays the sound on the player. It is worked
    // out before the target is checked, so a missing tag is warned about and reset even if the
    // target proves unknown.
    const std::uint32_t key = IndexKey(
        ownerEntity, source, alias,
        "EfuncPlayIndexSound: WARNING! Entity playing index sound using self for index has no tag... calling index "
        "alias (Using 0 for Index Alias purposes)",
        "EfuncPlayIndexSound: WARNING! Entity on non-tagged surface calling index alias (Using 0 for Index Alias "
        "purposes)");
    AUDIO::VoiceManager* voices = nullptr;
    GameEntity* entity = nullptr;
    const RwV3d* position = nullptr;
    if (!ChooseTarget(target, ownerEntity, &voices, &entity, &position)) {
        call.ReturnInt(0);
        return;
    }
    call.ReturnInt(PlayIndexed(voices, alias, key, entity, position, option));
}

void NativeEfuncPlayIndexSoundOnNamedEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID alias = call.God(0);
    const GodID name = call.God(1);
    const std::int32_t source = call.Int(2);
    const std::int32_t option = call.Int(3);
    // This one entity serves as key source, voice set, sound source and position, so there is no
    // target to choose.
    GameEntity* entity = NamedEntity(NamedAsset(name));
    if (!entity || !CheckedAlias(alias, true,
                                 "EfuncPlayIndexSoundOnNamedEntity: Error! This God ID is not for an Index Sound "
                                 "Alias!")) {
        call.ReturnInt(0);
        return;
    }
    const std::uint32_t key =
        IndexKey(entity, source, alias,
                 "EfuncPlayIndexSoundOnNamedEntity: WARNING! Entity playing index sound using self for index has no "
                 "tag... calling index alias (Using 0 for Index Alias purposes)",
                 "EfuncPlayIndexSoundOnNamedEntity: WARNING! Entity on non-tagged surface calling index alias (Using "
                 "0 for Index Alias purposes)");
    call.ReturnInt(PlayIndexed(ScriptEntityVoiceSet(entity), alias, key, entity, entity->GetPosition(), option));
}

void NativeFadeSubstreamVolume(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t stream = call.Int(0);
    float targets[2] = {static_cast<float>(call.Int(1)), static_cast<float>(call.Int(2))};
    const std::int32_t frames[2] = {call.Int(3), call.Int(4)};
    call.Return();
    if (stream < 0 || stream > 2 || !S().fadeSubstream) return;
    for (int i = 0; i < 2; ++i) {
        // Positive volumes are percentages, so 75 becomes 0.75. Zero and negative values pass
        // through unchanged: -1 reaches the service as -1.0. Both substreams are set on each call,
        // each with its own frame count.
        if (targets[i] > 0.0f) targets[i] /= 100.0f;
        S().fadeSubstream(stream, i, targets[i], frames[i]);
    }
}

void NativeSoundStillPlaying(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const auto handle = static_cast<std::int32_t>(call.Word(0));
    // Handles 0 and -1 are turned away before the service is asked; without the service the answer
    // is 0.
    const bool playing = handle != 0 && handle != -1 && S().handlePlaying && S().handlePlaying(handle);
    call.ReturnInt(playing ? 1 : 0);
}

void NativeDisableAnimBlending(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    ScriptObject* object = NativeOwnerObject(owner);
    PObject* player = object ? object->AsPObject() : nullptr;
    // The blend fields belong to PObject, so an owner of another kind, or none, is left alone
    // after the call has been completed.
    if (!player) return;
    player->m_blendTime = 0.0f;
    player->m_blendFlag = 0;
}
