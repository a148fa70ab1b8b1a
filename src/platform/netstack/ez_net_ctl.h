#pragma once
// The network control library stand-in: takes a configuration's
// properties, brings its interface up with the configured address (after
// a few status queries, or never when a test says so), takes it down, and
// reports the state (0 to 6) with a status text from the tables the
// program gives for its language (built-in English ones otherwise).

#include "platform/netstack/ez_net_cnf.h"

#include <cstddef>
#include <cstdint>

enum eEzNetCtlState {
    eEzNetCtlUnplugged = 0,
    eEzNetCtlConnecting = 1,
    eEzNetCtlRetrying = 2,
    eEzNetCtlConnected = 3,
    eEzNetCtlDisconnecting = 4,
    eEzNetCtlDisconnected = 5,
    eEzNetCtlUnplugging = 6,
};

struct ezNetCtlStatus {
    std::int32_t state = eEzNetCtlDisconnected;
    std::int32_t link = 1;   // 0: no link
    std::int32_t error = 0;  // a provider's error code, 0 none
    std::int32_t event = 0;
};

// One row of a status table: the first row whose range holds a code gives
// its text; a row with a formatter puts a provider's message for "%s".
using ezNetCtlFormatter = int (*)(char* out, std::size_t bytes, const char* text, const char* message);
struct ezNetCtlTextRow {
    int low;
    int high;
    const char* text;
    ezNetCtlFormatter formatter;
};
struct ezNetCtlTextTable {
    const ezNetCtlTextRow* rows;
    int count;
};

int ezNetCtlInit();
void ezNetCtlExit();
bool ezNetCtlIsRunning();
// 1 when taken.
int ezNetCtlSetProperties(const ezNetCnfProperties* properties);
// 0 when the attempt started.
int ezNetCtlUpInterface();
int ezNetCtlDownInterface();
// 0 and the status with its text (bytes, terminated); negative on failure.
int ezNetCtlGetStatus(ezNetCtlStatus* status, char* text, int bytes);
// Null tables: the built-in texts.
void ezNetCtlSetLanguage(const ezNetCtlTextTable* errors, const ezNetCtlTextTable* events,
                         const ezNetCtlTextTable* states);

// Tests: the status queries an attempt takes to come up (-1: never), an
// error the provider reports, and a failing status query.
void ezNetCtlSetUpAfterQueries(int queries);
void ezNetCtlSetProviderError(int code);
void ezNetCtlSetStatusFails(bool fails);
// An interface that stays disconnecting.
void ezNetCtlSetStuckDisconnecting(bool stuck);
