/*
 * Holds the network status texts in French, Spanish, German and Italian, as rows that map a range
 * of codes to one text. SetNetStatusLanguage hands the chosen language's error, event and state
 * tables to the ezNetCtl library, while NetStatusText searches the same tables for a caller that
 * names its own language. Both index kTables by language minus 2, so languages 0 and 1 have no
 * tables here. The tables have static storage, so pointers to them stay valid after the calls
 * return.
 */
#include "tnet/net_status_texts.h"

#include "core/host_log.h"
#include "platform/netstack/ez_net_ctl.h"

#include <cstdio>

namespace {

// The provider's own message in place of "%s"; the text is ours, the message data.
int WithMessage(char* out, std::size_t bytes, const char* text, const char* message) {
    // The message is copied byte by byte and never read as a format, so a percent sign inside it
    // comes out unchanged.
    const char* at = text;
    std::size_t n = 0;
    // One byte is kept for the terminator: with 8 bytes at most 7 characters are written. With 0
    // bytes the test fails at once and nothing is stored.
    for (; *at && n + 1 < bytes; ++at) {
        if (at[0] == '%' && at[1] == 's') {
            // A null message leaves the place of the marker empty. The bound is the same as
            // outside, so a long message is cut and the rest of the text is dropped with it.
            for (const char* m = message; m && *m && n + 1 < bytes; ++m) out[n++] = *m;
            // This steps over the percent sign, and the loop's own increment then steps over the
            // s.
            ++at;
            continue;
        }
        out[n++] = *at;
    }
    if (bytes) out[n] = 0;
    // This is the length actually written, not the length the whole text would have needed, so a
    // cut text can't be told from the result.
    return static_cast<int>(n);
}

// French error texts (ISO 8859-1).
constexpr ezNetCtlTextRow kFrenchError[] = {
    {-206, -201, "Erreur de configuration du DHCP", nullptr},
    {-302, -302, "Erreur d'authentification de l'utilisateur avec le FAI\n%s", WithMessage},
    {-304, -301, "Erreur de connexion avec le FAI", nullptr},
    {-506, -506, "Session PPPoE interrompue par le FAI", nullptr},
    {-599, -501, "Erreur de session PPPoE avec le FAI", nullptr},
};
// French event texts (ISO 8859-1).
constexpr ezNetCtlTextRow kFrenchEvent[] = {
    {204, 204, "Configuration du DHCP r\xE9ussie", nullptr},
    {201, 206, "Demande de configuration du DHCP", nullptr},
    {301, 301, "Pas de connexion", nullptr},
    {305, 305, "Connexion \xE9tablie avec le FAI", nullptr},
    {302, 304, "\xC9tablissement de la connexion avec le FAI", nullptr},
    {504, 504, "Session PPPoE \xE9tablie", nullptr},
    {501, 505, "\xC9tablissement de la session PPPoE", nullptr},
};
// French state texts (ISO 8859-1).
constexpr ezNetCtlTextRow kFrenchState[] = {
    {0, 0, "Le mat\xE9riel r\xE9seau est d\xE9" "branch\xE9", nullptr},
    {1, 1, "Connexion au r\xE9seau", nullptr},
    {2, 2, "Nouvelle tentative en attente", nullptr},
    {3, 3, "Connect\xE9 au r\xE9seau", nullptr},
    {4, 4, "D\xE9" "connexion du r\xE9seau", nullptr},
    {5, 5, "D\xE9" "connect\xE9 du r\xE9seau", nullptr},
    {6, 6, "D\xE9" "branchement du mat\xE9riel r\xE9seau", nullptr},
};
// Spanish error texts (ISO 8859-1).
constexpr ezNetCtlTextRow kSpanishError[] = {
    {-206, -201, "Error de configuraci\xF3n de DHCP", nullptr},
    {-302, -302, "Error de autenticaci\xF3n de usuario con ISP\n%s", WithMessage},
    {-304, -301, "Error de conexi\xF3n con ISP", nullptr},
    {-506, -506, "Sesi\xF3n PPPoE finalizada por el ISP", nullptr},
    {-599, -501, "Error de sesi\xF3n PPPoE con ISP", nullptr},
};
// Spanish event texts (ISO 8859-1).
constexpr ezNetCtlTextRow kSpanishEvent[] = {
    {204, 204, "Configuraci\xF3n de DHCP con \xE9xito", nullptr},
    {201, 206, "Solicitando configuraci\xF3n de DHCP", nullptr},
    {301, 301, "Conexi\xF3n finalizada", nullptr},
    {305, 305, "Conexi\xF3n establecida con ISP", nullptr},
    {302, 304, "Estableciendo conexi\xF3n con ISP", nullptr},
    {504, 504, "Sesi\xF3n PPPoE establecida", nullptr},
    {501, 505, "Estableciendo sesi\xF3n PPPoE", nullptr},
};
// Spanish state texts (ISO 8859-1).
constexpr ezNetCtlTextRow kSpanishState[] = {
    {0, 0, "Se ha desconectado el hardware de red", nullptr},
    {1, 1, "Conectando a la red", nullptr},
    {2, 2, "Esperando a reintentar", nullptr},
    {3, 3, "Conectado a la red", nullptr},
    {4, 4, "Desconectando de la red", nullptr},
    {5, 5, "Desconectado de la red", nullptr},
    {6, 6, "Se est\xE1 desconectando el hardware de red", nullptr},
};
// German error texts (ISO 8859-1).
constexpr ezNetCtlTextRow kGermanError[] = {
    {-206, -201, "DHCP-Konfigurations-Fehler", nullptr},
    {-302, -302, "ISP-Benutzer-Authentifizierungs-Fehler\n%s", WithMessage},
    {-304, -301, "ISP-Verbindungs-Fehler", nullptr},
    {-506, -506, "PPPoE-Session durch ISP beendet", nullptr},
    {-599, -501, "ISP-PPPoE-Session-Fehler", nullptr},
};
// German event texts (ISO 8859-1).
constexpr ezNetCtlTextRow kGermanEvent[] = {
    {204, 204, "DHCP-Konfiguration erfolgreich", nullptr},
    {201, 206, "Fordert DHCP-Konfiguration an", nullptr},
    {301, 301, "Verbindung tot", nullptr},
    {305, 305, "Verbindung mit ISP hergestellt", nullptr},
    {302, 304, "Stellt Verbindung mit ISP her", nullptr},
    {504, 504, "PPPoE-Session hergestellt", nullptr},
    {501, 505, "Stellt PPPoE-Session her", nullptr},
};
// German state texts (ISO 8859-1).
constexpr ezNetCtlTextRow kGermanState[] = {
    {0, 0, "Netzwerk-Hardware ist getrennt", nullptr},
    {1, 1, "Verbindet mit Netzwerk", nullptr},
    {2, 2, "Wartet auf Wiederholungsversuch", nullptr},
    {3, 3, "Mit Netzwerk verbunden", nullptr},
    {4, 4, "Trennt Verbindung mit Netzwerk", nullptr},
    {5, 5, "Netzwerkverbindung getrennt", nullptr},
    {6, 6, "Netzwerk-Hardware wird getrennt", nullptr},
};
// Italian error texts (ISO 8859-1).
constexpr ezNetCtlTextRow kItalianError[] = {
    {-206, -201, "Errore di configurazione DHCP", nullptr},
    {-302, -302, "Errore di autenticazione dell'utente con l'ISP\n%s", WithMessage},
    {-304, -301, "Errore di connessione con l'ISP", nullptr},
    {-506, -506, "Sessione PPPoE terminata dall'ISP", nullptr},
    {-599, -501, "Errore nella sessione PPPoE con l'ISP", nullptr},
};
// Italian event texts (ISO 8859-1).
constexpr ezNetCtlTextRow kItalianEvent[] = {
    {204, 204, "Configurazione DHCP riuscita", nullptr},
    {201, 206, "Richiesta configurazione DHCP...", nullptr},
    {301, 301, "Connessione interrotta", nullptr},
    {305, 305, "Stabilita connessione con l'ISP", nullptr},
    {302, 304, "Connessione con l'ISP in corso...", nullptr},
    {504, 504, "Avviata sessione PPPoE", nullptr},
    {501, 505, "Avvio sessione PPPoE in corso...", nullptr},
};
// Italian state texts (ISO 8859-1).
constexpr ezNetCtlTextRow kItalianState[] = {
    {0, 0, "L'hardware di rete \xE8 scollegato", nullptr},
    {1, 1, "Connessione alla rete in corso...", nullptr},
    {2, 2, "In attesa di riprovare", nullptr},
    {3, 3, "Connesso alla rete", nullptr},
    {4, 4, "Sconnessione dalla rete in corso...", nullptr},
    {5, 5, "Sconnesso dalla rete", nullptr},
    {6, 6, "L'hardware di rete si sta scollegando", nullptr},
};

// One language's three tables, each a pointer to its rows with their count; the rows themselves
// are not copied.
struct LanguageTables {
    ezNetCtlTextTable errors, events, states;
};

// Taking the rows by reference keeps their array type, which sizeof needs to see the whole table:
// kFrenchError gives 5 and kFrenchEvent 7.
constexpr int Count(const auto& rows) { return static_cast<int>(sizeof rows / sizeof rows[0]); }

// The order is fixed by the language numbers: French is 2, Spanish 3, German 4 and Italian 5, each
// stored at its number minus 2.
const LanguageTables kTables[4] = {
    {{kFrenchError, Count(kFrenchError)}, {kFrenchEvent, Count(kFrenchEvent)}, {kFrenchState, Count(kFrenchState)}},
    {{kSpanishError, Count(kSpanishError)}, {kSpanishEvent, Count(kSpanishEvent)}, {kSpanishState, Count(kSpanishState)}},
    {{kGermanError, Count(kGermanError)}, {kGermanEvent, Count(kGermanEvent)}, {kGermanState, Count(kGermanState)}},
    {{kItalianError, Count(kItalianError)}, {kItalianEvent, Count(kItalianEvent)}, {kItalianState, Count(kItalianState)}},
};

// File scope: the status texts' language, set once from the profile.
int g_language = 1;

}  // namespace

