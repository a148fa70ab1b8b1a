/*
 * Draws what lies over the 3-D frame (the HUD, the console text, the help messages) and the
 * pictures shown while a level loads. Init binds a camera and, with flag 4, makes the HUD; Update
 * and Render then do nothing until LoadHudTextures has run, and LevelEnd takes HUD, console font
 * and camera away again. Update and Render go through the same three layers in the same order and
 * both stop after the HUD while it is paused. The load-time drawings open and close their own
 * camera update and show the raster themselves, so they must be called outside another one.
 */
#include "shell/display_manager.h"

#include "core/settings_record.h"
#include "framework/camera_setup.h"
#include "framework/level_load.h"
#include "levelobjects/mission/help_message_queue.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/frame_renderer.h"
#include "shell/font.h"
#include "shell/menus.h"
#include "shell/screen_quad.h"
#include "ui/ingame_page_stack.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Callback for the dictionary walk. data is the address of the caller's texture pointer, which
// keeps its null when the dictionary is empty because the callback then never runs.
RwTexture* KeepFirst(RwTexture* texture, void* data) {
    *static_cast<RwTexture**>(data) = texture;
    return nullptr;  // stop at the first
}

// File scope: the running game's type for the loading screen's name
// (mpgame: the session's; none: 0), installed by the program.
int (*g_gameTypeSource)() = nullptr;

// Without a source the type is 0, which gives a load screen name without a suffix.
int SessionGameType() { return g_gameTypeSource ? g_gameTypeSource() : 0; }

}  // namespace

void DisplayManager::SetGameTypeSource(int (*source)()) { g_gameTypeSource = source; }

DisplayManager& DisplayManager::Get() {
    // File scope: the one display manager that every area reaches through Get.
    static DisplayManager manager;
    return manager;
}

// Returns 0 when no HUD is asked for, else the HUD's own result. The shell settings go back to
// their defaults before the HUD is handed their address.
int DisplayManager::Init(int flags, RwCamera* camera) {
    Rt2dDeviceSetCamera(camera);
    Rt2dDeviceSetFlat(32.0f);
    // Just beyond the near plane, so that the plane does not clip the 2D layer: a near plane of
    // 0.5 gives a depth of 0.6.
    if (camera) Rt2dSetLayerDepth(RwCameraGetNearClipPlane(camera) + 0.1f);
    m_flags = flags;
    m_camera = camera;
    m_loadingBar = 0;
    m_hudTexturesLoaded = false;
    BuildLevelPath(m_fontPath, sizeof m_fontPath, "SHELL\\FONTS\\");
    Rt2dFontSetPath(m_fontPath);
    textmanager::Reset();
    m_shell = DisplayShellSettings{};
    m_console = ConsoleSettings{};
    m_compassRange = 5.0f;
    // Dropped before the flag test, so that an Init without flag 4 leaves no HUD from an earlier
    // one.
    m_hud.reset();
    if (!(flags & 4)) return 0;
    m_hud = std::make_unique<Hud>();
    return m_hud->Init(camera, &m_shell);
}

void DisplayManager::LevelStart() {
    if ((m_flags & 4) && m_hud) m_hud->LevelStart();
    textmanager::Clear();
}

// Refilled from the shell settings at each call, so a row changed by a configuration object counts
// from the next Update. The reference is to the one member and shows the values of the latest
// call.
const ConsoleSettings& DisplayManager::consoleSettings() {
    m_console.x = m_shell.consolePos[0];
    m_console.y = m_shell.consolePos[1];
    for (int i = 0; i < 3; ++i) {
        const ShellColour& c = m_shell.consoleColour[i];
        m_console.colour[i] = RwRGBA{c.r, c.g, c.b, c.a};
    }
    m_console.typingDelay = m_shell.consoleTypingDelay;
    return m_console;
}

// The order matters: the text manager and the help queue were given the HUD's font, so they let go
// of it before the HUD is destroyed.
void DisplayManager::LevelEnd() {
    textmanager::Shutdown();
    HelpMessageQueue::SetFont(nullptr);
    // The menus may still hold the console font and must lose it before it is destroyed; another
    // font of theirs stays.
    if (m_consoleFont && MenuGetFont() == m_consoleFont) MenuSetFont(nullptr);
    if (m_consoleFont) FontDestroy(m_consoleFont, 1);
    m_consoleFont = nullptr;
    m_flags &= ~1;
    if (m_flags & 4) {
        if (m_hud) m_hud->LevelEnd();
        m_hud.reset();
        m_flags &= ~4;
    }
    m_hudTexturesLoaded = false;
    // The camera goes with the level (the game destroys it next); a load
    // step or a print after this draws nothing rather than into a freed camera.
    if (Rt2dDeviceGetCamera() == m_camera) Rt2dDeviceSetCamera(nullptr);
    m_camera = nullptr;
}

