#include "game/animation_wiring.h"

#include "ai/controller/ai_data.h"
#include "audio/play_sound_alias.h"
#include "audio/voice_manager.h"
#include "levelobjects/sound/level_sound.h"
#include "script/objects/performance_services.h"
#include "script/objects/pobject.h"
#include "script/objects/root_motion.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_object.h"
#include "world/classes/animated_bg_entity.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/game_entity.h"

#include <cstring>

namespace {

// The global sounds attribute that names the melee strike's alias.
constexpr int kStrikeAliasAttribute = 53;

// Entities have no voice sets of their own yet: what they play goes
// through the level's global voices.
AUDIO::VoiceManager* VoicesOf(GameEntity*) { return AudioGlobalVoiceManager(); }

// A record of the transition map: byte 0 the animation count (also the
// number of words after the first), byte 1 the play flags, byte 3 the
// blend byte, then the animation ids.
PerformanceTransition FromRecord(const std::uint32_t* record) {
    PerformanceTransition t;
    if (!record) return t;
    t.found = true;
    t.count = static_cast<std::uint8_t>(record[0] & 0xFF);
    t.flags = static_cast<std::uint8_t>(record[0] >> 8);
    t.blend = static_cast<std::uint8_t>(record[0] >> 24);
    t.ids = t.count ? record + 1 : nullptr;
    return t;
}

// The key of the clip the entity plays now: the transition map's second
// list is keyed by it. It lives in the play slot, so it stays put while
// the player looks it up.
const void* AnimTransition(GameEntity* entity) {
    AnimObject* anim = entity->m_anim;
    if (!anim || anim->NewestLayer() < 0) return nullptr;
    AnimPlaySlot* slot = anim->FindPlaySlot(anim->NewestLayer(), -1);
    return slot && slot->key ? &slot->key : nullptr;
}

PerformanceTransition FindByAnimation(const void* data, std::int32_t target) {
    const TransitionMap* map = CurrentTransitionMap();
    if (!map || !data) return {};
    std::uint32_t key;
    std::memcpy(&key, data, sizeof key);
    return FromRecord(map->FindB(key, static_cast<std::int16_t>(target)));
}

PerformanceTransition FindByPerformance(std::int32_t current, std::int32_t target) {
    const TransitionMap* map = CurrentTransitionMap();
    return map ? FromRecord(map->FindA(static_cast<std::int16_t>(current), static_cast<std::int16_t>(target)))
               : PerformanceTransition{};
}

PerformanceTransition Choose(int posture, int weaponClass, int key) {
    return FromRecord(TransitionMapChoose(CurrentTransitionMap(), posture, weaponClass, key));
}

void InstallEntityAnimation() {
    EntityAnimServices s = GetEntityAnimServices();
    // The locked bit of the finished animation stops the performance.
    s.performanceDone = [](PObject* player, std::uint32_t key, int locked) {
        if (player) player->OnPerformanceDone(static_cast<int>(key), locked);
    };
    s.playSound = [](GameEntity* voices, GodID alias, GameEntity* source, const RwV3d* position) {
        PlaySoundAlias(VoicesOf(voices), alias, source, 0, position, 0, 0);
    };
    s.playSoundIndexed = [](GameEntity* voices, GodID alias, std::uint32_t key, GameEntity* source,
                            const RwV3d* position) {
        PlaySoundAliasIndexed(VoicesOf(voices), alias, key, source, 0, position, 0, 0);
    };
    s.playGlobalSound = [](GodID alias, const RwV3d* position) {
        PlaySoundAlias(AudioGlobalVoiceManager(), alias, nullptr, 0, position, 0, 0);
    };
    // The global sounds' untagged-surface warning switch.
    s.soundDebugOn = [] { return GetLevelSound().Globals().untaggedSurfaceWarning != 0; };
    s.strikeSoundAlias = [] { return GetLevelSound().Globals().aliases[kStrikeAliasAttribute]; };
    s.animatedBGType = [](GameEntity* entity) {
        const AnimatedBGEntity* bg = entity ? entity->AsAnimatedBGEntity() : nullptr;
        return bg ? static_cast<int>(bg->m_type) : -1;
    };
    SetEntityAnimServices(s);
}

void InstallPerformances() {
    PerformanceServices s = GetPerformanceServices();
    s.animTransition = AnimTransition;
    s.findByAnimation = FindByAnimation;
    s.findByPerformance = FindByPerformance;
    s.choose = Choose;
    s.clearAnimPlaceFlag = [](GameEntity* entity) {
        if (entity->m_anim) entity->m_anim->m_flags &= static_cast<std::uint16_t>(~1u);
    };
    s.setLookAt = [](GameEntity* entity, const RwV3d* position, const RwV3d* direction) {
        if (entity->m_anim) entity->m_anim->SetAlignTarget(position, direction);
    };
    s.unmarkNewestLayer = [](GameEntity* entity) {
        AnimObject* anim = entity->m_anim;
        if (anim && anim->NewestLayer() >= 0) anim->Layer(anim->NewestLayer()).flags &= ~kAnimLayerNew;
    };
    // The request flag the AI turns to its cover point by.
    s.orientToCoverPoint = [](GameEntity* entity) {
        if (AIData* ai = entity->GetAIController()) ai->m_orientToCover = 1;
    };
    s.setPerformanceByte = [](GameEntity* entity, int value) { entity->SetPerformancePosture(value); };
    s.rootMotion = FindRootMotion;
    SetPerformanceServices(s);
}

}  // namespace

void InstallAnimationWiring() {
    InstallEntityAnimation();
    InstallPerformances();
}
