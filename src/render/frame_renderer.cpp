/*
 * Draws a whole frame and flips it. RenderFrame settles the camera, has RenderWorld draw the
 * worlds and sorted entities, then lays effects, the view model, menus and the fade over them in
 * that order. Work that belongs to other systems is reached through a table of hooks, each tested
 * for null before its call, so a missing hook just leaves its step out. World passes come as begin
 * and end pairs; sectors of the section worlds are queued while the sector pipe is open and sent
 * when it closes.
 */
#include "render/frame_renderer.h"
#include "render/frame_renderer_testing.h"

#include "framework/camera_setup.h"
#include "framework/framework_clock.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/render_events.h"
#include "framework/rw_object_plugins.h"
#include "platform/gs/gs_display.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_pvs.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/camera_passes.h"
#include "render/entity_lighting.h"
#include "render/fade.h"
#include "render/host_view.h"
#include "render/render_settings.h"
#include "render/render_plugins.h"
#include "render/renderer_hooks.h"
#include "render/sorted_entity_pass.h"
#include "render/world_render.h"
#include "world/entity/level_globals.h"

#include <cmath>

namespace {

// Compared with the low byte of filterAddressing, which holds the filter mode.
constexpr RwUInt32 kFilterMipLinear = rwFILTERMIPLINEAR;
// Slot order for the sorted entities only; the section world passes go through the slots from 0
// upwards.
constexpr int kSectionDrawOrder[4] = {2, 1, 3, 0};

// File scope: a render setting of the one frame renderer, a set of free functions.
int g_mipKDegrees = 0;

const RendererHooks& Hooks() { return GetRendererHooks(); }

// Sends a light block whose lists are all null, so what is drawn next does not pick up lights from
// an earlier upload. The hook, when set, takes the place of the engine call.
void UploadEmptyLights() {
    RpLight* first[rpSKYLIGHTLISTSIZE] = {};
    RpLight* second[rpSKYLIGHTLISTSIZE] = {};
    if (Hooks().uploadLightBlock) {
        Hooks().uploadLightBlock(nullptr, first, second);
        return;
    }
    const RpLight* none[rpSKYLIGHTLISTSIZE] = {};
    RpSkyUploadLightBlock(nullptr, none, none);
}

void FlushTextureCache() { RpSkyTextureCacheFlush(); }

// File scope: test seams.
// Stand-ins a test gave for the sorted sectors and the clones.
void (*g_openSectorsStandIn)(RwCamera*) = nullptr;
void (*g_closeSectorsStandIn)() = nullptr;
void (*g_clonesStandIn)() = nullptr;

void OpenSectorPipe(RwCamera* camera) {
    if (g_openSectorsStandIn)
        g_openSectorsStandIn(camera);
    else
        OpenSortedSectors(camera);
}

void CloseSectorPipe() {
    if (g_closeSectorsStandIn)
        g_closeSectorsStandIn();
    else
        CloseSortedSectors();
}

// True when the sector went to the sorted drawing.
bool SectorThroughPipe(RpWorldSector* sector) {
    // Sky and extra worlds are drawn with no group open, so their sectors come back false and the
    // caller renders them at once.
    if (!SortedSectorsOpen()) return false;
    QueueSectorMeshes(sector);
    return true;
}

void MarkCameraFrame(RwCamera* camera) {
    // Assigns the whole flags word, so any other bit set in the frame's matrix is lost. A camera
    // without a frame is left alone.
    if (RwFrame* frame = RwCameraGetFrame(camera)) RwFrameGetMatrix(frame)->flags = 3;
}

// A world without game data, or with a flag other than 1, is drawn without the visibility test.
int UsePvs(RpWorld* world) {
    const WorldLinkData* data = WorldGameData(world);
    return data && data->m_worldFlag == 1 ? 1 : 0;
}

// Returns the sector even when it is skipped, because a null return would end the walk over the
// remaining sectors.
RpWorldSector* RenderSectorCallback(RpWorldSector* sector, void* data) {
    const int usePvs = *static_cast<int*>(data);
    if (usePvs && !RpPVSWorldSectorVisible(sector)) return sector;
    if (!SectorThroughPipe(sector)) RpWorldSectorRender(sector);
    return sector;
}

void SkyPass(RwCamera* camera, RpWorld* world) {
    // The end runs whether or not the begin began: it restores the states
    // and the camera position, and ends only an update that began.
    if (BeginSkyPass(camera, world)) RenderWorldSectors(camera, world, 0);
    EndSkyPass(camera, world);
}

// One group of section worlds (opaque or alpha) through the sector pipe,
// opened before the first loaded world and closed after the last.
void SectionWorldGroup(RwCamera* camera, bool alpha) {
    RpWorld* last = nullptr;
    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        RpWorld* world = alpha ? slot.alpha : slot.opaque;
        if (!slot.loaded || !world) continue;
        // Opening needs a camera update, so an otherwise empty world pass is put around it.
        // Waiting for the first usable world means that a group with none opens nothing.
        if (!last) {
            BeginWorldPass(camera, world, 0, 0, 0.0f);
            OpenSectorPipe(camera);
            EndWorldPass(camera, world);
        }
        last = world;
        // With the pipe open this queues the world's sectors rather than drawing them.
        RenderWorldPass(camera, world, UsePvs(world), alpha ? 1 : 0);
    }
    // No world was found, so the pipe was never opened and must not be closed.
    if (!last) return;
    // The queued meshes are sent texture by texture at the close; here they
    // are drawn, so the close runs inside a camera update of the group's
    // last world, bracketed as the opening is.
    BeginWorldPass(camera, last, 0, alpha ? 1 : 0, 0.0f);
    CloseSectorPipe();
    EndWorldPass(camera, last);
}

