/*
 * Keeps a tree of screen elements and draws it over the game picture. Init resets the state,
 * LoadTextures loads pictures and font and creates the elements, and LevelEnd drops them. Setters
 * change an element's fields and, where its shape is touched, mark its branch dirty;
 * RebuildGeometry, called from PreUpdate and Update, turns dirty elements into screen vertices,
 * which Render draws. Which elements exist and how they are linked comes from the HudForm table.
 * Update and Render do nothing until LoadTextures has run, and time steps are counted in sixtieths
 * of a second.
 */
#include "shell/hud.h"

#include "actors/player/player_entity.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "core/settings_record.h"
#include "framework/camera_setup.h"
#include "input/controller_input.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "shell/font.h"
#include "shell/hud_services.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "shell/screen_quad.h"
#include "ui/ingame/ingame_page_maker.h"
#include "ui/ingame/ingame_sub_page.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"
#include "levelobjects/mission/objective_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr float kScreenW = 512.0f;
constexpr int kHudTextBox = 9999999;
constexpr float kScreenH = 448.0f;
constexpr float kWideGeometry = 0.750188f;
constexpr float kWideText = 0.7500188f;
constexpr float kWidePosition = 1.3333f;
constexpr float kWideTextPosition = 1.3613f;
// One sixtieth of a second in milliseconds. Time steps arrive as a number of such frames, so dt *
// kFrameMs gives milliseconds.
constexpr float kFrameMs = 16.6667f;
constexpr float kPi = 3.14159265f;

// File scope: asked for through the static RequestAspectSwitch, which has no HUD at hand.
bool g_aspectRequest = false;
// File scope: the program's form, set once at start-up before any HUD is built.
const HudForm* g_form = nullptr;

// Without a form set at start-up the match's form is used, so m_form is not null after
// construction.
const HudForm& CurrentForm() { return g_form ? *g_form : MatchHudForm(); }

bool Wide() { return CameraWideScreen(); }

// Turns NaN and infinity into 0. std::clamp lets NaN through and converting NaN to int is
// undefined, so outside values pass through here before either.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Cuts towards zero and does not round: an alpha of 0.5 gives 127.5 and so 127.
int Cut(float v) { return static_cast<int>(v); }

// Copies as much as fits and ends the text with a zero; null gives an empty text. The size must be
// at least 1. With a size of 4, "abcdef" becomes "abc".
void CopyName(char* out, std::size_t size, const char* name) {
    std::size_t n = 0;
    if (name)
        for (; name[n] && n + 1 < size; ++n) out[n] = name[n];
    out[n] = '\0';
}

// The seven render states the HUD sets and gives back.
struct SavedStates {
    static constexpr RwRenderState kStates[] = {
        rwRENDERSTATESRCBLEND,     rwRENDERSTATEDESTBLEND,      rwRENDERSTATEVERTEXALPHAENABLE,
        rwRENDERSTATEZWRITEENABLE, rwRENDERSTATEZTESTENABLE,    rwRENDERSTATESHADEMODE,
        rwRENDERSTATETEXTUREFILTER, rwRENDERSTATECULLMODE,      rwRENDERSTATEFOGENABLE,
        rwRENDERSTATETEXTURERASTER, rwRENDERSTATETEXTUREADDRESS};
    static constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    std::uintptr_t values[kCount];
    // The constructor reads the states and the destructor puts them back, so a local object
    // brackets a stretch of drawing, early exits included.
    SavedStates() {
        for (int i = 0; i < kCount; ++i) values[i] = RwRenderStateValue(kStates[i]);
    }
    ~SavedStates() {
        for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(values[i]));
    }
};

void SetState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void*>(value)); }

}  // namespace

// The request waits in a flag until the next PreUpdate. Two requests before then count as one
// switch, not as there and back.
void Hud::RequestAspectSwitch() { g_aspectRequest = true; }

// The pointer is kept, not the contents, so the form must outlive the HUDs that use it. A HUD
// picks it up in its constructor and again in Init.
void Hud::SetForm(const HudForm* form) { g_form = form; }

Hud::Hud() : m_form(&CurrentForm()) {}

// Translates a match element number into this form's number. Without a table the number passes
// unchanged; outside 0 to kHudElements - 1 the answer is -1, which Valid-checked setters then
// ignore.
int Hud::FromMatchElement(int matchElement) const {
    if (matchElement < 0 || matchElement >= kHudElements) return -1;
    return m_form->fromMatch ? m_form->fromMatch[matchElement] : matchElement;
}

Hud::~Hud() {
    if (m_font) FontDestroy(m_font, 1);
    if (m_dictionary) RwTexDictionaryDestroy(m_dictionary);
    m_largeFont.release();
    m_normalFont.release();
}

// The alpha that fading groups sink back to. Without level settings it is 1, so nothing fades.
float Hud::RestingAlpha() const { return m_display ? std::clamp(Finite(m_display->defaultHudAlpha), 0.0f, 1.0f) : 1.0f; }

float Hud::BrightAlpha() const {
    // The level's word is a byte alpha, as the data's other alpha words.
    return m_display ? std::clamp(static_cast<float>(m_display->levelHudWord4) / 255.0f, 0.0f, 1.0f) : 1.0f;
}

float Hud::FlashHoldMs() const { return m_display ? Finite(m_display->levelHudTime2Ms) : 0.0f; }

// The vertices are painted opaque white by hand because SetQuadColours later keeps whatever red,
// green and blue it finds in them and replaces the alpha alone.
void Hud::ResetElements() {
    for (HudElement& e : m_elements) {
        e = HudElement{};
        for (RwIm2DVertex& v : e.vertices) RwIm2DVertexSetIntRGBA(&v, 255, 255, 255, 255);
    }
}

// Puts the HUD's own state back to its start and returns 1. Font, dictionary and m_texturesLoaded
// are not touched, but the elements lose their links and textures, so LoadTextures has to follow
// before anything is drawn.
int Hud::Init(RwCamera* camera, const DisplayShellSettings* settings) {
    m_form = &CurrentForm();
    ResetElements();
    m_mountable = -1;
    m_pauseTimer = 0.0f;
    m_menuOpened = false;
    m_revealCount = 0;
    m_camera = camera;
    m_display = settings;
    m_buddyShown = m_paused = m_vehicleMode = false;
    m_enabled = true;
    m_teamFrameAlpha = 1.0f;
    m_bombProgress = -1.0f;
    // Stored fractions lie in 0 to 1, so -1 makes the first ordinary reading count as a change.
    // The bomb progress and the posture start at -1 for the same reason.
    m_health = -1.0f;
    m_posture = -1;
    m_actionKind = m_crosshairStyle = m_weaponClass = 0;
    m_actionMode = -1;
    m_vehicleKind = 0;
    m_vehicle = 0;
    m_enemyHitTimer = 0.0f;
    m_subtitleSet = false;
    m_subtitleScroll = m_subtitleOffset = 0.0f;
    m_speaker[0] = '\0';
    m_flash = ScreenFlash{};
    for (HitSlot& slot : m_hits) slot = HitSlot{};
    m_crosshairMode = 0;
    m_level = HudLevelSettings{};
    for (auto& scale : m_level.postureScale) scale[0] = scale[1] = 1.0f;
    // The objective states' colours until the level's layout sets them:
    // white for the first five.
    std::fill(m_level.colourWords, m_level.colourWords + 5, 0xFFFFFFFFu);
    const SettingsRecord* record = GetSettingsRecord();
    // ShowFriendlyCrosshair works from this copy and does not look at the settings record again.
    m_friendlyFireBlock = record && record->friendlyFireBlock;
    m_pages.reset();
    // Only the multiplayer program has in-game pages (it installs their
    // maker); the campaign's form has no page stack.
    if (m_form->match && GetIngamePageMaker()) m_pages.emplace();
    m_hudMode = 0;
    m_followIndex = -666;
    ResetNameTags();
    return 1;
}

