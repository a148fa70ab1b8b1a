/*
 * Answers 1 to every call, ignoring port, slot and data.
 */
#include "core/pending_pad.h"

int scePadSetActDirect(int, int, const unsigned char*) { return 1; }
