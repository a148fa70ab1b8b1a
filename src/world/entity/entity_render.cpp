/*
 * Draws an entity's clump and, around that draw, changes its materials in place for the throb or
 * fade effect. Each Begin call appends the old values to shared save arrays, and the matching End
 * call reads them back from the start. This works only if the counters are reset before each of
 * the two walks and both visit the same atomics in the same order. The timer and fade functions
 * only set the values that drive the effects; they draw nothing.
 */
#include "world/entity/entity_render.h"

#include "framework/render_events.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_texture.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/banks/model_helpers.h"
#include "world/entity/rw_object_owners.h"

#include <algorithm>

namespace {

// What one pass changed, in the order it changed it.
struct SaveAreas {
    std::uint32_t flags[kThrobSavedFlags];
    int flagCount;
    RwRGBA colours[kThrobSavedColours];
    int colourCount;
    std::uint8_t alphas[kFadeSavedAlphas];
    int alphaCount;
};
// One render pass at a time: what it changed, put back when it ends.
SaveAreas g_save{};

const RwRGBA kThrobColour{255, 0, 0, 255};

RpAtomic* ThrobBegin(RpAtomic* atomic, void* data) {
    auto* pass = static_cast<std::pair<GameEntity*, std::uint8_t>*>(data);
    ThrobAtomicBegin(atomic, pass->first, pass->second);
    return atomic;
}

RpAtomic* ThrobEnd(RpAtomic* atomic, void* data) {
    ThrobAtomicEnd(atomic, static_cast<GameEntity*>(data));
    return atomic;
}

}  // namespace

void ResetModelSaveAreas() {
    // Only the counters go back to 0. The saved values must survive, because the End walk reads
    // them after this reset.
    g_save.flagCount = 0;
    g_save.colourCount = 0;
    g_save.alphaCount = 0;
}

void ThrobAtomicBegin(RpAtomic* atomic, GameEntity* e, std::uint8_t alpha) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    // An atomic past the last flag slot is left unchanged. ThrobAtomicEnd makes the same test on
    // the same counter, so it skips the same atomics.
    if (!g || g_save.flagCount >= kThrobSavedFlags) return;
    g_save.flags[g_save.flagCount++] = g->flags;
    // The material colour affects the drawing only with this flag set, so the old flags are saved
    // first.
    g->flags |= rpGEOMETRYMODULATEMATERIALCOLOR;
    const int n = RpGeometryGetNumMaterials(g);
    for (int k = 0; k < n; ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        RwTexture* t = RpMaterialGetTexture(m);
        if (!t || e->m_savedCount >= kSavedTextures) continue;
        // Kept alive while it is off the material.
        RwTextureAddRef(t);
        e->m_savedTextures[e->m_savedCount] = t;
        e->m_savedMaterials[e->m_savedCount] = m;
        ++e->m_savedCount;
        RpMaterialSetTexture(m, nullptr);
    }
    RwRGBA colour = kThrobColour;
    colour.alpha = alpha;
    for (int k = 0; k < n && g_save.colourCount < kThrobSavedColours; ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        g_save.colours[g_save.colourCount++] = *RpMaterialGetColor(m);
        RpMaterialSetColor(m, &colour);
    }
}

void ThrobAtomicEnd(RpAtomic* atomic, GameEntity* e) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g || g_save.flagCount >= kThrobSavedFlags) return;
    g->flags = g_save.flags[g_save.flagCount++];
    const int n = RpGeometryGetNumMaterials(g);
    for (int k = 0; k < n && g_save.colourCount < kThrobSavedColours; ++k)
        RpMaterialSetColor(RpGeometryGetMaterial(g, k), &g_save.colours[g_save.colourCount++]);
    for (int k = 0; k < n; ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        // Materials without a texture took no slot, so the slot is found by material and not by
        // position. Clearing it afterwards keeps the reference from being dropped twice.
        for (int p = 0; p < e->m_savedCount; ++p) {
            if (e->m_savedMaterials[p] != m || !e->m_savedTextures[p]) continue;
            RpMaterialSetTexture(m, e->m_savedTextures[p]);
            RwTextureDestroy(e->m_savedTextures[p]);  // the pass's own reference
            e->m_savedTextures[p] = nullptr;
            e->m_savedMaterials[p] = nullptr;
            break;
        }
    }
}

