#pragma once
// The localised text tables of the current language: three text groups,
// each read from LOC\<language>\<group>.loc.

#include <cstdint>

enum eLocGroup : int {
    eLocGroupGlobal = 0,
    eLocGroupIngame = 1,
    eLocGroupEula = 2,
    eLocGroupCount = 3,
};

// Language indexes: the folder names under LOC.
enum eLocLanguage : int {
    eLocJapanese = 0,
    eLocEnglish = 1,
    eLocFrench = 2,
    eLocSpanish = 3,
    eLocGerman = 4,
    eLocItalian = 5,
    eLocDutch = 6,
    eLocPortuguese = 7,
    eLocKorean = 8,
    eLocLanguageCount = 9,
    eLocLanguageNone = 10,
};

class LocTable;

// False when the language is already current or unknown; otherwise stores
// it and reloads every loaded group in it.
bool LocSetLanguage(int language);
int LocCurrentLanguage();
const char* LocLanguageFolder(int language);

// Creates the group's table when needed and reads it in the current
// language. False when the file cannot be opened (its keys then show as
// themselves) or no language is set.
bool LocLoadGroup(int group);
void LocUnloadGroup(int group);
const LocTable* LocGroupTable(int group);

// The text of a key in the group, else in GLOBAL; none when neither has it.
const std::uint16_t* LocFind(int group, const char* key);
