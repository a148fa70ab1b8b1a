/*
 * Simulates bringing one network interface up and down as a small state machine held in g_control.
 * Calls go init, set properties, up, then repeated status queries; init fails until the network
 * stack runs, and up also needs the adapter attached. Nothing advances by itself:
 * ezNetCtlGetStatus both moves the state on and reports it, so a program that stops asking stays
 * connecting. The setters at the end alter how those queries turn out, and their values outlive
 * ezNetCtlExit.
 */
#include "platform/netstack/ez_net_ctl.h"

#include "platform/netstack/net_stack.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr ezNetCtlTextRow kBuiltInStates[] = {
    {0, 0, "Network hardware is unplugged", nullptr},  {1, 1, "Connecting to the network", nullptr},
    {2, 2, "Waiting to retry", nullptr},               {3, 3, "Connected to the network", nullptr},
    {4, 4, "Disconnecting from the network", nullptr}, {5, 5, "Disconnected from the network", nullptr},
    {6, 6, "Network hardware is unplugging", nullptr},
};
constexpr ezNetCtlTextTable kBuiltIn = {kBuiltInStates, 7};

struct Control {
    bool running = false;
    bool haveProperties = false;
    ezNetCnfProperties properties;
    int state = eEzNetCtlDisconnected;
    int queries = 0;
    int upAfter = 2;
    int providerError = 0;
    bool statusFails = false;
    bool stuck = false;
    const ezNetCtlTextTable* errors = nullptr;
    const ezNetCtlTextTable* events = nullptr;
    const ezNetCtlTextTable* states = &kBuiltIn;
};

Control g_control;

// Ranges include both ends and the first match wins. A null table matches nothing, and PutText
// then leaves the text as it was.
const ezNetCtlTextRow* FindRow(const ezNetCtlTextTable* table, int code) {
    for (int i = 0; table && i < table->count; ++i) {
        if (code >= table->rows[i].low && code <= table->rows[i].high) return &table->rows[i];
    }
    return nullptr;
}

void PutText(const ezNetCtlTextTable* table, int code, char* text, int bytes) {
    const ezNetCtlTextRow* row = FindRow(table, code);
    if (!row || !text || bytes <= 0) return;
    // Table texts are data: copied, or filled by the row's own formatter.
    if (row->formatter)
        row->formatter(text, static_cast<std::size_t>(bytes), row->text, "");
    else
        std::snprintf(text, static_cast<std::size_t>(bytes), "%s", row->text);
}

}  // namespace

int ezNetCtlInit() {
    if (!NetStackIsRunning()) return -1;
    g_control.running = true;
    g_control.state = eEzNetCtlDisconnected;
    return 0;
}

void ezNetCtlExit() {
    g_control.running = false;
    g_control.haveProperties = false;
    g_control.state = eEzNetCtlDisconnected;
}

bool ezNetCtlIsRunning() { return g_control.running; }

int ezNetCtlSetProperties(const ezNetCnfProperties* properties) {
    if (!g_control.running || !properties || properties->connectionType != 3) return 0;
    g_control.properties = *properties;
    g_control.haveProperties = true;
    return 1;
}

int ezNetCtlUpInterface() {
    if (!g_control.running || !g_control.haveProperties || !NetStackInterfaceAttached()) return -1;
    NetStackSetAddress(g_control.properties.address);
    g_control.state = eEzNetCtlConnecting;
    // A fresh count makes a repeated call start the whole attempt over, even from the connected
    // state.
    g_control.queries = 0;
    return 0;
}

int ezNetCtlDownInterface() {
    if (!g_control.running) return -1;
    // The next status query finishes the move, so unless stuck is set it already reports
    // disconnected.
    if (g_control.state != eEzNetCtlDisconnected) g_control.state = eEzNetCtlDisconnecting;
    return 0;
}

int ezNetCtlGetStatus(ezNetCtlStatus* status, char* text, int bytes) {
    if (!g_control.running || g_control.statusFails || !status) return -1;
    Control& c = g_control;
    // queries counts only while connecting. With upAfter 2 the first query makes it 1 and stays
    // connecting, the second makes it 2 and connects. A dropped link or a provider error holds the
    // state back while the count goes on, so once that clears the next query can connect at once.
    if (c.state == eEzNetCtlConnecting && c.upAfter >= 0 && ++c.queries >= c.upAfter && NetStackLinkUp() &&
        !c.providerError)
        c.state = eEzNetCtlConnected;
    else if (c.state == eEzNetCtlDisconnecting && !c.stuck)
        c.state = eEzNetCtlDisconnected;
    status->state = c.state;
    status->link = NetStackLinkUp() ? 1 : 0;
    status->error = c.providerError;
    status->event = 0;
    if (text && bytes > 0) {
        // Terminated first, so a code with no row gives an empty text rather than old contents.
        text[0] = 0;
        if (c.providerError)
            PutText(c.errors, c.providerError, text, bytes);
        else
            PutText(c.states, c.state, text, bytes);
    }
    return 0;
}

void ezNetCtlSetLanguage(const ezNetCtlTextTable* errors, const ezNetCtlTextTable* events,
                         const ezNetCtlTextTable* states) {
    // The tables are kept by pointer and must outlive their use here.
    g_control.errors = errors;
    g_control.events = events;
    g_control.states = states ? states : &kBuiltIn;
}

void ezNetCtlSetUpAfterQueries(int queries) { g_control.upAfter = queries; }
void ezNetCtlSetProviderError(int code) { g_control.providerError = code; }
void ezNetCtlSetStatusFails(bool fails) { g_control.statusFails = fails; }
void ezNetCtlSetStuckDisconnecting(bool stuck) { g_control.stuck = stuck; }
