/*
 * Runs sub-alias plays under one shared depth counter and holds the player that alias records
 * fetch when they play. The counter spans all aliases, so it measures the whole chain of nested
 * calls.
 */
#include "god/god_sound_alias.h"

#include "core/host_log.h"
#include "god/sound_alias_player.h"

namespace {

// A depth guard across every alias's plays, and the player hook the game installs once.
int g_nesting = 0;
// Null until a player is installed, so users of the getter must check it.
SoundAliasPlayer* g_player = nullptr;

}  // namespace

void SetSoundAliasPlayer(SoundAliasPlayer* player) { g_player = player; }
SoundAliasPlayer* GetSoundAliasPlayer() { return g_player; }

GodSoundAlias* GodAsSoundAlias(GodAsset* record) {
    if (!record) return nullptr;
    // The cast is unchecked, so a type belongs in this list only if its class derives from
    // GodSoundAlias.
    switch (record->GetType()) {
        case 25:
        case 27:
        case 28:
        case 29:
        case 30:
        case 42:
            return static_cast<GodSoundAlias*>(record);
        default:
            return nullptr;
    }
}

SoundPlayResult GodPlaySubAlias(GodSoundAlias* sub, AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                const RwV3d* position, int steal, int noFade) {
    if (!sub) return SoundPlayResult::None();
    // With a limit of 8, calls that find 0 to 7 go through and the ninth in a chain is refused,
    // before the counter is raised.
    if (g_nesting >= kGodSoundAliasMaxNesting) {
        HostLog("god: sound alias (%x,%x) is nested more than %d deep; it plays nothing\n", sub->id.first,
                sub->id.second, kGodSoundAliasMaxNesting);
        return SoundPlayResult::None();
    }
    ++g_nesting;
    SoundPlayResult result = sub->Play(manager, source, noiseType, position, steal, noFade);
    --g_nesting;
    return result;
}
