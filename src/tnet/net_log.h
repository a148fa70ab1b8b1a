#pragma once
// The network library's text log and status-text language.

using NetLogHandler = void (*)(const char* text);

void SetNetLogHandler(NetLogHandler handler);
NetLogHandler GetNetLogHandler();
// Sends one text to the log handler, when one is set.
void NetLog(const char* text);

// The status-text language lives with its texts.
#include "tnet/net_status_texts.h"