void DisplayManager::PrintText(const char* text, const RwV2d* position, Font* font, float r, float g, float b) {
    textmanager::Print(m_camera, text, position, font, r, g, b);
}

// While the HUD is paused the console and the help messages get no frame time, so their timers
// stand still.
void DisplayManager::Update(float frameTime) {
    if (!(m_flags & 4) || !m_hud || !m_hudTexturesLoaded) return;
    m_hud->PreUpdate();
    m_hud->SetCompassRange(m_compassRange);
    m_hud->Update(frameTime);
    if (m_hud->IsPaused()) return;
    const cIngamePageStack* pages = cIngamePageStack::get();
    textmanager::Update(frameTime, consoleSettings(), pages && pages->isAnyOpen());
    HelpMessageQueue::Update(frameTime);
}

void DisplayManager::Render() {
    if (!(m_flags & 4) || !m_hud || !m_hudTexturesLoaded) return;
    m_hud->Render(m_camera);
    if (m_hud->IsPaused()) return;
    const cIngamePageStack* pages = cIngamePageStack::get();
    // A help message on screen takes the console's place.
    if (!(pages && pages->isAnyOpen()) && !HelpMessageQueue::GetCurrent())
        textmanager::Render(m_camera, CameraWideScreen());
    // Called with a page open too; only the console gives way to pages.
    HelpMessageQueue::Draw(m_camera);
}

void DisplayManager::LoadHudTextures() {
    Rt2dFontSetPath(m_fontPath);
    if (!(m_flags & 4) || !m_hud) return;
    m_hud->LoadTextures("SHELL\\HUD\\INSTANCE\\SKY\\HUD_MP.TXD");
    m_hudTexturesLoaded = true;
    // ShowTitleText may have made it already. It is made once and kept until LevelEnd.
    if (!m_consoleFont) m_consoleFont = FontCreate("t12");
    textmanager::Init(m_hud->HudFont(), m_fontPath);
    HelpMessageQueue::SetFont(m_hud->HudFont());
}

// Level "X" with type 2 gives SHELL\LOAD\X_TDM.txd; a type outside 1, 2, 4 and 8 gets no suffix. A
// path too long for the buffer is cut and still terminated.
void DisplayManager::LoadScreenPath(char* buffer, int size, const char* level, int gameType) {
    const char* suffix = gameType == 1 ? "_DM" : gameType == 2 ? "_TDM" : gameType == 4 ? "_CTF" : gameType == 8 ? "_SD" : "";
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s%s%s.txd", "SHELL\\LOAD\\", level ? level : "", suffix);
}

void DisplayManager::ShowLoadScreen() {
    const int level = GetCurrentLevel();
    if (level == 0) return;
    char path[160];
    LoadScreenPath(path, sizeof path, GetLevelName(level), SessionGameType());
    RwTexDictionary* dict = LoadTexDictionaryFile(path);
    RwTexture* texture = nullptr;
    if (dict) RwTexDictionaryForAllTextures(dict, KeepFirst, &texture);
    // Two passes, so that both buffers of the display hold the picture and a later flip does not
    // bring back an old frame. Without a texture the frames are shown with no quad drawn.
    for (int frame = 0; frame < 2 && m_camera; ++frame) {
        if (!RwCameraBeginUpdate(m_camera)) break;
        if (texture) DrawScreenQuad(RwTextureGetRaster(texture), 255, m_camera, 0, 0, 0, 0);
        RwCameraEndUpdate(m_camera);
        ShowRaster(m_camera);
    }
    // The texture belongs to the dictionary, so this waits until both frames are drawn.
    if (dict) RwTexDictionaryDestroy(dict);
}

// Both loops keep one byte for the terminator. The 12 letters and at most 32 dots make 44
// characters, which fit the 64 bytes of ShowTitleText; a negative step count adds no dots.
void DisplayManager::TitleTextLine(int steps, char* out, int size) {
    if (!out || size <= 0) return;
    const char* title = "TALE OF IRON";
    int at = 0;
    for (; title[at] && at + 1 < size; ++at) out[at] = title[at];
    for (int i = 0; i < std::min(steps, 32) && at + 1 < size; ++i) out[at++] = '.';
    out[at] = '\0';
}

// The place is laid out on a 512 by 448 screen and scaled: a raster of 1024 by 896 gives (146,
// 112).
RwV2d DisplayManager::TitleTextPosition(float rasterWidth, float rasterHeight) {
    return RwV2d{73.0f * rasterWidth / 512.0f, 56.0f * rasterHeight / 448.0f};
}

