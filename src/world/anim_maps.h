#pragma once
// The four animation maps (hit/death, performance, scene, transition) as
// the database's map records build them, and the level's current map of
// each kind. (Placeholder: the map formats are not read yet; a map reads
// nothing and holds nothing.)

#include "god/god_stream.h"

struct HitDeathMap {
    void Read(GodStream& stream);
    void Destroy();
};

struct PerformanceMap {
    void Read(GodStream& stream);
    void Sort();
    void Destroy();
};

struct SceneMap {
    void Read(GodStream& stream);
    void Sort();
    void Destroy();
};

struct TransitionMap {
    void Read(GodStream& stream);
    void Destroy();
};

HitDeathMap* CurrentHitDeathMap();
PerformanceMap* CurrentPerformanceMap();
SceneMap* CurrentSceneMap();
TransitionMap* CurrentTransitionMap();
void SetCurrentHitDeathMap(HitDeathMap* map);
void SetCurrentPerformanceMap(PerformanceMap* map);
void SetCurrentSceneMap(SceneMap* map);
void SetCurrentTransitionMap(TransitionMap* map);
