/*
 * Opens and closes the camera update around the four kinds of drawing: level, entities, sky and
 * effects. A begin adds the camera to the world, moves in the lights its pass needs, sets the clip
 * planes, begins the update and then saves the render states; the matching end undoes this. One
 * file-scope save area carries the states, the sky camera position and the entity lights from
 * begin to end, so two passes can't be open together. The entity light save is also shared with
 * the entity lighting code, which recolours those lights between draws.
 */
#include "render/camera_passes.h"

#include "framework/level_lights.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "render/render_settings.h"
#include "render/renderer_hooks.h"

#include <algorithm>
#include <cstdint>

namespace {

// The order matters: RestoreStates takes a count from the front, so fog enable must stay last for
// a count of 6 to leave it out.
constexpr RwRenderState kSavedStates[7] = {rwRENDERSTATESRCBLEND,       rwRENDERSTATEDESTBLEND,
                                           rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZWRITEENABLE,
                                           rwRENDERSTATEZTESTENABLE,    rwRENDERSTATECULLMODE,
                                           rwRENDERSTATEFOGENABLE};
// File scope: the four passes are free functions over one shared save area; passes never nest.
std::uintptr_t g_savedStates[7] = {};
// Whether the open pass began a camera update.
bool g_began = false;
// Kept from the begin so that the closing mark in the draw record carries the same kind and world
// as the opening one.
int g_passKind = 0;
const void* g_passWorld = nullptr;
RwV3d g_skyPosition{};
EntityLightSave g_lights;

void* Word(std::uintptr_t v) { return reinterpret_cast<void*>(v); }
void SetState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, Word(value)); }

void SaveStates() {
    for (int i = 0; i < 7; ++i) g_savedStates[i] = RwRenderStateValue(kSavedStates[i]);
}

// The first `count` of the saved states (6 leaves fog enable as the pass set it).
void RestoreStates(int count) {
    for (int i = 0; i < count; ++i) SetState(kSavedStates[i], g_savedStates[i]);
}

// Replaces the whole flags word of the camera's matrix, so other bits set there are lost. A camera
// without a frame is skipped.
void MarkCameraFrame(RwCamera* camera) {
    if (RwFrame* frame = RwCameraGetFrame(camera)) RwFrameGetMatrix(frame)->flags = 3;
}

// Takes the light out of the world it is in first, even if that is the target world, so it is
// never added while still linked. Without a light or a world nothing moves.
void MoveLight(RpLight* light, RpWorld* world) {
    if (!light || !world) return;
    if (RpWorld* in = RpLightGetWorld(light)) RpWorldRemoveLight(in, light);
    RpWorldAddLight(world, light);
}

// Asks the light for its world instead of taking one from the caller, so a light that is in no
// world is left alone.
void TakeLightOut(RpLight* light) {
    if (!light) return;
    if (RpWorld* in = RpLightGetWorld(light)) RpWorldRemoveLight(in, light);
}

// The world-light list: the level's light list, linked through each light's
// game data.
template <typename F>
void ForWorldLights(F f) {
    for (RpLight* light = LevelLightHead(); light;) {
        LightLinkData* data = LightGameData(light);
        // The next link is read before the call, so the callback may relink the light. A light
        // without game data ends the walk.
        RpLight* next = data ? data->m_nextLight : nullptr;
        f(light);
        light = next;
    }
}

void ApplyFog() {
    const RenderSettings& s = GetRenderSettings();
    if (s.fogType != 0) {
        SetState(rwRENDERSTATEFOGENABLE, 1);
        // Colour and density are set only when the engine accepts the fog type. The density goes
        // in by address, because the state value is a pointer to a float.
        if (RwRenderStateSet(rwRENDERSTATEFOGTYPE, Word(static_cast<std::uintptr_t>(s.fogType)))) {
            SetState(rwRENDERSTATEFOGCOLOR, s.fogColour);
            RwRenderStateSet(rwRENDERSTATEFOGDENSITY, const_cast<float*>(&s.fogDensity));
        }
    } else {
        SetState(rwRENDERSTATEFOGENABLE, 0);
    }
}

// The common start of world and entity passes, up to the begun update.
void MarkBegun(int kind, const RpWorld* world) {
    g_passKind = kind;
    g_passWorld = world;
    RwDrawRecordPass(kind, true, world);
}

