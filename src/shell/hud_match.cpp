// The HUD's match displays: timer, scores, team frames and flag icons, the
// bomb bar, the spectator display and the name tags over other players.

#include "actors/player/player_entity.h"
#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "shell/hud.h"
#include "shell/hud_match_view.h"
#include "framework/camera_setup.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_raster.h"
#include "shell/font.h"
#include "world/banks/model_helpers.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kScreenW = 512.0f;
constexpr float kScreenH = 448.0f;
// Frame deltas here count frames, so multiplying by this gives milliseconds: about 30 frames fill
// the 500 ms of kBlinkMs.
constexpr float kFrameMs = 16.6667f;
constexpr float kBlinkMs = 500.0f;

const char* const kTeamFrames[4] = {"hud_ctf_british", "hud_ctf_american", "hud_ctf_soviet", "hud_ctf_german"};
const char* const kFlagIcons[4] = {"hud_ctf_flag_icon_british", "hud_ctf_flag_icon_american",
                                   "hud_ctf_flag_icon_soviet", "hud_ctf_flag_icon_german"};
// The order is the display state's numbering: FetchMatchTexts stores text i at index i, and
// DrawMpMessages picks it by the site's state 0..6. Reordering the keys would put the wrong text
// beside a site.
const char* const kObjectiveKeys[7] = {"HUD_OBJECTIVEINCOMPLETE", "HUD_OBJECTIVESECURE", "HUD_OBJECTIVEBOMBPLANTING",
                                       "HUD_OBJECTIVEBOMBPLANTED", "HUD_OBJECTIVEBOMBDEFUSING",
                                       "HUD_OBJECTIVECOMPLETED", "HUD_OBJECTIVEDESTROYED"};

// Turns NaN and both infinities into 0. std::clamp passes a NaN through, and casting one to int is
// undefined, so values go through here before they are clamped or compared.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A tag stands over the skeleton's head node; a body without one carries it
// over where it stands.
constexpr RwInt32 kTagNode = 425;

// Returns false, with `out` untouched, when the entity has neither the head node nor a position;
// the caller must then skip the tag.
bool TagPoint(GameEntity& e, RwV3d* out) {
    RwMatrix node;
    if (ClumpNodeMatrix(e.m_renderClump.Get(), kTagNode, &node)) {
        *out = node.pos;
        return true;
    }
    const RwV3d* at = e.GetPosition();
    if (at) *out = *at;
    return at != nullptr;
}

// Copies at most size - 1 characters and then ends the string, so longer text is cut. Null text
// gives an empty string. The size must be at least 1, because the terminator is written
// unconditionally.
void CopyText(char* out, std::size_t size, const char* text) {
    std::size_t n = 0;
    if (text)
        for (; text[n] && n + 1 < size; ++n) out[n] = text[n];
    out[n] = '\0';
}

