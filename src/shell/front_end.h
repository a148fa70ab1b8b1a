#pragma once
// The front-end session. (Placeholder: the first run hosts one game, the
// next one chooses the boot program.)

void FrontEndRun();
void FrontEndEndHook();
int FrontEndRunCount();
