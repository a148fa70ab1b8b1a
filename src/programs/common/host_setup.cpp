#include "programs/common/host_setup.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/more_core.h"
#include "framework/run_state.h"
#include "game/platform_hooks.h"
#include "platform/disc/disc_root.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/memcard/libmc.h"
#include "platform/netstack/ez_net_cnf.h"
#include "platform/netstack/net_stack.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_software_renderer.h"
#include "render/host_view.h"
#include "shell/front_end.h"
#include "tnet/udp_net_game.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long g_limit = -1;
long g_gameFrames = 0;
void (*g_quit)() = nullptr;
bool g_quitSent = false;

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

void OnFrame(unsigned) {
    if (g_limit < 0 || !(RunState & eRunRunning) || g_quitSent) return;
    if (++g_gameFrames >= g_limit) {
        g_quitSent = true;
        HostLog("host: %ld frames played, quitting the game\n", g_gameFrames);
        if (g_quit) g_quit();
    }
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
    DiscSetRoot(o.disc);
    ClockSourceSetMode(o.realClock ? ClockMode::Real : ClockMode::Virtual);
    MoreCoreSetRegionSize(o.heapMegabytes << 20);
    if (o.netPort >= 0) SetNetHostPort(static_cast<std::uint16_t>(o.netPort));
    if (o.netAddressGiven) NetStackSetAddress(o.netAddress);
    if (o.mmServiceGiven) {
        sUdpAddress service;
        std::memcpy(service.address, o.mmServiceAddress, 4);
        service.port = o.mmServicePort;
        MmSetServiceAddress(service);
    }
    ezNetCnfSetCardFolder(o.card.c_str());
    McStandInSetFolder(o.card.c_str());
    McStandInSetLogSink([](const char* line) { HostLog("%s\n", line); });
    FrontEndSetJoinTarget(o.joinAddress, o.join ? o.joinPort : 0);
    FrontEndSetSessionSize(o.sessionSize);
    RpRandomSeed(o.seed);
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
    return true;
}

void SetHostFrameLimit(long frames, void (*quit)()) {
    g_limit = frames;
    g_quit = quit;
    g_gameFrames = 0;
    g_quitSent = false;
    PlatformSetFrameHook(OnFrame);
}
