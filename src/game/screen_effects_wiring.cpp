#include "game/screen_effects_wiring.h"

#include "actors/soldiers/soldier_entity.h"
#include "input/controller_input.h"
#include "render/fade.h"
#include "render/ground_shadows.h"
#include "render/render_settings.h"
#include "render/renderer_hooks.h"
#include "render/screen_effects.h"
#include "script/natives/entities/script_entity_render_natives.h"
#include "script/natives/effects/script_render_natives.h"
#include "shell/hud_services.h"
#include "world/entity/entity_services.h"

void InstallScreenEffectsWiring() {
    RendererHooks& renderer = GetRendererHooks();
    renderer.screenEffectsInit = ScreenEffectsInit;
    renderer.freeSpriteBuffers = FreeSpriteBuffers;
    renderer.endMotionBlur = EndMotionBlur;
    renderer.drawQueuedSprites = DrawQueuedSprites;
    renderer.updateMotionBlur = UpdateMotionBlur;
    renderer.updateFogRamp = UpdateFogRamp;
    renderer.updateClipRamp = UpdateClipRamp;

    // An entity's blob shadow is a character's: the character slot, its
    // width and height as the shadow's size.
    EntityServices entities = GetEntityServices();
    entities.queueShadow = [](const RwV3d* position, const RwV3d* direction, const RwV3d* orientation, float width,
                              float height, int reuse) {
        if (!direction) return;
        RwV3d down = *direction;
        QueueSprite(position, &down, orientation, kCharacterShadowSlot, reuse, width, height);
    };
    SetEntityServices(entities);

    ScriptRenderServices script;
    script.startMotionBlur = StartMotionBlur;
    script.rampFogDistance = RampFogDistance;
    script.rampClipDistance = RampClipDistance;
    script.setFogType = [](int type) { GetRenderSettings().fogType = type; };
    script.startFade = StartFade;
    script.setVibration = [](int port, int small, int level, int frames) {
        g_controllerInput.SetVibration(port, small, level, frames);
    };
    SetScriptRenderServices(script);

    // A soldier's face is its second animation object (puppets have theirs
    // once they exist).
    ScriptEntityLookServices look;
    look.secondAnimObject = [](GameEntity* entity) -> AnimObject* {
        SoldierEntity* soldier = entity ? entity->AsSoldierEntity() : nullptr;
        return soldier ? soldier->m_headAnim : nullptr;
    };
    SetScriptEntityLookServices(look);

    // A hit or a vehicle change blurs the frames; the HUD counts in whole
    // frames.
    HudServices hud = GetHudServices();
    hud.startMotionBlur = [](int alpha, int duration, int fadeTime) {
        StartMotionBlur(alpha, static_cast<float>(duration), static_cast<float>(fadeTime));
    };
    SetHudServices(hud);
}