// Stays squared because the tag's fade limits are squared distances too, which saves the square
// root.
float DistanceSq(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

void Hud::FetchMatchTexts() {
    for (int i = 0; i < 7; ++i) m_objectiveTexts[i] = LocGetText(eLocGroupIngame, kObjectiveKeys[i]);
    m_followingText = LocGetText(eLocGroupIngame, "HUD_FOLLOWING");
    m_stopSpectatingText = LocGetText(eLocGroupIngame, "HUD_STOPSPECTATING_PS2");
    m_waitingClientText = LocGetText(eLocGroupIngame, "HUD_WAITINGFORHOST_CLIENT");
    m_waitingHostText = LocGetText(eLocGroupIngame, "HUD_WAITINGFORHOST_HOST");
}

// Splits the time over three elements: minutes in 67, the colon in 66, seconds in 68. If one of
// the three is not in use, none is written. 125.7 seconds becomes whole = 125, so 67 shows "2" and
// 68 shows "05".
void Hud::SetTimer(float seconds) {
    if (!m_elements[67].inUse || !m_elements[66].inUse || !m_elements[68].inUse) return;
    // Whole seconds, kept inside what an int holds.
    const int whole = static_cast<int>(std::clamp(Finite(seconds), -1.0e9f, 1.0e9f));
    char text[16];
    std::snprintf(text, sizeof text, "%d", whole / 60);
    SetElementText(67, text);
    SetElementText(66, ":");
    // The precision .2 pads the seconds to two digits, which keeps 2:05 from reading as 2:5.
    std::snprintf(text, sizeof text, "%.2d", whole % 60);
    SetElementText(68, text);
    for (int i : {67, 66, 68}) FlashElement(i);
}

namespace {
// The one path for the three score setters. An element that is not in use or has no name is
// skipped, so a form without that score needs no check at the caller.
void SetNumber(Hud& hud, int element, int n) {
    if (!hud.Element(element).inUse || hud.Element(element).name[0] == '\0') return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    hud.SetElementText(element, text);
    hud.FlashElement(element);
}
}  // namespace

void Hud::SetPlayerScore(int n) { SetNumber(*this, 70, n); }
void Hud::SetTeamScore(int n) { SetNumber(*this, 74, n); }
void Hud::SetEnemyScore(int n) { SetNumber(*this, 79, n); }

// Works in layers, where a later call overrides an earlier one: first the defaults of the frame,
// then what the game type shows or hides, and last the spectator display of mode 1. Moving a block
// changes which visibility wins.
void Hud::UpdateNetDisplays(float dt) {
    const HudMatchView* match = GetHudMatchView();
    if (!match || !match->isConnected()) return;
    const int local = match->localPlayerIndex();
    // Any status other than 2 counts as team 4, and the enemy is whichever of the two is left.
    const int team = match->playerStatus(local) == 2 ? 2 : 4;
    const int enemy = team == 2 ? 4 : 2;
    const bool pageOpen = m_pages && m_pages->isAnyOpen();
    SetElementVisible(85, false);
    // Mode 1 hides these five further down, so they are switched on again each frame; without this
    // they would stay hidden after the mode ends.
    for (int i : {4, 10, 14, 29, 7}) SetElementVisible(i, true);

    // The bar of a plant or defuse the local player makes.
    if (match->isPlayerPlantingOrDefusing(local)) {
        SetElementVisible(148, true);
        // A quarter per second: 2 seconds of action give 0.5, and 4 seconds give 1.
        SetBombProgress(match->actionTime(local) * 0.25f);
    } else {
        SetElementVisible(148, false);
    }

    // A running round timer takes precedence over the elapsed time. An elapsed time of exactly 0
    // hides element 66 and leaves the timer texts unwritten.
    if (match->isRoundTimerRunning()) {
        SetElementVisible(66, true);
        SetTimer(match->roundTimeLeft());
    } else if (const float elapsed = match->elapsedTime(); elapsed == 0.0f) {
        SetElementVisible(66, false);
    } else {
        SetElementVisible(66, true);
        SetTimer(elapsed);
    }

    // A nationality outside 0..3 gives no texture.
    const int own = match->teamNationality(team), other = match->teamNationality(enemy);
    if (own >= 0 && own < 4) {
        SetElementTexture(73, kTeamFrames[own], false);
        SetElementTexture(75, kFlagIcons[own], false);
    }
    if (other >= 0 && other < 4) {
        SetElementTexture(78, kTeamFrames[other], false);
        SetElementTexture(80, kFlagIcons[other], false);
    }

    SetElementPosition(80, 0.38f * kScreenW, 0.095f * kScreenH);
    for (int i : {81, 75, 76}) SetElementVisible(i, false);
    if (match->isPlayerCarrying(local)) {
        // The time adds up over frames, and at 500 ms element 80 flips from its present
        // visibility. That visibility has to survive from frame to frame, which is why 80 is
        // missing from the defaults above. The counter restarts at 0, dropping any excess over the
        // interval.
        m_flagBlinkMs += dt * kFrameMs;
        if (m_flagBlinkMs >= kBlinkMs) {
            m_flagBlinkMs = 0.0f;
            SetElementVisible(80, !IsElementVisible(80));
        }
    } else {
        SetElementVisible(80, false);
    }

    // Of the panels 69, 71 and 82, type 1 shows 69, types 2 and 4 show 71, and type 8 shows 82.
    // Types 2 and 8 also hide 80, undoing the blink above, while type 4 lets it through. Another
    // type leaves the panels as they were.
    switch (match->gameType()) {
        case 2:
            for (int i : {75, 76, 80, 81, 84, 69, 82}) SetElementVisible(i, false);
            SetElementVisible(71, true);
            SetTeamScore(match->teamScore(team));
            SetEnemyScore(match->teamScore(enemy));
            break;
        case 4:
            for (int i : {69, 82, 84}) SetElementVisible(i, false);
            SetElementVisible(71, true);
            SetTeamScore(match->teamScore(team));
            SetEnemyScore(match->teamScore(enemy));
            break;
        case 8:
            for (int i : {75, 76, 80, 81, 84}) SetElementVisible(i, false);
            SetTeamScore(match->teamScore(team));
            SetEnemyScore(match->teamScore(enemy));
            SetElementVisible(82, true);
            for (int i : {69, 71}) SetElementVisible(i, false);
            break;
        case 1:
            SetPlayerScore(match->playerScore(local));
            SetElementVisible(69, true);
            for (int i : {71, 82}) SetElementVisible(i, false);
            break;
        default:
            break;
    }

    // Everything below belongs to mode 1 and must come last, since it hides panels that the switch
    // has just shown.
    if (m_hudMode != 1) return;
    SetElementVisible(85, true);
    SetElementVisible(88, !(match->isRoundTimerRunning() || pageOpen));
    // Round 0 offers to stop spectating; in later rounds the host and the clients get different
    // waiting texts.
    const std::string& prompt = match->roundNumber() == 0 ? m_stopSpectatingText
                                : match->isHost()          ? m_waitingHostText
                                                           : m_waitingClientText;
    SetElementText(88, prompt.c_str());
    for (int i : {4, 10, 14, 29}) SetElementVisible(i, false);
    SetCrosshairMode(3);
    for (int i : {69, 71, 82, 84, 7}) SetElementVisible(i, false);
    m_followIndex = match->followedPlayer();
    // An open page hides the follow line, and the return keeps the code below from showing it
    // again.
    if (pageOpen) {
        SetElementVisible(89, false);
        return;
    }
    if (m_followIndex == -1) {
        char hint[128];
        match->mapHintText(hint, sizeof hint);
        SetElementText(89, hint);
    } else {
        // The name is an argument, never a format.
        LocFormat1(m_followLine, m_followingText.c_str(), match->playerName(m_followIndex));
        char line[kHudTextMax + 1];
        // The formatted line may be longer than an element's text holds, so it is cut to
        // kHudTextMax characters.
        CopyText(line, sizeof line, m_followLine.c_str());
        SetElementText(89, line);
    }
    SetElementVisible(89, true);
}

// ---- name tags ----

void Hud::TagPlayer(GameEntity* entity) {
    if (!entity) return;
    // Tagging someone who already has a tag just restarts its time. Searching the active tags
    // first keeps one entity from taking two slots.
    for (NameTag& tag : m_tags)
        if (tag.active && EntityFromHandleValue(tag.entity) == entity) {
            tag.time = 0.0f;
            return;
        }
    // The campaign tags up to its ten squad mates.
    const int slots = m_form->match ? kNameTags : m_form->tags;
    // The first inactive slot is taken. When all are busy the request is dropped and no running
    // tag is replaced.
    for (int i = 0; i < slots; ++i) {
        NameTag& tag = m_tags[i];
        if (tag.active) continue;
        tag = NameTag{};
        tag.active = 1;
        // Slot i belongs to element tagFirst + i. The reset above wiped the index, so it has to be
        // stored again.
        tag.element = m_form->tagFirst + i;
        StoreEntityHandle(&tag.entity, entity);
        CopyText(tag.name, sizeof tag.name, entity->GetCharacterName());
        return;
    }
}

// Inactive slots get their element index as well, because RenderNameTags hides and writes elements
// through it whether or not a tag is active.
void Hud::ResetNameTags() {
    for (int i = 0; i < kNameTags; ++i) {
        m_tags[i] = NameTag{};
        m_tags[i].element = m_form->tagFirst + i;
    }
}

// Ages the tags and works out their tint; RenderNameTags places them. Without m_display all four
// limits are 0, so a tag ends at the first update that takes its time above 0.
void Hud::UpdateNameTags(float dt) {
    const float show = m_display ? Finite(m_display->update13Frames) : 0.0f;
    const float fadeStart = m_display ? Finite(m_display->update14Frames) : 0.0f;
    const float nearSq = m_display ? Finite(m_display->distance15Squared) : 0.0f;
    const float farSq = m_display ? Finite(m_display->distance16Squared) : 0.0f;
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = dynamic_cast<PlayerEntity*>(local);
    const RwV3d* from = local ? local->GetPosition() : nullptr;
    for (NameTag& tag : m_tags) {
        tag.shown[0] = '\0';
        GameEntity* tagged = tag.active ? EntityFromHandleValue(tag.entity) : nullptr;
        if (!tagged) continue;
        tag.time += dt;
        if (tag.time > show) {
            tag.active = 0;
            continue;
        }
        // Without a local player nobody counts as an enemy, so the tag takes the friendly green
        // instead of red.
        const bool enemy = player && !player->IsFriendly(tagged);
        tag.tint[0] = enemy ? 0.75f : 0.0f;
        tag.tint[1] = enemy ? 0.0f : 0.75f;
        tag.tint[2] = 0.0f;
        // The time fade and the distance fade multiply. With show 120 and fadeStart 60, a tag at
        // time 90 has alpha 1 - 30 / 60 = 0.5.
        float alpha = 1.0f;
        // A fade span of 0 or less stays opaque to the show time.
        if (tag.time > fadeStart && show - fadeStart > 0.0f) alpha = 1.0f - (tag.time - fadeStart) / (show - fadeStart);
        const RwV3d* at = tagged->GetPosition();
        if (from && at) {
            // The fade is linear in the squared distance. With nearSq 100 and farSq 400, d = 250
            // gives 1 - 150 / 300 = 0.5; from 400 on it is 0.
            const float d = DistanceSq(*from, *at);
            // A distance span of 0 or less: gone beyond near.
            if (d > nearSq) alpha *= farSq - nearSq > 0.0f ? std::max(0.0f, 1.0f - (d - nearSq) / (farSq - nearSq)) : 0.0f;
        }
        tag.tint[3] = std::clamp(alpha, 0.0f, 1.0f);
        // The loop covers the whole slot array, but the form may own fewer tag elements. The check
        // keeps the tint from landing on an element past them.
        if (tag.element - m_form->tagFirst < m_form->tags) SetElementTint(tag.element, tag.tint);
    }
}

void Hud::RenderNameTags(RwCamera*) {
    RwCamera* camera = MainCamera();
    GameEntity* viewer = LevelGlobalGet(0);
    const int tags = m_form->tags;
    const bool campaign = !m_form->match;
    // Hidden before any early return, so a missing camera or viewer, or a paused campaign, shows
    // no tags. Those that pass the tests below are switched on again.
    for (int i = 0; i < tags; ++i) SetElementVisible(m_tags[i].element, false);
    if (!camera || !viewer) return;
    if (campaign) {
        // Not while paused, and only through the player's own first-person camera.
        const PlayerEntity* player = viewer->AsPlayerEntity();
        if (m_paused || !player || !player->m_cameraEntity || player->m_cameraEntity->Mode() != 0) return;
    }
    RwRaster* raster = RwCameraGetRaster(camera);
    const float rw = raster ? static_cast<float>(RwRasterGetWidth(raster)) : kScreenW;
    const float rh = raster ? static_cast<float>(RwRasterGetHeight(raster)) : kScreenH;
    // In a match the tags follow the viewed player's zoom: they are placed
    // by his field of view's window, widened back to the unzoomed one, on a
    // screen his zoom scale makes larger than the raster.
    const PlayerEntity* looker = campaign ? nullptr : viewer->AsPlayerEntity();
    // Anything not finite or not above 1 counts as no zoom. In the campaign looker is null, so the
    // zoom is 1 and both margins below come out as 0.
    const float zoom = looker && std::isfinite(looker->m_zoomFactor) && looker->m_zoomFactor > 1.0f
                           ? looker->m_zoomFactor
                           : 1.0f;
    // With a raster of 512 by 448 and zoom 2, the enlarged screen is 1024 by 896 and the margins
    // are 256 and 224, so x from 256 to 768 is what the raster shows.
    const float W = rw * zoom, H = rh * zoom;
    const float mx = (W - rw) / 2.0f, my = (H - rh) / 2.0f;
    const RwV2d* window = RwCameraGetViewWindow(camera);
    RwV2d zoomed = window ? *window : RwV2d{0.0f, 0.0f};
    if (window && looker && std::isfinite(looker->m_fov) && looker->m_fov > 0.0f) {
        // The window his field of view gives, the camera's own kept.
        const RwV2d kept = *window;
        // The camera is changed just long enough to read the window this field of view gives. The
        // copy taken above is then put back, so drawing after the tags uses the camera's former
        // window.
        CameraSetFieldOfView(camera, looker->m_fov);
        zoomed = *RwCameraGetViewWindow(camera);
        RwCameraSetViewWindow(camera, &kept);
        window = &zoomed;
    }
    // The widening and the larger screen cancel out. With zoomed.x 0.25, zoom 2 and v.x / v.z =
    // 0.1, vx is 0.5 - 0.05 / 0.5 = 0.4 and x is 409.6 of 1024. Less the margin of 256 that is
    // 153.6, the same as 0.3 of 512 through the zoomed window.
    const RwV2d unzoomed{zoomed.x * zoom, zoomed.y * zoom};
    const float height = m_display ? Finite(m_display->render12) : 0.0f;
    const float fontHeight = m_font ? FontGetHeight(m_font) : 0.0f;
    for (int i = 0; i < tags; ++i) {
        NameTag& tag = m_tags[i];
        tag.shown[0] = '\0';
        GameEntity* tagged = tag.active ? EntityFromHandleValue(tag.entity) : nullptr;
        RwV3d base;
        // A window of 0 or less would break the division below, so the tag is skipped and its text
        // stays empty.
        if (!tagged || !TagPoint(*tagged, &base) || !window || window->x <= 0.0f || window->y <= 0.0f) continue;
        const RwV3d head{base.x, base.y + height, base.z};
        const RwV3d v = RwCameraWorldToCameraSpace(camera, &head);
        // Stated as a negated range so that a NaN depth, which fails both comparisons, is skipped
        // too.
        if (!(v.z > RwCameraGetNearClipPlane(camera) && v.z < RwCameraGetFarClipPlane(camera))) continue;
        // Camera space to the view's 0..1 square as the renderer draws it:
        // the camera's right vector points to the screen's left.
        const float vx = 0.5f - 0.5f * v.x / (v.z * unzoomed.x), vy = 0.5f + 0.5f * v.y / (v.z * unzoomed.y);
        const float x = vx * W, y = H - vy * H;
        // Our fonts measure in screen pixels already. The zoomed screen
        // shows x from mx to mx + rw.
        const float n = m_font ? FontStringWidth(m_font, tag.name, fontHeight) : 0.0f;
        const float right = mx + rw;
        // Picks the point tested against the sides, so a name partly off screen still counts. With
        // no margin, a width of 512 and n = 60, x = -20 tests 40 and passes, while x = -70 tests
        // -10 and fails. The tag is still placed at x.
        const float e = x < mx ? x + n : x + n > right ? x - n : x;
        if (!(mx < e && e < right && my < y && y < rh + my)) continue;
        CopyText(tag.shown, sizeof tag.shown, tag.name);
        // Taking off the margins turns enlarged-screen coordinates back into raster pixels.
        SetElementPositionRaw(tag.element, x - mx, y - my);
        SetElementVisible(tag.element, true);
    }
    // Runs over every tag of the form: those skipped above have an empty `shown`, which clears the
    // text left from an earlier frame.
    for (int i = 0; i < tags; ++i) SetElementText(m_tags[i].element, m_tags[i].shown);
}

// ---- the status lines and the shade bands ----

void Hud::DrawTextAt(const char* text, RwV2d position, RwRGBA colour) {
    if (!m_font || !text || !text[0]) return;
    const bool wide = CameraWideScreen();
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    if (wide) Rt2dCTMScale(0.7500188f, 1.0f);
    // The screen position in the 2D units that span the screen, as the
    // element texts take theirs.
    RwReal mx = 0.0f, my = 0.0f, mw = 1.0f, mh = 1.0f;
    Rt2dDeviceGetMetric(&mx, &my, &mw, &mh);
    // Scales the position into the device's range: with an origin of 0 and a width of 1, x = 256
    // becomes 0.5.
    RwV2d at{mx + position.x / kScreenW * mw, my + position.y / kScreenH * mh};
    // Makes up for the horizontal squeeze, which would otherwise pull the position left along with
    // the glyphs: 0.7500188 times 1.3613 is about 1.02, so the text begins close to where it would
    // without the squeeze.
    if (wide) at.x *= 1.3613f;
    FontPrint(m_font, text, at, colour, nullptr, FontGetHeight(m_font) / kScreenH * mh);
    Rt2dCTMPop();
}

void Hud::DrawMpMessages() {
    const HudMatchView* match = GetHudMatchView();
    // Element 82 acts as the switch: UpdateNetDisplays shows it for game type 8 and hides it again
    // in mode 1.
    if (!IsElementVisible(82) || !m_font || !match || !match->isConnected()) return;
    const RwRGBA white{255, 255, 255, 255};
    // Our fonts' heights are screen pixels.
    const float line = FontGetHeight(m_font);
    const HudElement& labels = m_elements[82];
    const HudElement& states = m_elements[83];
    DrawTextAt("A:", RwV2d{labels.x, labels.y}, white);
    DrawTextAt("B:", RwV2d{labels.x, labels.y + line}, white);
    for (int site = 0; site < 2; ++site) {
        const int state = match->siteDisplayState(site);
        // A state outside the seven texts draws nothing.
        if (state < 0 || state > 6) continue;
        // The same state picks both the colour and the text. Red sits in the lowest byte and alpha
        // in the highest, so 0xFF0000FF is opaque red.
        const std::uint32_t word = m_level.colourWords[state];
        const RwRGBA colour{static_cast<RwUInt8>(word & 0xFF), static_cast<RwUInt8>((word >> 8) & 0xFF),
                            static_cast<RwUInt8>((word >> 16) & 0xFF), static_cast<RwUInt8>(word >> 24)};
        DrawTextAt(m_objectiveTexts[state].c_str(), RwV2d{states.x, states.y + line * static_cast<float>(site)}, colour);
    }
}

namespace {
// Draws a full-width rectangle in the colour held in the low 32 bits of `user`, red lowest. The
// corners run around the edge from the top left, an order the triangle fan needs to cover the
// whole rectangle.
void DrawBand(float top, float bottom, std::uint64_t user) {
    RwIm2DVertex v[4] = {};
    const float xs[4] = {0.0f, kScreenW, kScreenW, 0.0f}, ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], static_cast<int>(user & 0xFF), static_cast<int>((user >> 8) & 0xFF),
                               static_cast<int>((user >> 16) & 0xFF), static_cast<int>((user >> 24) & 0xFF));
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 4);
}
}  // namespace

