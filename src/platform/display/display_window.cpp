/*
 * Shows the framebuffer in an SDL window and passes the window's input on to the pads. DisplayOpen
 * starts SDL, makes window, renderer and texture, opens the devices and installs DisplayShowFrame
 * as the show hook. Each call of the hook pumps the events, feeds the pads, then uploads, presents
 * and counts the frame. The state lives in g_win. The log sink should be set before opening, since
 * DevicePadOpen is given the sink of that moment.
 */
#include "platform/display/display_window.h"

#include "platform/display/device_pad.h"
#include "platform/display/key_map.h"
#include "platform/display/quiet_stderr.h"
#include "platform/display/sound_device.h"
#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_display.h"

#include <SDL.h>

#include <cstdio>

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    void (*quit)() = nullptr;
    bool quitSent = false;
    void (*log)(const char*) = nullptr;
    bool verbose = false;
    Uint64 secondStart = 0;
    unsigned framesThisSecond = 0;
    unsigned long long framesShown = 0;
};

Window g_win;

void Log(const char* line) {
    if (g_win.log) g_win.log(line);
}

// Runs the quit handler at most once for each opened window. The flag is set before the call, so a
// handler that pumps events again cannot start a second quit.
void Quit(const char* why) {
    if (g_win.quitSent) return;
    g_win.quitSent = true;
    char line[96];
    std::snprintf(line, sizeof line, "display: %s, quitting the game", why);
    Log(line);
    if (g_win.quit) g_win.quit();
}

// The largest whole multiple of the frame that fits the screen's usable area.
int FittingScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // With 1920x1040 usable and a 512x448 frame the result is 2, as a scale of 3 would need 1344
    // lines. A screen smaller than one frame still gets 1.
    int scale = 1;
    while (Framebuffer::kWidth * (scale + 1) <= usable.w && Framebuffer::kHeight * (scale + 1) <= usable.h) ++scale;
    return scale;
}

void CountFrame() {
    ++g_win.framesShown;
    ++g_win.framesThisSecond;
    const Uint64 now = SDL_GetTicks64();
    // Checked only when a frame is shown, so a count may cover more than a second after a pause;
    // the next one starts from now.
    if (now - g_win.secondStart < 1000) return;
    if (g_win.verbose) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "display: %u frames a second, %llu shown, sound %llu played %llu dropped %llu underruns, "
                      "%d game controllers",
                      g_win.framesThisSecond, g_win.framesShown,
                      static_cast<unsigned long long>(SoundDevicePlayed()),
                      static_cast<unsigned long long>(SoundDeviceDropped()),
                      static_cast<unsigned long long>(SoundDeviceUnderruns()), DevicePadControllers());
        Log(line);
    }
    g_win.secondStart = now;
    g_win.framesThisSecond = 0;
}

}  // namespace

