// The campaign's HUD displays: the inventory item's icon, the mount icon,
// the compass star on the chosen objective, and the pause screen (the dim,
// the menu after the level's delay, the objective list fading in).
//
// The level's shell object supplies the pause values: display setting 173
// is the pause delay in milliseconds, 174 the dim level (0 to 1), pair 175
// the list's start (fractions of the screen), colours 90, 91, 93, 92 the
// list's ongoing, complete, failed and fourth-state colours, and HUD render
// setting 12 the tags' height above the head.

#include "core/settings_record.h"
#include "framework/camera_setup.h"
#include "god/god_text.h"
#include "input/controller_input.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_render_state.h"
#include "shell/compass_lookahead.h"
#include "shell/font.h"
#include "shell/hud.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

namespace {

// PauseDimAlpha's quad is laid out in these units, and a font height is divided by kScreenH to
// turn it into a fraction of the screen.
constexpr float kScreenW = 512.0f;
constexpr float kScreenH = 448.0f;
constexpr float kFrameMs = 16.666666f;
// A reveal value runs eight times as fast as paused time, so with a delay of 2000 ms a line needs
// about 250 ms to fill.
constexpr float kRevealRate = 8.0f;
constexpr float kWideListText = 0.8333333f;
constexpr int kLevelWithoutCompleted = 30;
constexpr int kMountIcon = 11;
constexpr int kStar = 32, kStarPulse = 33;

// Applied before any clamp or comparison, because a NaN from the level data would pass through
// std::clamp unchanged.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Active objectives in display order, complete ones left out on the level
// that lists only what is left; at most every slot once.
template <typename Visit>
void ForListedObjectives(Visit visit) {
    // steps counts every slot walked, skipped ones included, and so ends the walk even if the
    // links form a loop. n counts only visited objectives, which gives callers a gapless line
    // number to compare with m_revealCount.
    int n = 0, steps = 0;
    for (int i = ObjectiveManager::DisplayHead(); i >= 0 && steps < ObjectiveManager::kSlots;
         i = ObjectiveManager::GetNextInDisplayOrder(i), ++steps) {
        const int slot = ObjectiveManager::GetDisplaySlot(i);
        if (slot < 0) break;
        const ObjectiveSlot& o = ObjectiveManager::Slot(slot);
        if (!(o.flags & ObjectiveSlot::eActivated)) continue;
        if ((o.flags & ObjectiveSlot::eComplete) && GetCurrentLevel() == kLevelWithoutCompleted) continue;
        visit(slot, o, n++);
    }
}

// Adapter with an untyped path, handed to CompassLookaheadParameter as its callback; the pointer
// must really be a SplinePath.
bool PathPoint(const void* path, float t, RwV3d* out) {
    return static_cast<const SplinePath*>(path)->GetPointAt(out, nullptr, t);
}

}  // namespace

void Hud::InventoryHook(int type) {
    if (m_form->match) return;
    for (int i = 21; i <= 27; ++i) SetElementVisible(i, false);
    if (type == 0) return;
    // Type 5 shows element 26 and type 9 shows 21; a type without its own case, such as 1, falls
    // to 22.
    const int icon = type == 5 ? 26 : type == 6 ? 23 : type == 7 ? 25 : type == 8 ? 24 : type == 9 ? 21 : 22;
    for (int i : {icon, static_cast<int>(kHudInventoryText), 28, static_cast<int>(kHudInventoryRoot)}) SetElementVisible(i, true);
    FlashElement(kHudInventoryRoot);
}

void Hud::SetMountableWeapon(int value) {
    // Stored before the form check, so MountableWeapon() answers in a match too, where no icon
    // follows.
    m_mountable = value;
    if (m_form->match) return;
    const int kind = value != -1 ? kMountIcon : 0;
    if (kind != m_actionKind) SetActionIcon(kind);
}