void Hud::DrawShades() {
    // The caller's render states are given back.
    const RwRenderState kStates[] = {rwRENDERSTATESRCBLEND,     rwRENDERSTATEDESTBLEND,   rwRENDERSTATEVERTEXALPHAENABLE,
                                     rwRENDERSTATEZWRITEENABLE, rwRENDERSTATEZTESTENABLE, rwRENDERSTATEFOGENABLE,
                                     rwRENDERSTATETEXTURERASTER, rwRENDERSTATESHADEMODE};
    std::uintptr_t saved[8];
    for (int i = 0; i < 8; ++i) saved[i] = RwRenderStateValue(kStates[i]);
    // Entry i belongs to kStates[i], so both lists must change together. Blending is on; depth
    // writes, depth tests and fog are off, and the null texture raster makes the bands plain
    // colour.
    const std::uintptr_t values[8] = {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 0, 0, 0, 0, rwSHADEMODEGOURAUD};
    for (int i = 0; i < 8; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(values[i]));
    // The y of 86 is the height of the top band, and the y of 87 is the height of the bottom one,
    // measured up from the lower edge: 48 there fills 400 to 448.
    const float top = std::clamp(Finite(m_elements[86].y), 0.0f, kScreenH);
    const float bottom = std::clamp(Finite(m_elements[87].y), 0.0f, kScreenH);
    DrawBand(0.0f, top, m_elements[86].user);
    DrawBand(kScreenH - bottom, kScreenH, m_elements[87].user);
    for (int i = 0; i < 8; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
}