// Mip K follows the local player's field of view in whole degrees.
void UpdateMipK() {
    GameEntity* player = LevelGlobalGet(0);
    if (!player || !Hooks().playerFieldOfView) return;
    const int degrees = FieldOfViewDegrees(Hooks().playerFieldOfView(player));
    // Comparing whole degrees spares most frames the walk over every texture and the cache flush:
    // a change from 70.2 to 70.8 does nothing, one from 70.8 to 71.1 rescales.
    if (degrees == g_mipKDegrees) return;
    g_mipKDegrees = degrees;
    ScaleDictionaryMipK(degrees);
    FlushTextureCache();
}

// Draws the local player's weapon over the finished scene. The pass is skipped entirely, depth
// clear included, without a player or when the hook reports no view model.
void ViewModelPass(RwCamera* camera, int keepFieldOfView) {
    const RendererHooks& h = Hooks();
    GameEntity* player = LevelGlobalGet(0);
    if (!player || !h.playerHasViewModel || !h.playerHasViewModel(player)) return;
    RpWorld* world = h.playerViewWeaponWorld ? h.playerViewWeaponWorld(player) : nullptr;
    const RenderSettings& s = GetRenderSettings();
    const RwRGBA clear{s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]};
    // Only depth is cleared: the picture stays, and nearby world geometry can no longer cut into
    // the view model.
    RwCameraClear(camera, &clear, rwCAMERACLEARZ);
    const float own = h.playerFieldOfView ? h.playerFieldOfView(player) : 0.0f;
    // The player's own field of view is the fallback. On a mounted gun the gun's value is used if
    // it reports one, otherwise the own value stays; the weapon view value is asked for only off
    // the gun.
    float value = own;
    if (h.playerOnMountedGun && h.playerOnMountedGun(player)) {
        GameEntity* gun = h.playerMountedGun ? h.playerMountedGun(player) : nullptr;
        float kind = 0.0f;
        if (gun && h.mountedGunFieldOfView && h.mountedGunFieldOfView(gun, &kind)) value = kind;
    } else if (h.playerWeaponViewFieldOfView) {
        value = h.playerWeaponViewFieldOfView(player);
    }
    // Changed before the entity pass begins and put back after it has ended, so the rest of the
    // frame is drawn with the player's own value.
    if (!keepFieldOfView) CameraSetFieldOfView(camera, value);
    // The begin is tested last, so EndEntityPass runs only for a pass that really began.
    if (h.playerDrawsViewModel && h.playerDrawsViewModel(player) && BeginEntityPass(camera, world, 0, 1.0f)) {
        if (h.renderViewWeapon) h.renderViewWeapon(player, camera);
        if (h.renderParticles) h.renderParticles(0, 64);
        EndEntityPass(camera, world);
    }
    if (!keepFieldOfView) CameraSetFieldOfView(camera, own);
}

