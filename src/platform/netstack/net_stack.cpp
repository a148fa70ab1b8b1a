/*
 * Models the stack as a few flags and one address, with no real traffic. sceEENetInit has to come
 * first, since control and the adapter driver start only while the stack runs, and the interface
 * queries answer only while the driver is attached. Link state is separate from all this: dropping
 * it changes the reported flags but detaches nothing.
 */
#include "platform/netstack/net_stack.h"

#include <atomic>
#include <cstring>

namespace {

std::uint8_t g_address[4] = {127, 0, 0, 1};
std::atomic<bool> g_linkUp{true};
bool g_running = false;
bool g_controlRunning = false;
bool g_attached = false;
constexpr char kInterfaceName[kNetIfNameBytes] = "smap0";

}  // namespace

void NetStackSetAddress(const std::uint8_t address[4]) { std::memcpy(g_address, address, 4); }
void NetStackGetAddress(std::uint8_t out[4]) { std::memcpy(out, g_address, 4); }
bool NetStackLanIsLoopback() { return g_address[0] == 127; }
void NetStackSetLinkUp(bool up) { g_linkUp = up; }
bool NetStackLinkUp() { return g_linkUp; }

void NetStackHardwareAddress(std::uint8_t out[6]) {
    // A locally administered address, one per configured address.
    out[0] = 0x02;
    out[1] = 0x00;
    std::memcpy(out + 2, g_address, 4);
}

int sceEENetInit(void* pool, int poolSize, int, int, int) {
    if (!pool || poolSize <= 0) return -1;
    g_running = true;
    return 0;
}

int sceEENetTerm() {
    if (!g_running) return -1;
    g_running = false;
    // Ending the stack also detaches the interface, so sceEENetSmapStop fails afterwards; the
    // control flag stays until sceEENetCtlTerm.
    g_attached = false;
    return 0;
}

int sceEENetCtlInit(int, int, int, int, int, int, int, int) {
    if (!g_running) return -1;
    g_controlRunning = true;
    return 0;
}

int sceEENetCtlTerm() {
    if (!g_controlRunning) return -1;
    g_controlRunning = false;
    return 0;
}

bool NetStackIsRunning() { return g_running; }

int sceEENetSmapStart(int, int) {
    if (!g_running) return -1;
    g_attached = true;
    return 0;
}

int sceEENetSmapStop() {
    if (!g_attached) return -1;
    g_attached = false;
    return 0;
}

bool NetStackInterfaceAttached() { return g_attached; }

int sceEENetGetIfnames(char* names, int* count) {
    int have = g_attached ? 1 : 0;
    if (!count) return have;
    // count is the room in names on entry and the number of interfaces on return. The whole 16
    // bytes are copied, zero padding included.
    if (names && *count >= 1 && have) std::memcpy(names, kInterfaceName, kNetIfNameBytes);
    *count = have;
    return have;
}

int sceEENetGetIfinfo(const char* name, int code, void* out, int size) {
    if (!g_attached || !name || !out || std::strncmp(name, kInterfaceName, kNetIfNameBytes) != 0) return -1;
    if (code == kNetIfInfoFlags && size >= 4) {
        // The adapter's interface, even when its address is 127.0.0.1 in tests.
        std::uint32_t flags = kNetIfUp | (g_linkUp ? kNetIfRunning : 0);
        // Gives 0x41 with the link up and 0x01 with it down; memcpy puts no alignment demand on
        // out.
        std::memcpy(out, &flags, 4);
        return 0;
    }
    if (code == kNetIfInfoAddress && size >= 4) {
        std::memcpy(out, g_address, 4);
        return 0;
    }
    return -1;
}

int sceEENetGetLinkInfo(const char* name, std::uint16_t* flags) {
    if (!g_attached || !flags || !name || std::strncmp(name, kInterfaceName, kNetIfNameBytes) != 0) return -1;
    *flags = static_cast<std::uint16_t>(0x1 | (g_linkUp ? 0x2 : 0));
    return 0;
}
