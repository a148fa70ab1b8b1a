#pragma once
// The one place where the player's profile language chooses the language
// of the text tables, of the network status texts and of the hand-over
// argument's letter. Indexes from 15 up count as 14.

struct LanguageMapping {
    int textLanguage;
    int statusLanguage;
    char letter;
};

LanguageMapping MapProfileLanguage(int profileLanguage);
// The letter for the current settings record's language.
char RestartLanguageLetter();
