#pragma once
// The four streamed level-section slots. (Placeholder until the level loading is built.)

void SectionsInit();
void SectionsRestart();
void SectionsShutdown();
// Per frame: section placement of moving models.
void SectionsUpdate();
