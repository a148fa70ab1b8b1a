/*
 * Hooks for level start, clear and stop; all three are empty.
 */
#include "levelobjects/starting_sections.h"

void StartingSections::LevelStart() {}
void StartingSections::LevelClear() {}
void StartingSections::LevelStop() {}
