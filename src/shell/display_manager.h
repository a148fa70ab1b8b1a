#pragma once
// The display manager: what the game flow draws over the 3-D frame goes
// through it - the HUD it owns, the 2D toolkit and font folder, the level's
// load screen and the loading bar while a level loads.

#include "levelobjects/level/level_shell.h"
#include "shell/hud.h"
#include "shell/text_manager.h"

#include <memory>

struct Font;
struct RwCamera;

class DisplayManager {
public:
    static DisplayManager& Get();
    // The running game's type that names the loading screen (mpgame: the
    // network session's; none: 0).
    static void SetGameTypeSource(int (*source)());
    // Flag 1 the front end's display, 4 a display with a HUD.
    int Init(int flags, RwCamera* camera);
    void LevelStart();
    void LevelEnd();
    // frameTime in 60 Hz frames.
    void Update(float frameTime);
    // The HUD and the console over the frame; nothing without flag 4.
    void Render();
    void LoadHudTextures();
    // The level's load screen, from SHELL\LOAD\ by level and game type.
    void ShowLoadScreen();
    // The campaign's loading title: "TALE OF IRON" and a dot a loading step
    // (32 at most), drawn into both buffers; nothing without a camera.
    void ShowTitleText(int steps);
    // Its line and its place on a raster of the size.
    static void TitleTextLine(int steps, char* out, int size);
    static RwV2d TitleTextPosition(float rasterWidth, float rasterHeight);
    void Hook();
    // One finished load step of a kind 1..20: the bar grows and is drawn.
    void LoadingStep(int stepKind);
    static void ShowLoadingBanner(RwCamera* camera);
    // One text at once on the display manager's camera (nothing without
    // one); the console's font when font is none, white unless r, g and b
    // are all 0 or more.
    void PrintText(const char* text, const RwV2d* position, Font* font, float r, float g, float b);

    // The HUD, none unless initialised with flag 4 (until the level end).
    Hud* GetHud() { return (m_flags & 4) ? m_hud.get() : nullptr; }
    int flags() const { return m_flags; }
    float loadingBar() const { return m_loadingBar; }
    bool hudTexturesLoaded() const { return m_hudTexturesLoaded; }
    const char* fontPath() const { return m_fontPath; }
    // "t12", made with the HUD textures; the menus print with it.
    Font* consoleFont() const { return m_consoleFont; }
    // The shell settings the level's configuration objects write and the
    // HUD and the console read every frame.
    DisplayShellSettings& shellSettings() { return m_shell; }
    float compassRange() const { return m_compassRange; }
    // The console's position, level colours and typing delay, as the
    // console reads them this frame.
    const ConsoleSettings& consoleSettings();

    // The load-screen file of a level folder name and game type.
    static void LoadScreenPath(char* buffer, int size, const char* level, int gameType);
    // The progress a load step of the kind adds (0 outside 1..20).
    static float LoadingStepSize(int kind);

private:
    void DrawLoadingBar();

    int m_flags = 0;
    RwCamera* m_camera = nullptr;
    float m_loadingBar = 0;
    float m_compassRange = 5.0f;
    bool m_hudTexturesLoaded = false;
    Font* m_consoleFont = nullptr;  // "t12", made once a load
    DisplayShellSettings m_shell{};
    ConsoleSettings m_console;
    char m_fontPath[128] = {};
    std::unique_ptr<Hud> m_hud;
};
