#pragma once
// The frame renderer: one picture per game frame in one fixed order of
// passes (backdrop worlds, section worlds, clones, sorted entities, effects,
// projectiles, render events, view model, screen effects, menus and HUD,
// fade), then the flip. It owns the render settings the passes apply and the
// field-of-view dependent mip K of the level's textures.

struct RpMaterial;
struct RpWorld;
struct RwCamera;
struct RwTexture;

// Start-list hook: settings defaults, entity light save area emptied, screen
// effects reset, the mip-K degree forgotten.
void RendererInit();
// Restart-list hook: a blanked screen, the sprite buffers freed, the motion
// blur ended.
void RendererLevelStart();
// Shutdown-list hook: a blanked screen, the sprite buffers freed.
void RendererLevelEnd();

// One frame. keepFieldOfView non-zero skips the two field-of-view changes
// around the view-model pass. The flip's result; 0 without a level camera.
int RenderFrame(int keepFieldOfView);
void RenderWorld(RwCamera* camera);

// Twice a clear to black (image and depth), an empty update and a flip; then
// the texture cache flushed.
void BlankScreen(RwCamera* camera);
// Twice an empty update and a flip; unless keepTextureCache, the texture
// cache flushed and 0 returned, else the last flip's result.
int FlushScreen(RwCamera* camera, int keepTextureCache);
// Shows the camera's raster, waiting for the vertical blank; 0 for none.
int ShowRaster(RwCamera* camera);

// Apply the prelit or lit setting to the Opaque, Alpha and Collision worlds
// of every loaded streamed section that was created with that flag.
void SetSectionWorldsPrelit();
void SetSectionWorldsLit();

void RenderWorldSectors(RwCamera* camera, RpWorld* world, int usePvs);
void RenderWorldPass(RwCamera* camera, RpWorld* world, int usePvs, int wantVertexAlpha);
void RenderMainWorldAndClones(RwCamera* camera);
RpMaterial* AnimateMaterialUV(RpMaterial* material, void* data);

// The mip-map K for a field of view of whole degrees, on mip-linear textures
// only: base K / max(1 - (70 - degrees) x 0.02, 0.05). Returns the K given to
// the driver, 0 when the texture was left alone.
float ScaleTextureMipK(RwTexture* texture, int degrees);
// Every texture of every dictionary of the engine.
void ScaleDictionaryMipK(int degrees);
// The last whole-degree field of view used (0 after RendererInit).
int LastMipKDegrees();
// Whole degrees of a view-window field of view (the tangent of half the angle).
int FieldOfViewDegrees(float viewWindow);