// A null name loads the remembered one again. When the named font cannot be read, "t10" is tried;
// when that fails too, a font already in use stays.
void Hud::LoadFont(const char* name) {
    if (name) CopyName(m_fontName, sizeof m_fontName, name);
    if (m_font) HostLog("Unloading current font: %s for new font.\n", m_fontName);
    HostLog("Attempting to load new HUD font: %s\n", m_fontName);
    Font* fresh = FontCreate(m_fontName);
    if (!fresh) fresh = FontCreate("t10");
    if (!m_font) {
        m_font = fresh;
        return;
    }
    // The console and the help messages hold this handle: it stays, and
    // only the font inside it changes.
    if (!fresh) return;
    // After the swap the fresh handle carries the old font, so destroying it gives up the old font
    // and leaves m_font's address as it was.
    std::swap(m_font->font, fresh->font);
    FontDestroy(fresh, 1);
}

// Replaces the dictionary, then the font, then rebuilds the elements. The old dictionary goes
// first, which leaves the elements' texture pointers stale until CreateElements looks the names up
// again, so nothing may draw in between.
void Hud::LoadTextures(const char* path) {
    char upper[160];
    CopyName(upper, sizeof upper, path);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char* c = upper; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (m_dictionary) RwTexDictionaryDestroy(m_dictionary);
    m_dictionary = LoadTexDictionaryFile(upper);
    LoadFont(nullptr);
    CreateElements();
    m_texturesLoaded = true;
}

// Works in a fixed order: links, definitions, textures with depth and corners, then alphas, and
// last the geometry. Later steps read what the earlier ones wrote, such as the parent for the
// depth.
void Hud::CreateElements() {
    // What the level's layout object set before (positions, sizes, colours)
    // stays; only creation links, so links start afresh.
    for (HudElement& e : m_elements) {
        // LinkElement appends to the list of children, so without this a second load would add the
        // same children again until the list was full.
        e.parent = -1;
        e.childCount = 0;
        e.inUse = 0;
    }
    const HudForm& form = *m_form;
    // A negative number ends a form's list of children.
    for (int i = 0; i < form.linkCount; ++i)
        for (const int* child = form.links[i].children; *child >= 0; ++child) LinkElement(form.links[i].parent, *child);
    for (int i = 0; i < form.elements; ++i) {
        const HudElementDef& d = form.defs[i];
        if (d.name) DefineElement(i, d.name, d.textured, d.group, d.text, d.fades, d.storedA, d.storedB);
    }
    if (form.beforeTextures) form.beforeTextures(*this);
    // The toolkit's fonts draw the match's texts only.
    if (form.match) {
        m_largeFont = cUiFont::load("zebfontl");
        m_normalFont = cUiFont::load("zebfontn");
    }

    for (int i = 0; i < form.elements; ++i) {
        HudElement& e = m_elements[i];
        // An element with no name, or whose picture is missing from the dictionary, stays out of
        // use and is neither drawn nor rebuilt. Untextured elements pass, since SetElementTexture
        // accepts them without a lookup.
        if (!e.name[0] || !SetElementTexture(i, e.name, false)) continue;
        e.depth = 0.0f;
        e.transform = HudTransform{};
        BuildCorners(e);
        // A child lies a little behind its parent: a parent at 0 gives 0.01, the next generation
        // 0.02. This reads the parent's depth, so a parent must have a lower index than its
        // children to be done first.
        if (e.parent >= 0) e.depth = m_elements[e.parent].depth + 0.01f;
        SetElementDepth(i, e.depth);
        SetTexCoords(e);
        if (e.rotation != 0.0f) SetElementRotation(i, e.rotation);
        e.inUse = 1;
    }
    if (form.afterTextures) form.afterTextures(*this);
    // Fading groups start at rest (the level's default alpha, which its
    // shell object set before the textures came).
    for (int i = 0; i < form.elements; ++i)
        if (m_elements[i].inUse && m_elements[i].fades) SetElementAlpha(i, RestingAlpha());
    // SetElementAlpha also writes the vertices of an element's children, so these single elements
    // come after the loop over the groups.
    SetElementAlpha(form.actionText, 1.0f);
    SetElementAlpha(kHudHealthPackText, 1.0f);
    SetElementAlpha(form.buddyHealth, RestingAlpha());
    // MarkDirty does not go down into children that are out of use, so it has to wait until the
    // loop above has set inUse.
    MarkDirty(kHudRoot);
    RebuildGeometry(kHudRoot);
    if (form.match) FetchMatchTexts();
}

// Clears what the last level left on screen while keeping fonts, textures and elements.
void Hud::LevelStart() {
    ResetNameTags();
    // Asked first because leaving also shows the soldier's panels, moves the layout and starts a
    // blur, which a player on foot must not get.
    if (m_vehicleMode) LeaveVehicleMode();
    for (int i = 0; i < 5; ++i) {
        m_hits[i] = HitSlot{};
        SetElementVisible(m_form->hitFirst + i, false);
    }
    m_subtitleSet = false;
    m_flash = ScreenFlash{};
    m_paused = false;
    m_buddyShown = false;
    SetElementVisible(m_form->buddyHealth, false);
    SetElementDepth(m_form->buddyHealth, 0.0f);
    // A larger depth is farther away, so frame and bar lie just behind the group's own picture at
    // 0.
    SetElementDepth(m_form->buddyFrame, 0.01f);
    SetElementDepth(m_form->buddyBar, 0.01f);
    SetElementAlpha(m_form->buddyHealth, RestingAlpha());
    SetBuddyHealthType(1);
}

// Gives up what the level loaded. Pointers are set to null because the destructor frees whatever
// is still set, and m_texturesLoaded turns Update and Render off until the next LoadTextures.
void Hud::LevelEnd() {
    m_largeFont.release();
    m_normalFont.release();
    if (m_font) FontDestroy(m_font, 1);
    m_font = nullptr;
    if (m_dictionary) RwTexDictionaryDestroy(m_dictionary);
    m_dictionary = nullptr;
    m_texturesLoaded = false;
    m_subtitleSet = false;
    m_paused = false;
    m_buddyShown = false;
    m_pages.reset();
    // Textures and rasters belonged to the dictionary just destroyed. Names, positions and sizes
    // stay in the elements.
    for (HudElement& e : m_elements) e.texture = nullptr, e.raster = nullptr, e.inUse = 0;
}

// ---- element operations ----

void Hud::DefineElement(int index, const char* name, bool textured, bool group, bool text, bool fades, int storedA,
                        int storedB) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    CopyName(e.name, sizeof e.name, name);
    e.textured = textured;
    e.group = group;
    e.isText = text;
    e.fades = fades;
    e.storedA = storedA;
    e.storedB = storedB;
}