// Only worlds whose recorded slot flags contain the bit are switched. A world without it is never
// given the flag, whatever the setting says.
void ApplySectionFlag(int wanted, RwUInt32 bit) {
    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        if (!slot.loaded) continue;
        // The order must match worldFlags, which is read with the same index k.
        RpWorld* worlds[3] = {slot.opaque, slot.alpha, slot.collision};
        for (int k = 0; k < 3; ++k) {
            RpWorld* world = worlds[k];
            if (!world || !(slot.worldFlags[k] & bit)) continue;
            const bool has = (world->flags & bit) != 0;
            if (has == (wanted != 0)) continue;
            // The stand-in instances nothing ahead: the flag takes effect at
            // the next draw.
            if (wanted)
                world->flags |= bit;
            else
                world->flags &= ~bit;
        }
    }
}

}  // namespace

// The view window is the tangent of half the angle, so the arc tangent is doubled and turned into
// degrees. The cast truncates: 1.0 gives 90, while 0.7 gives about 69.98 and so 69.
int FieldOfViewDegrees(float viewWindow) {
    return static_cast<int>(2.0f * std::atan(viewWindow) * 57.296375f);
}

int LastMipKDegrees() { return g_mipKDegrees; }

// Passing null for an argument brings the real function back for that step.
void SetFrameRendererStandIns(FrameCameraStandIn openSortedSectors, FrameStandIn closeSortedSectors,
                              FrameStandIn renderClones) {
    g_openSectorsStandIn = openSortedSectors;
    g_closeSectorsStandIn = closeSortedSectors;
    g_clonesStandIn = renderClones;
}

// At 70 degrees the factor is 1 and K is the base; at 45 it is 1 - 25 x 0.02 = 0.5, which doubles
// K. At 20 it would reach 0, so the floor of 0.05 takes over and K is 20 times the base. Above 70
// the factor exceeds 1 and K shrinks.
float ScaleTextureMipK(RwTexture* texture, int degrees) {
    if (!texture || (texture->filterAddressing & 0xFF) != kFilterMipLinear) return 0.0f;
    float factor = 1.0f - static_cast<float>(70 - degrees) * 0.02f;
    if (factor < 0.05f) factor = 0.05f;
    // Starts from the stored base, not the K now in the texture, so repeated calls do not
    // compound.
    const float base = TextureBaseK(texture);
    const float k = base / factor;
    RpSkyTextureSetMipmapK(texture, k);
    return k;
}

// Both callbacks return their argument to keep the walks going. The degrees travel as a pointer to
// the parameter, which outlives the walks because they finish before this returns.
void ScaleDictionaryMipK(int degrees) {
    RwTexDictionaryForAllTexDictionaries(
        [](RwTexDictionary* dict, void* data) -> RwTexDictionary* {
            RwTexDictionaryForAllTextures(
                dict,
                [](RwTexture* texture, void* d) -> RwTexture* {
                    ScaleTextureMipK(texture, *static_cast<int*>(d));
                    return texture;
                },
                data);
            return dict;
        },
        &degrees);
}

void RendererInit() {
    ResetRenderSettings();
    ResetEntityLightSave();
    ResetEntityLightState();
    if (Hooks().screenEffectsInit) Hooks().screenEffectsInit(GetLevelCamera());
    // Makes the first field of view that is not 0 degrees count as a change, so UpdateMipK scales
    // the level's textures on its first run with a player.
    g_mipKDegrees = 0;
    // The host's view stands from the start: what moves the camera before
    // the first frame is drawn (the player's eye) takes it from there.
    ApplyHostView(GetLevelCamera());
}

void RendererLevelStart() {
    BlankScreen(GetLevelCamera());
    if (Hooks().freeSpriteBuffers) Hooks().freeSpriteBuffers();
    if (Hooks().endMotionBlur) Hooks().endMotionBlur();
}

