#pragma once
// The kit's transport: one UDP socket with connections to other consoles.
// A connect carries a first message and is answered by an accept or a
// reject with one byte; data goes unreliably; everything reaches the
// program through callbacks inside gt2Think (and gt2Connect). A datagram
// that is none of ours goes to the unrecognized-message callback.
//
// The set-up is the network stack's (platform/netstack/udp_setup.h): a
// connect from an address not yet heard back from draws one challenge no
// larger than it, with a token only this process can make, and only a
// connect that echoes the token reaches the connect-attempt callback; the
// connection's random secret then proves every later set-up datagram, and
// data carries a keyed tag under it (formats.md, "Kit transport").

#include "platform/netstack/udp_socket.h"

#include <cstdint>

using GT2Bool = int;
constexpr GT2Bool GT2False = 0;
constexpr GT2Bool GT2True = 1;

enum GT2Result {
    GT2Success = 0,
    GT2OutOfMemory = 1,
    GT2Rejected = 2,
    GT2TimedOut = 3,
    GT2AddressError = 4,
    GT2NetworkError = 5,
};

enum GT2CloseReason {
    GT2LocalClose = 0,
    GT2RemoteClose = 1,
    GT2CommunicationError = 2,
    GT2SocketError = 3,
    GT2NotEnoughMemory = 4,
};

using SOCKET = cUdpSocket*;
struct GTI2Socket;
struct GTI2Connection;
using GT2Socket = GTI2Socket*;
using GT2Connection = GTI2Connection*;

using gt2SocketErrorCallback = void (*)(GT2Socket socket);
// ip: the address's four bytes, the first byte of the dotted form lowest.
using gt2ConnectAttemptCallback = void (*)(GT2Socket socket, GT2Connection connection, unsigned int ip,
                                           unsigned short port, int latency, std::uint8_t* message, int len);
using gt2ConnectedCallback = void (*)(GT2Connection connection, GT2Result result, std::uint8_t* message, int len);
using gt2ReceivedCallback = void (*)(GT2Connection connection, std::uint8_t* message, int len, GT2Bool reliable);
using gt2ClosedCallback = void (*)(GT2Connection connection, GT2CloseReason reason);
using gt2PingCallback = void (*)(GT2Connection connection, int latency);
using gt2UnrecognizedMessageCallback = GT2Bool (*)(GT2Socket socket, unsigned int ip, unsigned short port,
                                                   std::uint8_t* message, int len);

struct GT2ConnectionCallbacks {
    gt2ConnectedCallback connected = nullptr;
    gt2ReceivedCallback received = nullptr;
    gt2ClosedCallback closed = nullptr;
    gt2PingCallback ping = nullptr;
};

constexpr int kGt2MaxConnections = 32;
constexpr int kGt2MaxMessage = 64;          // a connect's first message
constexpr int kGt2MaxData = 1200;           // one unreliable send
constexpr int kGt2MaxPendingPerAddress = 2;  // verified connects the program has not answered yet
constexpr int kGt2MaxPending = 4;
constexpr std::uint32_t kGt2RetryMs = 500;
constexpr std::uint32_t kGt2TokenPeriodMs = 8000;
constexpr std::uint32_t kGt2PendingMs = 5000;

struct GT2Counters {
    std::uint32_t datagrams = 0;
    std::uint32_t challenges = 0;  // answers to connects not yet verified
    std::uint32_t badTokens = 0;
    std::uint32_t refused = 0;     // verified connects refused before the program saw them
    std::uint32_t unproven = 0;    // set-up datagrams without their connection's secret
    std::uint32_t badTags = 0;     // data without the connection's tag
    std::uint32_t strangers = 0;   // data or set-ups from no connection
    std::uint32_t unrecognized = 0;
};

// localAddress "a.b.c.d:port", "a.b.c.d", ":port" or null (every address,
// a port the system chooses).
GT2Result gt2CreateSocket(GT2Socket* socket, const char* localAddress, int outgoingBufferSize, int incomingBufferSize,
                          gt2SocketErrorCallback socketError);
void gt2CloseSocket(GT2Socket socket);
void gt2Think(GT2Socket socket);
void gt2Listen(GT2Socket socket, gt2ConnectAttemptCallback callback);
GT2Result gt2Connect(GT2Socket socket, GT2Connection* connection, const char* remoteAddress, const std::uint8_t* message,
                     int len, int timeout, GT2ConnectionCallbacks* callbacks, GT2Bool blocking);
GT2Bool gt2Accept(GT2Connection connection, GT2ConnectionCallbacks* callbacks);
void gt2Reject(GT2Connection connection, const std::uint8_t* message, int len);
GT2Result gt2Send(GT2Connection connection, const std::uint8_t* message, int len, GT2Bool reliable);
void gt2CloseConnection(GT2Connection connection);
void gt2SetSocketData(GT2Socket socket, void* data);
void* gt2GetSocketData(GT2Socket socket);
void gt2SetConnectionData(GT2Connection connection, void* data);
void* gt2GetConnectionData(GT2Connection connection);
void gt2SetUnrecognizedMessageCallback(GT2Socket socket, gt2UnrecognizedMessageCallback callback);
SOCKET gt2GetSocketSOCKET(GT2Socket socket);
unsigned short gt2GetLocalPort(GT2Socket socket);
unsigned int gt2GetLocalIP(GT2Socket socket);
unsigned int gt2GetRemoteIP(GT2Connection connection);
unsigned short gt2GetRemotePort(GT2Connection connection);
GT2Socket gt2GetConnectionSocket(GT2Connection connection);
// A connect the program has neither accepted nor rejected yet (it waits
// up to kGt2PendingMs).
GT2Bool gt2IsPending(GT2Connection connection);
const GT2Counters& gt2GetCounters(GT2Socket socket);
// Sends on the socket as the kit's other parts do (reporting, negotiation).
bool gt2SendRaw(GT2Socket socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);

// ip values to and from addresses.
unsigned int Gt2IpOf(const sUdpAddress& address);
sUdpAddress Gt2AddressOf(unsigned int ip, unsigned short port);