bool DisplayOpen(const DisplayOptions& o, const KeyMap& keys, std::string& error) {
    // A second open succeeds without reading the new options or key map.
    if (g_win.window) return true;
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // A window shown nowhere never has the focus, and SDL drops the
        // controllers' input while none of the program's windows has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // The libraries' own complaints would come before ours.
    const int started = [] {
        // The lambda ends the life of quiet with SDL's start, so later messages are not affected.
        QuietStderr quiet;
        return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }();
    // The driver is chosen by now; dropping the hint keeps it from steering a later start of SDL.
    if (o.headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started != 0) {
        error = std::string("--window: no display to open a window on (") + SDL_GetError() + ")";
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
        return false;
    }
    // SDL falls back to drivers that draw nowhere; a window there is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL gives null when no driver is running, and a std::string must not be built from null.
    const std::string name = driver ? driver : "";
    const bool nowhere = name.empty() || name == "offscreen" || name == "dummy" || name == "evdev";
    // The dummy driver is accepted only when headless was asked for.
    if (nowhere && !(o.headless && name == "dummy")) {
        error = "--window: no display to open a window on (SDL found only the '" + name +
                "' video driver; is DISPLAY or WAYLAND_DISPLAY set?)";
        // Undone by hand, because DisplayClose returns at once while there is no window or
        // renderer.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
        return false;
    }
    const int scale = o.scale > 0 ? o.scale : FittingScale();
    const int w = Framebuffer::kWidth * scale, h = Framebuffer::kHeight * scale;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL reads this hint when a texture is made, so it must be set before; "0" picks
    // nearest-pixel sampling, which keeps enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A whole-multiple copy of a 512x448 frame wants no 3D driver; the
    // software renderer shows the very pixels on any X server.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    g_win.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    // Each step runs only if the one before it worked, so the single test of the texture below
    // catches a failure of any of them.
    if (g_win.window) g_win.renderer = SDL_CreateRenderer(g_win.window, -1, 0);
    if (g_win.renderer) {
        // The frame keeps its shape and a whole-number scale on a window of another size, such as
        // full screen, and is centred with bars around it.
        SDL_RenderSetLogicalSize(g_win.renderer, Framebuffer::kWidth, Framebuffer::kHeight);
        SDL_RenderSetIntegerScale(g_win.renderer, SDL_TRUE);
        g_win.texture = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          Framebuffer::kWidth, Framebuffer::kHeight);
    }
    if (!g_win.texture) {
        // The error text is fetched before DisplayClose, whose SDL calls could replace it.
        error = std::string("--window: cannot make the window (") + SDL_GetError() + ")";
        DisplayClose();
        return false;
    }
    g_win.verbose = o.verbose;
    g_win.quitSent = false;
    g_win.secondStart = SDL_GetTicks64();
    g_win.framesThisSecond = 0;
    g_win.framesShown = 0;
    DevicePadOpen(keys, o.feedPads, g_win.log);
    // The mouse looks around while the window has it.
    SDL_SetRelativeMouseMode(o.feedPads ? SDL_TRUE : SDL_FALSE);
    // Installed only once the window and the pads are ready, since the hook uses both.
    GsSetShowHook(DisplayShowFrame);
    int x = 0, y = 0, ww = 0, wh = 0;
    DisplayWindowRect(&x, &y, &ww, &wh);
    char line[128];
    std::snprintf(line, sizeof line, "display: window %dx%d at %d,%d, scale %d%s (%s)", ww, wh, x, y, scale,
                  o.fullscreen ? ", full screen" : "", name.c_str());
    Log(line);
    return true;
}

void DisplayClose() {
    if (!g_win.window && !g_win.renderer) return;
    // The hook goes first, so that no frame is sent to a window being taken down. Controllers are
    // closed while their SDL subsystem still runs.
    GsSetShowHook(nullptr);
    DevicePadClose();
    // The texture goes before its renderer, because destroying a renderer frees its textures and
    // would leave this pointer dangling.
    if (g_win.texture) SDL_DestroyTexture(g_win.texture);
    if (g_win.renderer) SDL_DestroyRenderer(g_win.renderer);
    if (g_win.window) SDL_DestroyWindow(g_win.window);
    g_win.texture = nullptr;
    g_win.renderer = nullptr;
    g_win.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

bool DisplayIsOpen() { return g_win.window != nullptr; }

void DisplayPumpEvents() {
    if (!g_win.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Closing the last window can bring both events; Quit acts on the first alone.
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            Quit("the window was closed");
        } else if (DevicePadHandleEvent(e)) {
            Quit("the quit binding was pressed");
        }
    }
    // Fed after the queue is empty, so input that arrived for this frame already counts in it.
    DevicePadFeed();
}

void DisplayShowFrame() {
    if (!g_win.window) return;
    DisplayPumpEvents();
    const Framebuffer& fb = GsFramebuffer();
    // The last argument is the length of a row in bytes, four to a pixel: 2048 for a width of 512.
    SDL_UpdateTexture(g_win.texture, nullptr, fb.Data(), fb.Width() * 4);
    SDL_SetRenderDrawColor(g_win.renderer, 0, 0, 0, 255);
    // Paints the bars that the scaled frame leaves uncovered.
    SDL_RenderClear(g_win.renderer);
    SDL_RenderCopy(g_win.renderer, g_win.texture, nullptr, nullptr);
    SDL_RenderPresent(g_win.renderer);
    CountFrame();
}

void DisplaySetQuitHandler(void (*quit)()) { g_win.quit = quit; }
void DisplaySetLogSink(void (*sink)(const char* line)) { g_win.log = sink; }

// All four pointers must be valid; without a window they receive 0.
void DisplayWindowRect(int* x, int* y, int* w, int* h) {
    *x = *y = *w = *h = 0;
    if (!g_win.window) return;
    SDL_GetWindowPosition(g_win.window, x, y);
    SDL_GetWindowSize(g_win.window, w, h);
}