void RendererLevelEnd() {
    BlankScreen(GetLevelCamera());
    if (Hooks().freeSpriteBuffers) Hooks().freeSpriteBuffers();
}

// Returns 1 only when the flip succeeded; a null camera and a failed flip both give 0.
int ShowRaster(RwCamera* camera) {
    if (!camera) return 0;
    // The driver's flip-wait flag goes with the flip: shown at the vertical
    // blank, or at once.
    const bool wait = GetFlipWait() != 0;
    return RwCameraShowRaster(camera, nullptr, wait ? rwRASTERFLIPWAITVSYNC : 0) ? 1 : 0;
}

void BlankScreen(RwCamera* camera) {
    if (!camera) return;
    const RwRGBA black{0, 0, 0, 0};
    // The display alternates between two buffers, so two rounds leave neither with an old picture.
    for (int i = 0; i < 2; ++i) {
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(camera)) RwCameraEndUpdate(camera);
        ShowRaster(camera);
    }
    FlushTextureCache();
    FlushTextureCache();
}

// Unlike BlankScreen it does not clear, so the pictures in the buffers remain. A null camera skips
// the updates and makes the result 0.
int FlushScreen(RwCamera* camera, int keepTextureCache) {
    int result = 0;
    for (int i = 0; i < 2; ++i) {
        if (camera && RwCameraBeginUpdate(camera)) RwCameraEndUpdate(camera);
        result = ShowRaster(camera);
    }
    if (keepTextureCache) return result;
    FlushTextureCache();
    FlushTextureCache();
    return 0;
}

void SetSectionWorldsPrelit() { ApplySectionFlag(GetRenderSettings().sectionsPrelit, rpWORLDPRELIT); }
void SetSectionWorldsLit() { ApplySectionFlag(GetRenderSettings().sectionsLit, rpWORLDLIGHT); }

// The world argument is not read: the sectors come from the camera's frustum walk, so call this
// inside a pass begun for the wanted world.
void RenderWorldSectors(RwCamera* camera, RpWorld*, int usePvs) {
    if (!GetRenderSettings().renderSectors) return;
    RwCameraForAllSectorsInFrustum(camera, RenderSectorCallback, &usePvs);
}

void RenderWorldPass(RwCamera* camera, RpWorld* world, int usePvs, int wantVertexAlpha) {
    if (!camera) return;
    // Here the end runs only after a successful begin, unlike in SkyPass.
    if (!BeginWorldPass(camera, world, 0, wantVertexAlpha, 0.0f)) return;
    RenderWorldSectors(camera, world, usePvs);
    EndWorldPass(camera, world);
}

// Draws only the clones, inside a pass on the default world; no sectors of that world are rendered
// here.
void RenderMainWorldAndClones(RwCamera* camera) {
    RpWorld* world = GetDefaultWorld();
    if (!BeginWorldPass(camera, world, 0, 1, 0.0f)) return;
    if (g_clonesStandIn)
        g_clonesStandIn();
    else
        RenderClones();
    EndWorldPass(camera, world);
}

// Each call advances the animation by a fixed sixtieth of a second, so 60 calls make one second
// however long the frames took. Materials with another effect are left alone.
RpMaterial* AnimateMaterialUV(RpMaterial* material, void*) {
    if (RpMatFXMaterialGetEffects(material) == rpMATFXEFFECTUVTRANSFORM) {
        RpMaterialUVAnimAddAnimTime(material, 1.0f / 60.0f);
        RpMaterialUVAnimApplyUpdate(material);
    }
    return material;
}

