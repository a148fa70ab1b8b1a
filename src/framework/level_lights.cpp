/*
 * Keeps the level's lights in a doubly linked list, newest first, with the links stored in each
 * light's own plugin record. The ambient and directional lights added last are also remembered
 * apart. The ambient colour is a copy taken when the light is added, so it can be overridden, and
 * it outlives the light's removal until the next reset.
 */
#include "framework/level_lights.h"

#include "framework/entity_link_data.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_light.h"

namespace {

// The level's one light list, filled by the light records and read by the renderer.
RpLight* g_head = nullptr;
RpLight* g_ambient = nullptr;
RpLight* g_directional = nullptr;
RwRGBAReal g_ambientColour{0, 0, 0, 0};

}  // namespace

void LevelLightAdd(RpLight* light) {
    LightLinkData* record = LightGameData(light);
    if (record == nullptr) {
        return;
    }
    // Runs before the listed check, so adding a listed light again makes it current and refreshes
    // the ambient colour.
    if (RpLightGetType(light) == rpLIGHTAMBIENT) {
        g_ambient = light;
        g_ambientColour = *RpLightGetColor(light);
    } else if (RpLightGetType(light) == rpLIGHTDIRECTIONAL) {
        g_directional = light;
    }
    // A light alone in the list has no neighbours, so only the head test finds it.
    if (g_head == light || record->m_prevLight != nullptr || record->m_nextLight != nullptr) {
        return;  // already listed
    }
    record->m_prevLight = nullptr;
    record->m_nextLight = g_head;
    if (g_head != nullptr) {
        LightGameData(g_head)->m_prevLight = light;
    }
    g_head = light;
}

void LevelLightRemove(RpLight* light) {
    if (g_ambient == light) {
        g_ambient = nullptr;
    }
    if (g_directional == light) {
        g_directional = nullptr;
    }
    LightLinkData* record = LightGameData(light);
    if (record == nullptr) {
        return;
    }
    if (record->m_prevLight != nullptr) {
        LightGameData(record->m_prevLight)->m_nextLight = record->m_nextLight;
    }
    if (record->m_nextLight != nullptr) {
        LightGameData(record->m_nextLight)->m_prevLight = record->m_prevLight;
    }
    if (g_head == light) {
        g_head = record->m_nextLight;
    }
    // Cleared links let LevelLightAdd take the light in again.
    record->m_nextLight = nullptr;
    record->m_prevLight = nullptr;
}

RpLight* LevelLightHead() {
    return g_head;
}

RpLight* LevelAmbientLight() {
    return g_ambient;
}

RpLight* LevelDirectionalLight() {
    return g_directional;
}

const RwRGBAReal& LevelAmbientColour() {
    return g_ambientColour;
}

void SetLevelAmbientColour(const RwRGBAReal& colour) {
    g_ambientColour = colour;
}

void LevelLightsReset() {
    // Each removal moves the head on, which ends the loop.
    while (g_head != nullptr) {
        LevelLightRemove(g_head);
    }
    g_ambient = nullptr;
    g_directional = nullptr;
    g_ambientColour = RwRGBAReal{0, 0, 0, 0};
}
