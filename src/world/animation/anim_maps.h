#pragma once
// The level's current animation map of each kind: the hit/death map, the
// performance map, the scene map and the transition map that the database's
// map records read last.

#include "world/animation/hit_death_map.h"
#include "world/animation/performance_map.h"
#include "world/animation/scene_map.h"
#include "world/animation/transition_map.h"

HitDeathMap* CurrentHitDeathMap();
PerformanceMap* CurrentPerformanceMap();
SceneMap* CurrentSceneMap();
TransitionMap* CurrentTransitionMap();
void SetCurrentHitDeathMap(HitDeathMap* map);
void SetCurrentPerformanceMap(PerformanceMap* map);
void SetCurrentSceneMap(SceneMap* map);
void SetCurrentTransitionMap(TransitionMap* map);