void DisplayManager::ShowTitleText(int steps) {
    if (!m_camera) return;
    char line[64];
    TitleTextLine(steps, line, sizeof line);
    RwRaster* raster = RwCameraGetRaster(m_camera);
    const float w = raster ? static_cast<float>(RwRasterGetWidth(raster)) : 512.0f;
    const float h = raster ? static_cast<float>(RwRasterGetHeight(raster)) : 448.0f;
    const RwV2d at = TitleTextPosition(w, h);
    // The console's font, read now if the HUD's textures have not come yet.
    if (!m_consoleFont) m_consoleFont = FontCreate("t12");
    for (int buffer = 0; buffer < 2; ++buffer) {
        if (!RwCameraBeginUpdate(m_camera)) break;
        PrintText(line, &at, m_consoleFont, 1.0f, 1.0f, 1.0f);
        RwCameraEndUpdate(m_camera);
        ShowRaster(m_camera);
    }
}

void DisplayManager::Hook() {}

// Entry 0 is a filler, so that the kind is the index. One step of each kind adds up to 0.66, so
// the bar fills only when kinds repeat.
float DisplayManager::LoadingStepSize(int kind) {
    static const float kSteps[21] = {0.0f,  0.04f, 0.06f, 0.07f, 0.04f, 0.01f, 0.12f, 0.03f, 0.04f, 0.03f, 0.02f,
                                     0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f};
    return kind >= 1 && kind <= 20 ? kSteps[kind] : 0.0f;
}

void DisplayManager::LoadingStep(int stepKind) {
    // The bar belongs to the first load only.
    if (LevelRunning || stepKind < 1 || stepKind > 20) return;
    // Counted without a camera too, so a bar drawn later includes the steps that could not be
    // shown.
    m_loadingBar += LoadingStepSize(stepKind);
    if (m_loadingBar > 1.0f) m_loadingBar = 1.0f;
    if (m_camera) DrawLoadingBar();
}

void DisplayManager::DrawLoadingBar() {
    const RwRaster* target = RwCameraGetRaster(m_camera);
    if (!target || !RwCameraBeginUpdate(m_camera)) return;
    const float w = static_cast<float>(RwRasterGetWidth(target));
    const float h = static_cast<float>(RwRasterGetHeight(target));
    const float x0 = w * 73.0f / 512.0f;
    // On a 512 by 448 raster a half-full bar runs from x 73 to 73 + 184 = 257, and from y 392 to
    // 399.
    const float x1 = x0 + w * 368.0f * m_loadingBar / 512.0f;
    const float y0 = h * 392.0f / 448.0f;
    const float y1 = y0 + h * 7.0f / 448.0f;
    const float z = RwIm2DGetNearScreenZ();
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    RwIm2DVertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 192, 128, 0, 255);
    }
    static const RwRenderState kStates[] = {rwRENDERSTATESRCBLEND,    rwRENDERSTATEDESTBLEND,
                                            rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZTESTENABLE,
                                            rwRENDERSTATEZWRITEENABLE, rwRENDERSTATEFOGENABLE,
                                            rwRENDERSTATETEXTURERASTER, rwRENDERSTATESHADEMODE};
    constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    // Matched by index with kStates, so both lists must change together. The texture raster of 0
    // leaves the plain vertex colour.
    const std::uintptr_t wanted[kCount] = {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 0, 0, 0, 0, rwSHADEMODEGOURAUD};
    std::uintptr_t saved[kCount];
    for (int i = 0; i < kCount; ++i) {
        saved[i] = RwRenderStateValue(kStates[i]);
        RwRenderStateSet(kStates[i], reinterpret_cast<void*>(wanted[i]));
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 4);
    // The caller's render states come back as they were, since a load step can fall between other
    // drawing.
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
    RwCameraEndUpdate(m_camera);
    RwCameraShowRaster(m_camera, nullptr, 0);
}

// Needs no display manager, only a camera. The language picks the picture by name from the
// dictionary; if it is not found, the two frames are shown without it.
void DisplayManager::ShowLoadingBanner(RwCamera* camera) {
    RwTexDictionary* dict = LoadTexDictionaryFile("SHELL\\FEND\\INSTANCE\\SKY\\LDBAN_MP.TXD");
    RwTexture* banner = dict ? RwTexDictionaryFindNamedTexture(dict, LoadingBannerName(GetLanguage())) : nullptr;
    for (int frame = 0; frame < 2 && camera; ++frame) {
        if (!RwCameraBeginUpdate(camera)) break;
        if (banner) DrawScreenQuad(RwTextureGetRaster(banner), 255, camera, 0, 0, 0, 0);
        RwCameraEndUpdate(camera);
        RwCameraShowRaster(camera, nullptr, rwRASTERFLIPWAITVSYNC);
    }
    if (dict) RwTexDictionaryDestroy(dict);
}
