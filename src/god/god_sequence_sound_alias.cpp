#include "god/god_sequence_sound_alias.h"

#include "audio/alias_sequence.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"

namespace {

bool HoldsSubtitledAlias(const AliasSequence& s) {
    for (const AliasSequenceNode* node = s.head; node; node = node->next) {
        GodAsset* record = GodAssetFind(node->alias);
        if (record && record->GetType() == GodBasicSoundAlias::kType &&
            static_cast<GodBasicSoundAlias*>(record)->subtitle) {
            return true;
        }
    }
    return false;
}

AliasSequence* TakeSequence() {
    AliasSequence* table = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        if (table[i].IsFree()) return &table[i];
    }
    // All busy: spare the ones that still have a subtitle to show.
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        if (!HoldsSubtitledAlias(table[i])) return &table[i];
    }
    return &table[0];
}

}  // namespace

SoundPlayResult GodSequenceSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity*, int, const RwV3d* position,
                                            int, int) {
    if (!manager || count <= 0 || !ids) return SoundPlayResult::None();
    // Not the same sequence twice in one frame.
    AliasSequence* table = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        if (!table[i].IsFree() && table[i].elapsed == 0.0f && table[i].head->alias == ids[0]) {
            return SoundPlayResult::None();
        }
    }
    AliasSequence* s = TakeSequence();
    AliasSequenceNode::Free(s->head);
    s->head = nullptr;
    s->elapsed = 0.0f;
    s->owner = manager;
    for (int i = 0; i < count; ++i) {
        if (LoadedSubAlias(i)) {
            AliasSequenceInsert(s, ids[i], static_cast<float>(static_cast<std::int32_t>(values[i])));
        }
    }
    if (position) s->position = *position;
    return SoundPlayResult::None();
}
