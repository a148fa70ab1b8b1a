#pragma once
// The level's light list, with its ambient and directional light (the level
// sections module keeps these; this is the part the light records need until
// that module exists). Links live in each light's LightLinkData.

#include "platform/rw/rw_types.h"

struct RpLight;

// Puts the light at the head; an ambient light becomes the level's ambient
// light (and gives its colour), a directional light the directional light.
void LevelLightAdd(RpLight* light);
// Takes the light out: neighbours joined, head moved, ambient or directional
// cleared when it was this light. A light not in the list is left alone.
void LevelLightRemove(RpLight* light);

RpLight* LevelLightHead();
RpLight* LevelAmbientLight();
RpLight* LevelDirectionalLight();
const RwRGBAReal& LevelAmbientColour();
// A level light's new colour, when it is the ambient light.
void SetLevelAmbientColour(const RwRGBAReal& colour);
// Empties the list (the sections module's start and shutdown).
void LevelLightsReset();
