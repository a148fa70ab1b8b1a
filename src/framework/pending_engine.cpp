/*
 * Reports success from the open without doing any work; the close is empty.
 */
#include "framework/pending_engine.h"

bool Rt2dAnimOpen() { return true; }
void Rt2dAnimClose() {}
