#pragma once
// What the frame renderer calls in the modules around it. The game installs
// them at start-up; a hook left out does nothing (a query answers none), so
// each pass keeps its place in the frame while its module is not there.

#include <cstdint>

class GameEntity;
struct RpAtomic;
struct RpLight;
struct RpWorld;
struct RwCamera;
struct RxPipeline;

struct RendererHooks {
    // Engine and pipeline services, each standing in for the call the
    // renderer otherwise makes itself: the VU1 light block (an ambient light
    // and two lists of eight, entries none; RpSkyUploadLightBlock), the
    // entity light packet into the open DMA packet (UploadEntityLights), an
    // atomic pipeline's pipe id (its plug-in data), a run of the entity
    // pipeline (RxPipelineExecute, else the default atomic render) and the
    // entity pipeline's bones-dirty flag.
    void (*uploadLightBlock)(RpLight* ambient, RpLight* const first[8], RpLight* const second[8]) = nullptr;
    void (*writeDmaPacket)(const std::uint64_t* words, int quadwords) = nullptr;
    std::uint32_t (*pipelineDataWord)(const RxPipeline* pipeline) = nullptr;
    void (*executeEntityPipeline)(RxPipeline* pipeline, RpAtomic* atomic) = nullptr;
    void (*setBonesDirty)() = nullptr;

    // Screen effects and ground shadows.
    void (*screenEffectsInit)(RwCamera* camera) = nullptr;
    void (*freeSpriteBuffers)() = nullptr;
    void (*endMotionBlur)() = nullptr;
    void (*drawQueuedSprites)() = nullptr;
    void (*updateMotionBlur)(RwCamera* camera) = nullptr;
    void (*updateFogRamp)() = nullptr;
    void (*updateClipRamp)() = nullptr;
    // Particles (pass, flags) and decals.
    void (*renderParticles)(int pass, int flags) = nullptr;
    void (*renderDecals)() = nullptr;
    // Shrimps, projectiles and the vehicles' hook inside the effects pass.
    void (*renderShrimps)(RwCamera* camera) = nullptr;
    void (*renderProjectiles)(RwCamera* camera) = nullptr;
    void (*renderVehicleEntities)() = nullptr;
    // The menus (with the menu camera) and the display manager (HUD, console).
    void (*renderMenus)(RwCamera* menuCamera) = nullptr;
    void (*renderDisplayManager)() = nullptr;
    // A program that draws its menus again over the display manager's texts
    // (unless the frame's skip flag is set); none draws them once.
    void (*renderMenusOverTexts)(RwCamera* menuCamera) = nullptr;

    // The local player's view: whether it has a view model and draws it,
    // its own field of view (a view-window value, the tangent of half the
    // angle), the current weapon's view-model field of view, the mounted gun
    // it mans (none) and that gun kind's field of view (false without a kind
    // record), the world of the view weapon and its draw.
    bool (*playerHasViewModel)(GameEntity* player) = nullptr;
    bool (*playerDrawsViewModel)(GameEntity* player) = nullptr;
    float (*playerFieldOfView)(GameEntity* player) = nullptr;
    float (*playerWeaponViewFieldOfView)(GameEntity* player) = nullptr;
    bool (*playerOnMountedGun)(GameEntity* player) = nullptr;
    GameEntity* (*playerMountedGun)(GameEntity* player) = nullptr;
    bool (*mountedGunFieldOfView)(GameEntity* gun, float* out) = nullptr;
    RpWorld* (*playerViewWeaponWorld)(GameEntity* player) = nullptr;
    void (*renderViewWeapon)(GameEntity* player, RwCamera* camera) = nullptr;
};

RendererHooks& GetRendererHooks();
void SetRendererHooks(const RendererHooks& hooks);
