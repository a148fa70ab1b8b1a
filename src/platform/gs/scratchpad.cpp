/*
 * Keeps the scratchpad as one static block, zeroed at start-up.
 */
#include "platform/gs/scratchpad.h"

namespace {
alignas(64) unsigned char g_scratchpad[kScratchpadSize];
}

void* ScratchpadBase() { return g_scratchpad; }