// Refuses bad indices, a link to itself and a parent whose list is full. Links must form a tree:
// the walks up and down follow them without checking for a loop.
bool Hud::LinkElement(int parent, int child) {
    if (!Valid(parent) || !Valid(child) || parent == child) return false;
    HudElement& p = m_elements[parent];
    if (p.childCount >= kHudChildren) return false;
    p.children[p.childCount++] = child;
    m_elements[child].parent = parent;
    return true;
}

// Returns true for untextured elements without doing anything. When the texture is not found it
// returns false and the element keeps the picture it had.
bool Hud::SetElementTexture(int index, const char* name, bool force) {
    if (!Valid(index)) return false;
    HudElement& e = m_elements[index];
    if (!e.textured) return true;
    RwTexture* texture = m_dictionary && name ? RwTexDictionaryFindNamedTexture(m_dictionary, name) : nullptr;
    if (!texture) return false;
    e.texture = texture;
    e.raster = RwTextureGetRaster(texture);
    // The picture's size is a default: an element of 0 by 0 takes 64 by 32 from a raster of that
    // size, while one the layout made 40 by 40 keeps it. Force takes the raster's size in both
    // cases.
    if (e.raster && ((e.width == 0.0f && e.height == 0.0f) || force)) {
        e.width = static_cast<float>(RwRasterGetWidth(e.raster));
        e.height = static_cast<float>(RwRasterGetHeight(e.raster));
        if (force) MarkDirty(index);
    }
    return true;
}

void Hud::SetElementVisible(int index, bool visible) {
    if (Valid(index)) m_elements[index].visible = visible;
}

bool Hud::IsElementVisible(int index) const { return Valid(index) && m_elements[index].visible; }

void Hud::SetElementPosition(int index, float x, float y) {
    SetElementPositionRaw(index, Wide() ? x * kWidePosition : x, y);
}

void Hud::SetElementPositionRaw(int index, float x, float y) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    e.x = x;
    e.y = y;
    e.z = 0.0f;
    MarkDirty(index);
}

void Hud::SetElementSize(int index, float width, float height) {
    if (!Valid(index)) return;
    m_elements[index].width = width;
    m_elements[index].height = height;
    MarkDirty(index);
}

// Takes off at most one full turn: 400 becomes 40, while negative angles stay as they are. The
// matrix is written whole, so a scale set by SetElementTransform is lost.
void Hud::SetElementRotation(int index, float degrees) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    if (degrees >= 360.0f) degrees -= 360.0f;
    e.rotation = degrees;
    const float a = degrees * kPi / 180.0f;
    e.transform.m[0] = std::cos(a);
    e.transform.m[1] = -std::sin(a);
    e.transform.m[2] = std::sin(a);
    e.transform.m[3] = std::cos(a);
    MarkDirty(index);
}

// Replaces the matrix, so scales do not add up over calls. Corners lie around the element's
// middle: a scale of 0.5 makes a quad 80 wide run from -20 to 20. Children are scaled too, since
// RebuildGeometry applies their ancestors' matrices.
void Hud::SetElementTransform(int index, float scaleX, float scaleY) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    // Scale first, then turn back by the stored angle.
    const float a = -e.rotation * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    e.transform.m[0] = c * scaleX;
    e.transform.m[1] = -s * scaleY;
    e.transform.m[2] = s * scaleX;
    e.transform.m[3] = c * scaleY;
    MarkDirty(index);
}

// Maps 0 to the nearest and 1 to the farthest screen Z. The vertices are written at once, with no
// need to mark the element dirty.
void Hud::SetElementDepth(int index, float depth) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    e.depth = depth;
    const float nearZ = RwIm2DGetNearScreenZ(), farZ = RwIm2DGetFarScreenZ();
    const float nearPlane = m_camera ? RwCameraGetNearClipPlane(m_camera) : 1.0f;
    for (RwIm2DVertex& v : e.vertices) {
        RwIm2DVertexSetScreenZ(&v, nearZ + (farZ - nearZ) * depth);
        // The quad is treated as lying on the near plane, so a near distance of 0.5 gives 2.
        // Without a camera, or with a distance of 0 or less, it is 1, which avoids the division.
        RwIm2DVertexSetRecipCameraZ(&v, nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f);
    }
}

// Writes the vertices but not the stored alpha. A later SetElementAlpha therefore replaces the
// alpha given here and keeps the colour.
void Hud::SetElementColour(int index, int r, int g, int b, int a) {
    if (!Valid(index)) return;
    for (RwIm2DVertex& v : m_elements[index].vertices) RwIm2DVertexSetIntRGBA(&v, r, g, b, a);
}

// Corners come in BuildCorners' order: left at +h, left at -h, right at +h, right at -h.
void Hud::SetElementGradient(int index, const ShellColour corners[4]) {
    if (!Valid(index) || !corners) return;
    for (int i = 0; i < 4; ++i)
        RwIm2DVertexSetIntRGBA(&m_elements[index].vertices[i], corners[i].r, corners[i].g, corners[i].b, corners[i].a);
}

void Hud::SetQuadColours(int index, int alpha) {
    if (!Valid(index)) return;
    for (RwIm2DVertex& v : m_elements[index].vertices)
        RwIm2DVertexSetIntRGBA(&v, Cut(v.r), Cut(v.g), Cut(v.b), alpha);
}

// Changes the vertices of the whole branch but no stored alpha. Texts are drawn from the stored
// alpha, so this alone does not fade them. The index must be valid, as it is not checked here.
void Hud::ApplyAlpha(int index, float alpha) {
    HudElement& e = m_elements[index];
    SetQuadColours(index, Cut(alpha * 255.0f));
    for (int i = 0; i < e.childCount; ++i)
        if (m_elements[e.children[i]].inUse) ApplyAlpha(e.children[i], alpha);
}

void Hud::SetElementAlpha(int index, float alpha) {
    if (!Valid(index)) return;
    m_elements[index].alpha = alpha;
    ApplyAlpha(index, alpha);
    // Groups whose members keep the group's alpha.
    auto share = [this, alpha](std::initializer_list<int> members) {
        for (int m : members) m_elements[m].alpha = alpha;
    };
    if (index == 14) share({15, 16, 17});
    if (index == 20) share({21, 22, 23, 24, 25, 26, 27, 28});
    if (index == m_form->buddyHealth) share({m_form->buddyFrame, m_form->buddyBar});
    if (index == 7) share({9});
}

void Hud::SetElementTint(int index, const float rgba[4]) {
    if (!Valid(index) || !rgba) return;
    std::copy(rgba, rgba + 4, m_elements[index].tint);
}

// Answers 0 for a null text, 2 for a bad index, 1 for a text over kHudTextMax characters and 3
// when it was taken. A text that is too long is refused whole and the old one stays, but a
// subtitle is cut to fit.
int Hud::SetElementText(int index, const char* text) {
    if (!text) return 0;
    if (!Valid(index)) return 2;
    if (index == kHudSubtitleText) {
        SetSubtitle(text);
        return 3;
    }
    const std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(kHudTextMax)) return 1;
    std::memcpy(m_elements[index].text, text, n + 1);
    return 3;
}

