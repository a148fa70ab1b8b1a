#pragma once
// The network library's text log and status-text language.

using NetLogHandler = void (*)(const char* text);

void SetNetLogHandler(NetLogHandler handler);
NetLogHandler GetNetLogHandler();
// Sends one text to the log handler, when one is set.
void NetLog(const char* text);

// Languages 0 to 5 are supported; any other index is reported and ignored.
void SetNetStatusLanguage(int language);
int GetNetStatusLanguage();
