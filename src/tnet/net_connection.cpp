/*
 * Brings the interface up in two stages: connect starts the stack and the control library, then
 * pollConnect is called repeatedly to watch for failure. Both leave their outcome in m_result and
 * m_finished, while getStatus reads the live state. disconnect takes everything down in reverse
 * and raises the thread's priority again.
 */
#include "tnet/net_connection.h"

#include "core/host_log.h"
#include "platform/kernel/kernel.h"
#include "platform/netstack/ez_net_ctl.h"
#include "platform/netstack/net_stack.h"
#include "tnet/eenet_load.h"
#include "tnet/net_modules.h"
#include "tnet/net_pools.h"
#include "tnet/net_sleep.h"
#include "tnet/net_time.h"

#include <cstdio>
#include <cstring>

namespace {

// File scope: the text GetLocalIpAddress returns, a free function with no object.
char g_ownAddress[16] = {};

}  // namespace

cNetConnection& GetNetConnection() {
    // File scope: the console's one network connection.
    static cNetConnection connection;
    return connection;
}

int NetConnectionGetLinkState(int* valid) { return GetNetConnection().getLinkState(valid); }

void cNetConnection::connect(const ezNetCnfProperties& properties) {
    m_result = eResultNone;
    if (StartNetInterfaces(properties) != 0) {
        m_result = eResultNoInterface;
        m_finished = 1;
        return;
    }
    // Set before the control module loads, so it stays set if a later step fails; disconnect
    // clears it.
    m_interfaceAttached = 1;
    if (!NetLoadModule("EZENTCTL.IRX")) {
        m_result = eResultNoInterface;
        m_finished = 1;
        return;
    }
    ezNetCtlStatus status;
    m_statusText[0] = 0;
    // The calls run in this order and stop at the first failure. Setting the properties succeeds
    // with 1, the others with 0.
    if (ezNetCtlInit() != 0 || ezNetCtlSetProperties(&properties) != 1 || ezNetCtlUpInterface() != 0 ||
        ezNetCtlGetStatus(&status, m_statusText, sizeof m_statusText) != 0) {
        m_result = eResultFailed;
        m_finished = 1;
        return;
    }
    m_finished = 0;
    // Lowers the thread's urgency while the interface comes up; restoreThreadPriority sets 50.
    ChangeThreadPriority(GetThreadId(), 100);
    m_pollsLeft = kPolls;
}

// Records failures only and ignores status.state, so the caller learns of success from getStatus.
// A missing link is tested before an error, so when both hold the result is eResultNoLink. From
// 1375, the 1375th poll without a failure times out.
void cNetConnection::pollConnect() {
    ezNetCtlStatus status;
    m_statusText[0] = 0;
    if (ezNetCtlGetStatus(&status, m_statusText, sizeof m_statusText) != 0) {
        m_result = eResultFailed;
        m_finished = 1;
    } else if (!status.link) {
        m_result = eResultNoLink;
        m_finished = 1;
    } else if (status.error) {
        m_result = eResultFailed;
        m_finished = 1;
    } else if (--m_pollsLeft <= 0) {
        m_result = eResultTimedOut;
        m_finished = 1;
    }
}

int cNetConnection::getStatus() {
    ezNetCtlStatus status;
    m_statusText[0] = 0;
    // A failed query counts as down, which also ends the wait in disconnect.
    if (ezNetCtlGetStatus(&status, m_statusText, sizeof m_statusText) != 0) return kStateDown;
    return status.state;
}

int cNetConnection::getLinkState(int* valid) {
    if (!m_interfaceAttached) {
        if (valid) *valid = 0;
        return 1;
    }
    std::uint16_t flags = 0;
    if (sceEENetGetLinkInfo("smap0", &flags) < 0) return 1;
    // Bit 0 says whether bit 1 means anything: flags 3 give link up, flags 1 link down, and flags
    // 2 return 1 with valid 0.
    if (flags & 0x1) {
        if (valid) *valid = 1;
        return (flags & 0x2) ? 1 : 0;
    }
    if (valid) *valid = 0;
    return 1;
}

void cNetConnection::stopInterface() { ezNetCtlDownInterface(); }

void cNetConnection::disconnect() {
    int state = getStatus();
    if (state != kStateDown && state != eEzNetCtlUnplugged) {
        stopInterface();
        // Bounded: an interface that never reports down does not hold the program.
        std::uint32_t start = GetNetTimeMs();
        for (;;) {
            state = getStatus();
            if (state == kStateDown || state == eEzNetCtlUnplugged) break;
            if (GetNetTimeMs() - start >= kDisconnectWaitMs) {
                HostLog("tnet: the network interface did not go down in %u ms; going on\n", kDisconnectWaitMs);
                break;
            }
            NetSleepUs(40);
        }
    }
    // The library is closed before its module is unloaded, and the stack beneath stops last.
    ezNetCtlExit();
    NetUnloadModule("EZENTCTL.IRX");
    NetMarkModuleNotLoaded("EZENTCTL.IRX");
    StopEENet();
    m_interfaceAttached = 0;
    restoreThreadPriority();
}

void cNetConnection::restoreThreadPriority() { ChangeThreadPriority(GetThreadId(), 50); }

// Returns shared text that the next call overwrites. It is empty when no interface qualifies, and
// null only when the pool has no room for the names.
const char* GetLocalIpAddress() {
    std::memset(g_ownAddress, 0, sizeof g_ownAddress);
    // The first call, without a buffer, only asks how many names there are.
    int count = sceEENetGetIfnames(nullptr, nullptr);
    if (count <= 0) return g_ownAddress;
    cAllocator* pool = GetNetPool0();
    auto* names = static_cast<char*>(pool->Alloc(static_cast<std::size_t>(count) * kNetIfNameBytes));
    if (!names) return nullptr;
    sceEENetGetIfnames(names, &count);
    for (int i = 0; i < count; ++i) {
        const char* name = names + i * kNetIfNameBytes;
        std::uint32_t flags = 0;
        std::uint8_t address[4] = {};
        if (sceEENetGetIfinfo(name, kNetIfInfoFlags, &flags, sizeof flags) != 0) continue;
        // Either flag, up or running, is enough, but loopback is passed over.
        if (!(flags & (kNetIfUp | kNetIfRunning)) || (flags & kNetIfLoopback)) continue;
        if (sceEENetGetIfinfo(name, kNetIfInfoAddress, address, sizeof address) != 0) continue;
        // The loop goes on after a match, so the last qualifying interface wins. The longest
        // address, 15 characters and a zero, fills the buffer exactly.
        std::snprintf(g_ownAddress, sizeof g_ownAddress, "%u.%u.%u.%u", address[0], address[1], address[2],
                      address[3]);
    }
    pool->Free(names);
    return g_ownAddress;
}