// Takes the part before the first colon as the speaker: "Guard: Halt" gives "Guard". The full text
// keeps the name as well, because DrawSubtitle prints the speaker over it. Without a colon the
// speaker is empty.
void Hud::SetSubtitle(const char* text) {
    if (!text) return;
    CopyName(m_subtitle, sizeof m_subtitle, text);
    m_subtitleSet = true;
    const char* colon = std::strchr(m_subtitle, ':');
    std::size_t n = colon ? static_cast<std::size_t>(colon - m_subtitle) : 0;
    // 63 characters and the closing zero take up 64 bytes of m_speaker.
    if (n > 63) n = 63;
    std::memcpy(m_speaker, m_subtitle, n);
    m_speaker[n] = '\0';
}

void Hud::SetElementUserValue(int index, std::uint64_t value) {
    if (Valid(index)) m_elements[index].user = value;
}

void Hud::SetElementPivot(int index, float x, float y) {
    if (!Valid(index)) return;
    m_elements[index].pivot[0] = x;
    m_elements[index].pivot[1] = y;
}

// Leaves a request for FadeElements, which makes the element bright, holds it for FlashHoldMs and
// then, because of the direction -1, lets it sink to the resting alpha.
void Hud::FlashElement(int index) {
    if (!Valid(index)) return;
    m_elements[index].flash = 1;
    m_elements[index].fadeDirection = -1;
}

// A child's screen corners depend on its ancestors, so moving a parent has to mark the whole
// branch below it.
void Hud::MarkDirty(int index) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    e.dirty = 1;
    for (int i = 0; i < e.childCount; ++i)
        if (m_elements[e.children[i]].inUse) MarkDirty(e.children[i]);
}

// Chooses which of the two walks draws the element: DrawTexts passes over toolkit elements and
// RenderElementTree draws them alone.
void Hud::SetElementToolkit(int index, bool on) {
    if (Valid(index)) m_elements[index].toolkit = on;
}
void Hud::SetElementAlignment(int index, int align) {
    if (Valid(index)) m_elements[index].align = align;
}
void Hud::SetElementLargeFont(int index, bool large) {
    if (Valid(index)) m_elements[index].large = large;
}

// The order left, left, right, right is what a triangle strip needs to fill the quad; SetTexCoords
// and SetElementGradient rely on it.
void Hud::BuildCorners(HudElement& e) {
    const float w = e.width / 2.0f, h = e.height / 2.0f;
    e.corners[0] = {-w, h};
    e.corners[1] = {-w, -h};
    e.corners[2] = {w, h};
    e.corners[3] = {w, -h};
}

void Hud::SetTexCoords(HudElement& e) {
    static const float kUV[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetU(&e.vertices[i], kUV[i][0], 1.0f);
        RwIm2DVertexSetV(&e.vertices[i], kUV[i][1], 1.0f);
    }
}

// Turns an element's size, place and ancestors into four screen corners. Children are visited
// before the dirty test, since a child can be dirty under a clean parent. An element out of use
// stops the walk for its branch.
void Hud::RebuildGeometry(int index) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    if (!e.inUse) return;
    for (int i = 0; i < e.childCount; ++i) RebuildGeometry(e.children[i]);
    if (!e.dirty) return;
    const bool wide = Wide();
    BuildCorners(e);
    RwV2d p[4];
    std::copy(e.corners, e.corners + 4, p);
    // Goes from the element up to the root, own transform first. With no turn or scale, the corner
    // (5, 5) of a child at (10, 0) under a parent at (100, 50) becomes (15, 5) and then (115, 55).
    for (int a = index; a >= 0; a = m_elements[a].parent) {
        const HudElement& up = m_elements[a];
        const float* m = up.transform.m;
        for (RwV2d& c : p) c = {m[0] * c.x + m[1] * c.y + up.x, m[2] * c.x + m[3] * c.y + up.y};
    }
    // The mean distance from the centre line picks the side for the quad as a whole. Testing
    // corner by corner could push one edge and not the other, and so stretch the picture.
    float mean = 0.0f;
    for (RwV2d& c : p) {
        c.x -= kScreenW / 2.0f;
        mean += c.x / 4.0f;
    }
    const float hf = wide ? kWideGeometry : 1.0f;
    // On a wide screen, edges at 40 and 80 lie -216 and -176 from the centre, with a mean of -196.
    // They shrink to -162.04 and -132.03, move out by 50 and end at 43.96 and 73.97. Quads whose
    // mean is within 60 of the centre are not pushed.
    for (RwV2d& c : p) {
        c.x *= hf;
        c.y *= kScreenW / kScreenH;
        // Wide screens push the side panels out to the edges.
        if (wide && mean < -60.0f) c.x -= 50.0f;
        if (wide && mean > 60.0f) c.x += 50.0f;
        c.x += kScreenW / 2.0f;
    }
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&e.vertices[i], p[i].x);
        RwIm2DVertexSetScreenY(&e.vertices[i], p[i].y);
    }
    e.dirty = 0;
}

void Hud::DrawQuad(HudElement& e) {
    // An untextured quad needs raster 0, or it would be drawn with the picture of the quad before
    // it.
    SetState(rwRENDERSTATETEXTURERASTER, e.textured ? reinterpret_cast<std::uintptr_t>(e.raster) : 0);
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, e.vertices, 4);
}

// Draws the elements that do not use the toolkit, children before their parent. A hidden or unused
// element hides its whole branch. A toolkit element is passed over itself, but its children are
// still visited.
void Hud::DrawTexts(int index) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    if (!e.inUse || !e.visible) return;
    for (int i = 0; i < e.childCount; ++i) DrawTexts(e.children[i]);
    if (e.toolkit) return;
    if (e.isText) {
        // Leaves before the matrix push, so that push and pop stay paired.
        if (!m_font) return;
        const bool wide = Wide();
        Rt2dCTMPush();
        Rt2dCTMSetIdentity();
        if (wide) Rt2dCTMScale(kWideText, 1.0f);
        if (index == kHudSubtitleText) {
            DrawSubtitle(e);
        } else if (e.text[0]) {
            // The element's place as a fraction of the screen, in the 2D
            // units that span it (the default metric's width is the aspect,
            // not 1).
            RwReal mx = 0.0f, my = 0.0f, mw = 1.0f, mh = 1.0f;
            Rt2dDeviceGetMetric(&mx, &my, &mw, &mh);
            // A text stands at its own x and y; unlike in RebuildGeometry, the places of its
            // parents are not added.
            RwV2d pos{mx + e.x / kScreenW * mw, my + e.y / kScreenH * mh};
            // Counters the narrowing by Rt2dCTMScale above: 0.5 becomes 0.68065 here and about
            // 0.5105 once scaled by 0.7500188, so a text stays near its place while its letters
            // get narrower.
            if (wide) pos.x *= kWideTextPosition;
            const RwRGBA colour{static_cast<RwUInt8>(Cut(e.tint[0] * 255.0f)), static_cast<RwUInt8>(Cut(e.tint[1] * 255.0f)),
                                static_cast<RwUInt8>(Cut(e.tint[2] * 255.0f)),
                                static_cast<RwUInt8>(Cut(std::clamp(e.alpha, 0.0f, 1.0f) * 255.0f * std::clamp(e.tint[3], 0.0f, 1.0f)))};
            // Our fonts' heights are screen pixels; the print is in the 2D units.
            const float height = FontGetHeight(m_font) / kScreenH * mh;
            // A name tag is a player's name: drawn as written, '$' and all.
            if (index >= m_form->tagFirst && index < m_form->tagFirst + m_form->tags)
                FontPrintPlain(m_font, e.text, pos, colour, height);
            else
                FontPrint(m_font, e.text, pos, colour, nullptr, height);
        }
        Rt2dCTMPop();
        return;
    }
    // Groups draw nothing of their own unless they have a texture.
    if (!e.group || e.textured) DrawQuad(e);
}

