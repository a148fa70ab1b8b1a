/*
 * Keeps one table per text group, all in one current language. LocSetLanguage must succeed before
 * LocLoadGroup can build a file name; later language changes reload the tables that exist. LocFind
 * looks in the asked group and then in GLOBAL.
 */
#include "core/loc_tables.h"

#include "core/host_log.h"
#include "core/loc_table.h"

#include <new>
#include <string>

namespace {

struct GroupInfo {
    const char* name;
    std::uint32_t bufferBytes;
    std::uint32_t keyCapacity;
};

// Indexed by eLocGroup, so the rows must keep that order.
constexpr GroupInfo kGroups[eLocGroupCount] = {
    {"GLOBAL", 40960, 500},
    {"INGAME", 30720, 100},
    {"EULA", 30720, 6},
};

// Indexed by eLocLanguage; eLocLanguageNone lies past the end and so has no folder.
constexpr const char* kLanguageFolders[eLocLanguageCount] = {"JA", "US", "FR", "SP", "DE", "IT", "NL", "PT", "KO"};

// Tables still loaded at exit are left to the process: the heap may be gone by then.
struct LocTables {
    LocTable* groups[eLocGroupCount] = {};
    int language = eLocLanguageNone;
};

// The program's loaded text, read by every area's look-ups.
LocTables g_tables;

bool ValidGroup(int group) { return group >= 0 && group < eLocGroupCount; }

}  // namespace

const char* LocLanguageFolder(int language) {
    return language >= 0 && language < eLocLanguageCount ? kLanguageFolders[language] : nullptr;
}

int LocCurrentLanguage() { return g_tables.language; }

bool LocSetLanguage(int language) {
    if (language == g_tables.language) return false;
    if (!LocLanguageFolder(language)) {
        HostLog("loc: no text language %d\n", language);
        return false;
    }
    // Stored before the reloads because LocLoadGroup takes its folder from here. A group that
    // fails to reload does not change the result.
    g_tables.language = language;
    for (int g = 0; g < eLocGroupCount; ++g) {
        if (g_tables.groups[g]) LocLoadGroup(g);
    }
    return true;
}

bool LocLoadGroup(int group) {
    if (!ValidGroup(group)) return false;
    const char* folder = LocLanguageFolder(g_tables.language);
    if (!folder) {
        HostLog("loc: group %s loaded before any language was set\n", kGroups[group].name);
        return false;
    }
    LocTable*& table = g_tables.groups[group];
    if (!table) {
        table = new (std::nothrow) LocTable(kGroups[group].bufferBytes, kGroups[group].keyCapacity);
        if (!table) return false;
    }
    // Language 1 and group 1 give "US\INGAME", which Load turns into "LOC\US\INGAME.loc". If that
    // cannot be opened the empty table stays, so the next language change tries it again.
    std::string name = std::string(folder) + "\\" + kGroups[group].name;
    return table->Load(name.c_str());
}

void LocUnloadGroup(int group) {
    if (!ValidGroup(group)) return;
    delete g_tables.groups[group];
    g_tables.groups[group] = nullptr;
}

const LocTable* LocGroupTable(int group) { return ValidGroup(group) ? g_tables.groups[group] : nullptr; }

const std::uint16_t* LocFind(int group, const char* key) {
    if (!key) return nullptr;
    LocTable* table = ValidGroup(group) ? g_tables.groups[group] : nullptr;
    const std::uint16_t* text = table ? table->Find(key) : nullptr;
    // An unknown group also ends up here, so its keys can still be found in GLOBAL.
    if (!text && group != eLocGroupGlobal && g_tables.groups[eLocGroupGlobal]) {
        text = g_tables.groups[eLocGroupGlobal]->Find(key);
    }
    return text;
}
