#pragma once
// The front-end start: what the shell owns while the online front end runs
// (the front-end texture dictionary, the menu engine with its font and
// memory-card texts, the memory card, the published camera and the menu
// sound player), built in order, run, and taken down in reverse.

#include "ui/online_front_end.h"

struct RwCamera;
struct RwTexDictionary;

void FrontEndRun(RwCamera* camera);
// Formatted and upper-cased, logged and read as a texture dictionary file;
// none when it cannot be read.
RwTexDictionary* FrontEndLoadTexDictionary(const char* path);
void FrontEndEndHook();
// The memory card the front end starts on port 0, slot 0 for its run.
struct SaveCard;
SaveCard& FrontEndMemoryCard();
// Front-end runs since the program's start-up.
int FrontEndRunCount();
// The program's start-up: no run has happened and no game was hosted, so a
// program started again in the same process begins as the first did.
void FrontEndReset();