void Hud::DrawSubtitle(HudElement& e) {
    if (!m_subtitleSet) return;
    const SettingsRecord* record = GetSettingsRecord();
    if (record && !record->subtitles) {
        // Clearing the flag also keeps Render from moving the scroll on while subtitles are
        // switched off.
        m_subtitleSet = false;
        return;
    }
    // The size is the one Update copies from the display settings into the subtitle element; the
    // place comes straight from the settings.
    FontBox box{m_display ? m_display->pair89[0] : 0.0f, m_display ? m_display->pair89[1] : 0.0f, e.width, e.height};
    const PlayerEntity* player = dynamic_cast<const PlayerEntity*>(LevelGlobalGet(0));
    // The box is measured upwards, so this lifts the subtitle.
    if (player && player->m_state == 5) box.y += 0.09f;
    const float h = FontGetHeight(m_font) / kScreenH;
    const float textHeight = FontFitString(m_font, m_subtitle, box, h);
    float offset = 0.0f;
    const float perLine = m_display ? m_display->subtitleScroll : 0.0f;
    // A scroll time of 0 or less (or not a number) does not scroll.
    if (textHeight > box.h && h > 0.0f && perLine > 0.0f && std::isfinite(perLine)) {
        const float lines = std::ceil(textHeight / h);
        const float visible = std::floor(box.h / h);
        // The scroll time divided by the time per line gives the lines read so far; the text
        // starts to move once they fill the box. With lines of 0.03, a box of 0.1 and 2 seconds
        // per line, 8 seconds give 4 * 0.03 - 0.1 = 0.02.
        offset = m_subtitleScroll / perLine * h - box.h;
        // Stops at the last line. A text 0.17 high has 6 lines of 0.03, of which a box of 0.1
        // shows 3, so the offset ends at 0.09.
        offset = std::clamp(offset, 0.0f, std::max(0.0f, (lines - visible) * h));
    }
    m_subtitleOffset = offset;
    auto colour = [](const ShellColour& c) { return RwRGBA{c.r, c.g, c.b, c.a}; };
    const ShellColour text = m_display ? m_display->subtitleText : ShellColour{255, 255, 255, 255};
    const ShellColour speaker = m_display ? m_display->subtitleSpeaker : ShellColour{255, 255, 255, 255};
    FontPrintWrapped(m_font, m_subtitle, box, kFontLeft, colour(text), offset, h);
    // Printed second with the same box, offset and height, so that it lands on the name at the
    // start of the text and recolours it.
    if (m_speaker[0]) FontPrintWrapped(m_font, m_speaker, box, kFontLeft, colour(speaker), offset, h);
}

// The counterpart of DrawTexts for toolkit elements, with the same rules for hidden branches and
// children first. Its texts come from the two toolkit fonts, and one whose font is not loaded is
// left out.
void Hud::RenderElementTree(int index) {
    if (!Valid(index)) return;
    HudElement& e = m_elements[index];
    if (!e.inUse || !e.visible) return;
    for (int i = 0; i < e.childCount; ++i) RenderElementTree(e.children[i]);
    if (!e.toolkit) return;
    if (e.isText) {
        if (!e.text[0]) return;
        const cUiFont* font = e.large ? m_largeFont.get() : m_normalFont.get();
        if (!font) return;
        const float width = static_cast<float>(font->measureText(e.text));
        cUiSpriteBatch* batches = m_textBatches;
        const auto channel = [](float v) { return static_cast<std::uint32_t>(Cut(v * 255.0f)); };
        // Red goes into the lowest byte and alpha into the highest: pure red at alpha 0.5 is
        // 0x7F0000FF.
        const std::uint32_t colour = channel(e.tint[0]) | channel(e.tint[1]) << 8 | channel(e.tint[2]) << 16 |
                                     channel(std::clamp(e.alpha, 0.0f, 1.0f)) << 24;
        // One line: the box is as wide as the measuring's.
        font->drawText(e.text, colour, kHudTextBox, 0, batches, nullptr);
        // Element positions are frame pixels; batches are placed in UI units.
        const float at = e.x / kUiScaleX;
        // Alignment 1 centres on the element's x, 2 ends there and other values start there. At
        // 300 with a width of 80 the text begins at 260, 220 or 300.
        const float x = e.align == 1 ? at - width / 2.0f : e.align == 2 ? at - width : at;
        // Letters are drawn without the depth test. It is switched on again below because the
        // quads that follow in the walk count on it.
        SetState(rwRENDERSTATEZTESTENABLE, 0);
        // The font's letters are spread over several textures, so there is one batch per texture,
        // and its raster has to be set before it is drawn.
        for (int page = 0; page < cUiFont::kBatches; ++page) {
            batches[page].moveTo(x, e.y);
            SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(font->getTexture(page)));
            batches[page].draw();
            SetState(rwRENDERSTATETEXTURERASTER, 0);
        }
        SetState(rwRENDERSTATEZTESTENABLE, 1);
        return;
    }
    if (!e.group || e.textured) DrawQuad(e);
}

// ---- inputs ----

void Hud::SetHealth(float fraction) {
    fraction = Finite(fraction);
    if (fraction == m_health) return;
    if (m_elements[kHudHealth].inUse) {
        m_health = std::clamp(fraction, 0.0f, 1.0f);
        // The bar shrinks in height, not in width.
        SetElementTransform(kHudHealthBar, 1.0f, m_health);
    }
    FlashElement(kHudHealth);
    FlashElement(kHudAmmoRoot);
    FlashElement(kHudHealthPack);
}

void Hud::SetPosture(int posture) {
    if (posture == m_posture) return;
    m_posture = posture;
    // Elements 11 to 13 are the pictures for postures 0 to 2, and one of them shows. Another value
    // is remembered and flashes the panel but leaves the pictures alone.
    if (posture >= 0 && posture <= 2)
        for (int i = 0; i < 3; ++i) SetElementVisible(11 + i, i == posture);
    FlashElement(kHudPosture);
}

void Hud::SetBombProgress(float fraction) {
    fraction = Finite(fraction);
    // While the element is out of use the value is not stored either, so the same fraction still
    // counts as new once the element exists.
    if (fraction == m_bombProgress || !m_elements[150].inUse) return;
    m_bombProgress = std::clamp(fraction, 0.0f, 1.0f);
    SetElementTransform(150, 1.0f, m_bombProgress);
}

// Turning it off does not hide the group: it stays visible and sinks to the resting alpha, which
// may be above 0. A null buddy keeps the icon shown before.
void Hud::ShowBuddyHealth(bool on, GameEntity* buddy) {
    const int group = m_form->buddyHealth;
    if (!m_elements[group].inUse) return;
    m_elements[group].fadeDirection = on ? 1 : -1;
    SetElementVisible(group, true);
    m_buddyShown = on;
    if (buddy) SetBuddyHealthType(buddy->AsTankEntity() || buddy->AsVehicleEntity() ? 0 : 1);
}