void FadeAtomicBegin(RpAtomic* atomic, std::uint8_t alpha) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g || g_save.flagCount >= kThrobSavedFlags) return;
    g_save.flags[g_save.flagCount++] = g->flags;
    g->flags |= rpGEOMETRYMODULATEMATERIALCOLOR;
    const int n = RpGeometryGetNumMaterials(g);
    for (int k = 0; k < n && g_save.alphaCount < kFadeSavedAlphas; ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        g_save.alphas[g_save.alphaCount++] = RpMaterialGetColor(m)->alpha;
        // The colour is copied so that only its alpha changes. FadeAtomicEnd likewise puts back
        // the alpha alone and keeps the current red, green and blue.
        RwRGBA c = *RpMaterialGetColor(m);
        c.alpha = alpha;
        RpMaterialSetColor(m, &c);
    }
}

void FadeAtomicEnd(RpAtomic* atomic) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g || g_save.flagCount >= kThrobSavedFlags) return;
    g->flags = g_save.flags[g_save.flagCount++];
    const int n = RpGeometryGetNumMaterials(g);
    for (int k = 0; k < n && g_save.alphaCount < kFadeSavedAlphas; ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        RwRGBA c = *RpMaterialGetColor(m);
        c.alpha = g_save.alphas[g_save.alphaCount++];
        RpMaterialSetColor(m, &c);
    }
}

RpAtomic* ProxyAtomicRenderCallback(RpAtomic* atomic) {
    GameEntity* e = AtomicGetOwnerEntity(atomic);
    if (!e) return atomic;
    RpClump* clump = e->m_renderClump.Get();
    RpAtomic* first = clump ? ClumpFirstAtomic(clump) : nullptr;
    // The set-up gets the clump's first atomic, or the proxy itself when the entity has no clump
    // or the clump is empty.
    if (GetEntityServices().renderEntityAtomic) GetEntityServices().renderEntityAtomic(first ? first : atomic, e, 0);
    e->Render(GetMainCamera());
    return atomic;
}

int GameEntity::Render(RwCamera*) {
    RpClump* clump = m_renderClump.Get();
    if (!clump) return 0;
    // Read once, so that the restoring walk runs exactly when the changing walk did, even if the
    // state changes during the draw.
    const bool throbbing = HasState(eEntityThrobbing);
    if (throbbing) {
        // The timer runs from 0 to kThrobPeriod: 15 of 30 gives 127.5, cut to 127. The clamp keeps
        // the value within a byte before the cast.
        auto alpha = static_cast<std::uint8_t>(std::clamp(m_throbTimer / kThrobPeriod * 255.0f, 0.0f, 255.0f));
        ResetModelSaveAreas();
        m_savedCount = 0;
        std::pair<GameEntity*, std::uint8_t> pass{this, alpha};
        RpClumpForAllAtomics(clump, ThrobBegin, &pass);
    }
    SubmitClump(clump);
    if (throbbing) {
        // Rewinds the counters so that ThrobEnd reads from the first saved value instead of
        // continuing after the last.
        ResetModelSaveAreas();
        RpClumpForAllAtomics(clump, ThrobEnd, this);
        m_savedCount = 0;
    }
    return 1;
}

void GameEntity::SubmitClump(RpClump* clump) {
    if (!clump) return;
    if (GetEntityServices().renderClumpAtomics)
        GetEntityServices().renderClumpAtomics(clump, 0);
    else
        RpClumpRender(clump);
}

// The timer climbs to kThrobPeriod and falls back to 0, turning at each end. Overshoot is dropped:
// 29.5 plus 1 becomes 30, and the next call counts down.
void GameEntity::UpdateThrob(float dt) {
    if (Flag2(eFlag2ThrobUp)) {
        m_throbTimer += dt;
        if (m_throbTimer > kThrobPeriod) {
            m_throbTimer = kThrobPeriod;
            SetFlag2(eFlag2ThrobUp, false);
        }
    } else {
        m_throbTimer -= dt;
        if (m_throbTimer < 0.0f) {
            m_throbTimer = 0.0f;
            SetFlag2(eFlag2ThrobUp, true);
        }
    }
}

void GameEntity::SetFadeOut(int out, float seconds) {
    // The time is held in sixtieths of a second: 2 seconds give 120 and a rate of 1/120. The
    // minimum turns 0 seconds into 12, which also keeps the division below from dividing by zero.
    m_fadeTime = std::max(seconds, kMinimumFadeSeconds) * 60.0f;
    if (out) {
        m_fadeLevel = 1.0f;
        m_fadeRate = -1.0f / m_fadeTime;
    } else {
        m_fadeLevel = 0.0f;
        m_fadeRate = 1.0f / m_fadeTime;
    }
    SetState(eEntityFading);
    // With throbbing cleared, Render skips the throb pass for a fading entity.
    ClearState(eEntityBlobShadow | eEntityThrobbing);
}

void GameEntity::SetFadeLevel(float level) {
    // The level is stored without a range check, and the fade rate and time keep their earlier
    // values.
    m_fadeLevel = level;
    SetState(eEntityFading);
}
