#pragma once
// The status texts of the network control library in the player's
// language: French (2), Spanish (3), German (4) and Italian (5) tables of
// error, event and state texts; 0 and 1 use the library's own texts. Any
// other number is refused with a log line and changes nothing.

void SetNetStatusLanguage(int language);
int GetNetStatusLanguage();
// A row's text (table 0 errors, 1 events, 2 states) or null (tests).
const char* NetStatusText(int language, int table, int code);