void Hud::SetBuddyHealthType(int kind) {
    const char* name = kind == 1 ? "hud_person_buddy_health" : kind == 2 ? "hud_m12_buddy_health" : "hud_t34_buddy_health";
    // Force is set because the pictures may differ in size and the element must take the new
    // one's.
    SetElementTexture(m_form->buddyIcon, name, true);
}

// Hides the whole range of icons first, so that at most one of them shows. A kind outside 1 to 12
// leaves none; actionIcons is indexed by the kind itself, so it needs an entry for 12.
void Hud::SetActionIcon(int kind) {
    m_actionKind = kind;
    for (int i = m_form->actionFirst; i <= m_form->actionLast; ++i) SetElementVisible(i, false);
    if (kind >= 1 && kind <= 12) SetElementVisible(m_form->actionIcons[kind], true);
    if (kind == 6) SetElementVisible(m_form->actionText, true);
    FlashElement(m_form->actions);
}

// Looks up the icon for a player's action: 1 gives 8, 12 gives 6, and numbers outside 1 to 19 give
// 0 for no icon.
int Hud::ActionIconKindOf(int action, int shownKind) {
    static const int kKinds[20] = {0, 8, 9, 0, 0, 11, 0, 4, 0, 5, 10, 5, 6, 0, 3, 1, 0, 12, 0, 0};
    // Action 9 takes its icon only while none is shown.
    if (action == 9 && shownKind != 0) return shownKind;
    return action >= 1 && action <= 19 ? kKinds[action] : 0;
}

void Hud::SetActionMode(int type) {
    if (type == m_actionMode) return;
    m_actionMode = type;
    // -1 means no icon. Types 2 to 6 and 8 to 15 give icon 6, and the rest, such as 7, give icon
    // 5.
    const int kind = type == -1 ? 0 : ((type >= 2 && type <= 6) || (type >= 8 && type <= 15)) ? 6 : 5;
    SetActionIcon(kind);
}

void Hud::FlashAmmo() { FlashAmmoGroups(); }

void Hud::FlashAmmoGroups() {
    FlashElement(kHudAmmoRoot);
    FlashElement(kHudHealth);
    FlashElement(kHudHealthPack);
}

// A class that is not listed keeps the crosshair style of the class before it.
void Hud::SetWeaponClass(int weaponClass) {
    m_weaponClass = weaponClass;
    switch (weaponClass) {
        case 3: case 4: case 6: case 23: m_crosshairStyle = 2; break;
        case 7: case 8: case 9: case 10: m_crosshairStyle = 1; break;
        case 11: m_crosshairStyle = 0; break;
        case 12: case 14: case 15: case 16: case 18: m_crosshairStyle = 4; break;
        default: break;
    }
}

// The four arms show in mode 0 alone. Mode 3 also hides both marks, and ShowFriendlyCrosshair and
// ShowEnemyHit then refuse to bring them back.
void Hud::SetCrosshairMode(int mode) {
    for (int i = 0; i < 4; ++i) SetElementVisible(m_form->crosshairArm + i, mode == 0);
    if (mode == 3) {
        SetElementVisible(m_form->enemyHit, false);
        SetElementVisible(m_form->overBuddy, false);
    }
    m_crosshairMode = mode;
}

// Update hides this mark again on every frame in which the crosshair is in use, so a caller has to
// ask anew for each frame it should show.
void Hud::ShowFriendlyCrosshair(bool on) {
    if (m_friendlyFireBlock && m_crosshairMode != 3) SetElementVisible(m_form->overBuddy, on);
}

// Starts the mark's fade from the beginning; Update counts the timer up and takes the mark away.
void Hud::ShowEnemyHit(bool on) {
    if (m_crosshairMode == 3) return;
    SetElementVisible(m_form->enemyHit, on);
    SetElementAlpha(m_form->enemyHit, 1.0f);
    m_enemyHitTimer = 0.0f;
}

// Finds the arrow that already stands for this attacker, or -1. Null gives -1, so hits known by
// position alone are not matched with earlier ones.
int Hud::HitSlotOf(const GameEntity* attacker) const {
    if (!attacker) return -1;
    for (int i = 0; i < 5; ++i)
        if (m_hits[i].active && EntityFromHandleValue(m_hits[i].attacker) == attacker) return i;
    return -1;
}

// Turns an arrow to where the hit came from, seen from the camera. Heights are dropped, so looking
// up or down does not swing it. A signed angle of 0 gives -180, and 90 gives -270.
void Hud::RotateHitArrow(int slot) {
    RwV3d forward{0.0f, 0.0f, 1.0f};
    if (m_camera)
        if (RwFrame* frame = RwCameraGetFrame(m_camera)) forward = RwFrameGetLTM(frame)->at;
    forward.y = 0.0f;
    RwV3d dir = m_hits[slot].direction;
    dir.y = 0.0f;
    auto normalise = [](RwV3d& v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A vector of length 0, such as a hit from straight above, stays as it is and is not
        // divided.
        if (l > 0.0f) v = {v.x / l, v.y / l, v.z / l};
    };
    normalise(forward);
    normalise(dir);
    SetElementRotation(m_form->hitFirst + slot, -(SignedAngleXZ(&forward, &dir) + 180.0f));
}

// Restarts the flash and the blur on every call, but adds an arrow only for a new source while one
// of the five slots is free. With neither attacker nor position there is no vibration and no
// arrow.
void Hud::ShowHitIndicator(GameEntity* attacker, const RwV3d* position) {
    m_flash.active = true;
    m_flash.elapsed = 0.0f;
    if (attacker || position) g_controllerInput.SetVibration(0, 0, 185, 1);
    std::copy(m_level.flashColour, m_level.flashColour + 3, m_flash.colour);
    m_flash.peak = Finite(m_level.flashColour[3]);
    m_flash.duration = Finite(m_level.flashSeconds);
    m_hitBlurAlpha = Cut(Finite(m_level.setting98));
    m_hitBlurDuration = Cut(Finite(m_level.setting99));
    // An attacker already shown starts nothing new.
    if (HitSlotOf(attacker) < 0) {
        const RwV3d* target = attacker ? attacker->GetWorldPosition() : position;
        for (int i = 0; i < 5 && target; ++i) {
            if (m_hits[i].active) continue;
            GameEntity* player = LevelGlobalGet(0);
            const RwV3d* from = player ? player->GetWorldPosition() : nullptr;
            RwV3d d{target->x - (from ? from->x : 0.0f), target->y - (from ? from->y : 0.0f),
                    target->z - (from ? from->z : 0.0f)};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
            // The direction is fixed at the moment of the hit. Update turns the arrow afresh as
            // the camera moves, without following the attacker.
            m_hits[i].direction = d;
            m_hits[i].timeLeft = m_display ? Finite(m_display->time100Ms) : 0.0f;
            m_hits[i].active = true;
            // 0 marks a slot without an attacker, for a hit given by its position.
            m_hits[i].attacker = 0;
            if (attacker) StoreEntityHandle(&m_hits[i].attacker, attacker);
            RotateHitArrow(i);
            SetElementAlpha(m_form->hitFirst + i, 1.0f);
            SetElementVisible(m_form->hitFirst + i, true);
            break;
        }
    }
    StartBlur(m_hitBlurAlpha, m_hitBlurDuration, m_hitBlurDuration);
}

void Hud::StartBlur(int alpha, int duration, int fade) {
    // The service is optional: without one there is simply no blur.
    if (const auto start = GetHudServices().startMotionBlur) start(alpha, duration, fade);
}

