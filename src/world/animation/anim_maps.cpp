/*
 * Keeps one file-local pointer per kind of map behind plain getters and setters. A getter returns
 * what its setter stored last, or null before that; the setters only overwrite the pointer, so a
 * replaced map is not freed here.
 */
#include "world/animation/anim_maps.h"

namespace {

// The level's maps, installed by their records and read by every animated entity.
HitDeathMap* g_hitDeathMap = nullptr;
PerformanceMap* g_performanceMap = nullptr;
SceneMap* g_sceneMap = nullptr;
TransitionMap* g_transitionMap = nullptr;

}  // namespace

HitDeathMap* CurrentHitDeathMap() { return g_hitDeathMap; }
PerformanceMap* CurrentPerformanceMap() { return g_performanceMap; }
SceneMap* CurrentSceneMap() { return g_sceneMap; }
TransitionMap* CurrentTransitionMap() { return g_transitionMap; }
void SetCurrentHitDeathMap(HitDeathMap* map) { g_hitDeathMap = map; }
void SetCurrentPerformanceMap(PerformanceMap* map) { g_performanceMap = map; }
void SetCurrentSceneMap(SceneMap* map) { g_sceneMap = map; }
void SetCurrentTransitionMap(TransitionMap* map) { g_transitionMap = map; }
