/*
 * The level hooks do nothing and the section flag is fixed at 0.
 */
#include "levelobjects/section_info.h"

void SectionInfo::LevelStart() {}
void SectionInfo::LevelClear() {}
void SectionInfo::LevelStop() {}
int SectionInfo::GetSectionFlag() { return 0; }
