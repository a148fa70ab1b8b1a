/*
 * Reads named network configurations from a text file in a memory card's folder and hands them out
 * as a list, by number or by name. The calls that take a device need ezNetCnfInit first and go
 * through Load, which builds the path, reads the file and passes its text to ParseNetConfigText.
 * The file is read again on each such call, so a changed or removed card shows at once.
 */
#include "platform/netstack/ez_net_cnf.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_cardFolder = "card";
bool g_running = false;
constexpr char kMagic[] = "NETCNF 1";

// The closing zero is handled like a dot, so the last part is stored as well. "1.2.3" ends with
// three parts and fails; a fifth part fails on part > 3. out may be partly written when this
// returns false.
bool ParseAddress(const char* text, std::uint8_t out[4]) {
    int part = 0;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = text;; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (++digits > 3 || value > 255) return false;
        } else if (*p == '.' || *p == 0) {
            if (!digits || part > 3) return false;
            out[part++] = static_cast<std::uint8_t>(value);
            value = 0;
            digits = 0;
            if (*p == 0) break;
        } else {
            return false;
        }
    }
    return part == 4;
}

// "mc0:" or "mc1:" to the file on the card in slot 0 of that port, so a
// pulled card takes its configurations with it; empty for any other text.
std::string CardPath(const char* device) {
    if (!device || std::strlen(device) != 4 || device[0] != 'm' || device[1] != 'c' ||
        (device[2] != '0' && device[2] != '1') || device[3] != ':')
        return "";
    return g_cardFolder + "/port" + device[2] + "-slot0/NETCNF.TXT";
}

int Load(const char* device, ezNetCnfCombinationList& out) {
    out = ezNetCnfCombinationList{};
    std::string path = CardPath(device);
    if (path.empty()) return kEzNetCnfErrorNoDevice;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A card without the file is not an error: it has 0 configurations, and out was emptied above.
    if (!file) return 0;
    static char text[kEzNetCnfMaxFileBytes + 1];
    // Asks for one byte more than the limit, so reading 4097 bytes tells an oversized file from
    // one of exactly 4096.
    std::size_t n = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    if (n > kEzNetCnfMaxFileBytes) return kEzNetCnfErrorCorrupt;
    return ParseNetConfigText(text, n, out);
}

}  // namespace

int ParseNetConfigText(const char* text, std::size_t length, ezNetCnfCombinationList& out) {
    out = ezNetCnfCombinationList{};
    if (!text) return kEzNetCnfErrorMagic;
    std::size_t at = 0;
    bool first = true;
    while (at < length) {
        std::size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        // Drops the carriage return of a CRLF ending; end > at keeps an empty line from looking at
        // the byte before it.
        std::size_t lineEnd = end > at && text[end - 1] == '\r' ? end - 1 : end;
        char line[128] = {};
        std::size_t n = lineEnd - at;
        // Strictly less, so a line of up to 127 bytes keeps a zero after it for the string calls
        // below.
        bool fits = n < sizeof line;
        if (fits) std::memcpy(line, text + at, n);
        at = end + 1;
        if (first) {
            first = false;
            if (!fits || std::strcmp(line, kMagic) != 0) return kEzNetCnfErrorMagic;
            continue;
        }
        // A zero byte inside the line would end the string early and hide the rest from the checks
        // below.
        if (!fits || std::memchr(line, 0, n)) return kEzNetCnfErrorCorrupt;
        if (n == 0 || line[0] == '#') continue;
        // NAME;TYPE;ADDRESS
        char* a = std::strchr(line, ';');
        char* b = a ? std::strchr(a + 1, ';') : nullptr;
        // Exactly two semicolons are required: "A;B;C" splits into three strings once both are
        // overwritten with zeros.
        if (!a || !b || std::strchr(b + 1, ';')) return kEzNetCnfErrorCorrupt;
        *a = 0;
        *b = 0;
        std::size_t nameLength = std::strlen(line);
        if (nameLength == 0 || nameLength >= kEzNetCnfNameBytes) return kEzNetCnfErrorCorrupt;
        for (const char* p = line; *p; ++p) {
            if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return kEzNetCnfErrorCorrupt;
        }
        // TYPE 1..3, or -1: an entry marked invalid, counted but never offered.
        const bool invalid = std::strcmp(a + 1, "-1") == 0;
        if (!invalid && (std::strlen(a + 1) != 1 || a[1] < '1' || a[1] > '3')) return kEzNetCnfErrorCorrupt;
        if (out.count >= kEzNetCnfMaxCombinations) return kEzNetCnfErrorCorrupt;
        ezNetCnfCombination& c = out.list[out.count];
        std::memcpy(c.name, line, nameLength + 1);
        c.connectionType = invalid ? -1 : a[1] - '0';
        if (!ParseAddress(b + 1, c.address)) return kEzNetCnfErrorCorrupt;
        // Raised only after the address has parsed, so count covers complete entries even when
        // this or a later line fails.
        ++out.count;
    }
    // Empty text never enters the loop, so it is reported as lacking the magic line.
    if (first) return kEzNetCnfErrorMagic;
    return out.count;
}

void ezNetCnfSetCardFolder(const char* folder) { g_cardFolder = folder && *folder ? folder : "card"; }

int ezNetCnfInit() {
    g_running = true;
    return 0;
}

void ezNetCnfExit() { g_running = false; }

bool ezNetCnfIsRunning() { return g_running; }

int ezNetCnfGetCount(const char* device, int type) {
    if (!g_running || type != kEzNetCnfTypeCombination) return kEzNetCnfErrorNoDevice;
    ezNetCnfCombinationList list;
    return Load(device, list);
}

int ezNetCnfGetCombinationList(const char* device, int type, ezNetCnfCombinationList* list) {
    if (!g_running || !list || type != kEzNetCnfTypeCombination) return kEzNetCnfErrorNoDevice;
    return Load(device, *list);
}

ezNetCnfCombination* ezNetCnfGetCombination(ezNetCnfCombinationList* list, int number) {
    // The list belongs to the caller, so its count is not relied on alone: the number must also
    // fit the array.
    if (!list || number < 1 || number > list->count || number > kEzNetCnfMaxCombinations) return nullptr;
    return &list->list[number - 1];
}

int ezNetCnfGetProperties(const char* device, const char* name, ezNetCnfProperties* out) {
    if (!g_running || !name || !out) return kEzNetCnfErrorNoDevice;
    ezNetCnfCombinationList list;
    int n = Load(device, list);
    if (n < 0) return n;
    // The first entry with the name wins if there are duplicates. A missing file gives an empty
    // list, so it ends in the same error as an unknown name.
    for (int i = 0; i < list.count; ++i) {
        if (std::strcmp(list.list[i].name, name) != 0) continue;
        *out = ezNetCnfProperties{};
        std::memcpy(out->name, list.list[i].name, kEzNetCnfNameBytes);
        out->connectionType = list.list[i].connectionType;
        std::memcpy(out->address, list.list[i].address, 4);
        return 0;
    }
    return kEzNetCnfErrorNoDevice;
}