// Moves four elements to the places the level gives for one of its layouts: 0 on foot, 1 in a
// vehicle that keeps the soldier's panel.
void Hud::MoveLayout(int mode) {
    const float(*pairs[4])[2] = {m_level.ammoRootPos, m_level.ammoTextPos, m_level.clipTextPos, m_level.healthPos};
    const int elements[4] = {kHudAmmoRoot, kHudAmmoText, kHudClipText, kHudHealth};
    for (int i = 0; i < 4; ++i) SetElementPosition(elements[i], pairs[i][mode][0], pairs[i][mode][1]);
}

void Hud::EnterVehicleMode(int kind, GameEntity* vehicle, int layout) {
    if (!vehicle) return;
    m_vehicleKind = kind;
    // A handle is kept instead of a pointer so that Update can find out that the vehicle is gone
    // and leave the mode by itself.
    StoreEntityHandle(&m_vehicle, vehicle);
    SetElementVisible(m_form->tankReticle, false);
    // Layout 1 keeps the soldier's ammunition and health in new places; any other layout hides the
    // soldier's whole branch.
    if (layout == 1) {
        SetElementVisible(kHudSoldierRoot, true);
        SetElementVisible(kHudHealth, true);
        for (int i : {kHudHealthPack, kHudPosture, kHudInventoryRoot}) SetElementVisible(i, false);
        MoveLayout(1);
    } else {
        SetElementVisible(kHudSoldierRoot, false);
    }
    SetCrosshairMode(0);
    if (kind >= 1 && kind <= 3) SetElementVisible(m_form->tankRoot, true);
    const int blurTime = m_display ? Cut(Finite(m_display->blurTime)) : 0;
    StartBlur(m_display ? m_display->blurStrength : 0, blurTime, blurTime);
    m_vehicleMode = true;
}

// Undoes EnterVehicleMode for either layout by showing everything that one of them may have
// hidden. The kind must be read before it is cleared, since it tells whether the tank's panel was
// shown.
void Hud::LeaveVehicleMode() {
    if (m_vehicleKind >= 1 && m_vehicleKind <= 3) SetElementVisible(m_form->tankRoot, false);
    for (int i : {kHudSoldierRoot, kHudHealth, kHudHealthPack, kHudPosture, kHudInventoryRoot}) SetElementVisible(i, true);
    MoveLayout(0);
    m_vehicleMode = false;
    m_vehicleKind = 0;
    m_vehicle = 0;
    const int blurTime = m_display ? Cut(Finite(m_display->blurTime)) : 0;
    StartBlur(m_display ? m_display->blurStrength : 0, blurTime, blurTime);
    SetWeaponClass(m_weaponClass);
}

void Hud::SetVehicleHealth(float fraction) {
    SetElementTransform(m_form->vehicleHealthBar, std::clamp(Finite(fraction), 0.0f, 1.0f), 1.0f);
}

void Hud::SetVehicleArmor(float fraction) {
    const float f = std::clamp(Finite(fraction), 0.0f, 1.0f);
    const int bar = m_form->vehicleArmorBar;
    SetElementTransform(bar, f, 1.0f);
    if (!m_display) return;
    const ShellColour& a = m_display->armourA;
    const ShellColour& b = m_display->armourB;
    // Blends from armourA at 0 to armourB at 1: for 200 and 100 a fraction of 0.25 gives 175.
    auto mix = [f](int x, int y) { return Cut(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * f); };
    SetElementColour(bar, mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255);
}

bool Hud::MenuShown() { return IngameMenuShown(); }

void Hud::Pause() {
    m_paused = true;
    SetElementVisible(m_form->pauseRoot, true);
}

void Hud::Unpause() {
    m_paused = false;
    SetElementVisible(m_form->pauseRoot, false);
    m_pauseTimer = 0.0f;
    m_menuOpened = false;
    m_revealCount = 0;
    if (!m_form->match) ObjectiveManager::ClearRevealValues();
}

// ---- the frame ----

void Hud::PreUpdate() {
    // The switch comes before the rebuild so that this frame's geometry already has the new shape.
    // Marking the root is needed because no element moved, yet all corners depend on the screen's
    // shape.
    if (g_aspectRequest) {
        CameraSetWideScreen(!CameraWideScreen());
        g_aspectRequest = false;
        MarkDirty(kHudRoot);
    }
    RebuildGeometry(kHudRoot);
}

// Finds the nearest fading ancestor, or -1. The element itself is not considered, and the index
// must be valid.
int Hud::FadingGroupOf(int index) const {
    for (int a = m_elements[index].parent; a >= 0; a = m_elements[a].parent)
        if (m_elements[a].fades) return a;
    return -1;
}

// Unlike SetElementAlpha this leaves the children alone, so an element outside the fading groups
// does not overwrite a fading child.
void Hud::ShowAtAlpha(int index, float alpha) {
    m_elements[index].alpha = alpha;
    SetQuadColours(index, Cut(alpha * 255.0f));
}

// Moves every element in use one step on: a flash makes it bright and starts the hold, the hold
// runs out, then the fade goes in its direction. A fade moves by dt / 100, so from 1.0 to a
// resting 0.4 takes 60 frames.
void Hud::FadeElements(float dt) {
    const float bright = BrightAlpha(), resting = RestingAlpha();
    for (int i = 0; i < m_form->elements; ++i) {
        HudElement& e = m_elements[i];
        if (!e.inUse) continue;
        if (!e.fades) {
            // Members of a fading group follow the group (whose alpha this
            // walk has set already: parents come first).
            const int group = FadingGroupOf(i);
            // For members of a group copying the alpha is enough: SetElementAlpha on the group has
            // written their vertices, and texts read the stored value.
            if (group < 0)
                ShowAtAlpha(i, bright);
            else
                e.alpha = m_elements[group].alpha;
            continue;
        }
        // While paused, fading elements are bright; flashes and holds are left as they are and go
        // on afterwards.
        if (m_paused) {
            SetElementAlpha(i, bright);
            continue;
        }
        if (e.flash) {
            e.holdMs = FlashHoldMs();
            e.flash = 0;
            SetElementAlpha(i, bright);
        } else if (e.holdMs > 0.0f) {
            e.holdMs = e.holdMs <= dt ? 0.0f : e.holdMs - dt * kFrameMs;
        } else if (e.fadeDirection == -1) {
            SetElementAlpha(i, std::max(resting, e.alpha - dt / 100.0f));
        } else if (e.fadeDirection == 1) {
            const float a = e.alpha + dt / 100.0f;
            // The way up ends here, whereas direction -1 stays set and keeps the element at the
            // resting alpha.
            if (a >= bright) e.fadeDirection = 0;
            SetElementAlpha(i, std::min(a, bright));
        }
    }
    if (!m_form->match) return;
    // A level alpha above 0 wins over the team frame's. This has to follow the walk, which would
    // otherwise overwrite it.
    SetElementAlpha(73, m_level.ctfFlagAlpha > 0.0f ? m_level.ctfFlagAlpha : m_teamFrameAlpha);
    SetElementAlpha(78, m_level.ctfFlagAlpha > 0.0f ? m_level.ctfFlagAlpha : m_teamFrameAlpha);
}