float Hud::PauseDimAlpha() const {
    const float dim = m_display ? std::clamp(Finite(m_display->setting174), 0.0f, 1.0f) : 0.0f;
    const float delay = m_display ? Finite(m_display->setting173) : 0.0f;
    // The open menu has to be tested first: UpdatePauseScreen zeroes the timer on opening, and the
    // ramp below would then drop the dim to clear. The delay test also keeps the division from
    // dividing by zero.
    if (m_menuOpened || delay <= 0.0f) return dim * 255.0f;
    // With a delay of 1000, a timer of 250 and a dim level of 0.5 this gives 0.25 * 0.5 * 255,
    // about 32.
    return std::clamp(m_pauseTimer / delay, 0.0f, 1.0f) * dim * 255.0f;
}

// Runs in two phases: the timer climbs to the delay and opens the menu, then later updates advance
// the objectives' reveal values, which DrawObjectiveList turns into alphas.
void Hud::UpdatePauseScreen(float dt) {
    const float delay = m_display ? Finite(m_display->setting173) : 0.0f;
    if (!m_menuOpened) {
        // A delay of 0 or less opens the menu on the first paused update.
        m_pauseTimer += dt * kFrameMs;
        if (m_pauseTimer >= delay) {
            MenuOpenPage(PadPresent ? kMenuKeyPause : kMenuKeyNoController, nullptr);
            m_menuOpened = true;
            m_pauseTimer = 0.0f;
        }
        return;
    }
    const float limit = std::max(delay, 0.0f);
    ForListedObjectives([&](int slot, const ObjectiveSlot& o, int n) {
        float reveal = o.reveal;
        // Only lines up to m_revealCount advance, so at 0 just the first one fades in.
        // DrawObjectiveList raises the count, which makes the two methods depend on each other for
        // the cascade.
        if (n <= m_revealCount && reveal < limit) reveal += dt * kFrameMs * kRevealRate;
        ObjectiveManager::SetRevealValue(slot, std::min(reveal, limit));
    });
}

void Hud::DrawPauseDim() {
    RwIm2DVertex v[4] = {};
    const float xs[4] = {0.0f, kScreenW, kScreenW, 0.0f}, ys[4] = {0.0f, 0.0f, kScreenH, kScreenH};
    const int alpha = static_cast<int>(PauseDimAlpha());
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 0, 0, 0, alpha);
    }
    // Without depth test, depth write or texture, the quad blends plain black over whatever is
    // already drawn.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 4);
}

void Hud::DrawObjectiveList() {
    // Cleared ahead of the early return, so ListedObjectives() reports 0 when nothing could be
    // printed.
    m_listed = 0;
    if (!m_font || !m_display) return;
    const float delay = Finite(m_display->setting173);
    RwReal mx = 0.0f, my = 0.0f, mw = 1.0f, mh = 1.0f;
    Rt2dDeviceGetMetric(&mx, &my, &mw, &mh);
    const float x = Finite(m_display->pair175[0]);
    // The level gives the start as a fraction from the top while this coordinate grows upward:
    // 0.25 with my 0 and mh 1 becomes 0.75.
    float top = my + mh * (1.0f - Finite(m_display->pair175[1]));
    const float height = FontGetHeight(m_font) / kScreenH * mh;
    // The push must stay paired with the pop at the end, or the wide-screen scale would leak into
    // later 2D drawing.
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    if (CameraWideScreen()) Rt2dCTMScale(kWideListText, 1.0f);
    // A copy, because the loop raises m_revealCount. A line unlocked in this pass stays at alpha 0
    // until the next render, so even with a delay of 0 the lines appear one per render.
    const int revealed = m_revealCount;
    ForListedObjectives([&](int, const ObjectiveSlot& o, int n) {
        // Complete wins over failed, and failed over the fourth state, when several flags are set.
        const ShellColour& c = (o.flags & ObjectiveSlot::eComplete) ? m_display->colours90[1]
                               : (o.flags & ObjectiveSlot::eFailed) ? m_display->colours90[2]
                               : (o.flags & ObjectiveSlot::eFourthState) ? m_display->colours90[3]
                                                                         : m_display->colours90[0];
        float alpha = 0.0f;
        if (n <= revealed) alpha = delay > 0.0f ? std::clamp(o.reveal / delay, 0.0f, 1.0f) * 255.0f : 255.0f;
        // The next line is released once this one is just over half visible. With a delay of 1000
        // and dt 1, reveal grows by about 133 per update, so the fourth update (533, alpha 136)
        // releases it.
        if (n == m_revealCount && alpha > 128.0f) m_revealCount = n + 1;
        // m_listAlpha holds 15 entries; further objectives are still printed but not recorded.
        if (m_listed < 15) m_listAlpha[m_listed++] = alpha;
        const GodText* text = o.asset && o.asset->GetType() == GodText::kType ? static_cast<const GodText*>(o.asset)
                                                                            : nullptr;
        char body[128];
        char line[136] = "- ";
        const char* words = text ? text->GetText(body, sizeof body, o.number) : GodText::kMissing;
        std::size_t at = 2;
        // Copies at most 133 characters after the "- ", leaving the last byte for the terminator.
        for (std::size_t i = 0; words[i] && at + 1 < sizeof line; ++i) line[at++] = words[i];
        line[at] = '\0';
        const FontBox box{mx + x, my, mw * (1.0f - 2.0f * x), std::max(0.0f, top - my)};
        const RwRGBA colour{c.r, c.g, c.b, static_cast<RwUInt8>(alpha)};
        top = FontPrintWrapped(m_font, line, box, kFontLeft, colour, 0.0f, height) + height;
    });
    Rt2dCTMPop();
}