// Clip planes, clipper and fog distance are set before the update begins. A positive nearClip is
// used as given, so 5 stays 5; zero or less falls back to PassNearClip, which gives at least 20.
// The states are saved after the update has begun, so a failed begin returns 0 with the save area
// untouched.
int BeginLitPass(int kind, RwCamera* camera, RpWorld* world, int noTrueClipping, float nearClip) {
    const RenderSettings& s = GetRenderSettings();
    RwCameraSetNearClipPlane(camera, nearClip > 0.0f ? nearClip : PassNearClip());
    RwCameraSetFarClipPlane(camera, s.farClip);
    SelectTrueClipping(noTrueClipping ? 0 : s.trueClipping);
    MarkCameraFrame(camera);
    RwCameraSetFogDistance(camera, s.fogDistance);
    g_began = RwCameraBeginUpdate(camera) != nullptr;
    if (!g_began) return 0;
    RpSkyCameraRecord(camera);
    MarkBegun(kind, world);
    SaveStates();
    return 1;
}

// Vertex alpha is a parameter because the world pass can force it off, while the other states come
// straight from the settings.
void SetLitStates(int vertexAlpha) {
    const RenderSettings& s = GetRenderSettings();
    SetState(rwRENDERSTATESRCBLEND, static_cast<std::uintptr_t>(s.srcBlend));
    SetState(rwRENDERSTATEDESTBLEND, static_cast<std::uintptr_t>(s.destBlend));
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, static_cast<std::uintptr_t>(vertexAlpha));
    SetState(rwRENDERSTATEZWRITEENABLE, static_cast<std::uintptr_t>(s.zWrite));
    SetState(rwRENDERSTATEZTESTENABLE, static_cast<std::uintptr_t>(s.zTest));
    SetState(rwRENDERSTATECULLMODE, static_cast<std::uintptr_t>(s.cullMode));
    ApplyFog();
}

// The closing mark and the end of the update are skipped if none began, but the camera still
// leaves the world, since it was added before the update was tried.
void EndCameraUpdate(RwCamera* camera, RpWorld* world) {
    if (g_began) {
        RwDrawRecordPass(g_passKind, false, g_passWorld);
        RwCameraEndUpdate(camera);
    }
    g_began = false;
    if (world) RpWorldRemoveCamera(world, camera);
}

void AddCamera(RwCamera* camera, RpWorld* world) {
    if (!world) return;
    RpWorldAddCamera(world, camera);
    RpWorldSetRenderOrder(world, GetRenderSettings().worldRenderOrder);
}

}  // namespace

// Filled by BeginEntityPass and read by EndEntityPass and RenderEntityAtomic; all of them work on
// this one object.
EntityLightSave& GetEntityLightSave() { return g_lights; }

// The assignment leaves the matrices zeroed, so they are made identity afterwards. The light
// pointers are dropped without changing the lights.
void ResetEntityLightSave() {
    g_lights = EntityLightSave{};
    for (EntityLightSlot& slot : g_lights.slots) {
        RwMatrixSetIdentity(&slot.matrix);
        slot.matrix.flags |= 0x20003;
    }
}

// A setting of 12 gives 20, and a setting of 35 gives 35.
float PassNearClip() { return std::max(GetRenderSettings().nearClip, 20.0f); }

// Switches the triangle strip and triangle list clippers together, so both kinds of geometry are
// clipped the same way.
void SelectTrueClipping(int on) {
    RpSkySelectTrueTSClipper(on != 0);
    RpSkySelectTrueTLClipper(on != 0);
}

int BeginWorldPass(RwCamera* camera, RpWorld* world, int noTrueClipping, int wantVertexAlpha, float nearClip) {
    AddCamera(camera, world);
    // Camera and lights go in before the update is tried. If it fails they are still in the world,
    // and EndWorldPass is what takes them out.
    ForWorldLights([world](RpLight* light) { MoveLight(light, world); });
    if (!BeginLitPass(eCameraPassWorld, camera, world, noTrueClipping, nearClip)) return 0;
    SetLitStates(wantVertexAlpha ? GetRenderSettings().vertexAlpha : 0);
    return 1;
}

void EndWorldPass(RwCamera* camera, RpWorld* world) {
    RestoreStates(6);
    if (world) {
        // Replaces a near clip given only for this pass.
        RwCameraSetNearClipPlane(camera, PassNearClip());
        ForWorldLights(TakeLightOut);
    }
    EndCameraUpdate(camera, world);
}