// One step of the HUD: first the inputs from the player, then geometry, fades and timers. Marks
// and arrows that set their own alpha come after FadeElements, so that theirs is the one drawn.
void Hud::Update(float dt) {
    if (!m_texturesLoaded || !m_enabled) return;
    dt = Finite(dt);
    m_lastDt = dt;
    PlayerEntity* player = dynamic_cast<PlayerEntity*>(LevelGlobalGet(0));
    if (player) {
        SetHealth(player->GetHealthFraction());
        SetPosture(player->GetStance());
    }
    const HudForm& form = *m_form;
    if (form.match) {
        UpdateNetDisplays(dt);
        SetElementVisible(kHudInventoryRoot, false);
    }
    // Changes of shape made below this point, such as the posture scale and the arrows, wait for
    // the next rebuild.
    RebuildGeometry(kHudRoot);
    if (player) {
        // The second pair of scales applies while the player is changing stance.
        const float* scale = m_level.postureScale[player->m_stanceChanging ? 1 : 0];
        for (int i = 11; i <= 13; ++i) SetElementTransform(i, scale[0], scale[1]);
    }
    if (form.match) UpdateNameTags(dt);
    FadeElements(dt);
    if (m_elements[kHudCompass].inUse) UpdateCompass(dt);
    if (m_elements[form.crosshair].inUse) {
        SetElementVisible(form.overBuddy, false);
        if (m_elements[form.enemyHit].visible) {
            const float time = m_level.enemyHitFrames;
            // A display time of 0 or less ends at once.
            if (time <= 0.0f || !std::isfinite(time) || m_enemyHitTimer > time) {
                SetElementVisible(form.enemyHit, false);
            } else {
                // Fades in a straight line: 15 frames into a time of 30 the alpha is 0.5.
                SetElementAlpha(form.enemyHit, std::max(0.0f, 1.0f - m_enemyHitTimer / time));
            }
            m_enemyHitTimer += dt;
        }
    }
    if (m_vehicleMode) {
        // The handle gives null once the vehicle no longer exists, and the soldier's panels come
        // back.
        GameEntity* vehicle = EntityFromHandleValue(m_vehicle);
        if (!vehicle) {
            LeaveVehicleMode();
        } else {
            SetVehicleHealth(vehicle->GetHealthFraction());
        }
    }
    if (!m_paused) {
        // Takes back an icon that SetActionMode put up since the last step; the player's own
        // action is then looked up afresh. When the mode is already -1 the call does nothing.
        SetActionMode(-1);
        const int kind = ActionIconKindOf(player ? player->GetFirstAction() : 0, m_actionKind);
        if (kind != m_actionKind) SetActionIcon(kind);

        if (m_flash.active) {
            // Frames become seconds here, the unit of the duration.
            m_flash.elapsed += dt * kFrameMs * 0.001f;
            // A duration of 0 or less ends at once.
            if (m_flash.duration <= 0.0f || m_flash.elapsed > m_flash.duration) {
                m_flash.active = false;
                m_flash.alpha = m_flash.elapsed = 0.0f;
            } else {
                // Falls in a straight line from the peak: 0.125 seconds into a flash of 0.5 with a
                // peak of 0.8 the alpha is 0.75 * 0.8 = 0.6.
                m_flash.alpha = (m_flash.duration - m_flash.elapsed) / m_flash.duration * m_flash.peak;
            }
        }
        const float display = m_display ? Finite(m_display->time100Ms) : 0.0f;
        for (int i = 0; i < 5; ++i) {
            HitSlot& slot = m_hits[i];
            if (!slot.active) continue;
            slot.timeLeft -= dt * kFrameMs;
            // Testing the display time as well ends the arrow when the level sets it to 0 and
            // keeps the division below from meeting 0.
            if (slot.timeLeft <= 0.0f || display <= 0.0f) {
                slot = HitSlot{};
                SetElementVisible(form.hitFirst + i, false);
                continue;
            }
            RotateHitArrow(i);
            // An arrow with 500 of 2000 milliseconds left has an alpha of 0.25.
            SetElementAlpha(form.hitFirst + i, slot.timeLeft / display);
        }
    }
    if (m_display) SetElementSize(kHudSubtitleText, m_display->subtitleBox[0], m_display->subtitleBox[1]);
    // The pages take seconds: one frame is 1/60.
    if (m_pages) m_pages->update(dt / 60.0f);
    if (m_paused && !form.match) UpdatePauseScreen(dt);
}

// Lays one plain coloured quad over the screen. The Z states it switches off are given back by
// Render's SavedStates, not here.
void Hud::DrawScreenFlash(float sw, float sh) {
    RwIm2DVertex v[4] = {};
    // The corners go round the screen, as a triangle fan needs; the strip order of the elements
    // would leave part of it uncovered.
    const float xs[4] = {0.0f, sw, sw, 0.0f}, ys[4] = {0.0f, 0.0f, sh, sh};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], Cut(m_flash.colour[0] * 255.0f), Cut(m_flash.colour[1] * 255.0f),
                               Cut(m_flash.colour[2] * 255.0f), Cut(std::clamp(m_flash.alpha, 0.0f, 1.0f) * 255.0f));
    }
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATETEXTURERASTER, 0);
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 4);
}

void Hud::Render(RwCamera* camera) {
    if (!m_enabled || !m_texturesLoaded) return;
    RwCamera* cam = camera ? camera : m_camera;
    // When the camera cannot be opened nothing is drawn, and RwCameraEndUpdate must not be called
    // either.
    if (!cam || !RwCameraBeginUpdate(cam)) return;
    RenderNameTags(cam);
    {
        // The inner block ends before RwCameraEndUpdate, so the states are put back while the
        // camera is still open.
        const SavedStates saved;
        SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
        SetState(rwRENDERSTATEZWRITEENABLE, 1);
        SetState(rwRENDERSTATEZTESTENABLE, 1);
        SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
        SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        SetState(rwRENDERSTATEFOGENABLE, 0);
        SetState(rwRENDERSTATETEXTURERASTER, 0);
        SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
        if (!m_form->match) {
            // The campaign: the tree while playing; paused, only the pause subtree.
            if (!m_paused) {
                // Two walks over the same tree: the toolkit elements are drawn after all the
                // others.
                DrawTexts(kHudRoot);
                RenderElementTree(kHudRoot);
            }
        } else {
            if (m_hudMode == 1) DrawShades();
            // An open page takes the place of the tree and the messages.
            if (!(m_pages && m_pages->isAnyOpen())) {
                DrawTexts(kHudRoot);
                RenderElementTree(kHudRoot);
                DrawMpMessages();
            }
        }
        // The subtitle shows only on frames that set it.
        if (m_subtitleSet) {
            m_subtitleSet = false;
            // Counts seconds for DrawSubtitle, with the step that Update stored, since Render is
            // given none.
            m_subtitleScroll += m_lastDt * kFrameMs / 1000.0f;
        }
        // Comes after the tree so that the flash covers the panels too.
        if (m_flash.active) DrawScreenFlash(kScreenW, kScreenH);
        if (m_pages) m_pages->drawLegends();
        if (m_paused && !m_form->match) {
            DrawPauseDim();
            // The options page covers the list; the dim stays.
            m_listed = 0;
            if (MenuTopPageKey() != kMenuKeyOptions) DrawObjectiveList();
            DrawTexts(m_form->pauseRoot);
            RenderElementTree(m_form->pauseRoot);
        }
    }
    RwCameraEndUpdate(cam);
}
