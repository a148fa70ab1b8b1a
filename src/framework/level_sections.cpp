#include "framework/level_sections.h"

void SectionsInit() {}
void SectionsRestart() {}
void SectionsShutdown() {}
void SectionsUpdate() {}