void Hud::UpdateCompassObjective(float dt) {
    // Both markers are hidden up front, so a missing player, objective or target leaves no stale
    // star.
    SetElementVisible(kStar, false);
    SetElementVisible(kStarPulse, false);
    const int slot = ObjectiveManager::PickCompassObjective();
    GameEntity* player = LevelGlobalGet(0);
    const RwV3d* at = player ? player->GetPosition() : nullptr;
    if (slot >= 0 && at) {
        const ObjectiveSlot& o = ObjectiveManager::Slot(slot);
        RwV3d target{};
        bool found = false;
        // A target kind other than 0 or 1, or a trigger or entity that no longer resolves, leaves
        // found false.
        if (o.targetKind == 0) {
            if (Trigger* trigger = o.targetTrigger.Get()) target = trigger->Matrix().pos, found = true;
        } else if (o.targetKind == 1) {
            GameEntity* entity = EntityFromHandleValue(o.targetEntity);
            if (const RwV3d* p = entity ? entity->GetPosition() : nullptr) target = *p, found = true;
        }
        // With a path, the star points at a spot along the route instead of straight at the
        // target; g is the player's place on the path and h the target's.
        if (found && o.splinePath) {
            const auto* path = reinterpret_cast<const SplinePath*>(o.splinePath);
            const float g = path->FindClosestParameter(*at, 25.0f, 2.0f);
            const float h = path->FindClosestParameter(target, 100.0f, 1.0f);
            CompassLookaheadState state{o.lookaheadSq, o.lookaheadStep, o.lookaheadAdjust};
            const float t = CompassLookaheadParameter(path, PathPoint, g, h, m_vehicleMode, state);
            // The lookahead state is kept in the objective's slot, so the next frame continues
            // from it.
            ObjectiveManager::StoreLookahead(slot, state.lookaheadSq, state.step, state.adjust);
            RwV3d point{};
            // If the path yields no point, the star falls back to the target itself.
            if (path->GetPointAt(&point, nullptr, t)) target = point;
        }
        if (found) {
            const RwV2d offset =
                CompassMarkerOffset(&m_objectiveAngles[0], target, (o.flags & 0x100) != 0, dt, kStar);
            SetElementVisible(kStar, true);
            float scale = 0.0f, alpha = 0.0f;
            if (ObjectiveManager::GetCompassPulse(slot, &scale, &alpha)) {
                SetElementVisible(kStarPulse, true);
                // The pulse takes the star's own offset, so the two stay centred on each other.
                SetElementPositionRaw(kStarPulse, offset.x, offset.y);
                SetElementTransform(kStarPulse, scale, scale);
                SetElementAlpha(kStarPulse, alpha);
            }
        }
    }
    // Outside the branches above, so sub-target markers update even when no star is shown.
    UpdateSubTargetMarkers(dt);
}
