#pragma once
// The level's texture dictionary list. (Placeholder until the level loading is built.)

void TexDictListInit();
void TexDictListRestart();
void TexDictListShutdown();