int BeginEntityPass(RwCamera* camera, RpWorld* world, int noTrueClipping, float nearClip) {
    AddCamera(camera, world);
    RpLight* ambient = LevelAmbientLight();
    g_lights.ambient = ambient;
    // Colours and matrices are copied by value here, before any entity is drawn, because
    // RenderEntityAtomic overwrites the lights and later needs these as the defaults.
    g_lights.ambientColour = ambient ? *RpLightGetColor(ambient) : RwRGBAReal{0, 0, 0, 0};
    MoveLight(ambient, world);
    for (int i = 0; i < 4; ++i) {
        EntityLightSlot& slot = g_lights.slots[i];
        slot.light = RendererLight(i);
        RwFrame* frame = slot.light ? RpLightGetFrame(slot.light) : nullptr;
        // An empty slot is filled too, so it doesn't keep the values of an earlier pass.
        if (!slot.light) {
            slot.colour = RwRGBAReal{0, 0, 0, 0};
            RwMatrixSetIdentity(&slot.matrix);
            slot.matrix.flags |= 0x20003;
            continue;
        }
        MoveLight(slot.light, world);
        slot.colour = *RpLightGetColor(slot.light);
        if (frame)
            slot.matrix = *RwFrameGetLTM(frame);
        else
            RwMatrixSetIdentity(&slot.matrix);
    }
    if (!BeginLitPass(eCameraPassEntity, camera, world, noTrueClipping, nearClip)) return 0;
    SetLitStates(static_cast<std::uintptr_t>(GetRenderSettings().vertexAlpha));
    return 1;
}

void EndEntityPass(RwCamera* camera, RpWorld* world) {
    RestoreStates(6);
    if (world) {
        RwCameraSetNearClipPlane(camera, PassNearClip());
        if (g_lights.ambient) {
            TakeLightOut(g_lights.ambient);
            RpLightSetColor(g_lights.ambient, &g_lights.ambientColour);
        }
        for (EntityLightSlot& slot : g_lights.slots) {
            if (!slot.light) continue;
            TakeLightOut(slot.light);
            RpLightSetColor(slot.light, &slot.colour);
            // Entity lighting writes zone directions straight into the LTM, so the saved matrix is
            // written back to the same place.
            if (RwFrame* frame = RpLightGetFrame(slot.light)) *RwFrameGetLTM(frame) = slot.matrix;
        }
    }
    EndCameraUpdate(camera, world);
}

int BeginSkyPass(RwCamera* camera, RpWorld* world) {
    AddCamera(camera, world);
    RwCameraSetNearClipPlane(camera, 5.0f);
    RwCameraSetFarClipPlane(camera, 1000000.0f);
    SelectTrueClipping(1);
    MarkCameraFrame(camera);
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        // The camera position is scaled so that the sky shifts less or more than the level: with a
        // factor of 0.1, a camera at x 500 draws the sky from x 50. The true position is kept for
        // EndSkyPass, and the frame update makes the engine recompute from the changed matrix.
        g_skyPosition = m->pos;
        const float f = GetRenderSettings().backdropFactor;
        m->pos = RwV3d{m->pos.x * f, m->pos.y * f, m->pos.z * f};
        RwFrameUpdateObjects(frame);
    }
    g_began = RwCameraBeginUpdate(camera) != nullptr;
    if (!g_began) return 0;
    RpSkyCameraRecord(camera);
    MarkBegun(eCameraPassSky, world);
    SaveStates();
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    // Without a depth test, drawing order alone decides which sky part lies in front.
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATEFOGENABLE, 0);
    return 1;
}

void EndSkyPass(RwCamera* camera, RpWorld* world) {
    RestoreStates(7);
    // Done whether or not the update began, because the position was changed before it was tried.
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwFrameGetMatrix(frame)->pos = g_skyPosition;
        RwFrameUpdateObjects(frame);
    }
    EndCameraUpdate(camera, world);
}

// With setClip 0 the clip planes stay as they were. No render state is set here: the drawing code
// sets its own, and EndEffectsPass restores all seven.
int BeginEffectsPass(RwCamera* camera, RpWorld* world, int setClip) {
    AddCamera(camera, world);
    if (setClip) {
        RwCameraSetNearClipPlane(camera, PassNearClip());
        RwCameraSetFarClipPlane(camera, GetRenderSettings().farClip);
    }
    SelectTrueClipping(1);
    MarkCameraFrame(camera);
    g_began = RwCameraBeginUpdate(camera) != nullptr;
    if (!g_began) return 0;
    RpSkyCameraRecord(camera);
    MarkBegun(eCameraPassEffects, world);
    SaveStates();
    return 1;
}

void EndEffectsPass(RwCamera* camera, RpWorld* world) {
    RestoreStates(7);
    EndCameraUpdate(camera, world);
}
