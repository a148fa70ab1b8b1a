#include "programs/common/host_setup.h"

#include "programs/common/frame_cpu_meter.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/more_core.h"
#include "framework/run_state.h"
#include "game/platform_hooks.h"
#include "platform/disc/disc_root.h"
#include "platform/display/display_window.h"
#include "platform/display/key_map.h"
#include "platform/display/sound_device.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/memcard/libmc.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_software_renderer.h"
#include "render/host_view.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File scope: the frame limit runs from the platform's frame hook, a plain function.
long g_limit = -1;
long g_gameFrames = 0;
void (*g_quit)() = nullptr;
bool g_quitSent = false;
bool g_quitAsked = false;  // the window closed or its quit binding pressed
bool g_quitAfterPad = false;  // --quit-after-pad

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty when `path` is a folder, else why not ("does not exist", "is not a
// folder").
std::string NotAFolder(const std::string& what, const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "the " + what + " " + path + " does not exist";
    if (!S_ISDIR(st.st_mode)) return "the " + what + " " + path + " is not a folder";
    return "";
}

// Whether a file can be made in the folder: a probe file, made and removed.
bool CanWriteInto(const std::string& folder, std::string& why) {
    const std::string probe = folder + "/.shots-probe-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

// A run that ends before the pad script saw what it waited for says so.
void SayAwaitedCue() {
    const std::string cue = PadStandInAwaitedCue();
    if (!cue.empty()) HostLog("pad script: the run ended still waiting for \"%s\"\n", cue.c_str());
}

long NoExtraFrames() { return 0; }
HostFrameCounter g_extraFrames = NoExtraFrames;
HostFrameWatcher g_frameWatcher = nullptr;
long g_levelFrames = -1;  // -1: no frame of play yet

void OnFrame(unsigned) {
    FrameCpuMeterTick((RunState & eRunRunning) != 0);
    if (g_levelFrames >= 0 || (RunState & eRunRunning)) ++g_levelFrames;
    if (g_frameWatcher && g_levelFrames >= 0) g_frameWatcher(g_levelFrames);
    if (!(RunState & eRunRunning) || g_quitSent) return;
    if (g_quitAsked) {
        g_quitSent = true;
        HostLog("host: the player quit at the window\n");
        if (g_quit) g_quit();
        return;
    }
    if (g_quitAfterPad && PadStandInPlayedAll()) {
        g_quitSent = true;
        HostLog("host: the pad script has played its last line, quitting the game\n");
        if (g_quit) g_quit();
        return;
    }
    if (g_limit < 0) return;
    // Frames run elsewhere (mpgame's front-end pages) count toward the limit too.
    if (++g_gameFrames + g_extraFrames() >= g_limit) {
        g_quitSent = true;
        HostLog("host: %ld frames played, quitting the game\n", g_gameFrames + g_extraFrames());
        if (g_quit) g_quit();
    }
}

void LogLine(const char* line) { HostLog("%s\n", line); }

// File scope: the log's watchers, set from the options before the game runs.
bool g_padSees = false;
std::string g_shotLinesPath;       // DIR/log-frames.txt of --shots DIR
std::FILE* g_shotLines = nullptr;  // opened with the first frame shown

// Each line the log writes goes to the pad script's "after" lines, and with
// shots, from the first frame on, into the shots' folder after the name of
// the frame it came in (a start that shows nothing leaves the folder empty).
void WatchLog(const char* text) {
    if (g_padSees) PadStandInSee(text);
    if (g_shotLinesPath.empty() || GsShownFrames() == 0) return;
    if (!g_shotLines) {
        g_shotLines = std::fopen(g_shotLinesPath.c_str(), "w");
        if (!g_shotLines) {
            g_shotLinesPath.clear();
            return;
        }
        std::setvbuf(g_shotLines, nullptr, _IOLBF, 0);
    }
    const std::size_t length = std::strlen(text);
    std::fprintf(g_shotLines, "frame_%05u.png %s%s", GsShownFrames() + 1, text,
                 length && text[length - 1] == '\n' ? "" : "\n");
}

void QuitAtTheWindow() { g_quitAsked = true; }

// The window, its devices and the speakers, when asked for.
bool OpenDevices(const HostOptions& o, std::string& error) {
    if (o.window) {
        KeyMap keys;
        const bool mapped = o.keys.empty() ? KeyMapParse(KeyMapDefaultText(), keys, error)
                                           : KeyMapLoad(o.keys, keys, error);
        if (!mapped) return false;
        DisplayOptions display;
        display.scale = o.scale;
        display.fullscreen = o.fullscreen;
        display.title = std::filesystem::path(o.consoleArgs.empty() ? "game" : o.consoleArgs[0]).filename().string();
        display.feedPads = o.pad.empty();
        display.verbose = o.verbose;
        DisplaySetLogSink(LogLine);
        DisplaySetQuitHandler(QuitAtTheWindow);
        if (!DisplayOpen(display, keys, error)) return false;
        std::atexit(DisplayClose);
    }
    if (o.window || o.audio) {
        std::string why;
        if (!SoundDeviceOpen(why)) {
            // A window without speakers still plays; --audio is asked for them.
            if (o.audio) {
                error = "--audio: " + why;
                return false;
            }
            HostLog("display: %s; playing without sound\n", why.c_str());
        } else {
            std::atexit(SoundDeviceClose);
        }
    }
    return true;
}

}  // namespace

bool ApplyHostOptions(const HostOptions& o, std::string& error) {
    if (!o.log.empty() && !HostLogOpen(o.log.c_str())) {
        error = "cannot write the log file " + o.log;
        return false;
    }
    error = NotAFolder("disc folder", o.disc);
    if (!error.empty()) return false;
    // A folder given must be there; the default may be missing (no cards).
    if (o.cardGiven) {
        error = NotAFolder("card folder", o.card);
        if (!error.empty()) return false;
    }
    if (o.quitAfterPad && o.pad.empty()) {
        error = "--quit-after-pad needs a --pad script";
        return false;
    }
    g_quitAfterPad = o.quitAfterPad;
    DiscSetRoot(o.disc);
    // A person at the window plays in real time unless asked otherwise.
    const bool real = o.clockGiven ? o.realClock : o.window;
    ClockSourceSetMode(real ? ClockMode::Real : ClockMode::Virtual);
    MoreCoreSetRegionSize(o.heapMegabytes << 20);
    McStandInSetFolder(o.card.c_str());
    McStandInSetLogSink([](const char* line) { HostLog("%s\n", line); });
    RpRandomSeed(o.seed);
    if (o.frameCpu) StartFrameCpuMeter();
    RwSoftwareRendererSettings render = RwSoftwareGetRendererSettings();
    render.threads = o.renderThreads;
    RwSoftwareSetRendererSettings(render);
    if (o.viewGiven) {
        const HostView view{o.view[0], o.view[1], o.view[2], o.view[3], o.view[4]};
        SetHostView(&view);
    }
    PadStandInSetLogSink([](const char* line) { HostLog("%s\n", line); });
    if (!o.pad.empty()) {
        std::string padError;
        if (!PadScriptLoad(o.pad.c_str(), &padError)) {
            error = padError;
            return false;
        }
        // The script's "after" lines wait for what the program shows.
        g_padSees = true;
        HostLogSetWatcher(WatchLog);
        static const bool s_sayAtExit = std::atexit(SayAwaitedCue) == 0;
        (void)s_sayAtExit;
    }
    if (!o.shots.empty()) {
        std::error_code made;
        std::filesystem::create_directories(o.shots, made);
        if (!IsFolder(o.shots)) {
            error = "cannot make the shots folder " + o.shots + (made ? ": " + made.message() : "");
            return false;
        }
        std::string why;
        if (!CanWriteInto(o.shots, why)) {
            error = "cannot write into the shots folder " + o.shots + ": " + why;
            return false;
        }
        GsSetShotFolder(o.shots);
        // Which frame each log line came in, for telling what a frame shows.
        if (g_shotLinesPath.empty()) g_shotLinesPath = o.shots + "/log-frames.txt";
        HostLogSetWatcher(WatchLog);
    }
    if (!o.wav.empty()) {
        std::error_code made;
        const std::filesystem::path parent = std::filesystem::path(o.wav).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, made);
    }
    if (!o.wav.empty() && !AudioSetWavOutput(o.wav.c_str())) {
        error = "cannot write the sound file " + o.wav;
        return false;
    }
    return OpenDevices(o, error);
}

void SetHostFrameLimit(long frames, void (*quit)()) {
    g_limit = frames;
    g_quit = quit;
    g_gameFrames = 0;
    g_quitSent = false;
    g_quitAsked = false;
    PlatformSetFrameHook(OnFrame);
}

void SetHostExtraFrameCounter(HostFrameCounter counter) { g_extraFrames = counter ? counter : NoExtraFrames; }

void SetHostFrameWatcher(HostFrameWatcher watcher) { g_frameWatcher = watcher; }
