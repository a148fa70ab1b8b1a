#include "programs/common/net_host_setup.h"

#include "programs/common/host_setup.h"
#include "ui/online_front_end.h"

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_menu_script.h"
#include "platform/headset/lg_aud.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/ez_net_cnf.h"
#include "platform/netstack/net_stack.h"
#include "shell/front_end.h"
#include "tnet/message_mutator.h"
#include "tnet/udp_net_game.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The headset stand-in's files; the earphone's WAV sizes are written when
// the program ends.
bool OpenHeadset(const HostOptions& o, std::string& error) {
    if (!o.headsetIn.empty()) {
        HeadsetSource source;
        std::string why;
        if (!HeadsetSource::OpenFile(o.headsetIn, source, why)) {
            error = "--headset-in: " + why;
            return false;
        }
        LgAudSetSource(std::move(source));
    }
    if (!o.headsetOut.empty()) {
        std::error_code made;
        const std::filesystem::path parent = std::filesystem::path(o.headsetOut).parent_path();
        // The error code overload doesn't throw; a folder that couldn't be made shows up as a
        // failure of OpenFile below. A bare file name has no parent and skips this.
        if (!parent.empty()) std::filesystem::create_directories(parent, made);
        HeadsetSink sink;
        std::string why;
        if (!HeadsetSink::OpenFile(o.headsetOut, sink, why)) {
            error = "--headset-out: " + why;
            return false;
        }
        LgAudSetSink(std::move(sink));
        // File scope: the exit handler is registered once per program.
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(LgAudCloseSink);
        }
    }
    return true;
}

// File scope: --link-down's frames, read by the frame watcher, a plain function.
long g_cablePulledAt = -1;
long g_cableOutFrames = -1;

// The player's network cable: out at its frame, back in after its frames.
void WatchTheCable(long frame) {
    // Equality is enough because the watcher gets each frame number in turn, from 0. With 300 and
    // 120 the cable goes out at frame 300 and returns at 420; with a count of 0 or less it stays
    // out.
    if (frame == g_cablePulledAt) {
        NetStackSetLinkUp(false);
        HostLog("host: the network cable is pulled at frame %ld\n", frame);
    } else if (g_cableOutFrames > 0 && frame == g_cablePulledAt + g_cableOutFrames) {
        NetStackSetLinkUp(true);
        HostLog("host: the network cable is back at frame %ld\n", frame);
    }
}

}  // namespace

bool ApplyNetworkHostOptions(const HostOptions& o, std::string& error) {
    if (o.netPort >= 0) SetNetHostPort(static_cast<std::uint16_t>(o.netPort));
    if (o.netLoss > 0 || o.netDelay > 0 || o.netJitter > 0) {
        sLossySettings spoiling;
        spoiling.seed = o.seed;
        spoiling.dropPercent = o.netLoss;
        // One percentage feeds both effects: a loss of 5 drops 5 percent and reorders 5 percent.
        spoiling.reorderPercent = o.netLoss;
        spoiling.delayMs = o.netDelay;
        spoiling.jitterMs = o.netJitter;
        SetNetLinkSpoiling(spoiling);
    }
    if (o.netHostile > 0) {
        sMessageMutationSettings hostile;
        hostile.seed = o.seed;
        hostile.percent = o.netHostile;
        // In a match: once this console's soldier has been placed.
        hostile.inMatch = [] { return GetNetGameSession().localAvatar() != nullptr; };
        SetNetMessageMutation(hostile);
    }
    if (o.linkDownAt >= 0) {
        g_cablePulledAt = o.linkDownAt;
        g_cableOutFrames = o.linkDownFrames;
        SetHostFrameWatcher(WatchTheCable);
    }
    if (o.netAddressGiven) NetStackSetAddress(o.netAddress);
    if (o.mmServiceGiven) {
        sUdpAddress service;
        std::memcpy(service.address, o.mmServiceAddress, 4);
        service.port = o.mmServicePort;
        MmSetServiceAddress(service);
    }
    ezNetCnfSetCardFolder(o.card.c_str());
    // Port 0 is passed when not joining, whatever the address holds.
    FrontEndSetJoinTarget(o.joinAddress, o.join ? o.joinPort : 0);
    // Joining wins when both roads are set.
    FrontEndSetHostRoad(o.hostRoad && !o.join);
    FrontEndSetLan(o.lan);
    FrontEndSetPagesByPad(o.pages);
    FrontEndSetSessionSize(o.sessionSize);
    GetNetGameSession().menuSettings().gameType = o.gameType;
    if (!o.menuScript.empty() && !NetMenuScriptLoad(o.menuScript.c_str(), &error)) return false;
    // Comes last, so a menu script that fails to load returns before a headset file is opened.
    return OpenHeadset(o, error);
}

void SetNetHostFrameLimit(long frames) {
    FrontEndSetFrameLimit(frames);
    // OnFrame adds this count to its own: with a limit of 1000 and 400 frames spent in the pages,
    // the game quits after 600 running frames.
    SetHostExtraFrameCounter(FrontEndFramesRun);
}