// The backdrop comes first and opaque sections before alpha ones, so blended surfaces have their
// background in place. Moving a pass changes what shows through them.
void RenderWorld(RwCamera* camera) {
    if (!camera) return;
    UploadEmptyLights();
    UpdateMipK();

    if (RpWorld* sky = GetSkyWorld(0)) {
        SkyPass(camera, sky);
    } else {
        // With no sky world to paint the backdrop, this clear keeps the last frame's picture and
        // depth from showing through.
        const RwRGBA black{0, 0, 0, 0};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    }
    if (RpWorld* extra = GetSkyWorld(2)) {
        // The UV animation is advanced before the draw, so this frame already shows the new
        // offsets.
        RpWorldForAllMaterials(extra, AnimateMaterialUV, nullptr);
        SkyPass(camera, extra);
    }
    if (RpWorld* alpha = GetSkyWorld(1)) SkyPass(camera, alpha);

    SectionWorldGroup(camera, false);
    RenderMainWorldAndClones(camera);
    // The clones may have uploaded lights of their own, so the block is emptied again before the
    // remaining worlds.
    UploadEmptyLights();

    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        if (!slot.loaded || !slot.extra) continue;
        RpWorldForAllMaterials(slot.extra, AnimateMaterialUV, nullptr);
        RenderWorldPass(camera, slot.extra, UsePvs(slot.extra), 1);
    }
    SectionWorldGroup(camera, true);

    // Sorted entities follow all section worlds, the alpha ones included; the level slot is drawn
    // separately after these.
    for (int index : kSectionDrawOrder) {
        SectionSlot& slot = GetSectionSlot(index);
        if (slot.loaded && slot.opaque) RenderSortedEntities(camera, slot.opaque, UsePvs(slot.opaque));
    }
    SectionSlot& level = GetLevelSlot();
    if (level.loaded && level.opaque) RenderSortedEntities(camera, level.opaque, UsePvs(level.opaque));
}

// Passes open and close their own camera updates, so this must not be called inside one.
int RenderFrame(int keepFieldOfView) {
    RwCamera* camera = GetLevelCamera();
    if (!camera) {
        // Nothing to draw; the display keeps its image and the loop still
        // paces at the vertical blank.
        GsPresentFrame();
        return 0;
    }
    const RendererHooks& h = Hooks();
    ApplyHostView(camera);
    MarkCameraFrame(camera);
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        // Small rounding errors pile up in a matrix that is turned repeatedly; squaring it up in
        // place keeps the view from skewing. RwFrameUpdateObjects then marks the frame so the
        // camera picks up the corrected matrix.
        RwMatrixOrthoNormalize(m, m);
        RwFrameUpdateObjects(frame);
    }

    RenderWorld(camera);
    if (h.renderShrimps) h.renderShrimps(camera);

    RpWorld* sky = GetSkyWorld(0);
    if (BeginEffectsPass(camera, sky, 1)) {
        if (h.renderVehicleEntities) h.renderVehicleEntities();
        if (h.drawQueuedSprites) h.drawQueuedSprites();
        if (h.renderParticles) h.renderParticles(1, 0);
        if (h.renderDecals) h.renderDecals();
    }
    // Stands outside the test, so it runs even when the effects pass did not begin.
    EndEffectsPass(camera, sky);
    // Entities drawn during the effects must not pass their light state on to the projectiles and
    // the view model.
    ResetEntityLightState();

    if (h.renderProjectiles) h.renderProjectiles(camera);
    SendRenderEvents();
    ViewModelPass(camera, keepFieldOfView);

    if (h.updateMotionBlur) h.updateMotionBlur(camera);
    if (h.updateFogRamp) h.updateFogRamp();
    if (h.updateClipRamp) h.updateClipRamp();
    if (h.renderMenus) h.renderMenus(GetDirectorsCamera());
    if (h.renderDisplayManager) h.renderDisplayManager();
    // Left out when keepFieldOfView is non-zero, so that argument controls more than the
    // view-model pass.
    if (h.renderMenusOverTexts && keepFieldOfView == 0) h.renderMenusOverTexts(GetDirectorsCamera());

    // Must come before the flip below: the wait chosen here is the one ShowRaster reads for this
    // same frame.
    UpdateFramePacing(static_cast<float>(ReadClock()));
    DrawFade(camera);

    if (RwCameraBeginUpdate(camera)) {
        MarkCameraFrame(camera);
        if (RwFrame* frame = RwCameraGetFrame(camera)) RwFrameUpdateObjects(frame);
        // The network debug console draws here; it is empty in this program.
        RwCameraEndUpdate(camera);
    }
    return ShowRaster(camera);
}
