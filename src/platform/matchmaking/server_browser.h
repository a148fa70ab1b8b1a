#pragma once
// The kit's server browser: the service's list of internet sessions (with
// a filter), or the sessions of the LAN found by a query to a range of
// ports (broadcast; on loopback, which does not broadcast, one query per
// port to 127.0.0.1). Each reporter answers a LAN query first with a
// token and only a query that echoes it with its keys; the service, too,
// lists only for a request that echoes its token. The socket is on the
// card's address. Results reach the program through the callback inside
// ServerBrowserThink.

#include "platform/matchmaking/mm_wire.h"

using SBBool = int;

enum SBCallbackReason {
    sbc_serveradded = 0,
    sbc_serverupdated = 1,
    sbc_serverupdatefailed = 2,
    sbc_serverdeleted = 3,
    sbc_updatecomplete = 4,
    sbc_queryerror = 5,
};

enum SBError {
    sbe_noerror = 0,
    sbe_socketerror = 1,
    sbe_nokey = 2,       // no secret key or game name for the internet list
    sbe_noservice = 3,   // no service address
    sbe_paramerror = 4,  // a filter of more than 255 characters, a bad port range
    sbe_allocerror = 5,
};

enum SBState { sb_disconnected = 0, sb_listing = 1, sb_querying = 2 };

// One listed session (the program reads it through the functions below).
// Its keys are kept short: the list lives in the kit's arena.
constexpr int kSbMaxKeys = 12;
struct sSbKey {
    char key[16] = {};
    char value[32] = {};
};
struct _SBServer {
    sUdpAddress publicAddress;
    sUdpAddress privateAddress;
    bool hasPrivate = false;
    bool direct = false;
    int keyCount = 0;
    sSbKey keys[kSbMaxKeys];
};
using SBServer = _SBServer*;

struct _ServerBrowser;
using ServerBrowser = _ServerBrowser*;

using ServerBrowserCallback = void (*)(ServerBrowser sb, SBCallbackReason reason, SBServer server, void* instance);
using SBServerKeyEnumFn = void (*)(const char* key, const char* value, void* instance);

constexpr int kSbMaxServers = 560;
constexpr int kSbMaxLanPorts = 256;
constexpr std::uint32_t kSbListTimeoutMs = 5000;
constexpr std::uint32_t kSbRetryMs = 1000;
constexpr std::uint32_t kSbLanWaitMs = 1500;

ServerBrowser ServerBrowserNew(const char* queryForGamename, const char* queryFromGamename, const char* queryFromKey,
                               int queryFromVersion, int maxConcUpdates, int queryVersion,
                               ServerBrowserCallback callback, void* instance);
void ServerBrowserFree(ServerBrowser sb);
SBError ServerBrowserUpdate(ServerBrowser sb, SBBool async, SBBool disconnectOnComplete,
                            const unsigned char* basicFields, int numBasicFields, const char* serverFilter);
SBError ServerBrowserLANUpdate(ServerBrowser sb, SBBool async, unsigned short startSearchPort,
                               unsigned short endSearchPort);
SBError ServerBrowserThink(ServerBrowser sb);
void ServerBrowserHalt(ServerBrowser sb);
int ServerBrowserState(ServerBrowser sb);
// This console's address as the service saw it (0 until a list came).
unsigned int ServerBrowserGetMyPublicIPAddr(ServerBrowser sb);
SBError ServerBrowserSendNatNegotiateCookieToServer(ServerBrowser sb, const char* ip, unsigned short port, int cookie);
int ServerBrowserCount(ServerBrowser sb);

unsigned int SBServerGetPublicInetAddress(SBServer server);
unsigned short SBServerGetPublicQueryPort(SBServer server);
SBBool SBServerHasPrivateAddress(SBServer server);
unsigned int SBServerGetPrivateInetAddress(SBServer server);
unsigned short SBServerGetPrivateQueryPort(SBServer server);
SBBool SBServerDirectConnect(SBServer server);
void SBServerEnumKeys(SBServer server, SBServerKeyEnumFn callback, void* instance);
