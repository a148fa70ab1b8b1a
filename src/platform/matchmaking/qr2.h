#pragma once
// The kit's reporting: a hosting console tells the matchmaking service of
// its session and answers LAN queries, both on the game socket. The keys
// are asked for by callback each time they are sent. The service lists a
// session once its registration echoed the service's token, and keeps it
// for the reporting instance's own secret. Service answers and LAN
// queries start FE FD; the program hands them to qr2_parse_query.

#include "platform/matchmaking/gt2.h"

struct qr2_implementation_s;
struct qr2_buffer_s;
struct qr2_keybuffer_s;
using qr2_t = qr2_implementation_s*;
using qr2_buffer_t = qr2_buffer_s*;
using qr2_keybuffer_t = qr2_keybuffer_s*;

enum qr2_key_type { key_server = 0, key_player = 1, key_team = 2 };

enum qr2_error_t {
    e_qrnoerror = 0,
    e_qrsocketerror = 1,  // no socket
    e_qrnokey = 2,        // internet reporting without a secret key or game name
    e_qrnoservice = 3,    // internet reporting without a service address
    e_qrnomemory = 4,
    e_qrrefused = 5,      // the service refused the registration
};

using qr2_serverkeycallback_t = void (*)(int keyid, qr2_buffer_t outbuf, void* userdata);
using qr2_playerteamkeycallback_t = void (*)(int keyid, int index, qr2_buffer_t outbuf, void* userdata);
using qr2_keylistcallback_t = void (*)(qr2_key_type keytype, qr2_keybuffer_t keybuffer, void* userdata);
using qr2_countcallback_t = int (*)(qr2_key_type keytype, void* userdata);
using qr2_adderrorcallback_t = void (*)(qr2_error_t error, char* errmsg, void* userdata);
using qr2_natnegcallback_t = void (*)(int cookie, void* userdata);

// Keys of our own are registered by name; the standard ones below are known.
constexpr int kQr2KeyHostname = 1;
constexpr int kQr2KeyGamever = 3;
constexpr int kQr2KeyGametype = 6;
constexpr int kQr2KeyGamevariant = 7;
constexpr int kQr2KeyNumplayers = 8;
constexpr int kQr2KeyMaxplayers = 10;
constexpr int kQr2MaxKeyId = 254;
// A public session's registration is repeated this often.
constexpr std::uint32_t kQr2HeartbeatMs = 20000;
constexpr std::uint32_t kQr2RetryMs = 1000;

void qr2_register_key(int keyid, const char* key);
// The name of a key id, or null.
const char* qr2_key_name(int keyid);
// qrec null: the default instance.
qr2_error_t qr2_init_socket(qr2_t* qrec, SOCKET s, int boundport, const char* gamename, const char* secret_key,
                            int ispublic, int natnegotiate, qr2_serverkeycallback_t server_key_callback,
                            qr2_playerteamkeycallback_t player_key_callback,
                            qr2_playerteamkeycallback_t team_key_callback, qr2_keylistcallback_t key_list_callback,
                            qr2_countcallback_t playerteam_count_callback, qr2_adderrorcallback_t adderror_callback,
                            void* userdata);
void qr2_think(qr2_t qrec);
// One datagram that arrived on the game socket starting FE FD.
void qr2_parse_query(qr2_t qrec, const std::uint8_t* query, int len, const sUdpAddress& sender);
void qr2_send_statechanged(qr2_t qrec);
void qr2_shutdown(qr2_t qrec);
void qr2_register_natneg_callback(qr2_t qrec, qr2_natnegcallback_t callback);
void qr2_buffer_add(qr2_buffer_t buffer, const char* value);
void qr2_buffer_add_int(qr2_buffer_t buffer, int value);
void qr2_keybuffer_add(qr2_keybuffer_t buffer, int keyid);
// The default instance exists (reporting was started and not shut down).
bool qr2_is_running(qr2_t qrec);
// Counters of the instance: registrations sent, acknowledged, LAN answers.
struct qr2_counters {
    std::uint32_t registrations = 0;
    std::uint32_t acknowledged = 0;
    std::uint32_t lanChallenges = 0;
    std::uint32_t lanAnswers = 0;
    std::uint32_t refusedQueries = 0;
};
qr2_counters qr2_get_counters(qr2_t qrec);