void SetNetStatusLanguage(int language) {
    // A refused number leaves both g_language and the tables last given to the library as they
    // were.
    if (language < 0 || language > 5) {
        HostLog("%s unsupported language %d\n", "ezNetCtlSetLanguage", language);
        return;
    }
    g_language = language;
    // Languages 0 and 1 pass null for all three tables, which withdraws any set given earlier from
    // this file.
    if (language < 2) {
        ezNetCtlSetLanguage(nullptr, nullptr, nullptr);
        return;
    }
    // Only 2 to 5 get this far, so the index stays within 0 to 3.
    const LanguageTables& t = kTables[language - 2];
    ezNetCtlSetLanguage(&t.errors, &t.events, &t.states);
}

int GetNetStatusLanguage() { return g_language; }

const char* NetStatusText(int language, int table, int code) {
    if (language < 2 || language > 5 || table < 0 || table > 2) return nullptr;
    const LanguageTables& t = kTables[language - 2];
    // Table 0 is errors, 1 events and 2 states.
    const ezNetCtlTextTable& which = table == 0 ? t.errors : table == 1 ? t.events : t.states;
    for (int i = 0; i < which.count; ++i) {
        // The first matching row wins, so a single code must stand before the wider range that
        // contains it. Event 204 meets its own row before the 201 to 206 row, while 203 falls
        // through to the range. Error ranges are negative, so low is the number further from zero:
        // -506 is matched before -599 to -501.
        if (code >= which.rows[i].low && code <= which.rows[i].high) return which.rows[i].text;
    }
    return nullptr;
}
