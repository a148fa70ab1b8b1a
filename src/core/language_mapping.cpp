#include "core/language_mapping.h"

#include "core/settings_record.h"

namespace {
constexpr LanguageMapping kTable[15] = {
    {1, 1, 'e'}, {4, 4, 'g'}, {2, 2, 'f'}, {4, 4, 'g'}, {2, 2, 'f'},
    {5, 5, 'i'}, {3, 3, 's'}, {8, 1, 'e'}, {1, 1, 'e'}, {1, 1, 'e'},
    {6, 6, 'e'}, {1, 1, 'e'}, {7, 7, 'e'}, {0, 0, 'e'}, {1, 1, 'e'},
};
}  // namespace

LanguageMapping MapProfileLanguage(int profileLanguage) {
    // Negative indexes come only from damaged data; they get the US texts too.
    if (profileLanguage < 0 || profileLanguage > 14) profileLanguage = 14;
    return kTable[profileLanguage];
}

char RestartLanguageLetter() { return MapProfileLanguage(GetLanguage()).letter; }
