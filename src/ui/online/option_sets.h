#pragma once
// The entries of the online pages' keyed option lists.

#include "ui/ui_option_list.h"

// 2 "5.1 Surround", 1 "Stereo", 0 "Mono", in that order (5.1 current).
void AddSpeakerModeOptions(cUiOptionList<int>& list);
// 0 "No limit", 1 "1 minute", 2..9 and 10..60 by 5 "%1 minutes".
void AddTimeLimitOptions(cUiOptionList<unsigned>& list);
// 0 "Memory Card - Slot 1", 1 "Memory Card - Slot 2".
void AddMemoryCardOptions(cUiOptionList<int>& list);
