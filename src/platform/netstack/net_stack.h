#pragma once
// The network stack stand-in: the TCP/IP stack's start and end, its one
// interface (the adapter's, up with the configured address, which may be
// 127.0.0.1 in tests but is never shown as loopback), the link a test can
// drop, and the adapter's hardware address. Modems, DHCP, PPPoE and
// adapter control are left out (docs/platform.md).

#include <cstdint>

// The address the interface comes up with (--net-address); 127.0.0.1
// until set.
void NetStackSetAddress(const std::uint8_t address[4]);
void NetStackGetAddress(std::uint8_t out[4]);
// A LAN query goes to 127.0.0.1 port by port when the interface's address
// is a loopback one (loopback does not broadcast).
bool NetStackLanIsLoopback();
// Tests and --link-down drop and restore the link; while it is down the
// sockets carry nothing (udp_socket.h).
void NetStackSetLinkUp(bool up);
bool NetStackLinkUp();
// The adapter's six-byte hardware address, made from the configured address.
void NetStackHardwareAddress(std::uint8_t out[6]);

// The stack, by the console's names. Results: 0 success, negative failure.
int sceEENetInit(void* pool, int poolSize, int threadStack, int threadPriority, int extra);
int sceEENetTerm();
int sceEENetCtlInit(int a, int b, int c, int d, int e, int f, int g, int h);
int sceEENetCtlTerm();
bool NetStackIsRunning();
// The adapter's stack driver.
int sceEENetSmapStart(int stackA, int stackB);
int sceEENetSmapStop();
bool NetStackInterfaceAttached();

// Interface information: names are 16 bytes each.
constexpr int kNetIfNameBytes = 16;
constexpr int kNetIfInfoFlags = 4;
constexpr int kNetIfInfoAddress = 8;
constexpr std::uint32_t kNetIfUp = 0x01;
constexpr std::uint32_t kNetIfLoopback = 0x08;
constexpr std::uint32_t kNetIfRunning = 0x40;
// The number of interfaces; with names, fills up to count of them.
int sceEENetGetIfnames(char* names, int* count);
// code 4: the flags (u32); code 8: the address (4 bytes). 0 or negative.
int sceEENetGetIfinfo(const char* name, int code, void* out, int size);
// The link information of an interface: 0x1 valid, 0x2 link up; negative
// when the query fails.
int sceEENetGetLinkInfo(const char* name, std::uint16_t* flags);
