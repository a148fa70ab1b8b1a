#include "shell/menus.h"

void MenuInit() {}
void MenuShutdown() {}
void MenuLevelStart() {}
void MenuUpdate() {}
int MenuClosedFlag = 0;
